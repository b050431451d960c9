// The desktop window's frame: the fixed layout as the window and its panes change size,
// the window's own events, hit-testing (the window has no caption bar: it is moved from
// its surface and sized from its edges) and the system buttons.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include "kstdesk_Internal.h"

namespace kst {

using namespace desk;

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
}  // namespace kst
