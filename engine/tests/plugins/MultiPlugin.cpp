// A plugin that may be loaded several times at once (MaxInstances 3): every load creates
// another module in the same library, and they share the library's globals.
#include "KstEngine.h"

using namespace kst;

namespace {

int liveModules = 0;

class TkstMulti : public TvltKst {
  KST_CLASS(TkstMulti)
 public:
  explicit TkstMulti(TComponent* AOwner) : TvltKst(AOwner) { ++liveModules; }
  ~TkstMulti() override { --liveModules; }
  void cmdLive(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Result = smrOk;
    Result.Message = IntToStr(liveModules);
  }
};

const TClassInfo& TkstMulti::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TkstMulti>("TkstMulti", &TvltKst::StaticClassInfo())
                                     .Method("cmdLive", &TkstMulti::cmdLive)
                                     .Build();
  return info;
}

}  // namespace

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TkstMulti(nullptr); }
