#include "Renovator_Upgrader.h"

#include <sys/stat.h>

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
      }
      break;
    }
    case TFormFormat::Unknown:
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
  if (!DirectoryExists(rootFolder)) {
    view_.ShowError("Root folder does not exist: '" + rootFolder + "'");
    problems_.push_back("Root folder does not exist: '" + rootFolder + "'");
    EndTask(TRenovatorTask::Scan);
    return false;
  }
  const std::string root = IncludeTrailingPathDelimiter(rootFolder);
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

bool TRenovator::ApplyFile(TUpgradeFile& f, std::set<std::string>& done) {
  if (!f.oldText || !f.newText) {
    log_.LogIt("File=" + f.path + "  OldTxt? " + log_.YesNo(f.oldText.has_value()) + "  NewTxt? " +
                   log_.YesNo(f.newText.has_value()),
               3);
    return true;
  }
  // The file itself, not a link to it: writing through a link's name would replace the
  // link and leave its target as it was. Two names of one file are one file.
  std::string path = f.path;
  {
    std::error_code ec;
    const auto real = std::filesystem::canonical(f.path, ec);
    if (!ec) path = real.string();
  }
  if (done.count(path)) {
    // A unit shared by two projects: the first project's record upgraded it already.
    AddReport("Skipped " + f.path + ": already upgraded with another project.");
    return true;
  }
  std::string current, err;
  if (!ReadFileBytes(path, current, &err)) {
    Problem("Skipped " + f.path + ": cannot read it (" + ReasonOf(err, path) + ").");
    return false;
  }
  if (current != f.DiskBytes()) {
    Problem("Skipped " + f.path + ": the file changed since the scan.");
    return false;
  }
  const std::string backup = path + "_";
  if (PathExists(backup)) {
    Problem("Skipped " + f.path + ": its backup " + backup + " already exists.");
    return false;
  }
  if (!WriteFileAtomic(backup, f.DiskBytes(), &err)) {
    Problem("Skipped " + f.path + ": cannot write its backup (" + ReasonOf(err, backup) + ").");
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(backup.c_str(), st.st_mode & 07777);
  if (!WriteFileAtomic(path, *f.newText, &err)) {
    DeleteFileEx(backup);  // the file is as it was; its copy is not needed
    Problem("Failed " + f.path + ": cannot write it (" + ReasonOf(err, path) + "); the file is unchanged.");
    return false;
  }
  f.applied = true;
  done.insert(path);
  applied_.push_back({path, f.kind, ContentHash(*f.newText), false, &f});
  IncCounter(colFiles, rowApplied);
  IncCounter(ColumnOfKind(f.kind), rowApplied);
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
    step = 20;
    int records = 0;
    for (const auto& p : projects_) records += 1 + static_cast<int>(p->files.size());
    view_.SetProgressMax(records);
    int position = 0;
    std::set<std::string> done;
    for (const auto& f : applied_) done.insert(f.path);
    for (const auto& p : projects_) {
      if (abort_) break;
      ++position;
      for (const auto& f : p->files) {
        if (++position % refreshInterval_ == 0) {
          view_.SetProgress(position);
          view_.ProcessMessages();
        }
        if (abort_) break;
        if (f->applied) continue;
        if (!ApplyFile(*f, done)) allWritten = false;
      }
    }
    step = 30;
    // The grid shows a counter only at every 11th step while it runs; the Applied row is
    // written whole once the files are done, as the scan does for its rows.
    RefreshCounters();
    canRevert_ = canCleanUp_ = true;
    if (abort_) AddReport("Appliance aborted by user.");
    AddReport("Appliance complete (" + Elapsed(started) + ").");
    Report_Stats(rowApplied);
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

bool TRenovator::RevertFiles(std::vector<TAppliedFile>& files, int found) {
  if (!BeginTask(TRenovatorTask::Revert, false)) return false;
  const bool ok = Guarded("btnRevert_OnClick", [&](TKstStep& step) {
    step = 10;
    const auto started = std::chrono::steady_clock::now();
    view_.ShowDoing("Reverting");
    AddReport("Reverting changes applied to " + FormatCount(found) + ".");
    step = 20;
    for (auto& f : files) {
      if (f.done) continue;
      const std::string backup = f.path + "_";
      if (!FileExists(backup)) {
        Problem("Skipped " + f.path + ": its backup " + backup + " no longer exists.");
        f.done = true;  // nothing left to revert to
        continue;
      }
      std::string current, err;
      if (!FileExists(f.path)) {
        Problem("Skipped " + f.path + ": the file no longer exists; its backup " + backup + " is kept.");
        continue;
      }
      if (!ReadFileBytes(f.path, current, &err)) {
        Problem("Skipped " + f.path + ": cannot read it (" + ReasonOf(err, f.path) + ").");
        continue;
      }
      if (ContentHash(current) != f.writtenHash) {
        Problem("Skipped " + f.path + ": the file changed since the upgrade; it and its backup " + backup +
                " are kept.");
        continue;
      }
      // Renaming the backup over the file replaces it in one step, so that no moment
      // exists in which only the backup is left.
      if (::rename(backup.c_str(), f.path.c_str()) != 0) {
        Problem("Failed " + f.path + ": cannot restore its backup (" + std::strerror(errno) + ").");
        continue;
      }
      f.done = true;
    }
    step = 30;
    canApply_ = true;
    canRevert_ = canCleanUp_ = false;
    AddReport("Reversion complete (" + Elapsed(started) + ").");
  });
  view_.ShowMsg("");
  view_.ShowDoing("idle");
  EndTask(TRenovatorTask::Revert);
  return ok && problems_.empty();
}

bool TRenovator::CleanUpFiles(std::vector<TAppliedFile>& files, int found) {
  if (!BeginTask(TRenovatorTask::CleanUp, false)) return false;
  const bool ok = Guarded("btnCleanUp_OnClick", [&](TKstStep& step) {
    step = 10;
    const auto started = std::chrono::steady_clock::now();
    view_.ShowDoing("Cleaning up");
    AddReport("Cleaning up " + FormatCount(found) + " backup files.");
    step = 20;
    for (auto& f : files) {
      if (f.done) continue;
      const std::string backup = f.path + "_";
      if (!PathExists(backup)) {
        f.done = true;
        continue;
      }
      if (!FileExists(f.path)) {
        Problem("Kept " + backup + ": " + f.path + " no longer exists, so the backup is its only copy.");
        continue;
      }
      std::string err;
      if (!DeleteFileEx(backup, &err)) {
        Problem("Failed " + backup + ": cannot delete it (" + ReasonOf(err, backup) + ").");
        continue;
      }
      f.done = true;
    }
    step = 30;
    canRevert_ = canCleanUp_ = false;
    AddReport("Clean up complete (" + Elapsed(started) + ").");
  });
  view_.ShowMsg("");
  view_.ShowDoing("idle");
  EndTask(TRenovatorTask::CleanUp);
  return ok && problems_.empty();
}

bool TRenovator::Revert() {
  if (!canRevert_) return false;
  const bool ok = RevertFiles(applied_, FoundFiles());
  // Files given back their old text can be applied again from the same records.
  for (const auto& a : applied_)
    if (a.done && a.record) a.record->applied = false;
  std::erase_if(applied_, [](const TAppliedFile& a) { return a.done; });
  return ok;
}

bool TRenovator::CleanUp() {
  if (!canCleanUp_) return false;
  const bool ok = CleanUpFiles(applied_, FoundFiles());
  std::erase_if(applied_, [](const TAppliedFile& a) { return a.done; });
  return ok;
}

}  // namespace kst
