// How fast the engine loads and unloads a plugin library (dlopen, RegisterKestrel, the
// module's values streamed from its form resource, OnInitialize; OnFinalize, dlclose), as
// the desktop does each time a tool is started and stopped; and how fast a command is
// passed to a loaded plugin. Reports loads and commands per second.
#include <benchmark/benchmark.h>

#include "KstEngine.h"

namespace {

void BM_LoadUnload(benchmark::State& state) {
  kst::TvltKstMan man(nullptr);
  man.Log.ItemsToLog = {};  // measure the engine, not the log
  for (auto _ : state) {
    kst::TvltKst* p = nullptr;
    const kst::TKstMethodResult r = man.LoadPlugin(false, KST_BENCH_ENGINE_PLUGIN, p);
    if (!r.Success) {
      state.SkipWithError(r.Message.c_str());
      break;
    }
    man.UnloadPlugin(p);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("loads");
}
BENCHMARK(BM_LoadUnload)->Unit(benchmark::kMicrosecond);

void BM_TakeCommand(benchmark::State& state) {
  kst::TvltKstMan man(nullptr);
  man.Log.ItemsToLog = {};
  kst::TvltKst* p = nullptr;
  const kst::TKstMethodResult r = man.LoadPlugin(false, KST_BENCH_ENGINE_PLUGIN, p);
  if (!r.Success) {
    state.SkipWithError(r.Message.c_str());
    return;
  }
  const kst::TKstParams params = {20, 22};
  for (auto _ : state) benchmark::DoNotOptimize(p->TakeCommand("Add", params));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("commands");
}
BENCHMARK(BM_TakeCommand);

}  // namespace
