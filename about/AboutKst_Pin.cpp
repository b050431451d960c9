// aboutkst.kst: the about box plugin. Its one command "OpenAboutBox" shows the box, as a
// splash that lasts until the plugin is unloaded, or modally until the user closes it.
#include <memory>

#include "AboutKst_frmAbout.h"
#include "KstEngine.h"

using namespace kst;
using namespace kst::about;

namespace {

class TkstAboutKst;
TkstAboutKst* kstAboutKst = nullptr;

class TkstAboutKst : public TvltKst {
  KST_CLASS(TkstAboutKst)
 public:
  explicit TkstAboutKst(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TkstAboutKst() override {
    AboutForm.reset();
    if (kstAboutKst == this) kstAboutKst = nullptr;
  }

  void OpenAboutBox(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstAboutKst", "OpenAboutBox", &Result, [&](TKstStep& Step) {
      Step = 10;
      // A box still open (a splash not yet over) makes way for the new one.
      AboutForm = std::make_unique<TAboutForm>();
      Step = 20;
      if (Params.size() > 0 && !VarIsNull(Params[0])) AboutForm->SetVersionText(" " + Var2Str(Params[0]));
      if (Params.size() > 1 && !VarIsNull(Params[1])) AboutForm->Splash = Var2Bol(Params[1]);
      Step = 30;
      if (AboutForm->Splash) {
        AboutForm->ShowSplash();
      } else {
        AboutForm->ShowModalBox();
        AboutForm.reset();
      }
      Result = smrOk;
    });
  }

  void kstAboutKstFinalize(TvltKst*, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstAboutKst", "OnFinalize", &Result, [&](TKstStep& Step) {
      Step = 10;
      AboutForm.reset();  // this is how a splash ends
      Result = smrOk;
    });
  }

  std::unique_ptr<TAboutForm> AboutForm;
};

}  // namespace

const TClassInfo& TkstAboutKst::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TkstAboutKst>("TkstAboutKst", &TvltKst::StaticClassInfo())
                                     .Method("OpenAboutBox", &TkstAboutKst::OpenAboutBox)
                                     .Method("kstAboutKstFinalize", &TkstAboutKst::kstAboutKstFinalize)
                                     .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() {
  kstAboutKst = new TkstAboutKst(nullptr);
  return kstAboutKst;
}

// Lets a host that drives the box's animation itself (a test) replace the pauses between
// frames; null restores the real pauses.
extern "C" KST_PLUGIN_EXPORT void AboutKstSetPause(void (*pause)(int ms)) {
  TAboutForm::SetPause(pause ? TAboutPause(pause) : TAboutPause());
}
