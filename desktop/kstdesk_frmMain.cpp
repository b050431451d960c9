#include "kstdesk_frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <array>
#include <filesystem>
#include <utility>

#include "DeskImages.h"
#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstQtText.h"
#include "KstResources.h"

namespace kst {

// ---- colours, fonts and the fixed layout ------------------------------------------------

namespace {

constexpr unsigned clActiveCaption = 0xB0FFFF;
constexpr unsigned clInactiveCaption = 13166312;
constexpr unsigned clToolButton = 10646917;
constexpr unsigned clHeader = 6764633;
constexpr unsigned clHeaderFrom = 11892643;
constexpr unsigned clHeaderTo = 4268856;
constexpr unsigned clTaskBusy = 128;
constexpr unsigned clTaskIdle = 4203063;

const QColor kPaneColor(234, 229, 240);
const QColor kWindowTop(78, 54, 98);
const QColor kWindowBottom(44, 28, 56);
const QColor kModuleCaption(246, 242, 255);
const QColor kShadow(24, 12, 32);

constexpr int kMargin = 10;
constexpr int kPaneTop = 88;        // top of the main pane, the bar and the side shape
constexpr int kMainLeft = 146;      // left of the main pane and the status shape
constexpr int kBarWidth = 128;
constexpr int kSideWidth = 210;     // width of the side shape
constexpr int kStatHeight = 130;    // height of the status shape
constexpr int kTaskHeight = 24;
constexpr int kSysSize = 20;
constexpr int kButtonWidth = 108;
constexpr int kButtonHeight = 62;

const char* const kUsualModules = "UsualModules";
const char* const kUsualModulesBad = "UsualModules.Bad";
const char* const kScannedModules = "ScannedModules";
const char* const kScannedModulesBad = "ScannedModules.Bad";
const char* const kProgramTitle = "My Host Application";
const char* const kBusyText = " Kestrel Desktop is busy. ";

QFont DeskFont(int pixelSize, bool bold = false) {
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void SetTextColor(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

QLabel* MakeLabel(const char* name, QWidget* parent, const QFont& font, const QColor& color) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(font);
  SetTextColor(l, color);
  l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  return l;
}

int Right(const QWidget* w) { return w->x() + w->width(); }
int Bottom(const QWidget* w) { return w->y() + w->height(); }

// A text written into a settings value: one line.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// Where a path leads, for telling whether a tool is on the bar already.
std::string PathKey(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  if (std::filesystem::exists(p, ec)) {
    const auto c = std::filesystem::canonical(p, ec);
    if (!ec) return c.string();
  }
  return p.lexically_normal().string();
}

// The first 32 x 32 image of an icon resource; null when the resource holds a readable
// icon of other sizes only. invalid is set when the resource cannot be read at all.
QImage Icon32(const std::string& data, bool& invalid) {
  invalid = true;
  if (data.empty()) return {};
  QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const int frames = std::max(1, reader.imageCount());
  for (int i = 0; i < frames; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    const QImage img = reader.read();
    if (img.isNull()) continue;
    invalid = false;
    if (img.width() == 32 && img.height() == 32) return img;
  }
  return {};
}

// ---- the busy functions handed to tools ------------------------------------------------

constexpr int kSlots = 16;
TfrmMain* g_slots[kSlots] = {};
TfrmMain* g_lastDocking = nullptr;  // the window behind the shared set of functions

// Table index 0 is the shared set; 1 .. kSlots are the slots.
TfrmMain* SlotWindow(int index) { return index == 0 ? g_lastDocking : g_slots[index - 1]; }

template <int I>
bool SlotIsBusy() {
  TfrmMain* w = SlotWindow(I);
  return w && w->IsBusy();
}
template <int I>
bool SlotTrySetBusy(bool ShowMessageIfBusy, bool Wait) {
  TfrmMain* w = SlotWindow(I);
  return !w || w->TrySetBusy(ShowMessageIfBusy, Wait);
}
template <int I>
void SlotSetIdle() {
  if (TfrmMain* w = SlotWindow(I)) w->SetIdle();
}

template <int... I>
constexpr std::array<TIsBusyFunc*, sizeof...(I)> IsBusyTable(std::integer_sequence<int, I...>) {
  return {&SlotIsBusy<I>...};
}
template <int... I>
constexpr std::array<TTrySetBusyFunc*, sizeof...(I)> TrySetBusyTable(std::integer_sequence<int, I...>) {
  return {&SlotTrySetBusy<I>...};
}
template <int... I>
constexpr std::array<TSetIdleFunc*, sizeof...(I)> SetIdleTable(std::integer_sequence<int, I...>) {
  return {&SlotSetIdle<I>...};
}
constexpr auto kIsBusy = IsBusyTable(std::make_integer_sequence<int, kSlots + 1>{});
constexpr auto kTrySetBusy = TrySetBusyTable(std::make_integer_sequence<int, kSlots + 1>{});
constexpr auto kSetIdle = SetIdleTable(std::make_integer_sequence<int, kSlots + 1>{});

void AppActivateThunk(void* data) { static_cast<TfrmMain*>(data)->OnAppActivate(); }
void AppDeactivateThunk(void* data) { static_cast<TfrmMain*>(data)->OnAppDeactivate(); }

std::string CodeAddress(const TKstAppEvent& e) {
  return IntToHex(reinterpret_cast<std::uintptr_t>(e.Code), 8);
}

// The hourglass while an operation runs; restored however the operation ends.
class TCursorScope {
 public:
  explicit TCursorScope(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
  ~TCursorScope() { QGuiApplication::restoreOverrideCursor(); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;
};

}  // namespace

// ---- small controls ---------------------------------------------------------------------

TDeskPanel::TDeskPanel(const char* name, QWidget* parent) : QFrame(parent) {
  setObjectName(QString::fromLatin1(name));
  setFrameShape(QFrame::NoFrame);
  SetColor(kPaneColor);
}

void TDeskPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

// The colour is the palette's window colour, where a docked tool reads it to match it.
void TDeskPanel::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  update();
}

QColor TDeskPanel::Color() const { return palette().color(QPalette::Window); }

void TDeskPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor color = Color();
  p.fillRect(rect(), color);
  p.setPen(color.darker(135));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!caption_.isEmpty()) {
    p.setPen(QColor(96, 80, 110));
    p.setFont(DeskFont(13));
    p.drawText(rect(), Qt::AlignCenter, caption_);
  }
}

void TDeskPanel::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  emit Entered();
}

TDeskShape::TDeskShape(const char* name, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(name));
}

void TDeskShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(112, 84, 136));
  g.setColorAt(1, QColor(86, 62, 106));
  p.setBrush(g);
  p.setPen(QPen(QColor(168, 138, 190), 1.2));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 14, 14);
}

TDeskImage::TDeskImage(const char* name, QWidget* parent) : QLabel(parent) {
  setObjectName(QString::fromLatin1(name));
  setAlignment(Qt::AlignCenter);
}

