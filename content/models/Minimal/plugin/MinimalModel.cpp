// The compiled plugin of the "Minimal" model (ooPinProj.ooP): a plugin module with nothing
// but its initialisation and finalisation, whose model component supports none of the
// optional steps. Its module values come from the model's own ooPinProj_Pin.dfm.
#include "KstModule.h"
#include "KstWizModel.h"

namespace {

using namespace kst;

class TooPinClass : public TvltKst {
  KST_CLASS(TooPinClass)
 public:
  explicit TooPinClass(TComponent* AOwner) : TvltKst(AOwner) {}

  void Pin_OnInitialize(TvltKst*, bool&, TKstMethodResult& Result) { Result = smrOk; }
  void Pin_OnFinalize(TvltKst*, TKstMethodResult& Result) { Result = smrOk; }
};

// The model component's class lives in the widget library; naming it here keeps that
// library among the ones this plugin needs, so the module's form always finds the class.
[[maybe_unused]] const TClassInfo& kModelComponentClass = TvltWizModel::StaticClassInfo();

}  // namespace

const TClassInfo& TooPinClass::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TooPinClass>("TooPinClass", &TvltKst::StaticClassInfo())
          .Method("Pin_OnInitialize", &TooPinClass::Pin_OnInitialize)
          .Method("Pin_OnFinalize", &TooPinClass::Pin_OnFinalize)
          .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TooPinClass(nullptr); }
