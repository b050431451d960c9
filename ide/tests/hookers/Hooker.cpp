// A hooker plugin for the grabber tests: its startup command and its finalisation leave a
// line in the log of the manager that loaded it, so that a test sees what ran and when.
// Each library of this source has its own module class (HOOKER_CLASS) and form resource.
#include "KstEngine.h"

#define KST_STR2(x) #x
#define KST_STR(x) KST_STR2(x)

using namespace kst;

namespace {

class THooker : public TvltKst {
  KST_CLASS(THooker)
 public:
  explicit THooker(TComponent* AOwner) : TvltKst(AOwner) {}
  void Open(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    LogIt(DeepName + " opened", lkTrace);
    Result = smrOk;
  }
  void Finalize(TvltKst*, TKstMethodResult& Result) {
    LogIt(DeepName + " finalized", lkTrace);
    Result = smrOk;
  }
};

}  // namespace

const TClassInfo& THooker::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<THooker>(KST_STR(HOOKER_CLASS), &TvltKst::StaticClassInfo())
                                     .Method("Open", &THooker::Open)
                                     .Method("Finalize", &THooker::Finalize)
                                     .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new THooker(nullptr); }