QPixmap TDeskImage::Picture() const { return pixmap(); }

void TDeskImage::SetPicture(const QPixmap& picture) {
  if (picture.isNull()) {
    clear();
    return;
  }
  setPixmap(picture.size() == size() ? picture
                                     : picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TDeskImage::mousePressEvent(QMouseEvent* event) {
  if (!Clickable || event->button() != Qt::LeftButton) {
    event->ignore();  // the window behind it answers (it may be dragged from here)
    return;
  }
  pressed_ = true;
  event->accept();
}

void TDeskImage::mouseReleaseEvent(QMouseEvent* event) {
  if (!Clickable || !pressed_) {
    event->ignore();
    return;
  }
  pressed_ = false;
  if (rect().contains(event->position().toPoint())) emit Clicked(this);
}

// ---- the window -------------------------------------------------------------------------

TfrmMain::TfrmMain(TDesktopKind kind, TvltKst* desktopPlugin)
    : QWidget(nullptr), kind_(kind), plugin_(kind == TDesktopKind::Plugin ? desktopPlugin : nullptr) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Kestrel Desktop"));
  if (kind_ == TDesktopKind::Program) {
    ownManager_ = std::make_unique<TvltKstMan>(nullptr, "ENUS");
    Manager = ownManager_.get();
    Manager->Name = "Manager";
    Manager->Version = "1.0";
    Manager->DeepName = kProgramTitle;
    HostFileName = OriginalExeName();
  } else if (plugin_) {
    HostFileName = plugin_->LibraryPath();
  }
  for (int i = 0; i < kSlots; ++i)
    if (!g_slots[i]) {
      g_slots[i] = this;
      slot_ = i;
      break;
    }
  CreateParams();
  BuildControls();
  OnFormCreate();
}

TfrmMain::~TfrmMain() {
  // Tools docked here live in this window's panels: stop them while the panels exist.
  ReleaseTools(false);
  RestoreAppHandlers();
  if (slot_ >= 0) g_slots[slot_] = nullptr;
  if (g_lastDocking == this) g_lastDocking = nullptr;
  if (ownManager_) {
    ownManager_->UnloadAllPlugins();
    Manager = nullptr;
    ownManager_.reset();
  }
}

TvltKstMan* TfrmMain::ToolManager() const {
  if (kind_ == TDesktopKind::Program) return Manager;
  return plugin_ ? plugin_->Manager() : nullptr;
}

std::string TfrmMain::SettingsFileName() const { return ChangeFileExt(HostFileName, ".ini"); }

std::string TfrmMain::HostVersion() const { return StdStr(labVerHost->text()); }

void TfrmMain::LogIt(const std::string& text, TLogKind kind) const {
  if (plugin_)
    plugin_->LogIt(text, kind);
  else if (Manager)
    Manager->LogIt(text, kind);
  else
    KstProcessLog().LogIt(text, kind);
}

template <class Body>
bool TfrmMain::Guarded(const char* operation, TKstMethodResult* result, Body&& body) {
  if (kind_ == TDesktopKind::Plugin) return KstGuard(plugin_, "kstdesk.TfrmMain", operation, result, body);
  // The stand-alone host has no guard of its own: a failure reaches the program's
  // exception handling, which tells the user and carries on with the next event.
  TKstStep step = 0;
  try {
    body(step);
    return true;
  } catch (...) {
    const std::string message = KstCurrentExceptionMessage();
    if (result) {
      result->Success = false;
      result->Message += (result->Message.empty() ? "" : ": ") + message;
    }
    Dialogs().MessageBox(this, message, StdStr(windowTitle()), MB_OK | MB_ICONERROR);
    return false;
  }
}

void TfrmMain::CreateParams() {
  // No caption bar and no border icons: the window draws its own one-pixel border and
  // buttons, and can still be sized from its edges and moved from its surface.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setMouseTracking(true);
}

void TfrmMain::BuildControls() {
  const QFont capFont = DeskFont(19, true);
  const QFont verFont = DeskFont(11, true);
  const QFont modFont = DeskFont(15, true);
  const QColor active = TColorToQColor(clActiveCaption);

  // The pane shapes first: the main pane covers them where they meet.
  shpSide = new TDeskShape("shpSide", this);
  shpStat = new TDeskShape("shpStat", this);
  icoSideMod = new TDeskImage("icoSideMod", this);
  icoSideMod->SetHint(QStringLiteral(" Close this side paned module "));
  labCapSideMod = MakeLabel("labCapSideMod", this, DeskFont(13, true), kModuleCaption);
  panSide = new TDeskPanel("panSide", this);
  icoStatMod = new TDeskImage("icoStatMod", this);
  icoStatMod->SetHint(QStringLiteral(" Close this status paned module "));
  labCapStatMod = MakeLabel("labCapStatMod", this, DeskFont(13, true), kModuleCaption);
  panStat = new TDeskPanel("panStat", this);

  icoApp = new TDeskImage("icoApp", this);
  icoApp->setGeometry(kMargin, 6, 32, 32);
  labCapHostBack = MakeLabel("labCapHostBack", this, capFont, kShadow);
  labCapHost = MakeLabel("labCapHost", this, capFont, active);
  labVerHost = MakeLabel("labVerHost", this, verFont, active);
  for (QLabel* l : {labCapHostBack, labCapHost}) l->setText(QStringLiteral(" Kestrel Desktop "));
  labVerHost->setText(QStringLiteral(" vX.X "));
  PlaceHostLabels();

  imgMinimize = new TDeskImage("imgMinimize", this);
  imgMaxRest = new TDeskImage("imgMaxRest", this);
  imgClose = new TDeskImage("imgClose", this);
  imgMaximize = new TDeskImage("imgMaximize", this);
  imgRestore = new TDeskImage("imgRestore", this);
  for (TDeskImage* i : {imgMinimize, imgMaxRest, imgClose, imgMaximize, imgRestore}) {
    i->resize(kSysSize, kSysSize);
    i->setCursor(Qt::PointingHandCursor);
  }
  imgMinimize->SetPicture(SysButtonImage(TSysImage::Minimize, kSysSize));
  imgMinimize->SetHint(QStringLiteral(" Minimize "));
  imgMaximize->SetPicture(SysButtonImage(TSysImage::Maximize, kSysSize));
  imgMaximize->SetHint(QStringLiteral(" Maximize "));
  imgRestore->SetPicture(SysButtonImage(TSysImage::Restore, kSysSize));
  imgRestore->SetHint(QStringLiteral(" Restore "));
  // The maximise/restore button starts as "Maximize", the picture it shows.
  imgMaxRest->SetPicture(imgMaximize->Picture());
  imgMaxRest->SetHint(imgMaximize->Hint());
  imgClose->SetPicture(SysButtonImage(TSysImage::Close, kSysSize));
  imgClose->SetHint(QStringLiteral(" Close "));
  imgMaximize->hide();
  imgRestore->hide();
  for (TDeskImage* i : {imgMinimize, imgMaxRest, imgClose}) {
    i->Clickable = true;
    connect(i, &TDeskImage::Clicked, this, &TfrmMain::imgSysMenu_OnClick);
  }

  icoMainMod = new TDeskImage("icoMainMod", this);
  icoMainMod->SetHint(QStringLiteral(" Close this main paned module "));
  labCapMainModBack = MakeLabel("labCapMainModBack", this, modFont, kShadow);
  labCapMainMod = MakeLabel("labCapMainMod", this, modFont, kModuleCaption);
  labVerMainMod = MakeLabel("labVerMainMod", this, verFont, active);
  // The caption keeps room at its right end for the version label placed over it.
  labCapMainMod->setContentsMargins(0, 0, 16, 0);
  labCapMainModBack->setContentsMargins(0, 0, 16, 0);
  icoMainMod->setGeometry(kMainLeft, 50, 32, 32);
  labCapMainModBack->move(kMainLeft + 39, 55);
  labCapMainMod->move(kMainLeft + 38, 54);

  icoMainMod->Tag = 0;
  icoSideMod->Tag = 1;
  icoStatMod->Tag = 2;
  for (TDeskImage* i : {icoMainMod, icoSideMod, icoStatMod}) {
    i->Clickable = true;
    i->setCursor(Qt::PointingHandCursor);
    i->hide();
    connect(i, &TDeskImage::Clicked, this, &TfrmMain::imgMod_OnClick);
  }
  icoSideMod->resize(20, 20);
  icoStatMod->resize(20, 20);

  panMain = new TDeskPanel("panMain", this);
  panMain->SetCaption(QStringLiteral(" wait ..."));
  panMain->setGeometry(kMainLeft, kPaneTop, 640, 460);
  for (TDeskPanel* p : {panMain, panSide, panStat}) {
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
  }

  panHeaders = new TDeskPanel("panHeaders", this);
  panHeaders->SetColor(TColorToQColor(clHeader));
  panHeaders->setGeometry(kMargin, kPaneTop, kBarWidth, 400);
  OutlookBar = new TOutlookBar(panHeaders);
  OutlookBar->SetHeaderImages(QIcon(HeaderImage(false)), QIcon(HeaderImage(true)));
  OutlookBar->SetLargeImages(&ImageList32);
  auto* hl = new QVBoxLayout(panHeaders);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(OutlookBar);
  OutlookBar->hide();
  connect(OutlookBar, &TOutlookBar::Changed, this, &TfrmMain::OutlookBar_OnChange);

  labModules = MakeLabel("labModules", this, DeskFont(12), TColorToQColor(clInactiveCaption));
  labModules->setAlignment(Qt::AlignCenter);
  labModules->setText(QStringLiteral(" modules "));

  panTask = new TDeskPanel("panTask", this);
  panTask->setFocusPolicy(Qt::StrongFocus);
  imgIdle = new TDeskImage("imgIdle", panTask);
  imgBusy = new TDeskImage("imgBusy", panTask);
  for (TDeskImage* i : {imgIdle, imgBusy}) i->setGeometry(6, 4, 16, 16);
  imgIdle->SetPicture(TaskImage(false));
  imgBusy->SetPicture(TaskImage(true));
  imgIdle->SetHint(QStringLiteral(" idle "));
  imgBusy->SetHint(QStringLiteral(" busy "));
  labTask = MakeLabel("labTask", panTask, DeskFont(12, true), TColorToQColor(clTaskIdle));
  labTask->setGeometry(28, 2, 600, 20);
  labTask->setText(QStringLiteral(" idle "));
  connect(panTask, &TDeskPanel::Entered, this, &TfrmMain::panTask_OnEnter);
  setFocusProxy(panTask);

  Panes[0] = panMain;
  Panes[1] = panSide;
  Panes[2] = panStat;
  panMain->raise();
}

void TfrmMain::OnFormCreate() {
  Guarded("OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    setMinimumSize(800, 600);
    resize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    Step = 20;
    Panes[0] = panMain;
    Panes[1] = panSide;
    Panes[2] = panStat;
    WaitBudget = 100;
    ImageList32.clear();
    ImageList32.append(QIcon(DefaultToolIcon(32)));  // image 0: a tool without an icon
    UsualModules.Clear();
    PreloadedPaths.Clear();
    for (int i = 0; i < 3; ++i) CurrentButton[i] = PreviousButton[i] = nullptr;
    Step = 30;
    // The application's main icon: the running program's "MAINICON", else the icon the
    // application already shows, else the Kestrel mark.
    QPixmap appIcon;
    TKstResources res;
    std::string err;
    if (ReadLibraryResources(ProgramPath(), res, err))
      if (const TKstResource* r = FindResource(res, rtIcon, "MAINICON"))
        appIcon.loadFromData(reinterpret_cast<const uchar*>(r->data.data()),
                             static_cast<uint>(r->data.size()));
    if (appIcon.isNull() && !QApplication::windowIcon().isNull())
      appIcon = QApplication::windowIcon().pixmap(32, 32);
    if (appIcon.isNull()) appIcon = KestrelMark(32);
    icoApp->SetPicture(appIcon);
    setWindowIcon(QIcon(appIcon));
    Step = 40;
    for (QLabel* l : {labCapMainMod, labCapMainModBack, labVerMainMod}) l->clear();
    OnAppActivate();
    Step = 50;
    TKstApplicationEvents& app = AppEvents();
    if (kind_ == TDesktopKind::Plugin) {
      if (app.OnActivate.Assigned()) {
        PrevOnActivate = app.OnActivate;
        LogIt("Hooking into application's OnActivate event $" + CodeAddress(PrevOnActivate), lkTrace);
      }
      if (app.OnDeactivate.Assigned()) {
        PrevOnDeactivate = app.OnDeactivate;
        LogIt("Hooking into application's AppDeactivate event $" + CodeAddress(PrevOnDeactivate), lkTrace);
      }
    }
    app.OnActivate = {&AppActivateThunk, this};
    app.OnDeactivate = {&AppDeactivateThunk, this};
    Initialized = true;
    PlaceAnchored();
  });
}

