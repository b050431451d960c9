// The upgrader's plugin module TkstRenovator: it creates the main pane, keeps its settings
// in an INI file beside the library, and docks the pane into the main panel a desktop
// host passes in MSG_DOCK. It has no commands: a host reaches it only by docking it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "KstDock.h"
#include "KstEngine.h"

namespace kst {

class TMainPane;

class TkstRenovator : public TvltKst {
  KST_CLASS(TkstRenovator)
 public:
  explicit TkstRenovator(TComponent* AOwner);
  ~TkstRenovator() override;

  // The module's events, bound by name in its form resource.
  void kstRenovatorInitialize(TvltKst* Sender, bool& Initialized, TKstMethodResult& Result);
  void kstRenovatorFinalize(TvltKst* Sender, TKstMethodResult& Result);
  void kstRenovatorMessage(TvltKst* Sender, TKstMsgId MsgId, const TKstParams& Params, TKstMethodResult& Result);

  // Section "MainPane" of the settings file: the root folder and the two switches. A file
  // that does not exist yet leaves the pane's own defaults.
  void ReadSettings(TKstMethodResult& Result);
  void SaveSettings(TKstMethodResult& Result);
  // The library's path with the extension ".ini".
  std::string SettingsPath() const;
};

// The module of this library (set by RegisterKestrel, cleared when it is freed).
extern TkstRenovator* kstRenovator;
// The pane: null until OnInitialize, null again after OnFinalize.
extern QPointer<TMainPane> MainPane;

// The six values of the last MSG_DOCK.
extern QPointer<QWidget> MainPanel;
extern QPointer<QWidget> SidePanel;
extern QPointer<QWidget> StatPanel;
extern TIsBusy IsBusy;
extern TTrySetBusy TrySetBusy;
extern TSetIdle SetIdle;

// The host's busy flag; without a host (not docked yet) nothing is busy.
bool HostTrySetBusy(bool ShowMessageIfBusy, bool Wait);
void HostSetIdle();

}  // namespace kst

extern "C" KST_PLUGIN_EXPORT kst::TvltKst* RegisterKestrel();
