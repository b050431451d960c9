// The wizard's plugin module TkstKstW and the state that every unit of the library
// shares: the module, its three windows and what the last dock message handed over.
//
// The module owns the main pane (the frame of the step pages with the advice memo), the
// template catalog and the step navigator, and docks them into the main panel that a
// desktop host passes in MSG_DOCK. It has no commands and merges no menu item: a host
// reaches it only by docking it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "KstEngine.h"
#include "KstIniFile.h"

namespace kst {

class TMainPane;
class TfrmSteps;
class TfrmTemplates;


class TkstKstW : public TvltKst {
  KST_CLASS(TkstKstW)
 public:
  explicit TkstKstW(TComponent* AOwner);
  ~TkstKstW() override;

  // The module's events, bound by name in its form resource.
  void kstKstWInitialize(TvltKst* Sender, bool& Initialized, TKstMethodResult& Result);
  void kstKstWFinalize(TvltKst* Sender, TKstMethodResult& Result);
  void kstKstWMessage(TvltKst* Sender, TKstMsgId MsgId, const TKstParams& Params,
                      TKstMethodResult& Result);

  // Open the settings file beside the library (its name with ".ini"). The wizard keeps
  // no settings of its own: neither reads nor writes a key, and no file is created.
  void ReadSettings(TKstMethodResult& Result);
  void SaveSettings(TKstMethodResult& Result);
  const TIniFile* Settings() const { return FSettings.get(); }
  // The settings file's path: the library's path with the extension ".ini".
  std::string SettingsPath() const;

 private:
  std::unique_ptr<TIniFile> FSettings;
};

// The module of this library (set by RegisterKestrel, cleared when it is freed).
extern TkstKstW* kstKstW;

// The three windows: null until OnInitialize, null again after OnFinalize. They clear
// themselves, too, if a host frees the panel they are docked in.
extern QPointer<TMainPane> MainPane;
extern QPointer<TfrmTemplates> frmTemplates;
extern QPointer<TfrmSteps> frmSteps;

// The six values of the last MSG_DOCK.
extern QPointer<QWidget> MainPanel;
extern QPointer<QWidget> SidePanel;
extern QPointer<QWidget> StatPanel;
extern TIsBusy IsBusy;
extern TTrySetBusy TrySetBusy;
extern TSetIdle SetIdle;

// The host's busy flag as the wizard's long operations use it: TrySetBusy before the
// operation (nothing is done when it refuses), SetIdle after it, also after a failure.
// Without a host callback (not docked yet) the wizard is alone: nothing is busy.
bool HostIsBusy();
bool HostTrySetBusy(bool ShowMessageIfBusy, bool Wait);
void HostSetIdle();

}  // namespace kst

extern "C" KST_PLUGIN_EXPORT kst::TvltKst* RegisterKestrel();