void TfrmMain::RestoreAppHandlers() {
  TKstApplicationEvents& app = AppEvents();
  const bool ours = app.OnActivate.Data == this || app.OnDeactivate.Data == this;
  if (kind_ == TDesktopKind::Plugin && ours) {
    if (PrevOnActivate.Assigned())
      LogIt("Restoring previously hooked into application's OnActivate event $" + CodeAddress(PrevOnActivate),
            lkTrace);
    if (PrevOnDeactivate.Assigned())
      LogIt("Restoring previously hooked into application's OnDeactivate event $" +
                CodeAddress(PrevOnDeactivate),
            lkTrace);
  }
  if (app.OnActivate.Data == this) app.OnActivate = PrevOnActivate;
  if (app.OnDeactivate.Data == this) app.OnDeactivate = PrevOnDeactivate;
  PrevOnActivate = {};
  PrevOnDeactivate = {};
}

void TfrmMain::OnAppActivate() {
  Guarded("OnAppActivate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (kind_ == TDesktopKind::Plugin) PrevOnActivate();
    Step = 20;
    for (QLabel* l : {labCapHost, labVerHost}) SetTextColor(l, TColorToQColor(clActiveCaption));
  });
}

void TfrmMain::OnAppDeactivate() {
  Guarded("OnAppDeactivate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    for (QLabel* l : {labCapHost, labVerHost}) SetTextColor(l, TColorToQColor(clInactiveCaption));
    Step = 20;
    if (kind_ == TDesktopKind::Plugin) PrevOnDeactivate();
  });
}

