// How long the wizard's catalog takes to scan a large company catalog: 50 model folders,
// each with a copy of one compiled model (analysed, then loaded through a plugin manager),
// and 1,000 templates in nested groups, each with a Template.ini naming one of the models.
//
// BM_Refresh is what the developer waits for on " Refresh" (the tree's nodes are the
// window's and not counted). BM_ScanModels and BM_ScanTemplates take the two halves apart;
// each reports the wall-clock time per model or per template.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KstEngine.h"
#include "KstWTestCatalog.h"
#include "KstW_Catalog.h"

namespace {

namespace fs = std::filesystem;
constexpr int kModels = 50;
constexpr int kTemplates = 1000;

// The generated catalog, made once for the whole run and removed at the end.
struct TBenchCatalog {
  fs::path dir = fs::temp_directory_path() / ("kstw_bench_catalog_" + std::to_string(::getpid()));
  TBenchCatalog() {
    fs::remove_all(dir);
    kst::test::TCatalogRoot root(dir);
    for (int m = 0; m < kModels; ++m) root.Model("Model " + std::to_string(m), "TestModelPlain");
    std::string sections;
    for (const char* s : {"Declaration", "Authoring", "Behavior", "Messages", "Commands", "Custom Classes",
                          "General Directives", "Custom Directives", "Output", "Generation"}) {
      sections += std::string("\r\n[") + s + "]\r\n";
      for (int k = 0; k < 6; ++k) sections += "Key" + std::to_string(k) + "=a value of some length " + s + "\r\n";
    }
    // Company ~ Division ~ Team ~ Template: 4 divisions, 10 teams each, 25 templates a team.
    for (int t = 0; t < kTemplates; ++t) {
      const std::string name = "Template " + std::to_string(t);
      const std::string folder = "Company ~ Division " + std::to_string(t % 4) + " ~ Team " +
                                 std::to_string(t % 40) + " ~ " + name;
      root.Template(folder, name, "Model " + std::to_string(t % kModels), sections);
    }
    ::setenv("KESTREL_ROOT", dir.c_str(), 1);
  }
  ~TBenchCatalog() { fs::remove_all(dir); }
};

TBenchCatalog& Generated() {
  static TBenchCatalog catalog;
  return catalog;
}

void PerItem(benchmark::State& state, const char* name, int count) {
  state.counters[name] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Refresh(benchmark::State& state) {
  Generated();
  kst::TvltKstMan man(nullptr);
  man.Log.ItemsToLog = {};
  kst::TKstWCatalog catalog;
  catalog.Manager = &man;
  for (auto _ : state) {
    kst::TKstMethodResult r;
    catalog.Refresh(r);
    if (!r.Success || catalog.Templates.size() != kTemplates || catalog.Models.size() != kModels ||
        !catalog.Templates.front()->Valid) {
      state.SkipWithError("the generated catalog did not scan as expected");
      break;
    }
  }
  PerItem(state, "s/template", kTemplates);
  PerItem(state, "s/model", kModels);
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ScanModels(benchmark::State& state) {
  Generated();
  kst::TvltKstMan man(nullptr);
  man.Log.ItemsToLog = {};
  kst::TKstWCatalog catalog;
  catalog.Manager = &man;
  for (auto _ : state) catalog.Load_Models();
  if (catalog.Models.size() != kModels || !catalog.Models.front()->Valid)
    state.SkipWithError(("models not usable: " + (catalog.Models.empty() ? std::string("none") : catalog.Models.front()->Msg)).c_str());
  PerItem(state, "s/model", kModels);
}
BENCHMARK(BM_ScanModels)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ScanTemplates(benchmark::State& state) {
  Generated();
  kst::TvltKstMan man(nullptr);
  man.Log.ItemsToLog = {};
  kst::TKstWCatalog catalog;
  catalog.Manager = &man;
  catalog.Load_Models();
  const std::string root = kst::TKstWCatalog::TemplatesRoot();
  for (auto _ : state) {
    catalog.CleanUp_Templates();
    catalog.Scan_Templates(root);
  }
  if (catalog.Templates.size() != kTemplates || !catalog.Templates.back()->Valid)
    state.SkipWithError("templates not usable");
  PerItem(state, "s/template", kTemplates);
}
BENCHMARK(BM_ScanTemplates)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
