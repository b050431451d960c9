#include "KstW_Pin.h"

#include <dlfcn.h>

#include <stdexcept>

#include "KstFiles.h"
#include "KstW_Controls.h"
#include "KstW_MainPane.h"
#include "KstW_frmSteps.h"
#include "KstW_frmTemplates.h"

namespace kst {

TkstKstW* kstKstW = nullptr;
QPointer<TMainPane> MainPane;
QPointer<TfrmTemplates> frmTemplates;
QPointer<TfrmSteps> frmSteps;
QPointer<QWidget> MainPanel;
QPointer<QWidget> SidePanel;
QPointer<QWidget> StatPanel;
TIsBusy IsBusy = nullptr;
TTrySetBusy TrySetBusy = nullptr;
TSetIdle SetIdle = nullptr;

bool HostIsBusy() { return IsBusy ? IsBusy() : false; }
bool HostTrySetBusy(bool ShowMessageIfBusy, bool Wait) {
  return TrySetBusy ? TrySetBusy(ShowMessageIfBusy, Wait) : true;
}
void HostSetIdle() {
  if (SetIdle) SetIdle();
}

namespace {

const char* const kDockEntries[6] = {"main panel", "side panel", "status panel",
                                     "IsBusy",     "TrySetBusy", "SetIdle"};

// One entry of MSG_DOCK. The panels are objects and the callbacks plain functions; an
// entry of another kind (a text, a number) is refused rather than taken for an address.
const TKstValue& DockEntry(const TKstParams& Params, int i) {
  if (i >= static_cast<int>(Params.size()))
    throw std::runtime_error(Format("MSG_DOCK carries %d parameter%s; entry %d (%s) is missing",
                                    {static_cast<int>(Params.size()), Params.size() == 1 ? "" : "s",
                                     i, kDockEntries[i]}));
  const TKstValue& v = Params[static_cast<std::size_t>(i)];
  switch (v.Kind()) {
    case TKstValueKind::vkNull:
    case TKstValueKind::vkPointer:
    case TKstValueKind::vkObject: return v;
    default:
      throw std::runtime_error(Format("MSG_DOCK entry %d (%s) is a%s %s value, not %s",
                                      {i, kDockEntries[i], v.Kind() == TKstValueKind::vkInteger ? "n" : "",
                                       ValueKindName(v.Kind()), i < 3 ? "a panel" : "a function"}));
  }
}

QWidget* DockPanel(const TKstParams& Params, int i) { return Var2Obj<QWidget>(DockEntry(Params, i)); }

template <class F>
F* DockCode(const TKstParams& Params, int i) {
  return Var2Code<F>(DockEntry(Params, i));
}

// Closes a window (it runs its close handler) and frees it.
template <class T>
void CloseAndFree(QPointer<T>& form) {
  if (!form) return;
  form->close();
  delete form.data();
  form = nullptr;
}

}  // namespace

TkstKstW::TkstKstW(TComponent* AOwner) : TvltKst(AOwner) {}

TkstKstW::~TkstKstW() {
  if (kstKstW == this) kstKstW = nullptr;
}

const TClassInfo& TkstKstW::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TkstKstW>("TkstKstW", &TvltKst::StaticClassInfo())
          .Method("kstKstWInitialize", &TkstKstW::kstKstWInitialize)
          .Method("kstKstWFinalize", &TkstKstW::kstKstWFinalize)
          .Method("kstKstWMessage", &TkstKstW::kstKstWMessage)
          .Build();
  return info;
}

void TkstKstW::kstKstWInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
  KstGuard(this, "TkstKstW", "OnInitialize", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    Step = 20;
    if (MaxInstances != 1) {
      Result.Message = "Plugin has mistakenly been compiled as multi-instance.";
      return;
    }
    Step = 30;
    MainPane = new TMainPane(nullptr);
    frmTemplates = new TfrmTemplates(nullptr);
    frmSteps = new TfrmSteps(nullptr);
    Step = 40;
    TKstMethodResult settings = smrUnexpectedError;
    ReadSettings(settings);
    Step = 50;
    Result = smrOk;
  });
}