// ---- geometry ---------------------------------------------------------------------------

void TfrmMain::PlaceAnchored() {
  const int w = width(), h = height();
  imgClose->move(w - kMargin - kSysSize, 10);
  imgMaxRest->move(w - kMargin - 2 * kSysSize - 4, 10);
  imgMinimize->move(w - kMargin - 3 * kSysSize - 8, 10);
  imgMaximize->move(imgMaxRest->pos());
  imgRestore->move(imgMaxRest->pos());

  shpSide->setGeometry(w - kMargin - kSideWidth, kPaneTop, kSideWidth, shpSide->height());
  icoSideMod->move(shpSide->x() + 24, shpSide->y() + 8);
  labCapSideMod->move(shpSide->x() + 50, shpSide->y() + 9);
  labCapSideMod->resize(kSideWidth - 58, 20);
  panSide->setGeometry(shpSide->x() + 22, shpSide->y() + 34, Right(shpSide) - 8 - (shpSide->x() + 22),
                       panSide->height());

  shpStat->setGeometry(kMainLeft, h - kMargin - kTaskHeight - 2 - kStatHeight, shpStat->width(), kStatHeight);
  icoStatMod->move(shpStat->x() + 12, shpStat->y() + 26);
  labCapStatMod->move(shpStat->x() + 38, shpStat->y() + 27);
  labCapStatMod->resize(400, 20);
  panStat->setGeometry(shpStat->x() + 12, shpStat->y() + 50, panStat->width(), kStatHeight - 50 - 8);

  panTask->setGeometry(kMargin, h - kMargin - kTaskHeight + 4, w - 2 * kMargin, kTaskHeight);
  labTask->resize(panTask->width() - 34, 20);

  // The main pane follows the window as its panes are open or closed.
  if (PaneOpen[1])
    Open_Pane(1);
  else
    Close_Pane(1);
  if (PaneOpen[2])
    Open_Pane(2);
  else
    Close_Pane(2);
}

void TfrmMain::PlaceHostLabels() {
  for (QLabel* l : {labCapHost, labCapHostBack, labVerHost}) l->adjustSize();
  labCapHost->move(48, 8);
  labCapHostBack->move(50, 10);  // the shadow, down and to the right
  labVerHost->move(Right(labCapHost) - 4, 10);
}

void TfrmMain::Recalc_Panes_Dimensions() {
  shpStat->resize(Right(panMain) - shpStat->x() - 13, shpStat->height());
  shpSide->resize(shpSide->width(), Bottom(panMain) - shpSide->y() - 15);
  panSide->resize(panSide->width(), Bottom(shpSide) - panSide->y() - 8);
  panStat->resize(Right(shpStat) - panStat->x() - 9, panStat->height());
  labModules->setGeometry(panHeaders->x(), Bottom(panHeaders) + 6, panHeaders->width(), 20);
  labCapStatMod->resize(std::max(0, Right(shpStat) - labCapStatMod->x() - 12), 20);
}

void TfrmMain::Open_Pane(int Index) {
  if (Index == 1) {
    panMain->resize(shpSide->x() - panMain->x() + 14, panMain->height());
  } else if (Index == 2) {
    panMain->resize(panMain->width(), shpStat->y() - panMain->y() + 21);
    panHeaders->resize(panHeaders->width(), panMain->height() - 32);
  } else {
    return;
  }
  PaneOpen[Index] = true;
  Recalc_Panes_Dimensions();
}

void TfrmMain::Close_Pane(int Index) {
  if (Index == 1) {
    panMain->resize(Right(shpSide) - panMain->x() + 2, panMain->height());
  } else if (Index == 2) {
    panMain->resize(panMain->width(), Bottom(shpStat) - panMain->y() + 2);
    panHeaders->resize(panHeaders->width(), panMain->height() - 32);
  } else {
    return;
  }
  PaneOpen[Index] = false;
  Recalc_Panes_Dimensions();
}

// ---- window events ----------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  // The task panel is the window's active control: the start-up runs when it first gets
  // the focus. A window that is not given the focus (no window manager, a host that keeps
  // it) starts up all the same once it is shown.
  QTimer::singleShot(0, this, [this] {
    panTask->setFocus(Qt::ActiveWindowFocusReason);
    if (!started_) panTask_OnEnter();
  });
}

void TfrmMain::closeEvent(QCloseEvent* event) { event->setAccepted(OnFormCloseQuery()); }

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (Initialized) PlaceAnchored();
}

void TfrmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    // Keep the maximise/restore button truthful when the window manager changes the state.
    const TDeskImage* shown = isMaximized() ? imgRestore : imgMaximize;
    imgMaxRest->SetPicture(shown->Picture());
    imgMaxRest->SetHint(shown->Hint());
  }
}

void TfrmMain::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, kWindowTop);
  g.setColorAt(1, kWindowBottom);
  p.fillRect(rect(), g);
  // The strip under the title.
  p.setPen(QColor(120, 96, 140));
  p.drawLine(kMargin, 44, width() - kMargin, 44);
  // The one-pixel border.
  p.setPen(QColor(16, 8, 22));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

int TfrmMain::WMNCHitTest(const QPoint& pos) const {
  int hit = HTCLIENT;
  if (!rect().contains(pos)) {
    hit = HTNOWHERE;
  } else if (!isMaximized()) {
    constexpr int frame = 4;  // the sizing frame
    const bool left = pos.x() < frame, right = pos.x() >= width() - frame;
    const bool top = pos.y() < frame, bottom = pos.y() >= height() - frame;
    if (top && left) hit = HTTOPLEFT;
    else if (top && right) hit = HTTOPRIGHT;
    else if (bottom && left) hit = HTBOTTOMLEFT;
    else if (bottom && right) hit = HTBOTTOMRIGHT;
    else if (left) hit = HTLEFT;
    else if (right) hit = HTRIGHT;
    else if (top) hit = HTTOP;
    else if (bottom) hit = HTBOTTOM;
  }
  if (hit != HTCLIENT && hit != HTNOWHERE && hit != HTERROR) return hit;
  QWidget* under = childAt(pos);
  for (const QWidget* w : {static_cast<QWidget*>(imgMinimize), static_cast<QWidget*>(imgMaxRest),
                           static_cast<QWidget*>(imgClose), static_cast<QWidget*>(icoMainMod),
                           static_cast<QWidget*>(icoSideMod), static_cast<QWidget*>(icoStatMod)})
    if (under == w) return HTCLIENT;
  // Only the window's own surface and what is drawn on it (labels, pictures, shapes) move
  // it; panels, the bar and the tools' windows answer for themselves.
  for (QWidget* w = under; w && w != this; w = w->parentWidget())
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<TDeskShape*>(w)) return HTCLIENT;
  return HTCAPTION;
}

