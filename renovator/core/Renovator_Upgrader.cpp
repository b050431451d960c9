#include "Renovator_Upgrader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstForms.h"
#include "KstStrings.h"
#include "KstVars.h"
#include "Renovator_Journal.h"
#include "Renovator_UpgraderKit.h"

namespace kst {

using namespace upgrader;

namespace {

constexpr const char* kRowNames[TRenovator::kRows] = {"Scanned", "Found", "Applied"};

std::string Rule() { return " " + std::string(66, '-'); }

// The file as named, or as Windows would find it when the name differs only in case;
// empty when there is none.
std::string ExistingFile(const std::string& path) {
  if (FileExists(path)) return path;
  const std::string found = FindPathIgnoringCase(path);
  return !found.empty() && FileExists(found) ? found : std::string();
}

}  // namespace

std::string ContentHash(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return IntToHex(h, 16);
}

// ---- view defaults ---------------------------------------------------------------------

std::string IRenovatorView::DateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char buf[128];
  return std::strftime(buf, sizeof buf, "%x %X", &tm) ? buf : "";
}

std::string IRenovatorView::ElapsedText(std::chrono::steady_clock::duration elapsed) {
  const long long s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  std::tm tm{};
  tm.tm_hour = static_cast<int>((s / 3600) % 24);
  tm.tm_min = static_cast<int>((s / 60) % 60);
  tm.tm_sec = static_cast<int>(s % 60);
  char buf[64];
  return std::strftime(buf, sizeof buf, "%X", &tm) ? buf : "";
}

std::string ReportThousandSeparator(std::string_view sep) {
  if (sep.size() == 1) return std::string(sep);
  // U+00A0 no-break space, U+2007 figure space, U+2009 thin space, U+202F narrow no-break
  // space (French, Russian, Polish … locales), U+2019 apostrophe (Swiss locales).
  for (std::string_view blank : {"\xC2\xA0", "\xE2\x80\x87", "\xE2\x80\x89", "\xE2\x80\xAF"})
    if (sep == blank) return " ";
  if (sep == "\xE2\x80\x99") return "'";
  return ",";
}

std::string IRenovatorView::ThousandSeparator() {
  const std::lconv* lc = std::localeconv();
  return ReportThousandSeparator(lc && lc->thousands_sep ? lc->thousands_sep : "");
}

// ---- construction, guard, small operations -------------------------------------------

TRenovator::TRenovator(IRenovatorView& view, IRenovatorLog& log) : view_(view), log_(log) {}

std::string TRenovator::FormatThousands(long long n) {
  const bool neg = n < 0;
  const unsigned long long mag = neg ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(mag);
  const std::string sep = view_.ThousandSeparator();
  for (std::size_t k = digits.size(); k > 3; k -= 3) digits.insert(k - 3, sep);
  return neg ? "-" + digits : digits;
}

std::string TRenovator::FormatCount(long long n) {
  if (n <= -1000 || n >= 1000) return Trim(FormatThousands(n));
  return std::to_string(n);
}

std::string TRenovator::PadLeft(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  if (text.size() >= w) return text.substr(0, w);
  return std::string(w - text.size(), ' ') + text;
}

void TRenovator::AddReport(const std::string& text) {
  view_.AddLine(" " + view_.DateTimeText() + "  " + text + " ");
}

std::string TRenovator::Elapsed(std::chrono::steady_clock::time_point since) {
  return view_.ElapsedText(std::chrono::steady_clock::now() - since);
}

void TRenovator::Problem(const std::string& text) {
  problems_.push_back(text);
  AddReport(text);
}

void TRenovator::IncCounter(int col, int row) {
  const int v = ++counters_[col][row];
  if (refreshInterval_ > 0 && v % refreshInterval_ == 0) {
    view_.ShowCounterLabel(col, row, FormatCount(v));
    view_.ShowMsg("Folder: " + currentFolder_);
  }
}

void TRenovator::ShowCounter(int col, int row) {
  if (counters_[col][row] > 0) view_.ShowCounterLabel(col, row, FormatCount(counters_[col][row]));
}

void TRenovator::RefreshCounters() {
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) ShowCounter(c, r);
}

