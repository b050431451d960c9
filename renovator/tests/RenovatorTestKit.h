// Helpers shared by the upgrader's tests: a view and a log that record what they are
// given, a fixed clock, and a scratch copy of the fixture tree.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstFiles.h"
#include "Renovator_Upgrader.h"

namespace kst::test {

class TRecordingView : public IRenovatorView {
 public:
  std::vector<std::string> lines, activities, messages, errors;
  std::map<std::pair<int, int>, std::string> labels;
  int progressMax = 0, progress = 0, pumps = 0;
  bool busyAllowed = true;
  int idleCalls = 0;
  // Called from the message pump, as a pause button would be.
  std::function<void(int pumps)> onPump;

  void ShowDoing(const std::string& t) override { activities.push_back(t); }
  void ShowMsg(const std::string& t) override { messages.push_back(t); }
  void AddLine(const std::string& l) override { lines.push_back(l); }
  void ClearReport() override { lines.clear(); }
  void ShowCounterLabel(int c, int r, const std::string& t) override { labels[{c, r}] = t; }
  void SetProgressMax(int m) override { progressMax = m; }
  void SetProgress(int p) override { progress = p; }
  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  bool TrySetBusy(bool) override { return busyAllowed; }
  void SetIdle() override { ++idleCalls; }
  void ShowError(const std::string& m) override { errors.push_back(m); }
  std::string DateTimeText() override { return "01/02/2024 10:20:30"; }
  std::string ElapsedText(std::chrono::steady_clock::duration) override { return "00:00:00"; }
  std::string ThousandSeparator() override { return ","; }

  std::string Report() const {
    std::string r;
    for (const auto& l : lines) r += l + "\n";
    return r;
  }
};

class TRecordingLog : public IRenovatorLog {
 public:
  std::vector<std::pair<int, std::string>> entries;
  void LogIt(const std::string& text, int kind) override { entries.emplace_back(kind, text); }
  std::string YesNo(bool v) override { return v ? "Yes" : "No"; }
};

inline std::string SourceDir() { return std::string(KST_SOURCE_DIR) + "/renovator/tests/"; }
inline std::string FixtureTree() { return SourceDir() + "fixtures/tree"; }

// A fresh folder under the temporary folder, removed when the object goes.
class TScratch {
 public:
  // base: the folder to make it in, the temporary folder when empty.
  explicit TScratch(const std::string& tag, const std::string& base = "") {
    static int n = 0;
    path_ = ((base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base)) /
             ("kst_renovator_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++n)))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The folder with a trailing "/".
  std::string Dir() const { return path_ + "/"; }
  // Copies the fixture tree into the scratch folder and returns its root.
  std::string CopyFixtures() const {
    std::filesystem::copy(FixtureTree(), path_ + "/tree", std::filesystem::copy_options::recursive);
    return path_ + "/tree/";
  }

 private:
  std::string path_;
};

inline std::string Read(const std::string& path) { return Slurp(path); }

// Anything at all under that name, a link that leads nowhere too.
inline bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// Every regular file under a folder with its bytes, by path relative to it.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file())
      r[std::filesystem::relative(e.path(), root).string()] = Read(e.path().string());
  return r;
}

// A tree of old plugin projects, five files each (project source, compiler and project
// options, a unit and its form), every one of which an upgrade rewrites; ten to a folder.
inline void WriteOldProjects(const std::string& root, int projects) {
  auto put = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
  for (int i = 0; i < projects; ++i) {
    const std::string name = "Project" + std::to_string(i);
    const std::string dir = root + "Group" + std::to_string(i / 10) + "/" + name + "/";
    std::filesystem::create_directories(dir);
    put(dir + name + ".dpr", "library " + name + ";\r\n{$R *.res}\r\n{$E kst}\r\n\r\nuses\r\n  Forms, vltKstruPin,\r\n"
                             "  Main in 'Main.pas' {kstMain: TDataModule};\r\n\r\nbegin\r\nend.\r\n");
    put(dir + name + ".cfg", "-$A8\r\n-LUvcl;rtl;vltKst2005rp70\r\n");
    put(dir + name + ".dof", "[Directories]\r\nPackages=vcl;rtl\r\nUsePackages=0\r\n");
    std::string unit = "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, vltKst, vltKstruPin;\r\n\r\n";
    for (int k = 0; k < 20; ++k)
      unit += "function Handler" + std::to_string(k) + "(Plugin: TvltKst): TKstMethodResult; stdcall;\r\n";
    put(dir + "Main.pas", unit + "\r\nimplementation\r\n\r\nend.\r\n");
    put(dir + "Main.dfm", "object kstMain: TkstMain\r\n  OldCreateOrder = True\r\n  About = 'Veltrano Kestrel v2.0.05'\r\nend\r\n");
  }
}

// What the command-line upgrader printed and its exit status.
struct TCliRun {
  int status = -1;
  std::string out, err;
};

inline TCliRun RunRenovator(const std::string& args, const std::string& scratchDir) {
  const std::string errFile = scratchDir + "stderr.txt";
  const ProgramRun run =
      RunCommand("LC_ALL=C " + ShellQuote(KST_RENOVATOR_EXE) + " " + args + " 2>" + ShellQuote(errFile));
  TCliRun r;
  r.status = run.status;
  r.out = run.out;
  r.err = Read(errFile);
  std::filesystem::remove(errFile);
  return r;
}

}  // namespace kst::test