void TfrmMain::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !windowHandle()) {
    QWidget::mousePressEvent(event);
    return;
  }
  const int hit = WMNCHitTest(event->position().toPoint());
  Qt::Edges edges;
  switch (hit) {
    case HTCAPTION: windowHandle()->startSystemMove(); event->accept(); return;
    case HTLEFT: edges = Qt::LeftEdge; break;
    case HTRIGHT: edges = Qt::RightEdge; break;
    case HTTOP: edges = Qt::TopEdge; break;
    case HTBOTTOM: edges = Qt::BottomEdge; break;
    case HTTOPLEFT: edges = Qt::TopEdge | Qt::LeftEdge; break;
    case HTTOPRIGHT: edges = Qt::TopEdge | Qt::RightEdge; break;
    case HTBOTTOMLEFT: edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case HTBOTTOMRIGHT: edges = Qt::BottomEdge | Qt::RightEdge; break;
    default: QWidget::mousePressEvent(event); return;
  }
  windowHandle()->startSystemResize(edges);
  event->accept();
}

void TfrmMain::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && WMNCHitTest(event->position().toPoint()) == HTCAPTION) {
    imgSysMenu_OnClick(imgMaxRest);
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void TfrmMain::mouseMoveEvent(QMouseEvent* event) {
  switch (WMNCHitTest(event->position().toPoint())) {
    case HTLEFT: case HTRIGHT: setCursor(Qt::SizeHorCursor); break;
    case HTTOP: case HTBOTTOM: setCursor(Qt::SizeVerCursor); break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: setCursor(Qt::SizeFDiagCursor); break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: setCursor(Qt::SizeBDiagCursor); break;
    default: unsetCursor(); break;
  }
  QWidget::mouseMoveEvent(event);
}

void TfrmMain::imgSysMenu_OnClick(TDeskImage* Sender) {
  Guarded("imgSysMenu_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (Sender == imgMinimize) {
      // Minimising minimises the application: every window it shows.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) w->showMinimized();
    } else if (Sender == imgMaxRest) {
      Step = 20;
      if (isMaximized()) {
        showNormal();
        imgMaxRest->SetHint(imgMaximize->Hint());
        imgMaxRest->SetPicture(imgMaximize->Picture());
      } else {
        showMaximized();
        imgMaxRest->SetHint(imgRestore->Hint());
        imgMaxRest->SetPicture(imgRestore->Picture());
      }
    } else if (Sender == imgClose) {
      Step = 30;
      close();
    }
  });
}

// ---- the busy flag and the task line -------------------------------------------------------

void TfrmMain::SetBusyFlag() {
  busy_ = true;
  imgBusy->raise();
  LogIt("App working state set to Busy.", lkTrace);
  Task("busy");
}

bool TfrmMain::TrySetBusy(bool ShowMessageIfBusy, bool Wait) {
  if (!busy_) {
    SetBusyFlag();
    return true;
  }
  if (Wait)
    for (int i = 0; i < WaitBudget; ++i) {
      if (!busy_) {
        SetBusyFlag();
        return true;
      }
      QCoreApplication::processEvents();
    }
  if (ShowMessageIfBusy)
    Dialogs().MessageBox(this, kBusyText, StdStr(windowTitle()), MB_OK | MB_ICONINFORMATION);
  return false;
}

void TfrmMain::SetIdle() {
  busy_ = false;
  imgIdle->raise();
  LogIt("App working state set to Idle.", lkTrace);
  Task("idle");
  QCoreApplication::processEvents();
}

TIsBusyFunc* TfrmMain::IsBusyFunction() const { return kIsBusy[static_cast<std::size_t>(slot_ + 1)]; }
TTrySetBusyFunc* TfrmMain::TrySetBusyFunction() const {
  return kTrySetBusy[static_cast<std::size_t>(slot_ + 1)];
}
TSetIdleFunc* TfrmMain::SetIdleFunction() const { return kSetIdle[static_cast<std::size_t>(slot_ + 1)]; }

void TfrmMain::Task(const std::string& text) {
  labTask->setText(QStr(" " + text + " "));
  SetTextColor(labTask, TColorToQColor(text == "idle" ? clTaskIdle : clTaskBusy));
  labTask->repaint();
  QCoreApplication::processEvents();
}

// ---- start-up ---------------------------------------------------------------------------

void TfrmMain::panTask_OnEnter() {
  if (started_) return;
  started_ = true;
  Guarded("panTask_OnEnter", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Close_Pane(1);
    Close_Pane(2);
    showNormal();
    QCoreApplication::processEvents();
    Step = 20;
    Task("preparing interface");
    if (kind_ == TDesktopKind::Program) {
      setWindowTitle(QString::fromLatin1(kProgramTitle));
      QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kProgramTitle));
      for (QLabel* l : {labCapHost, labCapHostBack}) l->setText(QStr(std::string(" ") + kProgramTitle + " "));
      labVerHost->setText(QStr(" v" + Manager->Version));
    } else {
      labVerHost->setText(QStr(" v" + (plugin_ ? plugin_->Version : std::string()) + " "));
    }
    PlaceHostLabels();
    Step = 30;
    FileInfo.PathToPEInfoLib = ExpandIEVPath("%PluginsDxPath%");
    Step = 40;
    Open_Config_File();
    if (ScanMode == 2 || (ScanMode == 1 && UsualCount == 0)) Scan_for_Modules();
    Step = 50;
    TotalModules = UsualCount + ScannedCount;
    Task("checking for the Status header");
    if (TOutlookHeader* h = Find_Header("Status Panes")) OutlookBar->MoveHeader(h, OutlookBar->HeaderCount() - 1);
    if (TOutlookHeader* h = Find_Header("Side Panes")) OutlookBar->MoveHeader(h, OutlookBar->HeaderCount() - 2);
    Step = 60;
    Task("completing startup");
    if (OutlookBar) {
      OutlookBar->SetBorderless(true);
      OutlookBar->SetActiveIndex(0);
      OutlookBar->show();
    }
    panMain->SetCaption(QString());
    SetIdle();
  });
  emit StartupDone();
}