void TRenovator::CleanUp_Controls() {
  view_.SetProgress(0);
  view_.ShowMsg("");
  view_.ClearReport();
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) {
      counters_[c][r] = 0;
      view_.ShowCounterLabel(c, r, "-");
    }
  canApply_ = canRevert_ = canCleanUp_ = false;
}

void TRenovator::CleanUp_Memory() {
  projects_.clear();
  applied_.clear();
}

void TRenovator::ForgetLastScan() { canApply_ = canRevert_ = canCleanUp_ = false; }

bool TRenovator::BeginTask(TRenovatorTask task, bool showBusyMessage) {
  if (running_) return false;
  if (!view_.TrySetBusy(showBusyMessage)) return false;
  running_ = true;
  problems_.clear();
  view_.TaskStarted(task);
  return true;
}

void TRenovator::EndTask(TRenovatorTask task) {
  running_ = false;
  view_.TaskEnded(task);
  view_.SetIdle();
}

// ---- report ----------------------------------------------------------------------------

void TRenovator::Report_Stats(int lastRow) {
  view_.ShowDoing("Building report");
  view_.AddLine("");
  view_.AddLine("");
  view_.AddLine(Rule());
  view_.AddLine("           Folders   Files    .DPR    .CFG    .DOF    .PAS    .DFM ");
  view_.AddLine(Rule());
  for (int r = 0; r <= std::min(lastRow, kRows - 1); ++r) {
    std::string line = PadLeft(kRowNames[r], 9) + " ";
    for (int c = 0; c < kColumns; ++c) line += " " + PadLeft(FormatThousands(counters_[c][r]), 7);
    view_.AddLine(line);
  }
  view_.AddLine(Rule());
  view_.AddLine("");
}

void TRenovator::ProjectReport() {
  int records = 0;
  for (const auto& p : projects_) records += 1 + static_cast<int>(p->files.size());
  view_.SetProgressMax(records);
  int position = 0;
  auto step = [&] {
    ++position;
    if (position % refreshInterval_ == 0) view_.SetProgress(position);
    view_.ProcessMessages();
    return !abort_;
  };
  view_.BeginReportUpdate();
  for (const auto& p : projects_) {
    if (!step()) break;
    if (p->files.empty()) continue;
    view_.AddLine("");
    view_.AddLine("");
    view_.AddLine(Rule());
    view_.AddLine("  PROJECT:  " + p->name);
    view_.AddLine(Rule());
    view_.AddLine("  FOLDER:   " + p->folder);
    view_.AddLine(std::string("  ENGINE:   ") + EngineVersionText(p->engineVersion));
    std::string names = "  FILES:    ";
    for (auto it = p->files.rbegin(); it != p->files.rend(); ++it) names += (*it)->name + "  ";
    view_.AddLine(names);
    view_.AddLine(Rule());
    for (auto it = p->files.rbegin(); it != p->files.rend(); ++it) {
      if (!step()) break;
      const TUpgradeFile& f = **it;
      const auto n = static_cast<long long>(f.changes.size());
      view_.AddLine("  " + f.name + "  (" + FormatCount(n) + " change" + (n != 1 ? "s" : "") + ")");
      for (TChange c : f.changes) view_.AddLine(std::string("    * ") + ChangeText(c));
    }
    view_.AddLine(Rule());
    view_.AddLine("");
  }
  view_.EndReportUpdate();
}

// ---- scanning --------------------------------------------------------------------------

TUpgradeFile& TRenovator::AddFile(TUpgradeProject& project, const std::string& path, TFileKind kind) {
  auto f = std::make_unique<TUpgradeFile>();
  f->path = path;
  f->name = ExtractFileName(path);
  f->folder = ExtractFilePath(path);
  f->kind = kind;
  f->project = &project;
  project.files.push_back(std::move(f));
  return *project.files.back();
}

