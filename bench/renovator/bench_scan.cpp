// Scanning speed of the project upgrader: a generated tree of old projects (five files
// each: project source, compiler and project options, a unit and its form), scanned at two
// sizes. The time per file should stay the same at both sizes: the scan is linear in the
// number of files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "QuietRenovator.h"
#include "Renovator_Upgrader.h"

namespace {

using namespace kst;

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Projects in folders of 50; every other project is an old plugin that needs changes, the
// rest are plain applications that a scan reads and passes over.
std::string MakeTree(int projects) {
  const std::string root = (std::filesystem::temp_directory_path() /
                            ("kst_bench_renovator_" + std::to_string(::getpid()) + "_" + std::to_string(projects)))
                               .string() + "/";
  std::filesystem::remove_all(root);
  for (int i = 0; i < projects; ++i) {
    const std::string dir = root + "Group" + std::to_string(i / 50) + "/Project" + std::to_string(i) + "/";
    std::filesystem::create_directories(dir);
    const std::string name = "Project" + std::to_string(i);
    const bool old = i % 2 == 0;
    Put(dir + name + ".dpr", "library " + name + ";\r\n{$R *.res}\r\n{$E kst}\r\n\r\nuses\r\n  Forms, vltKstruPin,\r\n"
                             "  Main in 'Main.pas' {kstMain: TDataModule};\r\n\r\nbegin\r\nend.\r\n");
    Put(dir + name + ".cfg", "-$A8\r\n-$B-\r\n-LUvcl;rtl;vltKst2005rp70\r\n");
    Put(dir + name + ".dof", "[Directories]\r\nOutputDir=\r\nPackages=vcl;rtl\r\nUsePackages=0\r\n");
    std::string unit = "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes, vltKst;\r\n\r\n";
    for (int k = 0; k < 40; ++k)
      unit += "function Handler" + std::to_string(k) + "(Plugin: TvltKst): TKstMethodResult; stdcall;\r\n";
    unit += "\r\nimplementation\r\n\r\nend.\r\n";
    Put(dir + "Main.pas", unit);
    Put(dir + "Main.dfm", old ? "object kstMain: TkstMain\r\n  OldCreateOrder = True\r\n"
                                "  About = 'Veltrano Kestrel v2.0.05'\r\n  object kstMan: TvltKstMan\r\n"
                                "    OnAfterLoad = kstManAfterLoad\r\n  end\r\nend\r\n"
                              : "object frmMain: TfrmMain\r\n  Caption = 'Main'\r\nend\r\n");
  }
  return root;
}

void BM_ScanTree(benchmark::State& state) {
  static std::map<int, std::string> trees;
  const int projects = static_cast<int>(state.range(0));
  if (!trees.count(projects)) trees[projects] = MakeTree(projects);
  const std::string root = trees[projects];
  TQuietView view;
  TQuietLog log;
  int files = 0;
  for (auto _ : state) {
    TRenovator r(view, log);
    r.Scan(root, {});
    files = r.Counter(TRenovator::colFiles, TRenovator::rowScanned);
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = files;
  state.counters["time_per_file"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * files);
  if (state.thread_index() == 0 && projects == 2000) {
    for (const auto& [n, dir] : trees) std::filesystem::remove_all(dir);
    trees.clear();
  }
}

}  // namespace

BENCHMARK(BM_ScanTree)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);