TKstMethodResult TfrmMain::Open_Config_File() {
  TKstMethodResult Result = smrUnexpectedError;
  Guarded("Open_Config_File", &Result, [&](TKstStep& Step) {
    Step = 10;
    Task("openning config file");
    ini_ = std::make_unique<TIniFile>(SettingsFileName());
    Step = 20;
    // Of the value only the fourth character counts.
    ScanMode = 0;
    const std::string mode = ini_->ReadString("Options", "ScanForModules");
    if (mode.size() >= 4) switch (UpCase(mode[3])) {
        case 'A': ScanMode = 2; break;
        case 'I': ScanMode = 1; break;
        default: break;
      }
    Step = 30;
    // The reasons of the last start go; a settings file that cannot be written only
    // loses them, never the list of tools.
    for (const char* section : {kUsualModulesBad, kScannedModules, kScannedModulesBad}) try {
        ini_->EraseSection(section);
      } catch (const std::exception& e) {
        LogIt(e.what(), lkData);
      }
    Step = 40;
    ini_->ReadSectionValues(kUsualModules, UsualModules);
    UsualCount = 0;
    Step = 50;
    for (int i = 0; i < UsualModules.Count(); ++i) {
      const std::string key = UsualModules.Names(i);
      if (Trim(key).empty()) continue;
      std::string path = ExpandIEVPath(key);
      if (!path.empty() && path[0] != '/') path = ExtractFilePath(SettingsFileName()) + path;
      const TKstMethodResult r = Preload_Module(path);
      if (r.Success) {
        ++UsualCount;
      } else {
        try {
          ini_->WriteString(kUsualModulesBad, key, OneLine(r.Message));
        } catch (const std::exception& e) {
          LogIt(e.what(), lkData);
        }
      }
    }
    Result = smrOk;
  });
  return Result;
}

TKstMethodResult TfrmMain::Scan_for_Modules() {
  TKstMethodResult Result = smrUnexpectedError;
  if (!TrySetBusy(true, true)) {
    Result.Message = kBusyText;
    return Result;
  }
  {
    TCursorScope hourglass(Qt::WaitCursor);
    Guarded("Scan_for_Modules", &Result, [&](TKstStep& Step) {
      Step = 10;
      Task("scanning disk for modules");
      ScannedCount = 0;
      const std::string folder = IncludeTrailingPathDelimiter(
          kind_ == TDesktopKind::Program ? ExtractFileDir(HostFileName) : ExpandIEVPath("%RootDxPath%"));
      Step = 20;
      const std::vector<std::string> files = ListDirectory(folder, false, true);
      if (files.empty()) {
        Result.Message = "No plugins have been found in the appication folder.";
        return;
      }
      Step = 30;
      for (const std::string& name : files) {
        const TKstMethodResult r = Preload_Module(folder + name);
        if (r.Success) {
          ++ScannedCount;
        } else if (ini_) {
          try {
            ini_->WriteString(kScannedModulesBad, name, OneLine(r.Message));
          } catch (const std::exception& e) {
            LogIt(e.what(), lkData);
          }
        }
      }
      Result = smrOk;
    });
  }
  if (!Result.Success) LogIt(Result.Message, lkData);
  SetIdle();
  return Result;
}

TKstMethodResult TfrmMain::Preload_Module(const std::string& APath) {
  TKstMethodResult Result = smrUnexpectedError;
  Guarded("Preload_Module", &Result, [&](TKstStep& Step) {
    Step = 10;
    std::string path = APath;
    if (!FileExists(path)) {
      // Settings written on Windows may spell the name in another case.
      const std::string found = FindPathIgnoringCase(path);
      if (!found.empty()) path = found;
    }
    const std::string fileName = ExtractFileName(path);
    Task("checking module: " + fileName);
    Step = 20;
    const std::string key = PathKey(path);
    if (PreloadedPaths.IndexOf(key) >= 0) {
      Result.Message = "Already pre-loaded.";
      return;
    }
    if (kind_ == TDesktopKind::Program) {
      const std::string own = ChangeFileExt(ExtractFileName(HostFileName), "");
      if (!own.empty() && UpperCase(fileName).rfind(UpperCase(own), 0) == 0) {
        Result.Message = "Plugin filename begins with '" + own + "'.";
        return;
      }
    } else if (UpperCase(fileName).rfind("KSTDESK", 0) == 0) {
      Result.Message = "Plugin filename begins with 'kstdesk'.";
      return;
    }
    Step = 30;
    FileInfo.Clear();
    FileInfo.Options = {io_AsPlugin};
    FileInfo.FileName = path;
    const TKstMethodResult info = FileInfo.Analyse();
    if (!info.Success) {
      Result.Message = "Failed getting info via PEInfoLib: " + info.Message;
      return;
    }
    if (!FileInfo.IsPlugin || !FileInfo.HasVersionInfo || !FileInfo.HasForms || !FileInfo.HasPluginInfo) {
      Result.Message = "Failed validating info obtained via PEInfoLib.";
      return;
    }
    Step = 40;
    int pane = 0;
    for (const TvltBorDfm& form : FileInfo.AsBorFile.Dfms) {
      if (SameText(form.ObjectName, "MainPane")) pane = 0;
      else if (SameText(form.ObjectName, "SidePane")) pane = 1;
      else if (SameText(form.ObjectName, "StatPane")) pane = 2;
    }
    Step = 50;
    std::string group = Trim(FileInfo.PluginInfo.ExtraInfo.StrPairs.Values("App.Group"));
    if (group.empty()) group = pane == 1 ? "Side Panes" : pane == 2 ? "Status Panes" : "Main Panes";
    Step = 60;
    TOutlookHeader* header = Find_Header(group);
    if (!header) {
      Result.Message = "Failed to find/create Outlook's '" + group + "' header.";
      return;
    }
    Step = 70;
    const std::string& deepName = FileInfo.PluginInfo.DeepName;
    auto* btn = new TMyOutlookButton;
    btn->setObjectName(QStr(fileName));
    btn->SetCaption(QStr(deepName.empty() ? fileName : deepName));
    btn->Path = path;
    btn->FileName = fileName;
    btn->PaneIndex = pane;
    btn->Panel = Panes[pane];
    btn->Plugin = nullptr;
    btn->setFixedSize(kButtonWidth, kButtonHeight);
    btn->SetColor(TColorToQColor(clToolButton));
    btn->SetFontFamily(QStringLiteral("Tahoma"));
    btn->SetFontColor(Qt::white);
    btn->SetTransparent(true);
    connect(btn, &QToolButton::clicked, this, [this, btn] { btn_OnClick(btn); });
    Step = 80;
    int image = -1;
    for (const TvltImage& icon : FileInfo.Icons) {
      bool invalid = false;
      const QImage img = Icon32(icon.Data, invalid);
      if (invalid) break;  // an unreadable or empty icon ends the search
      if (!img.isNull()) {
        ImageList32.append(QIcon(QPixmap::fromImage(img)));
        image = static_cast<int>(ImageList32.size()) - 1;
        break;
      }
    }
    if (image < 0) {
      LogIt("Failed to load plugin icon: module '" + deepName + "' (" + fileName + ") of group '" + group + "'",
            lkException);
      image = 0;
    }
    btn->SetImageIndex(image);
    Step = 90;
    header->AddButton(btn);
    PreloadedPaths.Add(key);
    Result = smrOk;
  });
  return Result;
}

