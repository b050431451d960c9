#include "AboutKst_frmAbout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolButton>

#include "KstResources.h"

namespace kst::about {

namespace {

TAboutPause& PauseRef() {
  static TAboutPause pause;
  return pause;
}

// The background: a gradient from the maker's blue to white, with a thin frame. It paints
// itself once; the form then keeps only the picture.
class TGradientLabel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0.0, QColor(0x0B, 0x2A, 0x5B));
    g.setColorAt(0.55, QColor(0x3D, 0x7D, 0xC8));
    g.setColorAt(1.0, QColor(0xF4, 0xF8, 0xFF));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xF2, 0xB7, 0x05));
    for (int i = 0; i < 5; ++i)  // a few wing strokes of the kestrel mark
      p.drawLine(width() - 150 + i * 22, height() - 12, width() - 40 + i * 6, 40 + i * 18);
  }
};

// The library's main icon, or a drawn mark where the code runs outside its library.
QPixmap MainIcon() {
  QPixmap pix;
  TKstResources res;
  std::string err;
  if (ReadModuleResources(reinterpret_cast<const void*>(&MainIcon), res, err))
    if (const TKstResource* r = FindResource(res, rtIcon, "MAINICON"))
      pix.loadFromData(reinterpret_cast<const uchar*>(r->data.data()), static_cast<uint>(r->data.size()));
  if (pix.isNull()) {
    pix = QPixmap(64, 64);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1D, 0x4F, 0x91));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 60, 60);
    p.setBrush(QColor(0xF2, 0xB7, 0x05));
    p.drawPolygon(QPolygon({QPoint(14, 40), QPoint(32, 12), QPoint(50, 40), QPoint(32, 30)}));
  }
  return pix;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& r, int pt,
                  QColor color, bool bold = true, bool italic = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  QFont f("Sans Serif", pt, bold ? QFont::Bold : QFont::Normal, italic);
  f.setPixelSize(pt);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  l->setGeometry(r);
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->hide();
  return l;
}

void SetFontColor(QLabel* l, QColor c) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, c);
  l->setPalette(pal);
}

}  // namespace

