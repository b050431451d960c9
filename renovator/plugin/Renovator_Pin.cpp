/*
 * Implements the plugin module. RegisterKestrel creates the module. Its OnInitialize builds the
 * main pane and loads the settings into it, OnMessage docks the pane into the host's panel on
 * MSG_DOCK and hides it on MSG_UNDOCK, and OnFinalize saves the settings and destroys the pane.
 * The namespace globals keep the six values of the last MSG_DOCK, and HostTrySetBusy and
 * HostSetIdle call the host only through those callbacks. Settings are read from and written to
 * the pane's root folder and its two check boxes, so both need the pane to exist.
 */
#include "Renovator_Pin.h"

#include <dlfcn.h>

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>

#include <filesystem>
#include <stdexcept>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstStrings.h"
#include "Renovator_MainPane.h"
#include "Renovator_Settings.h"
#include "Renovator_frmDiff.h"

namespace kst {

TkstRenovator* kstRenovator = nullptr;
QPointer<TMainPane> MainPane;
QPointer<QWidget> MainPanel;
QPointer<QWidget> SidePanel;
QPointer<QWidget> StatPanel;
TIsBusy IsBusy = nullptr;
TTrySetBusy TrySetBusy = nullptr;
TSetIdle SetIdle = nullptr;

// Without a TrySetBusy callback (not docked yet, or the host passed none) the call reports
// success, so a pane that was never docked can still start its tasks.
bool HostTrySetBusy(bool ShowMessageIfBusy, bool Wait) {
  return TrySetBusy ? TrySetBusy(ShowMessageIfBusy, Wait) : true;
}
void HostSetIdle() {
  if (SetIdle) SetIdle();
}

namespace {

// Names of the six MSG_DOCK entries, in the order they are read, used only in error messages:
// indexes 0 to 2 are panels, 3 to 5 callbacks.
const char* const kDockEntries[6] = {"main panel", "side panel", "status panel", "IsBusy", "TrySetBusy", "SetIdle"};

// One entry of MSG_DOCK: the panels are objects, the callbacks plain functions; an entry of
// another kind (a text, a number) is refused rather than taken for an address.
const TKstValue& DockEntry(const TKstParams& Params, int i) {
  // For example, a MSG_DOCK with 4 values asked for entry 4 throws "MSG_DOCK carries 4 parameters;
  // entry 4 (TrySetBusy) is missing".
  if (i >= static_cast<int>(Params.size()))
    throw std::runtime_error(Format("MSG_DOCK carries %d parameter%s; entry %d (%s) is missing",
                                    {static_cast<int>(Params.size()), Params.size() == 1 ? "" : "s", i,
                                     kDockEntries[i]}));
  const TKstValue& v = Params[static_cast<std::size_t>(i)];
  switch (v.Kind()) {
    case TKstValueKind::vkNull:
    case TKstValueKind::vkPointer:
    case TKstValueKind::vkObject: return v;
    default:
      throw std::runtime_error(Format("MSG_DOCK entry %d (%s) is a %s value, not %s",
                                      {i, kDockEntries[i], ValueKindName(v.Kind()), i < 3 ? "a panel" : "a function"}));
  }
}

}  // namespace

TkstRenovator::TkstRenovator(TComponent* AOwner) : TvltKst(AOwner) {}

TkstRenovator::~TkstRenovator() {
  // The global is cleared only while it still points at this module, so freeing another instance
  // leaves the registered one in place.
  if (kstRenovator == this) kstRenovator = nullptr;
}

const TClassInfo& TkstRenovator::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TkstRenovator>("TkstRenovator", &TvltKst::StaticClassInfo())
                                     .Method("kstRenovatorInitialize", &TkstRenovator::kstRenovatorInitialize)
                                     .Method("kstRenovatorFinalize", &TkstRenovator::kstRenovatorFinalize)
                                     .Method("kstRenovatorMessage", &TkstRenovator::kstRenovatorMessage)
                                     .Build();
  return info;
}

void TkstRenovator::kstRenovatorInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
  KstGuard(this, "TkstRenovator", "OnInitialize", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    Step = 20;
    // The pane and the dock values are globals, one per library, so a second instance is refused
    // and Result keeps smrUnexpectedError with this message.
    if (MaxInstances != 1) {
      Result.Message = "Plugin has mistakenly been compiled as multi-instance.";
      return;
    }
    Step = 30;
    // The pane is created without a parent and stays hidden until MSG_DOCK reparents it. It must
    // exist before ReadSettings, which writes into its controls.
    MainPane = new TMainPane(nullptr, this);
    Step = 40;
    // The settings result stays local: a failed read is logged by ReadSettings but does not fail
    // initialization.
    TKstMethodResult settings = smrUnexpectedError;
    ReadSettings(settings);
    Step = 50;
    Result = smrOk;
  });
}

void TkstRenovator::kstRenovatorFinalize(TvltKst*, TKstMethodResult& Result) {
  KstGuard(this, "TkstRenovator", "OnFinalize", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    Step = 20;
    // Saving comes before the pane is deleted because the values are taken from its controls. A
    // failed save is logged and finalization still succeeds.
    TKstMethodResult settings = smrUnexpectedError;
    SaveSettings(settings);
    Step = 30;
    if (MainPane) {
      // A task still running is told to stop; its records go with the pane.
      if (MainPane->Renovator().Running()) MainPane->Renovator().Abort();
      MainPane->close();
      delete MainPane.data();
      MainPane = nullptr;
    }
    Step = 40;
    Result = smrOk;
  });
}