void TRenovator::Read_Project(const std::string& folder, const std::string& fileName) {
  auto project = std::make_unique<TUpgradeProject>();
  const bool ok = Guarded("Read_Project", [&](TKstStep& step) {
    step = 10;
    const std::string path = folder + fileName;
    const std::vector<std::string> dependants = Get_Dependants(path);
    if (dependants.empty()) {
      project.reset();
      return;
    }
    project->path = path;
    project->name = fileName;
    project->folder = folder;
    step = 20;
    for (const auto& dep : dependants) {
      if (!EndsText(".pas", dep) || !FileExists(dep)) continue;
      TUpgradeFile& unit = AddFile(*project, dep, TFileKind::Unit);
      TUpgradeFile* form = nullptr;
      if (const std::string dfm = ExistingFile(ChangeFileExt(dep, ".dfm")); !dfm.empty())
        form = &AddFile(*project, dfm, TFileKind::Form);
      project->units.emplace_back(&unit, form);
      if (form) Read_DFM(*form);
    }
    step = 30;
    if (const std::string cfg = ExistingFile(ChangeFileExt(path, ".cfg")); !cfg.empty())
      AddFile(*project, cfg, TFileKind::CompilerOptions);
    if (const std::string dof = ExistingFile(ChangeFileExt(path, ".dof")); !dof.empty())
      AddFile(*project, dof, TFileKind::ProjectOptions);
    AddFile(*project, path, TFileKind::Project);
    step = 40;
    bool qualifies = false;
    for (const auto& f : project->files)
      if (f->kind == TFileKind::Form &&
          (f->holdsModule || (f->oldText && f->oldText->find("TvltKst") != std::string::npos)))
        qualifies = true;
    if (!qualifies) {
      project.reset();
      return;
    }
    step = 50;
    for (std::size_t i = project->files.size(); i-- > 0;) {
      TUpgradeFile& f = *project->files[i];
      if (f.engineVersion == 0) f.engineVersion = project->engineVersion;
      if (f.kind != TFileKind::Form) LoadFromFileEx(f);
      Guarded(f.kind == TFileKind::Project           ? "Process_DPR"
              : f.kind == TFileKind::CompilerOptions ? "Process_CFG"
              : f.kind == TFileKind::ProjectOptions  ? "Process_DOF"
              : f.kind == TFileKind::Unit            ? "Process_PAS"
                                                     : "Process_DFM",
              [&](TKstStep& ruleStep) {
                struct Tracker {  // keeps the rule set's step for the log
                  TUpgradeRules& r;
                  TKstStep& s;
                  ~Tracker() { s = static_cast<TKstStep>(r.step); }
                } tracker{rules_, ruleStep};
                rules_.Process(f);
              });
      if (!f.changes.empty()) {
        IncCounter(colFiles, rowFound);
        IncCounter(ColumnOfKind(f.kind), rowFound);
      } else {
        for (auto& u : project->units) {
          if (u.first == &f) u.first = nullptr;
          if (u.second == &f) u.second = nullptr;
        }
        project->files.erase(project->files.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  });
  if (ok && project) projects_.push_back(std::move(project));
}

void TRenovator::ScanIt(const std::string& folderIn, int& counter, bool countingOnly) {
  if (abort_) return;
  const std::string folder = IncludeTrailingPathDelimiter(folderIn);
  const std::string outerFolder = currentFolder_;
  currentFolder_ = folder;
  // A folder reached twice through a link is scanned once, so a link loop cannot run away.
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 &&
      !visited_.emplace(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino))
           .second) {
    currentFolder_ = outerFolder;
    return;
  }
  std::vector<TDirEntry> entries;
  std::string err;
  if (!ReadDirectory(folder, entries, &err)) {
    if (!countingOnly) Problem("Cannot read folder " + err + ".");
    currentFolder_ = outerFolder;
    return;
  }
  // Folders list in name order, case ignored, as the original file system lists them.
  std::sort(entries.begin(), entries.end(), [](const TDirEntry& a, const TDirEntry& b) {
    const int c = CompareText(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  for (const auto& e : entries) {
    if (e.name.empty() || e.name[0] == '.') continue;
    view_.ProcessMessages();
    if (abort_) break;
    if (!e.isDir) {
      ++counter;
      if (countingOnly) {
        if (counter % refreshInterval_ == 0) view_.ShowMsg("Counting " + FormatCount(counter) + " files to scan");
        continue;
      }
      if (counter % refreshInterval_ == 0) {
        view_.SetProgress(counter);
        view_.ProcessMessages();
        if (abort_) break;
      }
      IncCounter(colFiles, rowScanned);
      const std::string ext = LowerCase(e.name.size() >= 4 ? e.name.substr(e.name.size() - 4) : e.name);
      if (ext == ".dpr") IncCounter(colDPR, rowScanned);
      else if (ext == ".cfg") IncCounter(colCFG, rowScanned);
      else if (ext == ".dof") IncCounter(colDOF, rowScanned);
      else if (ext == ".pas") IncCounter(colPAS, rowScanned);
      else if (ext == ".dfm") IncCounter(colDFM, rowScanned);
      if (ext == ".dpr") Read_Project(folder, e.name);
    } else if (options_.subdirs) {
      if (!countingOnly) IncCounter(colFolders, rowScanned);
      ScanIt(folder + e.name, counter, countingOnly);
      currentFolder_ = folder;
    }
  }
  if (!countingOnly) view_.SetProgress(counter);
  currentFolder_ = outerFolder;
}

// ---- tasks -----------------------------------------------------------------------------

bool TRenovator::Scan(const std::string& rootText, const TScanOptions& options) {
  if (!BeginTask(TRenovatorTask::Scan, true)) return false;
  const std::string rootFolder = ExpandRootFolder(rootText);
  if (const std::string problem = RootFolderProblem(rootFolder); !problem.empty()) {
    view_.ShowError(problem);
    problems_.push_back(problem);
    EndTask(TRenovatorTask::Scan);
    return false;
  }
  const std::string root = IncludeTrailingPathDelimiter(rootFolder);
  root_ = root;
  boundary_ = TRootBoundary(root, options.allowOutsideRoot);
  int found = 0;
  const bool ok = Guarded("btnScan_OnClick", [&](TKstStep& step) {
    step = 10;
    CleanUp_Controls();
    CleanUp_Memory();
    options_ = options;
    refreshInterval_ = 11;
    abort_ = false;
    step = 20;
    rules_.packages = packages;
    rules_.reviewWarning = ReviewWarning(version);
    rules_.loadPluginMustBeReviewed = options.loadPluginMustBeReviewed;
    const std::string sub = options.subdirs ? " and subfolders" : "";
    step = 30;
    view_.AddLine("");
    view_.ShowDoing("Preparing");
    AddReport("Preparing to scan folder '" + root + "'" + sub + ".");
    auto started = std::chrono::steady_clock::now();
    int total = 0;
    visited_.clear();
    ScanIt(root, total, true);
    AddReport("Preparation complete (" + Elapsed(started) + ").");
    view_.SetProgressMax(total);
    view_.ShowMsg("");
    RefreshCounters();
    step = 40;
    view_.ShowDoing("Scanning");
    AddReport("Scanning " + FormatCount(total) + " files under folder '" + root + "'" + sub + ".");
    started = std::chrono::steady_clock::now();
    int counter = 0;
    visited_.clear();
    ScanIt(root, counter, false);
    view_.ProcessMessages();
    step = 50;
    if (abort_) return;
    AddReport("Scan complete (" + Elapsed(started) + ").");
    RefreshCounters();
    found = FoundFiles();
    if (found > 0)
      AddReport(Format("%d file%s require%s upgrade.", {found, found > 1 ? "s" : "", found == 1 ? "s" : ""}));
    else
      AddReport("No file requires any upgrade - task finished.");
    ReportOutsideFiles();
    Report_Stats(rowFound);
    step = 60;
    if (!projects_.empty() && found >= 1) ProjectReport();
  });
  // Files found before an abort can still be applied: their records are complete.
  found = FoundFiles();
  view_.SetProgress(0);
  canApply_ = found > 0;
  const bool aborted = abort_;
  if (aborted) AddReport("Scan aborted by user.");
  abort_ = false;
  view_.ShowMsg("");
  view_.ShowDoing("idle");
  EndTask(TRenovatorTask::Scan);
  return ok && !aborted && problems_.empty();
}

}  // namespace kst
