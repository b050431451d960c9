// Speed of one generation of the bundled full-featured template ("Basic\Tools\Command
// tool", with its host): the whole process as a user starts it (kstw generate: start-up,
// model plugin loaded, answers checked, files planned and written), and the processing
// part alone (tables, placeholders, model files, the plugin's form, all in memory) over an
// already loaded model. Both should stay far below what a person notices (a tenth of a
// second).
//
//   build/bench/bench_generation
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstW_GenTemplate.h"
#include "KstW_Generator.h"
#include "KstWizModel.h"

using namespace kst;

namespace {

const std::string kRoot = KST_ROOT_DIR;
const std::string kTemplate = kRoot + "/Wizard/dc/Templates/Basic ~ Tools ~ Command tool/Template.ini";

std::string Scratch() {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/kst_bench_generation";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_KstwGenerate(benchmark::State& state) {
  const std::string out = Scratch();
  const std::string cmd = "KESTREL_ROOT='" + kRoot + "' '" + KSTW_PATH +
                          "' generate --template 'Basic\\Tools\\Command tool' --host --force --output '" + out +
                          "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("kstw generate failed");
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_KstwGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessingOnly(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_generation";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  TvltKstMan manager(nullptr);
  TvltKst* plugin = nullptr;
  const std::string modelDir = kRoot + "/Wizard/Dx/Models/Basic/";
  if (!manager.LoadPlugin(false, modelDir + "ooPinProj.ooP", plugin).Success) {
    state.SkipWithError("the Basic model does not load");
    return;
  }
  TvltWizModel* component = nullptr;
  for (int i = 0; i < plugin->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TvltWizModel*>(plugin->Components(i))) component = c;
  TvltCustomFileInfo info;
  info.Options = {io_AsPlugin};
  info.FileName = modelDir + "ooPinProj.ooP";
  info.Analyse();
  std::string text;
  ReadFileBytes(kTemplate, text);
  TGenSections sections = TGenSections::FromText(text);
  sections.Values[9].SetValue("CreateHost", "1");
  // The answers are checked as the pages check them: the output folder must take a file.
  sections.Values[9].SetValue("Folder", std::filesystem::temp_directory_path().string());
  TGenFields fields;
  int failed = 0;
  std::string advice;
  TGenModelInfo mi{&component->PageSupport, &info.PluginInfo, kRoot + "/Wizard/Dx/Classes/", {}};
  if (!FieldsFromSections(sections, mi, fields, failed, advice)) {
    state.SkipWithError(advice.c_str());
    return;
  }
  TGenContext ctx;
  ctx.ModelName = "Basic";
  ctx.ModelRoot = kRoot + "/Wizard/Dx/Models/";
  ctx.ModelSrcDir = modelDir;
  ctx.Component = component;
  ctx.MiscDir = kRoot + "/Wizard/dc/[Misc]/";
  ctx.ClassesDir = mi.ClassesDir;
  std::size_t bytes = 0;
  for (auto _ : state) {
    TKstGenerator gen(fields, ctx);
    TKstMethodResult r = smrUnexpectedError;
    if (!gen.Build(r)) state.SkipWithError(r.Message.c_str());
    for (const TGenItem& i : gen.Plan.Items) bytes += i.Bytes.size();
    benchmark::DoNotOptimize(gen.Plan.Items.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  manager.UnloadPlugin(plugin);
}
BENCHMARK(BM_ProcessingOnly)->Unit(benchmark::kMillisecond);

}  // namespace