void TkstRenovator::kstRenovatorMessage(TvltKst*, TKstMsgId MsgId, const TKstParams& Params,
                                        TKstMethodResult& Result) {
  KstGuard(this, "TkstRenovator", "OnMessage", &Result, [&](TKstStep& Step) {
    // Messages other than MSG_DOCK and MSG_UNDOCK assign nothing to Result.
    if (MsgId == MSG_DOCK) {
      Step = 120;
      // All six entries are checked and stored before the pane is looked at, so the host's
      // callbacks are recorded even when docking then throws; steps 120 to 125 tell which entry
      // failed.
      MainPanel = Var2Obj<QWidget>(DockEntry(Params, 0));
      Step = 121;
      SidePanel = Var2Obj<QWidget>(DockEntry(Params, 1));
      Step = 122;
      StatPanel = Var2Obj<QWidget>(DockEntry(Params, 2));
      Step = 123;
      IsBusy = Var2Code<TIsBusyFunc>(DockEntry(Params, 3));
      Step = 124;
      TrySetBusy = Var2Code<TTrySetBusyFunc>(DockEntry(Params, 4));
      Step = 125;
      SetIdle = Var2Code<TSetIdleFunc>(DockEntry(Params, 5));
      Step = 130;
      if (!MainPane) throw std::runtime_error("the main pane does not exist");
      if (!MainPanel) throw std::runtime_error("MSG_DOCK names no main panel to dock into");
      // Filling the panel: through its layout when it has one, else by following its size.
      MainPane->setParent(MainPanel);
      // Qt::Widget drops the window flag, so the pane becomes a child drawn inside the panel
      // instead of a separate window.
      MainPane->setWindowFlags(Qt::Widget);
      if (QLayout* l = MainPanel->layout()) {
        // The indexOf test keeps a repeated MSG_DOCK from adding the pane to the layout twice.
        if (l->indexOf(MainPane) < 0) l->addWidget(MainPane);
      } else {
        MainPane->setGeometry(MainPanel->rect());
      }
      Step = 140;
      QPalette pal = MainPane->palette();
      // Only the panel's Window colour is copied, so the pane's background matches the host while
      // its other colours stay its own.
      pal.setColor(QPalette::Window, MainPanel->palette().color(QPalette::Window));
      MainPane->setPalette(pal);
      MainPane->show();
      Result = smrOk;
    } else if (MsgId == MSG_UNDOCK) {
      Step = 200;
      // Undocking only hides the pane; it keeps its parent and state, and a later MSG_DOCK shows
      // it again.
      if (MainPane) MainPane->hide();
      Result = smrOk;
    }
  });
}

std::string TkstRenovator::SettingsPath() const {
  // When LibraryPath is empty, dladdr is asked which loaded file holds RegisterKestrel, a function
  // of this library, and that file's name is used.
  std::string lib = LibraryPath();
  if (lib.empty()) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&RegisterKestrel), &info) && info.dli_fname) lib = info.dli_fname;
  }
  if (lib.empty()) throw std::runtime_error("the library's own file is unknown");
  return ChangeFileExt(lib, ".ini");
}

void TkstRenovator::ReadSettings(TKstMethodResult& Result) {
  KstGuard(this, "TkstRenovator", "ReadSettings", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    const std::string path = SettingsPath();
    Step = 20;
    // The error_code overload makes a path that cannot be checked count as absent instead of
    // throwing. A missing file or a missing pane leaves the controls as they are and still
    // succeeds.
    std::error_code ec;
    if (MainPane && std::filesystem::exists(path, ec)) {
      TRenovatorSettings s;
      const TKstMethodResult read = TRenovatorSettings::Read(path, s);
      // On a failed read none of the three controls is set, so the pane never shows half of a
      // file's settings.
      if (!read.Success) {
        // The pane keeps what it shows; the log says why.
        LogIt("Settings not read: " + read.Message, lkData);
        Result = read;
        return;
      }
      MainPane->ediRootFolder->setText(QStr(s.rootFolder));
      MainPane->cbxSubdirs->setChecked(s.subdirs);
      MainPane->cbxChgLoadPluginMustBeReviewed->setChecked(s.loadPluginMustBeReviewed);
    }
    Step = 30;
    Result = smrOk;
  });
}

void TkstRenovator::SaveSettings(TKstMethodResult& Result) {
  KstGuard(this, "TkstRenovator", "SaveSettings", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    // With no pane there is nothing to save; no file is written and the call counts as success.
    if (!MainPane) {
      Result = smrOk;
      return;
    }
    Step = 20;
    TRenovatorSettings s;
    s.rootFolder = StdStr(MainPane->ediRootFolder->text());
    s.subdirs = MainPane->cbxSubdirs->isChecked();
    s.loadPluginMustBeReviewed = MainPane->cbxChgLoadPluginMustBeReviewed->isChecked();
    // SettingsPath throws when the library's file is unknown, which leaves the lambda before
    // Result is assigned here.
    Result = s.Write(SettingsPath());
    if (!Result.Success) LogIt("Settings not written: " + Result.Message, lkData);
  });
}

}  // namespace kst

extern "C" KST_PLUGIN_EXPORT kst::TvltKst* RegisterKestrel() {
  // Each call creates a new module and points the global at it.
  kst::kstRenovator = new kst::TkstRenovator(nullptr);
  return kst::kstRenovator;
}