// ---- headers -----------------------------------------------------------------------------

void TfrmMain::Config_Header(TOutlookHeader* Header, const std::string& Caption) {
  Guarded("Config_Header", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Header->SetAutoSort(true);
    Header->SetColors(TColorToQColor(clHeader), TColorToQColor(clHeaderFrom), TColorToQColor(clHeaderTo));
    Header->SetTabStop(false);
    Header->SetImageIndex(0);
    if (Header->Caption().isEmpty()) Header->SetCaption(QStr(Caption));
  });
}

TOutlookHeader* TfrmMain::Create_New_Header(const std::string& Caption) {
  TOutlookHeader* header = nullptr;
  Guarded("Create_New_Header", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!OutlookBar) return;
    header = OutlookBar->AddHeader(QString());
    Step = 20;
    Config_Header(header, Caption);
  });
  return header;
}

TOutlookHeader* TfrmMain::Find_Header(const std::string& Caption) {
  TOutlookHeader* found = nullptr;
  Guarded("Find_Header", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!OutlookBar) return;
    for (int i = OutlookBar->HeaderCount() - 1; i >= 0 && !found; --i)
      if (SameText(StdStr(OutlookBar->Header(i)->Caption()), Caption)) found = OutlookBar->Header(i);
    Step = 20;
    if (!found) found = Create_New_Header(Caption);
  });
  return found;
}

void TfrmMain::OutlookBar_OnChange(int OldIndex, int NewIndex) {
  if (Closing || !OutlookBar) return;
  Guarded("OutlookBar_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TOutlookHeader* now = OutlookBar->Header(NewIndex);
    if (now) {
      now->SetImageIndex(1);
      labModules->setText(QStr(Format(" %d of %d modules ", {now->ButtonCount(), TotalModules})));
    } else {
      labModules->setText(QStringLiteral(" modules "));
    }
    Step = 20;
    if (OldIndex != NewIndex)
      if (TOutlookHeader* old = OutlookBar->Header(OldIndex)) old->SetImageIndex(0);
  });
}

QList<TMyOutlookButton*> TfrmMain::ToolButtons() const {
  QList<TMyOutlookButton*> all;
  if (!OutlookBar) return all;
  for (int h = 0; h < OutlookBar->HeaderCount(); ++h)
    for (int b = 0; b < OutlookBar->Header(h)->ButtonCount(); ++b)
      if (auto* btn = qobject_cast<TMyOutlookButton*>(OutlookBar->Header(h)->Button(b))) all.append(btn);
  return all;
}

TMyOutlookButton* TfrmMain::FindToolButton(const std::string& name) const {
  for (TMyOutlookButton* b : ToolButtons())
    if (SameText(StdStr(b->Caption()), name) || SameText(b->FileName, name)) return b;
  return nullptr;
}

// ---- tools -------------------------------------------------------------------------------

QPixmap TfrmMain::ModuleIcon(const TMyOutlookButton* button) const {
  const int i = button ? button->ImageIndex() : -1;
  return i >= 0 && i < ImageList32.size() ? ImageList32[i].pixmap(32, 32) : QPixmap();
}

