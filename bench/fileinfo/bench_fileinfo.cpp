// How fast the file-information reader analyses a folder of plugin libraries, as the
// desktop does at start-up and the wizard's catalog does on every scan: a folder of 300
// copies of a real plugin, each analysed as a plugin (ELF headers, resources, forms and
// the module's values). Reports libraries per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "KstFileInfo.h"
#include "KstFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLibraries = 300;

class PluginFolder {
 public:
  PluginFolder() {
    dir_ = fs::temp_directory_path() / ("kst_bench_fileinfo_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (int i = 0; i < kLibraries; ++i)
      fs::copy_file(KST_BENCH_PLUGIN, dir_ / ("Plugin" + std::to_string(i) + ".kst"),
                    fs::copy_options::overwrite_existing);
    for (const std::string& name : kst::ListDirectory(dir_.string(), false, true))
      files_.push_back((dir_ / name).string());
  }
  ~PluginFolder() { fs::remove_all(dir_); }
  const std::vector<std::string>& Files() const { return files_; }

 private:
  fs::path dir_;
  std::vector<std::string> files_;
};

void BM_AnalyseFolder(benchmark::State& state) {
  const PluginFolder folder;
  kst::TvltFileInfo info;
  info.Options = {kst::io_AsPlugin};
  int plugins = 0;
  for (auto _ : state) {
    plugins = 0;
    for (const std::string& file : folder.Files()) {
      info.FileName = file;
      if (!info.Analyse().Success) {
        state.SkipWithError("a library could not be analysed");
        return;
      }
      plugins += info.IsPlugin && info.HasPluginInfo;
    }
    benchmark::DoNotOptimize(plugins);
  }
  if (plugins != kLibraries) state.SkipWithError("not every copy was recognised as a plugin");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(folder.Files().size()));
  state.counters["libraries"] = static_cast<double>(folder.Files().size());
}
BENCHMARK(BM_AnalyseFolder)->Unit(benchmark::kMillisecond);

}  // namespace