TAboutForm::TAboutForm()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
  setObjectName("AboutForm");
  setWindowTitle(" About Kestrel ");
  setFixedSize(ClientWidth, ClientHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  BuildControls();
  MakeShape();
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::BuildControls() {
  // The background leaves a margin at the top and the bottom where only the icon and the
  // Ok button stand out, which gives the window its shape.
  labBackground = new TGradientLabel(this);
  labBackground->setObjectName("labBackground");
  labBackground->setGeometry(0, 34, ClientWidth, 300);
  imgBackground = new QLabel(this);
  imgBackground->setObjectName("imgBackground");
  imgBackground->setGeometry(labBackground->geometry());
  imgBackground->hide();

  imgIcon = new QLabel(this);
  imgIcon->setObjectName("imgIcon");
  imgIcon->setGeometry(24, 2, 64, 64);
  imgIcon->setPixmap(MainIcon().scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  imgIcon->setAttribute(Qt::WA_TranslucentBackground);
  imgIcon->hide();

  const QColor white(Qt::white), navy(0x0B, 0x2A, 0x5B), gold(0xF2, 0xB7, 0x05);
  labVeltrano = MakeLabel(this, "labVeltrano", "", QRect(104, 44, 220, 30), 24, white);
  labVeltrano2 = MakeLabel(this, "labVeltrano2", "software components", QRect(106, 74, 240, 18), 12,
                           QColor(0xC8, 0xDC, 0xF5), false, true);
  // Eight echoes of the product name, each a little further down and to the right, and the
  // ninth, brightest one on top of them.
  for (int i = 0; i < ProductLabels; ++i) {
    const int shade = 0x30 + i * 0x12;
    labKestrel.push_back(MakeLabel(this, ("labKestrel" + std::to_string(i + 1)).c_str(), "Kestrel",
                                   QRect(60 + i * 3, 112 + i * 3, 380, 90), 72,
                                   QColor(shade / 2, shade, 0x40 + shade)));
  }
  labKestrelTop = MakeLabel(this, "labKestrel9", "Kestrel", QRect(60 + ProductLabels * 3, 112 + ProductLabels * 3, 380, 90),
                            72, gold);
  versionHome = QPoint(330, 210);
  labVersion = MakeLabel(this, "labVersion", " v 0.0.00", QRect(versionHome, QSize(200, 34)), 26, white);
  labDescription = MakeLabel(this, "labDescription", "Plugin framework tool set for the IDE",
                             QRect(70, 258, 420, 22), 15, navy, false);
  labCopyright = MakeLabel(this, "labCopyright", "Copyright (C) Veltrano", QRect(70, 284, 300, 20), 12, navy,
                           false);
  btnOk = new QToolButton(this);
  btnOk->setObjectName("btnOk");
  btnOk->setText("Ok");
  btnOk->setAutoRaise(true);
  btnOk->setGeometry(ClientWidth - 96, 334, 80, 30);
  btnOk->setStyleSheet("QToolButton { background: #0B2A5B; color: white; font-weight: bold;"
                       " border: 1px solid #F2B705; }");
  btnOk->hide();
  connect(btnOk, &QToolButton::clicked, this, [this] { Close_Unless_Splash(); });

  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

QRegion TAboutForm::ShapeRegion() const { return mask(); }

void TAboutForm::MakeShape() {
  QRegion region;
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != imgBackground) region += w->geometry();  // the picture takes the label's place
  setMask(region);
}

void TAboutForm::SetVersionText(const std::string& text) { labVersion->setText(QString::fromStdString(text)); }

void TAboutForm::SetPause(TAboutPause pause) { PauseRef() = std::move(pause); }

void TAboutForm::Pause(int ms) {
  if (PauseRef()) {
    PauseRef()(ms);
    return;
  }
  // Painting goes out, input waits until the animation is over.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QThread::msleep(static_cast<unsigned long>(ms));
}

void TAboutForm::Prepare_Background() {
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  if (Splash) Show_All();
  show();
  raise();
  if (labBackground) {
    imgBackground->setPixmap(labBackground->grab());
    imgBackground->show();
    imgBackground->lower();
    delete labBackground;
    labBackground = nullptr;
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TAboutForm::Run_Animation() {
  imgIcon->show();
  // The maker's name is typed in, one letter at a time.
  const QString maker = "Veltrano";
  labVeltrano->show();
  for (int i = 1; i <= maker.size(); ++i) {
    labVeltrano->setText(maker.left(i));
    labVeltrano->repaint();
    Pause(100);
  }
  labVeltrano2->show();
  for (QLabel* l : labKestrel) {
    l->show();
    l->repaint();
    Pause(50);
  }
  Pause(150);
  for (QLabel* l : labKestrel) {
    const QColor was = l->palette().color(QPalette::WindowText);
    SetFontColor(l, QColor::fromRgb(FlashColor));
    l->repaint();
    Pause(30);
    SetFontColor(l, was);
    l->repaint();
  }
  labKestrelTop->show();
  // The version slides in from the right edge to where it belongs.
  labVersion->move(ClientWidth, versionHome.y());
  labVersion->show();
  for (int x = ClientWidth; x > versionHome.x(); x -= 2) {
    labVersion->move(x, versionHome.y());
    labVersion->repaint();
    Pause(4);
  }
  labVersion->move(versionHome);
}

void TAboutForm::Show_All() {
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != labBackground && w != imgBackground) w->show();
  labVeltrano->setText("Veltrano");
  labVersion->move(versionHome);
}

void TAboutForm::ShowSplash() {
  Splash = true;
  Prepare_Background();
}

void TAboutForm::ShowModalBox() {
  Splash = false;
  setWindowModality(Qt::ApplicationModal);
  Prepare_Background();
  Run_Animation();
  Show_All();
  activateWindow();
  setFocus();
  // Wait here until the user closes the box.
  QEventLoop loop;
  while (isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TAboutForm::Close_Unless_Splash() {
  if (!Splash) close();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  // Keys reach the form before any control; a click anywhere closes, the Ok button's own
  // click included (it closes through its handler).
  if (event->type() == QEvent::KeyPress || (event->type() == QEvent::MouseButtonPress && watched != btnOk)) {
    Close_Unless_Splash();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent*) { Close_Unless_Splash(); }
void TAboutForm::mousePressEvent(QMouseEvent*) { Close_Unless_Splash(); }

void TAboutForm::closeEvent(QCloseEvent* event) {
  if (Splash) {
    // A splash goes only with its plugin.
    event->ignore();
    return;
  }
  clearMask();
  event->accept();
}

}  // namespace kst::about
