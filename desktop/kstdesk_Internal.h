// What the files of the desktop window share and nobody else needs: its colours, fonts
// and fixed layout, a few widget helpers, the busy slots, and the guard its operations
// run in.
#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QLabel>

#include <string>

#include "KstDialogs.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "kstdesk_frmMain.h"

namespace kst {

namespace desk {

// ---- colours, fonts and the fixed layout ------------------------------------------------

inline constexpr unsigned clActiveCaption = 0xB0FFFF;
inline constexpr unsigned clInactiveCaption = 13166312;
inline constexpr unsigned clToolButton = 10646917;
inline constexpr unsigned clHeader = 6764633;
inline constexpr unsigned clHeaderFrom = 11892643;
inline constexpr unsigned clHeaderTo = 4268856;
inline constexpr unsigned clTaskBusy = 128;
inline constexpr unsigned clTaskIdle = 4203063;

inline const QColor kPaneColor(234, 229, 240);
inline const QColor kWindowTop(78, 54, 98);
inline const QColor kWindowBottom(44, 28, 56);
inline const QColor kModuleCaption(246, 242, 255);
inline const QColor kShadow(24, 12, 32);

inline constexpr int kMargin = 10;
inline constexpr int kPaneTop = 88;        // top of the main pane, the bar and the side shape
inline constexpr int kMainLeft = 146;      // left of the main pane and the status shape
inline constexpr int kBarWidth = 128;
inline constexpr int kSideWidth = 210;     // width of the side shape
inline constexpr int kStatHeight = 130;    // height of the status shape
inline constexpr int kTaskHeight = 24;
inline constexpr int kSysSize = 20;
inline constexpr int kButtonWidth = 108;
inline constexpr int kButtonHeight = 62;

inline constexpr const char* kProgramTitle = "My Host Application";
inline constexpr const char* kBusyText = " Kestrel Desktop is busy. ";

QFont DeskFont(int pixelSize, bool bold = false);
void SetTextColor(QWidget* w, const QColor& c);
QLabel* MakeLabel(const char* name, QWidget* parent, const QFont& font, const QColor& color);
inline int Right(const QWidget* w) { return w->x() + w->width(); }
inline int Bottom(const QWidget* w) { return w->y() + w->height(); }

// The hourglass while an operation runs; restored however the operation ends.
class TCursorScope {
 public:
  explicit TCursorScope(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
  ~TCursorScope() { QGuiApplication::restoreOverrideCursor(); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;
};


// ---- the busy slots ---------------------------------------------------------------------

// Takes a free slot of the process-wide table for window; -1 when every slot is taken.
int TakeBusySlot(TfrmMain* window);
// Gives the slot back when window is going; it no longer answers the shared set either.
void LeaveBusySlot(int slot, TfrmMain* window);
// A window without a slot of its own: the shared set of functions goes to it while it docks.
void DockThroughSharedSlot(TfrmMain* window);

}  // namespace desk

// The window's operations run in the engine's guard, which logs the failure with the
// operation and its step. The desktop plugin leaves the rest to the host that runs it; the
// stand-alone host has no one else to tell the user, so it also shows the failure in a
// message box, and carries on with the next event.
template <class Body>
bool TfrmMain::Guarded(const char* operation, TKstMethodResult* result, Body&& body) {
  constexpr const char* kUnit = "kstdesk.TfrmMain";
  if (kind_ == TDesktopKind::Plugin) return KstGuard(plugin_, kUnit, operation, result, body);
  TKstMethodResult failure{true, {}};  // the guard appends ": " + the exception's text
  if (KstGuardTo([this](const std::string& text) { LogIt(text, lkException); }, kUnit, operation, &failure, body))
    return true;
  const std::string message = failure.Message.size() >= 2 ? failure.Message.substr(2) : failure.Message;
  KstGuardFailResult(message, result);
  Dialogs().MessageBox(this, message, StdStr(windowTitle()), MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace kst
