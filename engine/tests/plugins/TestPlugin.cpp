// The engine tests' main plugin: commands with typed parameters, messages with the dock
// protocol's layout, exceptions in handlers, and unloading itself.
#include <cstdlib>

#include "KstEngine.h"

using namespace kst;

namespace {

class TkstTest;
TkstTest* kstTest = nullptr;  // the module of this library, as every plugin keeps it

class TkstTest : public TvltKst {
  KST_CLASS(TkstTest)
 public:
  explicit TkstTest(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TkstTest() override {
    if (kstTest == this) kstTest = nullptr;
  }

  void Trace(const std::string& what) const { LogIt("TkstTest: " + what, lkTrace); }

  void kstTestInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
    Trace("OnInitialize DeepName=" + DeepName + " Version=" + Version);
    Result = smrOk;
  }
  void kstTestFinalize(TvltKst*, TKstMethodResult& Result) {
    Trace("OnFinalize");
    Result = smrOk;
  }
  void kstTestMessage(TvltKst*, TKstMsgId MsgId, const TKstParams& Params, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstTest", "OnMessage", &Result, [&](TKstStep& Step) {
      if (MsgId == 0xD001) {
        Step = 120;
        void* mainPanel = Var2Ptr(Params.at(0));
        void* sidePanel = Var2Ptr(Params.at(1));
        void* statPanel = Var2Ptr(Params.at(2));
        Step = 130;
        auto isBusy = Var2Code<bool()>(Params.at(3));
        auto trySetBusy = Var2Code<bool(bool, bool)>(Params.at(4));
        auto setIdle = Var2Code<void()>(Params.at(5));
        Step = 140;
        const bool got = trySetBusy(true, true);
        const bool busy = isBusy();
        setIdle();
        Result = smrOk;
        Result.Message = Format("docked %s %s %s busy=%s got=%s",
                                {Var2Str(TKstValue::Obj(mainPanel)), Var2Str(TKstValue::Obj(sidePanel)),
                                 Var2Str(TKstValue::Obj(statPanel)), LtYesNo[busy], LtYesNo[got]});
      } else if (MsgId == 0xD002) {
        Step = 200;
        Result = smrOk;
        Result.Message = "undocked";
      }
    });
  }

  void cmdAdd(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    Result = smrOk;
    Result.Message = IntToStr(Var2Int(Params[0]) + Var2Int(Params[1]));
  }
  void cmdEcho(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    const std::string text = Var2Str(Params.at(0));
    const long long times = Params.size() > 1 ? Var2Int(Params[1]) : 1;
    Result = smrOk;
    for (long long i = 0; i < times; ++i) Result.Message += text;
  }
  void cmdStore(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    *Var2Obj<int>(Params[0]) = static_cast<int>(Var2Int(Params[1]));
    Result = smrOk;
  }
  void cmdDescribe(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    Result = smrOk;
    for (const auto& p : Params) {
      if (!Result.Message.empty()) Result.Message += " ";
      Result.Message += std::string(ValueKindName(p.Kind())) + "=" + Var2Str(p);
    }
  }
  void cmdBoom(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuard(this, "TkstTest", "cmdBoom", &Result, [&](TKstStep& Step) {
      Step = 10;
      Step = 20;
      (void)Var2Int(TKstValue("not a number"));
      Result = smrOk;
    });
  }
  void cmdRaw(TCommand*, const TKstParams&, TKstMethodResult&) {
    throw std::runtime_error("raw failure");
  }
  void cmdBye(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    Trace("Bye");
    UnloadMe();
    Result = smrOk;
    Result.Message = UnloadPending() ? "pending" : "gone?";
  }
  // Asks to be unloaded, then gives the manager every chance to do it while this code runs.
  void cmdProbe(TCommand*, const TKstParams&, TKstMethodResult& Result) {
    UnloadMe();
    Manager()->ProcessDeferredUnloads();
    Manager()->UnloadPlugin(this);
    Result = smrOk;
    Result.Message = "still here: " + DeepName;
  }
};

const TClassInfo& TkstTest::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TkstTest>("TkstTest", &TvltKst::StaticClassInfo())
                                     .Method("kstTestInitialize", &TkstTest::kstTestInitialize)
                                     .Method("kstTestFinalize", &TkstTest::kstTestFinalize)
                                     .Method("kstTestMessage", &TkstTest::kstTestMessage)
                                     .Method("cmdAdd", &TkstTest::cmdAdd)
                                     .Method("cmdEcho", &TkstTest::cmdEcho)
                                     .Method("cmdStore", &TkstTest::cmdStore)
                                     .Method("cmdDescribe", &TkstTest::cmdDescribe)
                                     .Method("cmdBoom", &TkstTest::cmdBoom)
                                     .Method("cmdRaw", &TkstTest::cmdRaw)
                                     .Method("cmdBye", &TkstTest::cmdBye)
                                     .Method("cmdProbe", &TkstTest::cmdProbe)
                                     .Build();
  return info;
}

}  // namespace

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() {
  kstTest = new TkstTest(nullptr);
  return kstTest;
}

// Plugin code that asks for its own unload outside any engine call (as a window's event
// handler would), then lets the manager try to carry it out while this code still runs.
// Returns 1 when the module survived that.
extern "C" KST_PLUGIN_EXPORT int KstTestUnloadFromOutside() {
  TkstTest* self = kstTest;
  if (!self) return 0;
  self->UnloadMe();
  self->Manager()->ProcessDeferredUnloads();
  return kstTest == self && self->DeepName == "Engine Test Plugin" ? 1 : 0;
}