void TkstKstW::kstKstWFinalize(TvltKst*, TKstMethodResult& Result) {
  KstGuard(this, "TkstKstW", "OnFinalize", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    Step = 20;
    TKstMethodResult settings = smrUnexpectedError;
    SaveSettings(settings);
    Step = 30;
    CloseAndFree(frmTemplates);
    CloseAndFree(frmSteps);
    CloseAndFree(MainPane);
    Step = 40;
    Result = smrOk;
  });
}

void TkstKstW::kstKstWMessage(TvltKst*, TKstMsgId MsgId, const TKstParams& Params,
                              TKstMethodResult& Result) {
  KstGuard(this, "TkstKstW", "OnMessage", &Result, [&](TKstStep& Step) {
    if (MsgId == MSG_DOCK) {
      Step = 120;
      MainPanel = DockPanel(Params, 0);
      Step = 121;
      SidePanel = DockPanel(Params, 1);
      Step = 122;
      StatPanel = DockPanel(Params, 2);
      Step = 123;
      IsBusy = DockCode<bool()>(Params, 3);
      Step = 124;
      TrySetBusy = DockCode<bool(bool, bool)>(Params, 4);
      Step = 125;
      SetIdle = DockCode<void()>(Params, 5);

      Step = 130;
      if (!MainPane) throw std::runtime_error("the main pane does not exist");
      if (!MainPanel) throw std::runtime_error("MSG_DOCK names no main panel to dock into");
      SetAlign(MainPane, alClient);
      MainPane->setParent(MainPanel);
      SetColor(MainPane, ColorOf(MainPanel));
      Step = 140;
      if (!frmSteps) throw std::runtime_error("the step navigator does not exist");
      frmSteps->setParent(MainPane);  // aligned to the bottom since its creation
      SetColor(frmSteps, ColorOf(MainPane));
      Step = 150;
      if (!frmTemplates) throw std::runtime_error("the template catalog does not exist");
      frmTemplates->setParent(MainPanel);  // not into the main pane: it sits above it
      SetColor(frmTemplates, ColorOf(MainPanel));
      Step = 160;
      // The tree shows when the catalog is created, so the first dock collapses it to its
      // header strip and shows the main pane and the navigator; a later dock switches view.
      frmTemplates->btnOpenHide_OnClick(nullptr);
      Result = smrOk;
    } else if (MsgId == MSG_UNDOCK) {
      Step = 200;
      if (MainPane) MainPane->hide();
      if (frmTemplates) frmTemplates->hide();
      if (frmSteps) frmSteps->hide();
      Result = smrOk;
    }
  });
}

std::string TkstKstW::SettingsPath() const {
  std::string lib = LibraryPath();
  if (lib.empty()) {
    // Not loaded through a manager: the library is the file that holds this code.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&RegisterKestrel), &info) && info.dli_fname)
      lib = info.dli_fname;
  }
  if (lib.empty()) throw std::runtime_error("the library's own file is unknown");
  return ChangeFileExt(lib, ".ini");
}

void TkstKstW::ReadSettings(TKstMethodResult& Result) {
  KstGuard(this, "TkstKstW", "ReadSettings", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    Step = 20;
    FSettings = std::make_unique<TIniFile>(SettingsPath());
    Step = 30;
    Result = smrOk;
  });
}

void TkstKstW::SaveSettings(TKstMethodResult& Result) {
  KstGuard(this, "TkstKstW", "SaveSettings", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrUnexpectedError;
    Step = 20;
    FSettings = std::make_unique<TIniFile>(SettingsPath());
    Step = 30;
    Result = smrOk;
  });
}

}  // namespace kst

extern "C" KST_PLUGIN_EXPORT kst::TvltKst* RegisterKestrel() {
  kst::kstKstW = new kst::TkstKstW(nullptr);
  return kst::kstKstW;
}
