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
#include "Renovator_Journal.h"

namespace kst {

namespace {

constexpr const char* kUnit = "Renovator_MainPane";
constexpr const char* kRowNames[TRenovator::kRows] = {"Scanned", "Found", "Applied"};

std::string Rule() { return " " + std::string(66, '-'); }

// The reason part of an error text "<path>: <reason>".
std::string ReasonOf(const std::string& err, const std::string& path) {
  const std::string prefix = path + ": ";
  return err.compare(0, prefix.size(), prefix) == 0 ? err.substr(prefix.size()) : err;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The file as named, or as Windows would find it when the name differs only in case;
// empty when there is none.
std::string ExistingFile(const std::string& path) {
  if (FileExists(path)) return path;
  const std::string found = FindPathIgnoringCase(path);
  return !found.empty() && FileExists(found) ? found : std::string();
}

int ColumnOfKind(TFileKind kind) { return static_cast<int>(kind) + 1; }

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

template <class Fn>
bool TRenovator::Guarded(const char* method, Fn&& fn) {
  return KstGuardTo([this](const std::string& line) { log_.LogIt(line, 4); }, kUnit, method, nullptr, fn);
}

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

// ---- loading ---------------------------------------------------------------------------

std::string TRenovator::LoadFromFileEx(TUpgradeFile& file) {
  file.oldText.reset();
  file.diskBytes.reset();
  std::string bytes, err;
  if (!ReadFileBytes(file.path, bytes, &err)) {
    Problem("Cannot read " + err + ".");
    return {};
  }
  if (!EndsText(".dfm", file.path)) {
    file.oldText = std::move(bytes);
    return *file.oldText;
  }
  // A form: text as it is, binary converted to its text form (the bytes on disk are kept
  // for the backup), anything else empty.
  std::string text;
  switch (DetectFormFormat(bytes)) {
    case TFormFormat::Text:
      text = std::move(bytes);
      break;
    case TFormFormat::Binary: {
      std::string convErr;
      if (ObjectBinaryToText(bytes, text, convErr)) {
        file.diskBytes = std::move(bytes);
      } else {
        text.clear();
        log_.LogIt("File=" + file.path + "  " + convErr, 3);
        // Its project may well need upgrading: saying nothing would pass it over unseen.
        Problem("Cannot read the form " + file.path + ": " + ReasonOf(convErr, file.path) + ".");
      }
      break;
    }
    case TFormFormat::Unknown:
      if (!bytes.empty()) Problem("Cannot read the form " + file.path + ": it is neither a text nor a binary form.");
      break;
  }
  file.oldText = std::move(text);
  return *file.oldText;
}

std::vector<std::string> TRenovator::Get_Dependants(const std::string& projectPath) {
  std::vector<std::string> result;
  // Only a file is read: opening a pipe or a device that bears a project's name would wait
  // for ever. A name that leads nowhere is read, and reported as unreadable.
  struct stat st {};
  if (::stat(projectPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return result;
  std::string bytes, err;
  if (!ReadFileBytes(projectPath, bytes, &err)) {
    Problem("Cannot read " + err + ".");
    return result;
  }
  const TStringList lines(bytes);
  // The uses clause: "uses" at the start of the trimmed line or after a blank or "}", and
  // followed by a blank, "/", "{" or the end of the line; never on the first line.
  auto isUsesLine = [](const std::string& l) {
    for (auto p = l.find("uses"); p != std::string::npos; p = l.find("uses", p + 1)) {
      const bool before = p == 0 || l[p - 1] == ' ' || l[p - 1] == '}';
      const std::size_t e = p + 4;
      const bool after = e == l.size() || l[e] == ' ' || l[e] == '/' || l[e] == '{';
      if (before && after) return true;
    }
    return false;
  };
  int uses = -1;
  for (int i = 1; i < lines.Count() && uses < 0; ++i)
    if (isUsesLine(LowerCase(Trim(lines[i])))) uses = i;
  if (uses < 0) return result;
  const std::string folder = ExtractFilePath(projectPath);
  for (int i = uses + 1; i < lines.Count(); ++i) {
    const std::string t = Trim(lines[i]);
    const auto p = LowerCase(t).find(" in '");
    if (p == std::string::npos) continue;
    const auto start = p + 5;
    const auto end = t.find('\'', start);
    if (end == std::string::npos) continue;
    const std::string winPath = t.substr(start, end - start);
    if (winPath.empty()) continue;
    std::string path;
    if (winPath.size() >= 2 && winPath[1] == ':' &&
        ((winPath[0] >= 'A' && winPath[0] <= 'Z') || (winPath[0] >= 'a' && winPath[0] <= 'z'))) {
      path = WinPathToLocal(winPath);  // a drive path names no file here
    } else if (winPath[0] == '\\' || winPath[0] == '/') {
      path = ResolveWinPath("/", winPath.substr(1));  // from the root of the project's drive
    } else {
      path = ResolveWinPath(folder, winPath);
    }
    if (FileExists(path) && std::find(result.begin(), result.end(), path) == result.end())
      result.push_back(path);
  }
  return result;
}

void TRenovator::Read_DFM(TUpgradeFile& form) {
  const std::string text = LoadFromFileEx(form);
  if (text.empty()) {
    if (form.oldText) log_.LogIt(">>> File=" + form.path + "  Stg.Count=0", 7);
    return;
  }
  const TStringList lines(text);
  auto leading = [](const std::string& s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return n;
  };
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const std::size_t indent = leading(line);
    const std::string_view body = std::string_view(line).substr(indent);
    if (body.substr(0, 7) != "object " && body.substr(0, 7) != "inline ") continue;
    const auto colon = body.find(':');
    if (colon == std::string_view::npos) continue;
    std::string cls = Trim(body.substr(colon + 1));
    if (const auto b = cls.find_first_of(" ["); b != std::string::npos) cls.resize(b);
    const bool module = cls == "TvltKstMan" || (line.find(": Tkst") != std::string::npos &&
                                                 line.find(" kst") != std::string::npos);
    if (!module) continue;
    form.holdsModule = true;
    form.moduleName = Trim(body.substr(7, colon - 7));
    std::string about;
    bool aboutFound = false;
    for (int j = i + 1; j < lines.Count(); ++j) {
      const std::string& p = lines[j];
      const std::size_t pi = leading(p);
      if (pi == indent && Trim(p) == "end") break;
      if (pi != indent + 2) continue;
      auto value = [&](std::string_view name, std::string& out) {
        const std::string head = std::string(name) + " = '";
        if (p.compare(pi, head.size(), head) != 0) return false;
        const auto q1 = p.find('\'');
        const auto q2 = p.find('\'', q1 + 1);
        out = p.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
        return true;
      };
      if (!value("Version", form.moduleVersion) && !value("DeepName", form.moduleDeepName) &&
          value("About", about))
        aboutFound = true;
    }
    if (aboutFound) {
      const auto v = about.find(" v");
      form.engineVersion = EngineVersionOrdinal(v == std::string::npos ? std::string() : about.substr(v + 2));
      if (form.project) form.project->engineVersion = form.engineVersion;
    }
    break;
  }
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

bool TRenovator::Scan(const std::string& rootFolder, const TScanOptions& options) {
  if (!BeginTask(TRenovatorTask::Scan, true)) return false;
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

// ---- apply -----------------------------------------------------------------------------
//
// Apply rewrites files in batches so that the disk is flushed a few times per run, not once
// per file, and a crash at any moment leaves every file either as it was or upgraded with
// its backup beside it:
//   1. the journal lists every file about to be rewritten, with the fingerprints of its
//      original and new text, and is flushed;
//   2. each backup is made as a second name of the original (or, where the file system has
//      no such names, as a copy renamed into place), and the new text is written to a
//      temporary file beside the original, with its owner and mode;
//   3. one flush of the file system; the journal says "backed-up";
//   4. each temporary file is renamed over its original;
//   5. one flush; the journal says "end".
// Revert and Clean Up tell from the fingerprints how far each file got.

namespace {

// The temporary names of a file's new text and of a copied backup. They begin with "." so
// that scans pass over them, and are fixed, so that a later run finds the leftovers of one
// that was killed.
std::string TempNewName(const std::string& path) {
  return ExtractFilePath(path) + "." + ExtractFileName(path) + ".renovator-new";
}
std::string TempBackupName(const std::string& path) {
  return ExtractFilePath(path) + "." + ExtractFileName(path) + ".renovator-backup";
}

// Removes a plain file left by an interrupted run; never a link, folder or anything else.
bool RemoveLeftover(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0;
}

std::string RunLine() { return "run " + std::to_string(static_cast<long long>(std::time(nullptr))) + "\n"; }

}  // namespace

std::string TRenovator::RootFolderProblem(const std::string& rootFolder) {
  struct stat st {};
  const std::string bare = rootFolder.size() > 1 ? ExcludeTrailingPathDelimiter(rootFolder) : rootFolder;
  if (bare.empty() || ::stat(bare.c_str(), &st) != 0) return "Root folder does not exist: '" + rootFolder + "'";
  if (!S_ISDIR(st.st_mode)) return "Root folder is not a folder: '" + bare + "'";
  return {};
}

void TRenovator::ReportOutsideFiles() {
  if (options_.allowOutsideRoot || !boundary_.Valid()) return;
  std::set<std::string> told;
  for (const auto& p : projects_)
    for (const auto& f : p->files) {
      std::string why;
      const std::string real = boundary_.ResolveFile(f->path, why);
      if (!real.empty() && !boundary_.Inside(real) && told.insert(real).second)
        AddReport("Outside the root folder: " + f->path + (real != f->path ? " (" + real + ")" : "") +
                  "; apply leaves it alone.");
    }
}

bool TRenovator::PlanFile(TUpgradeFile& f, std::set<std::string>& done, TAppliedFile& entry) {
  if (!f.oldText || !f.newText) {
    log_.LogIt("File=" + f.path + "  OldTxt? " + log_.YesNo(f.oldText.has_value()) + "  NewTxt? " +
                   log_.YesNo(f.newText.has_value()),
               3);
    return false;
  }
  // The file itself, not a link to it: writing through a link's name would replace the
  // link and leave its target as it was. Two names of one file are one file.
  std::string why;
  const std::string path = boundary_.ResolveFile(f.path, why);
  if (path.empty()) {
    Problem("Skipped " + f.path + ": cannot find it (" + why + ").");
    return false;
  }
  if (!boundary_.AllowOutside() && !boundary_.Inside(path)) {
    Problem("Left alone " + f.path + ": it lies outside the root folder " + root_ +
            (path != f.path ? " (it is " + path + ")" : "") + ".");
    return false;
  }
  if (HasControlBytes(path)) {
    Problem("Skipped " + f.path + ": its name holds control characters.");
    return false;
  }
  if (done.count(path)) {
    // A unit shared by two projects: the first project's record upgraded it already.
    AddReport("Skipped " + f.path + ": already upgraded with another project.");
    return false;
  }
  std::string current;
  if (ReadPlainFile(path, current, why) != TReadState::Read) {
    Problem("Skipped " + f.path + ": cannot read it (" + why + ").");
    return false;
  }
  if (current != f.DiskBytes()) {
    Problem("Skipped " + f.path + ": the file changed since the scan.");
    return false;
  }
  // A file checked out read-only is not ours to change, even where the system would let
  // the super-user write it.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0) {
    Problem("Skipped " + f.path + ": the file is read-only.");
    return false;
  }
  const std::string backup = path + "_";
  if (PathExists(backup)) {
    Problem("Skipped " + f.path + ": its backup " + backup + " already exists.");
    return false;
  }
  for (const std::string& temp : {TempNewName(path), TempBackupName(path)})
    if (PathExists(temp)) {
      Problem("Skipped " + f.path + ": " + temp + " is in the way (a temporary file of an upgrader; delete it if it is "
              "not yours).");
      return false;
    }
  done.insert(path);
  entry = {path, f.kind, ContentHash(*f.newText), false, &f, ContentHash(current)};
  return true;
}

bool TRenovator::Apply() {
  if (!canApply_) return false;
  if (!BeginTask(TRenovatorTask::Apply, false)) return false;
  bool allWritten = true;
  const bool ok = Guarded("btnApply_OnClick", [&](TKstStep& step) {
    step = 10;
    const auto started = std::chrono::steady_clock::now();
    view_.ShowDoing("Applying");
    const int found = FoundFiles();
    AddReport("Applying changes to " + FormatCount(found) + " file" + (found > 1 ? "s" : "") + ".");
    for (int c = 0; c < kColumns; ++c) {
      counters_[c][rowApplied] = 0;
      view_.ShowCounterLabel(c, rowApplied, "-");
    }
    auto finish = [&] {
      RefreshCounters();
      canRevert_ = canCleanUp_ = !applied_.empty();
      if (abort_) AddReport("Appliance aborted by user.");
      AddReport("Appliance complete (" + Elapsed(started) + ").");
      Report_Stats(rowApplied);
    };

    step = 20;
    boundary_ = TRootBoundary(root_, options_.allowOutsideRoot);
    const std::string rootProblem = RootFolderProblem(root_);
    if (!boundary_.Valid() || !rootProblem.empty()) {
      Problem(rootProblem.empty() ? "Cannot resolve the root folder '" + root_ + "'." : rootProblem);
      allWritten = false;
      return finish();
    }
    const std::string realRoot = boundary_.Real();
    TFolderLock lock;
    std::string why;
    if (!lock.Lock(realRoot, why)) {
      Problem("Cannot lock the root folder " + root_ + ": " + why + ".");
      allWritten = false;
      return finish();
    }
    // What a killed run left is cleared first: a backup that was never put to use would
    // otherwise keep its file from being upgraded for ever.
    {
      struct stat st {};
      if (::lstat(JournalPath(realRoot).c_str(), &st) == 0) {
        TJournal journal;
        std::string err;
        if (!LoadJournal(realRoot, journal, err, options_.allowOutsideRoot)) {
          Problem("Cannot use the journal: " + err + ".");
          allWritten = false;
          return finish();
        }
        for (const auto& r : journal.refused) Problem(r + ".");
        int leftovers = 0;
        for (auto& e : journal.files)
          if (!Settle(e, TSettle::Tidy, leftovers)) allWritten = false;
        if (leftovers > 0)
          AddReport("Removed " + FormatCount(leftovers) + " leftover" + (leftovers > 1 ? "s" : "") +
                    " of an interrupted run.");
        if (!SaveJournal(realRoot, journal, err)) {
          Problem("Cannot write the journal: " + err + "; nothing was changed.");
          allWritten = false;
          return finish();
        }
      }
    }

    step = 30;
    int records = 0;
    for (const auto& p : projects_) records += 1 + static_cast<int>(p->files.size());
    view_.SetProgressMax(records * 2);
    int position = 0;
    auto tick = [&] {
      if (++position % refreshInterval_ == 0) {
        view_.SetProgress(position);
        view_.ProcessMessages();
      }
      return !abort_;
    };
    std::set<std::string> done;
    for (const auto& f : applied_) done.insert(f.path);
    std::vector<TAppliedFile> plan;
    for (const auto& p : projects_) {
      if (!tick()) break;
      for (const auto& f : p->files) {
        if (!tick()) break;
        if (f->applied) continue;
        TAppliedFile entry;
        if (PlanFile(*f, done, entry)) plan.push_back(std::move(entry));
      }
    }
    if (!problems_.empty()) allWritten = false;
    if (abort_ || plan.empty()) return finish();

    step = 40;
    // 1. The journal first.
    TJournalWriter journal;
    {
      std::string text = RunLine(), err;
      for (const auto& e : plan) text += JournalEntryLine(realRoot, e) + "\n";
      if (!journal.Open(realRoot, err) || !journal.Append(text, err)) {
        Problem("Cannot write the journal: " + err + "; nothing was changed.");
        allWritten = false;
        return finish();
      }
    }
    // A file that cannot go on drops out of the batch with nothing of it left on disk; only
    // what this run made is removed.
    enum : char { kDropped, kPlanned, kMade };
    std::vector<char> live(plan.size(), kPlanned);
    auto dropBackup = [&](std::size_t i) {
      live[i] = kDropped;
      ::unlink(TempNewName(plan[i].path).c_str());
      ::unlink((plan[i].path + "_").c_str());
    };
    auto rollBack = [&](std::size_t from) {
      for (std::size_t i = from; i < plan.size(); ++i)
        if (live[i] == kMade) dropBackup(i);
    };
    auto endRun = [&] {
      std::string err;
      (void)journal.Append("end\n", err);  // the fingerprints tell the same if this fails
    };

    // 2. Backups and new texts.
    step = 50;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      if (!tick()) {
        rollBack(0);
        endRun();
        return finish();
      }
      TAppliedFile& e = plan[i];
      const TUpgradeFile& f = *e.record;
      const std::string backup = e.path + "_";
      struct stat st {};
      if (::lstat(e.path.c_str(), &st) != 0) {
        Problem("Skipped " + f.path + ": cannot read it (" + std::strerror(errno) + ").");
        live[i] = kDropped;
        continue;
      }
      if (::link(e.path.c_str(), backup.c_str()) != 0) {
        const int linkError = errno;
        bool made = false;
        if (linkError != EEXIST && linkError != ENAMETOOLONG && linkError != ENOSPC) {
          // No second names here: a copy, renamed into place only when whole.
          const std::string temp = TempBackupName(e.path);
          made = CreateFileLike(temp, f.DiskBytes(), st, why) && RenameNoReplace(temp, backup, why);
          if (!made) ::unlink(temp.c_str());
        } else {
          why = linkError == EEXIST ? "it exists" : std::strerror(linkError);
        }
        if (!made) {
          Problem("Skipped " + f.path + ": cannot write its backup (" + why + ").");
          live[i] = kDropped;
          continue;
        }
      }
      live[i] = kMade;
      if (!CreateFileLike(TempNewName(e.path), *f.newText, st, why)) {
        ::unlink(backup.c_str());
        live[i] = kDropped;
        Problem("Failed " + f.path + ": cannot write it (" + why + "); the file is unchanged.");
      }
    }
    // 3. One flush for every backup and new text.
    if (!SyncFileSystemOf(realRoot, why)) {
      rollBack(0);
      Problem("Cannot flush the backups to disk (" + why + "); nothing was changed.");
      endRun();
      allWritten = false;
      return finish();
    }
    {
      std::string err;
      (void)journal.Append("backed-up\n", err);
    }

    // 4. The new texts take the originals' places.
    step = 60;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      if (live[i] != kMade) continue;
      if (!tick()) {
        rollBack(i);
        break;
      }
      TAppliedFile& e = plan[i];
      TUpgradeFile& f = *e.record;
      if (::rename(TempNewName(e.path).c_str(), e.path.c_str()) != 0) {
        const int err = errno;
        dropBackup(i);
        Problem("Failed " + f.path + ": cannot write it (" + std::strerror(err) + "); the file is unchanged.");
        continue;
      }
      f.applied = true;
      applied_.push_back(e);
      IncCounter(colFiles, rowApplied);
      IncCounter(ColumnOfKind(f.kind), rowApplied);
    }
    // 5. One flush for all of them.
    step = 70;
    if (!SyncFileSystemOf(realRoot, why)) Problem("Cannot flush the upgraded files to disk (" + why + ").");
    endRun();
    if (!problems_.empty()) allWritten = false;
    finish();
  });
  const bool aborted = abort_;
  abort_ = false;
  view_.SetProgress(0);
  canApply_ = false;
  view_.ShowMsg("");
  view_.ShowDoing("idle");
  EndTask(TRenovatorTask::Apply);
  return ok && allWritten && !aborted;
}

// ---- revert and clean up -----------------------------------------------------------------

bool TRenovator::Settle(TAppliedFile& f, TSettle how, int& leftovers) {
  std::string why;
  const std::string path = boundary_.ResolveParent(f.path, why);
  if (path.empty()) {
    struct stat st {};
    if (::lstat(ExtractFilePath(f.path).c_str(), &st) != 0 && errno == ENOENT) {
      f.done = true;  // its folder is gone, and with it the file and its backup
      return true;
    }
    Problem("Skipped " + f.path + ": " + why + ".");
    return false;
  }
  if (!boundary_.AllowOutside() && !boundary_.Inside(path)) {
    Problem("Refused the journal's entry " + f.path + ": it leads outside the root folder" +
            (path != f.path ? " (to " + path + ")" : "") + "; nothing was touched.");
    return false;
  }
  const std::string backup = path + "_";
  for (const std::string& temp : {TempNewName(path), TempBackupName(path)})
    if (RemoveLeftover(temp)) ++leftovers;

  std::string file, old;
  const TReadState fileState = ReadPlainFile(path, file, why);
  if (fileState == TReadState::NotAFile || fileState == TReadState::Failed) {
    Problem("Refused the journal's entry " + f.path + ": " + why + "; nothing was touched.");
    return false;
  }
  std::string backupWhy;
  const TReadState backupState = ReadPlainFile(backup, old, backupWhy);
  if (backupState == TReadState::NotAFile || backupState == TReadState::Failed) {
    Problem("Refused the journal's entry " + f.path + ": its backup " + backup + ": " + backupWhy +
            "; nothing was touched.");
    return false;
  }
  const bool hasFile = fileState == TReadState::Read, hasBackup = backupState == TReadState::Read;
  const std::string fileHash = hasFile ? ContentHash(file) : std::string();
  const bool backupIsOriginal = hasBackup && !f.originalHash.empty() && ContentHash(old) == f.originalHash;
  const bool fileIsOriginal = hasFile && !f.originalHash.empty() && fileHash == f.originalHash;
  const bool fileIsWritten = hasFile && fileHash == f.writtenHash;

  // The file still holds its original: the run stopped before replacing it, or a revert
  // already gave it back. A backup holding the same bytes was never put to use.
  if (fileIsOriginal || (!hasFile && !hasBackup)) {
    if (backupIsOriginal && ::unlink(backup.c_str()) == 0) ++leftovers;
    f.done = true;
    return true;
  }
  if (how == TSettle::Tidy) return true;  // applied, or someone else's business: kept

  if (how == TSettle::CleanUp) {
    if (!hasBackup) {
      f.done = true;
      return true;
    }
    if (!hasFile) {
      Problem("Kept " + backup + ": " + f.path + " no longer exists, so the backup is its only copy.");
      return false;
    }
    // Only a backup known to hold the original is ours to delete; an older journal knows
    // just the written text, so there the file must still hold it.
    if (f.originalHash.empty() ? !fileIsWritten : !backupIsOriginal) {
      Problem("Kept " + backup + ": it is not the backup the journal recorded (" +
              (f.originalHash.empty() ? "the file changed since the upgrade" : "its content differs") + ").");
      return false;
    }
    if (!DeleteFileEx(backup, &why)) {
      Problem("Failed " + backup + ": cannot delete it (" + ReasonOf(why, backup) + ").");
      return false;
    }
    f.done = true;
    return true;
  }

  // Revert.
  if (!hasBackup) {
    Problem("Skipped " + f.path + ": its backup " + backup + " no longer exists.");
    f.done = true;  // nothing left to revert to
    return false;
  }
  if (!hasFile) {
    Problem("Skipped " + f.path + ": the file no longer exists; its backup " + backup + " is kept.");
    return false;
  }
  if (!fileIsWritten) {
    Problem("Skipped " + f.path + ": the file changed since the upgrade; it and its backup " + backup + " are kept.");
    return false;
  }
  if (!f.originalHash.empty() && !backupIsOriginal) {
    Problem("Skipped " + f.path + ": its backup " + backup +
            " is not the original the journal recorded; it and the file are kept.");
    return false;
  }
  // Renaming the backup over the file replaces it in one step, so that no moment exists
  // in which only the backup is left.
  if (::rename(backup.c_str(), path.c_str()) != 0) {
    Problem("Failed " + f.path + ": cannot restore its backup (" + std::strerror(errno) + ").");
    return false;
  }
  f.done = true;
  return true;
}

bool TRenovator::JournalTask(TRenovatorTask task, const std::string& rootFolder, bool allowOutside,
                             const std::set<std::string>* only, int found) {
  if (!BeginTask(task, false)) return false;
  const bool revert = task == TRenovatorTask::Revert;
  bool allDone = true;
  const bool ok = Guarded(revert ? "btnRevert_OnClick" : "btnCleanUp_OnClick", [&](TKstStep& step) {
    step = 10;
    const auto started = std::chrono::steady_clock::now();
    view_.ShowDoing(revert ? "Reverting" : "Cleaning up");
    auto finish = [&] {
      canRevert_ = canCleanUp_ = false;
      if (revert) canApply_ = true;
      AddReport(revert ? "Reversion complete (" + Elapsed(started) + ")."
                       : "Clean up complete (" + Elapsed(started) + ").");
    };
    if (const std::string p = RootFolderProblem(rootFolder); !p.empty()) {
      view_.ShowError(p);
      problems_.push_back(p);
      allDone = false;
      return;
    }
    boundary_ = TRootBoundary(rootFolder, allowOutside);
    const std::string realRoot = boundary_.Real();
    TFolderLock lock;
    std::string why, err;
    TJournal journal;
    if (!boundary_.Valid() || !lock.Lock(realRoot, why)) {
      Problem("Cannot lock the root folder " + rootFolder + ": " + why + ".");
      allDone = false;
      return;
    }
    if (!LoadJournal(realRoot, journal, err, allowOutside)) {
      view_.ShowError(err);
      problems_.push_back(err);
      allDone = false;
      return;
    }
    step = 20;
    int count = 0;
    for (const auto& f : journal.files)
      if (!only || only->count(f.path)) ++count;
    // The pane names the files its scan found, the command line the journal's entries.
    const int named = found >= 0 ? found : count;
    if (revert) AddReport("Reverting changes applied to " + FormatCount(named) + ".");
    else AddReport("Cleaning up " + FormatCount(named) + " backup files.");
    for (const auto& r : journal.refused) Problem(r + ".");
    if (journal.interruptedRuns > 0)
      AddReport("The journal tells of " + FormatCount(journal.interruptedRuns) + " interrupted run" +
                (journal.interruptedRuns > 1 ? "s" : "") + ".");
    view_.SetProgressMax(count);
    int position = 0, leftovers = 0;
    step = 30;
    for (auto& f : journal.files) {
      if (only && !only->count(f.path)) continue;
      if (++position % refreshInterval_ == 0) {
        view_.SetProgress(position);
        view_.ProcessMessages();
      }
      if (abort_) break;
      Settle(f, revert ? TSettle::Revert : TSettle::CleanUp, leftovers);
    }
    if (leftovers > 0)
      AddReport("Removed " + FormatCount(leftovers) + " leftover" + (leftovers > 1 ? "s" : "") +
                " of an interrupted run.");
    step = 40;
    // Renames and deletions are made durable before the journal forgets them.
    if (!SyncFileSystemOf(realRoot, why)) Problem("Cannot flush the changes to disk (" + why + ").");
    else if (!SaveJournal(realRoot, journal, err)) Problem("Cannot update the journal: " + err + ".");
    for (const auto& f : journal.files)
      if (f.done)
        for (auto& a : applied_)
          if (a.path == f.path) a.done = true;
    if (abort_) AddReport(revert ? "Reversion aborted by user." : "Clean up aborted by user.");
    finish();
  });
  const bool aborted = abort_;
  abort_ = false;
  view_.SetProgress(0);
  view_.ShowMsg("");
  view_.ShowDoing("idle");
  EndTask(task);
  return ok && allDone && !aborted && problems_.empty();
}

bool TRenovator::RevertJournal(const std::string& rootFolder, bool allowOutside) {
  return JournalTask(TRenovatorTask::Revert, rootFolder, allowOutside, nullptr, -1);
}

bool TRenovator::CleanUpJournal(const std::string& rootFolder, bool allowOutside) {
  return JournalTask(TRenovatorTask::CleanUp, rootFolder, allowOutside, nullptr, -1);
}

bool TRenovator::Revert() {
  if (!canRevert_) return false;
  std::set<std::string> mine;
  for (const auto& a : applied_) mine.insert(a.path);
  const bool ok = JournalTask(TRenovatorTask::Revert, root_, options_.allowOutsideRoot, &mine, FoundFiles());
  // Files given back their old text can be applied again from the same records.
  for (const auto& a : applied_)
    if (a.done && a.record) a.record->applied = false;
  std::erase_if(applied_, [](const TAppliedFile& a) { return a.done; });
  canApply_ = true;
  return ok;
}

bool TRenovator::CleanUp() {
  if (!canCleanUp_) return false;
  std::set<std::string> mine;
  for (const auto& a : applied_) mine.insert(a.path);
  const bool ok = JournalTask(TRenovatorTask::CleanUp, root_, options_.allowOutsideRoot, &mine, FoundFiles());
  std::erase_if(applied_, [](const TAppliedFile& a) { return a.done; });
  return ok;
}

}  // namespace kst
