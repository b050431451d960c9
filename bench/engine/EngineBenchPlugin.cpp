// The plugin the engine benchmark loads and unloads: a module with its form resource, an
// OnInitialize and an OnFinalize, and one command.
#include "KstEngine.h"

using namespace kst;

namespace {

class TkstBench : public TvltKst {
  KST_CLASS(TkstBench)
 public:
  explicit TkstBench(TComponent* AOwner) : TvltKst(AOwner) {}
  void kstBenchInitialize(TvltKst*, bool&, TKstMethodResult& Result) { Result = smrOk; }
  void kstBenchFinalize(TvltKst*, TKstMethodResult& Result) { Result = smrOk; }
  void cmdAdd(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    Result = smrOk;
    Result.Message = IntToStr(Var2Int(Params[0]) + Var2Int(Params[1]));
  }
};

const TClassInfo& TkstBench::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TkstBench>("TkstBench", &TvltKst::StaticClassInfo())
                                     .Method("kstBenchInitialize", &TkstBench::kstBenchInitialize)
                                     .Method("kstBenchFinalize", &TkstBench::kstBenchFinalize)
                                     .Method("cmdAdd", &TkstBench::cmdAdd)
                                     .Build();
  return info;
}

}  // namespace

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TkstBench(nullptr); }