void TfrmMain::ShowModuleArea(int pane, TMyOutlookButton* button) {
  const TvltKst* m = button ? button->Plugin : nullptr;
  if (!m) {
    ClearModuleArea(pane);
    return;
  }
  const QPixmap icon = ModuleIcon(button);
  if (pane == 0) {
    icoMainMod->SetPicture(icon);
    icoMainMod->show();
    for (QLabel* l : {labCapMainMod, labCapMainModBack}) {
      l->setText(QStr(" " + m->DeepName + " "));
      l->adjustSize();
    }
    labVerMainMod->setText(QStr(" v" + m->Version));
    labVerMainMod->adjustSize();
    labVerMainMod->move(Right(labCapMainMod) - 16, labCapMainMod->y() - 3);
  } else {
    TDeskImage* ico = pane == 1 ? icoSideMod : icoStatMod;
    QLabel* cap = pane == 1 ? labCapSideMod : labCapStatMod;
    ico->SetPicture(icon.scaled(ico->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ico->show();
    cap->setText(QStr(m->DeepName));
  }
}

void TfrmMain::ClearModuleArea(int pane) {
  if (pane == 0) {
    for (QLabel* l : {labCapMainMod, labCapMainModBack, labVerMainMod}) l->clear();
    icoMainMod->SetPicture(QPixmap());
    icoMainMod->hide();
  } else if (pane == 1 || pane == 2) {
    (pane == 1 ? labCapSideMod : labCapStatMod)->clear();
    TDeskImage* ico = pane == 1 ? icoSideMod : icoStatMod;
    ico->SetPicture(QPixmap());
    ico->hide();
  }
}

void TfrmMain::ReportToolFailure(TMyOutlookButton* button, const std::string& what, const std::string& why) {
  const std::string name = button ? StdStr(button->Caption()) : std::string();
  LogIt("Tool '" + name + "' " + what + ": " + why, lkException);
  Dialogs().MessageBox(this, "The tool '" + name + "' " + what + ".\n\n" + why, StdStr(windowTitle()),
                       MB_OK | MB_ICONERROR);
}

void TfrmMain::btn_OnClick(TMyOutlookButton* Sender) {
  if (!TrySetBusy(true, true)) return;
  {
    TCursorScope pointer(Qt::BusyCursor);
    Guarded("btn_OnClick", nullptr, [&](TKstStep& Step) {
      Step = 10;
      TvltKstMan* man = ToolManager();
      const int pane = std::clamp(Sender->PaneIndex, 0, 2);
      const bool running = Sender->Plugin && man && man->IndexOfPlugin(Sender->Plugin) >= 0;
      if ((CurrentButton[pane] == Sender && running) || Sender->Path.empty()) return;
      Step = 20;
      Task("loading module: " + Sender->FileName);
      PreviousButton[pane] = CurrentButton[pane];
      CurrentButton[pane] = Sender;
      Sender->Plugin = nullptr;
      Step = 30;
      TvltKst* plugin = nullptr;
      const TKstMethodResult loaded =
          man ? man->LoadPlugin(false, Sender->Path, plugin)
              : TKstMethodResult::Fail("The desktop has no plugin manager to load tools with.");
      if (!loaded.Success || !plugin) {
        CurrentButton[pane] = PreviousButton[pane];
        PreviousButton[pane] = nullptr;
        ReportToolFailure(Sender, "could not be loaded", loaded.Message);
        return;
      }
      Sender->Plugin = plugin;
      Step = 40;
      Sender->SetTransparent(false);
      ShowModuleArea(pane, Sender);
      Step = 50;
      if (slot_ < 0) g_lastDocking = this;
      const TKstParams params{TKstValue::Obj(static_cast<QWidget*>(panMain)),
                              TKstValue::Obj(static_cast<QWidget*>(panSide)),
                              TKstValue::Obj(static_cast<QWidget*>(panStat)),
                              TKstValue::Code(IsBusyFunction()),
                              TKstValue::Code(TrySetBusyFunction()),
                              TKstValue::Code(SetIdleFunction())};
      const TKstMethodResult docked = plugin->TakeMessage(MSG_DOCK, params);
      if (!docked.Success) {
        // A tool that cannot dock goes again, and the pane stays as it was.
        Step = 55;
        if (man->IndexOfPlugin(plugin) >= 0) {
          plugin->TakeMessage(MSG_UNDOCK, {});
          man->UnloadPlugin(plugin);
        }
        Sender->Plugin = nullptr;
        Sender->SetTransparent(true);
        CurrentButton[pane] = PreviousButton[pane];
        PreviousButton[pane] = nullptr;
        ShowModuleArea(pane, CurrentButton[pane]);
        ReportToolFailure(Sender, "could not be docked", docked.Message);
        return;
      }
      Step = 60;
      TMyOutlookButton* prev = PreviousButton[pane];
      if (prev && prev != Sender && prev->Plugin && prev->Plugin != plugin) {
        Task("unloading module: " + prev->FileName);
        CleanUp_Module(false, prev, nullptr);
        PreviousButton[pane] = nullptr;
      }
      Step = 70;
      if ((pane == 1 || pane == 2) && !PaneOpen[pane]) Open_Pane(pane);
    });
  }
  SetIdle();
}

void TfrmMain::CleanUp_Module(bool ClosePane, TMyOutlookButton* Button, TvltKst* Plugin) {
  const bool took = !busy_ && TrySetBusy(false, true);
  Guarded("CleanUp_Module", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!Button && Plugin && OutlookBar)
      for (int h = OutlookBar->HeaderCount() - 1; h >= 0 && !Button; --h) {
        TOutlookHeader* header = OutlookBar->Header(h);
        for (int b = 0; b < header->ButtonCount() && !Button; ++b)
          if (auto* btn = qobject_cast<TMyOutlookButton*>(header->Button(b)); btn && btn->Plugin == Plugin)
            Button = btn;
      }
    TvltKst* plugin = Button ? Button->Plugin : Plugin;
    const int pane = Button ? std::clamp(Button->PaneIndex, 0, 2) : -1;
    Step = 20;
    if (ClosePane && (pane == 1 || pane == 2)) Close_Pane(pane);
    Step = 30;
    TvltKstMan* man = ToolManager();
    if (plugin && man && man->IndexOfPlugin(plugin) >= 0) {
      plugin->TakeMessage(MSG_UNDOCK, {});
      Step = 40;
      man->UnloadPlugin(plugin);
    }
    Step = 50;
    if (Button) {
      Button->Plugin = nullptr;
      Button->SetTransparent(true);
    }
    Step = 60;
    if (ClosePane && pane >= 0) {
      if (CurrentButton[pane] == Button) CurrentButton[pane] = nullptr;
      ClearModuleArea(pane);
    }
  });
  if (took) SetIdle();
}

void TfrmMain::imgMod_OnClick(TDeskImage* Sender) {
  // A tool that holds the busy flag is in the middle of its work: it is not stopped under it.
  if (!TrySetBusy(true, true)) return;
  {
    TCursorScope hourglass(Qt::WaitCursor);
    Guarded("imgMod_OnClick", nullptr, [&](TKstStep& Step) {
      Step = 10;
      const int pane = std::clamp(Sender ? Sender->Tag : 0, 0, 2);
      CleanUp_Module(true, CurrentButton[pane], nullptr);
    });
  }
  SetIdle();
}

// ---- closing -----------------------------------------------------------------------------

void TfrmMain::ReleaseTools(bool withTask) {
  TvltKstMan* man = ToolManager();
  for (int pane = 0; pane < 3; ++pane)
    for (TMyOutlookButton* btn : {CurrentButton[pane], PreviousButton[pane]}) {
      if (!btn || !btn->Plugin) continue;
      TvltKst* plugin = btn->Plugin;
      btn->Plugin = nullptr;
      if (!man || man->IndexOfPlugin(plugin) < 0) continue;
      if (withTask) Task("unloading module: " + btn->FileName);
      plugin->TakeMessage(MSG_UNDOCK, {});
      man->UnloadPlugin(plugin);
      btn->SetTransparent(true);
    }
}

void TfrmMain::FreeDesktop() {
  Task("freeing outlook bar");
  for (int i = 0; i < 3; ++i) CurrentButton[i] = PreviousButton[i] = nullptr;
  delete OutlookBar;
  OutlookBar = nullptr;
  ImageList32.clear();
  UsualModules.Clear();
  PreloadedPaths.Clear();
  freed_ = true;
}

bool TfrmMain::OnFormCloseQuery() {
  bool CanClose = false;
  Guarded("OnFormCloseQuery", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (kind_ == TDesktopKind::Program) {
      if (!TrySetBusy(true, false)) return;
      CanClose = true;
      Step = 20;
      Task("unloading all modules");
      for (int i = 0; i < 3; ++i)
        for (TMyOutlookButton* b : {CurrentButton[i], PreviousButton[i]})
          if (b) b->Plugin = nullptr;
      Manager->UnloadAllPlugins();
      Step = 30;
      if (!freed_) FreeDesktop();
      hide();
    } else if (Closing) {
      if (!TrySetBusy(true, false)) return;
      CanClose = true;
      Step = 40;
      // Tools still docked here go before the panels that hold them.
      ReleaseTools(true);
      Step = 50;
      if (!freed_) FreeDesktop();
      RestoreAppHandlers();
      hide();
    } else {
      if (!TrySetBusy(true, false)) return;
      Step = 60;
      Task("closing");
      ReleaseTools(true);
      Step = 70;
      // The engine finalises the desktop plugin once this call has returned, which closes
      // the window through the branch above. The flag is given back first: giving it back
      // lets pending messages run, and the finalisation must not run among them while
      // this window is still inside its own handler. A window without its plugin closes
      // at once.
      SetIdle();
      if (plugin_) {
        plugin_->UnloadMe();
      } else {
        CanClose = true;
        if (!freed_) FreeDesktop();
        RestoreAppHandlers();
      }
    }
  });
  return CanClose;
}

}  // namespace kst
