// Applying the upgrade over a generated tree of 2,000 old projects (six files each, five
// of which are rewritten: 12,000 files), side by side with a durable copy of the same tree
// (cp -a, then sync). Apply makes every rewrite durable too, so the copy is its yardstick:
// the two should stay within a small factor of each other. Both are timed on the wall
// clock, waits for the disk included; each iteration starts from a fresh copy of the tree,
// made and flushed outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuietRenovator.h"
#include "Renovator_Upgrader.h"

namespace {

using namespace kst;

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Scratch(const std::string& tag) {
  return (std::filesystem::temp_directory_path() /
          ("kst_bench_apply_" + std::to_string(::getpid()) + "_" + tag))
             .string() + "/";
}

// Projects in folders of 50: project source, compiler and project options, a unit and its
// form (all needing changes), and a resource file that no rule touches.
const std::string& BaseTree(int projects) {
  static std::string root;
  if (!root.empty()) return root;
  root = Scratch("base");
  std::filesystem::remove_all(root);
  std::atexit([] { std::filesystem::remove_all(root); });
  for (int i = 0; i < projects; ++i) {
    const std::string name = "Project" + std::to_string(i);
    const std::string dir = root + "Group" + std::to_string(i / 50) + "/" + name + "/";
    std::filesystem::create_directories(dir);
    Put(dir + name + ".dpr", "library " + name + ";\r\n{$R *.res}\r\n{$E kst}\r\n\r\nuses\r\n  Forms, vltKstruPin,\r\n"
                             "  Main in 'Main.pas' {kstMain: TDataModule};\r\n\r\nbegin\r\nend.\r\n");
    Put(dir + name + ".cfg", "-$A8\r\n-$B-\r\n-LUvcl;rtl;vltKst2005rp70\r\n");
    Put(dir + name + ".dof", "[Directories]\r\nOutputDir=\r\nPackages=vcl;rtl\r\nUsePackages=0\r\n");
    std::string unit = "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes, vltKst;\r\n\r\n";
    for (int k = 0; k < 40; ++k)
      unit += "function Handler" + std::to_string(k) + "(Plugin: TvltKst): TKstMethodResult; stdcall;\r\n";
    Put(dir + "Main.pas", unit + "\r\nimplementation\r\n\r\nend.\r\n");
    Put(dir + "Main.dfm", "object kstMain: TkstMain\r\n  OldCreateOrder = True\r\n  About = 'Veltrano Kestrel v2.0.05'\r\n"
                          "  object kstMan: TvltKstMan\r\n    OnAfterLoad = kstManAfterLoad\r\n  end\r\nend\r\n");
    Put(dir + name + ".res", std::string(2048, '\x5A'));
  }
  return root;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ShellQuoted(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// A fresh copy of the base tree at dest, on disk before the timing starts.
void FreshCopy(const std::string& base, const std::string& dest, benchmark::State& state) {
  if (!Shell("rm -rf " + ShellQuoted(dest) + " && cp -a " + ShellQuoted(base) + " " + ShellQuoted(dest) + " && sync"))
    state.SkipWithError("cannot copy the tree");
}

void BM_ApplyTree(benchmark::State& state) {
  const std::string& base = BaseTree(static_cast<int>(state.range(0)));
  const std::string work = Scratch("apply");
  TQuietView view;
  TQuietLog log;
  int files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy(base, work, state);
    state.ResumeTiming();
    TRenovator r(view, log);
    r.Scan(work, {});
    r.Apply();
    files = r.Counter(TRenovator::colFiles, TRenovator::rowApplied);
  }
  state.counters["files_rewritten"] = files;
  std::filesystem::remove_all(work);
}

void BM_CopyTreeDurably(benchmark::State& state) {
  const std::string& base = BaseTree(static_cast<int>(state.range(0)));
  const std::string work = Scratch("copy");
  for (auto _ : state) {
    state.PauseTiming();
    if (!Shell("rm -rf " + ShellQuoted(work) + " && sync")) state.SkipWithError("cannot clear the copy");
    state.ResumeTiming();
    if (!Shell("cp -a " + ShellQuoted(base) + " " + ShellQuoted(work) + " && sync")) state.SkipWithError("cp failed");
  }
  std::filesystem::remove_all(work);
}

}  // namespace

BENCHMARK(BM_ApplyTree)->Arg(2000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTreeDurably)->Arg(2000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
