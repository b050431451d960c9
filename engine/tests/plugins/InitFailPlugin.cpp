// A plugin whose initialisation fails, in the way the environment variable
// KST_TEST_INIT_MODE asks: "refuse" (a failed result, as a single-instance tool built as
// multi-instance reports), "throw" (an exception), "false" (Initialized set to False).
#include <cstdlib>

#include "KstEngine.h"

using namespace kst;

namespace {

class TkstInitFail : public TvltKst {
  KST_CLASS(TkstInitFail)
 public:
  explicit TkstInitFail(TComponent* AOwner) : TvltKst(AOwner) {}
  void kstInitFailInitialize(TvltKst*, bool& Initialized, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    const char* env = std::getenv("KST_TEST_INIT_MODE");
    const std::string mode = env ? env : "refuse";
    KstGuard(this, "TkstInitFail", "OnInitialize", &Result, [&](TKstStep& Step) {
      Step = 10;
      if (mode == "refuse" && MaxInstances != 1) {
        Result.Message = "Plugin has mistakenly been compiled as multi-instance.";
        return;
      }
      Step = 20;
      if (mode == "throw") throw std::runtime_error("cannot create the forms");
      Step = 30;
      if (mode == "false") Initialized = false;
      Result = smrOk;
    });
  }
  void kstInitFailFinalize(TvltKst*, TKstMethodResult& Result) {
    LogIt("TkstInitFail: OnFinalize", lkTrace);
    Result = smrOk;
  }
};

const TClassInfo& TkstInitFail::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TkstInitFail>("TkstInitFail", &TvltKst::StaticClassInfo())
          .Method("kstInitFailInitialize", &TkstInitFail::kstInitFailInitialize)
          .Method("kstInitFailFinalize", &TkstInitFail::kstInitFailFinalize)
          .Build();
  return info;
}

}  // namespace

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TkstInitFail(nullptr); }
