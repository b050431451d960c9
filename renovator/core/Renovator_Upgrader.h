// The project upgrader below its window: it walks a folder tree, finds the projects written
// for earlier engine versions, runs the upgrade rules over their files in memory, reports
// what would change, and applies, reverts or cleans up those changes with a backup of every
// file it rewrites. It never blocks on a window and links no GUI library: whoever drives it
// (the docked pane, the command-line tool) implements the two small interfaces below.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Renovator_Durable.h"
#include "Renovator_Records.h"
#include "Renovator_Rules.h"

namespace kst {

// The log, as the plugin engine keeps it. Kinds: 3 data problems, 4 exceptions and
// refusals, 7 traces.
class IRenovatorLog {
 public:
  virtual ~IRenovatorLog() = default;
  virtual void LogIt(const std::string& text, int kind) = 0;
  // The engine's words for yes and no.
  virtual std::string YesNo(bool value) = 0;
};

enum class TRenovatorTask { Scan, Apply, Revert, CleanUp };

// What the upgrader shows while it works: activity and message lines, the report, the
// counter grid, the progress bar, the message pump (where a pause may set the abort flag),
// the host's busy flag, error boxes, and the locale's way of printing times and numbers.
class IRenovatorView {
 public:
  virtual ~IRenovatorView() = default;
  virtual void ShowDoing(const std::string& text) = 0;  // the activity line
  virtual void ShowMsg(const std::string& text) = 0;    // the message line
  virtual void AddLine(const std::string& line) = 0;    // one line of the report
  virtual void ClearReport() {}
  virtual void BeginReportUpdate() {}
  virtual void EndReportUpdate() {}
  // The text of one counter of the grid (column 0..6, row 0..2).
  virtual void ShowCounterLabel(int col, int row, const std::string& text) {}
  virtual void SetProgressMax(int max) {}
  virtual void SetProgress(int position) {}
  // Lets pending window messages run; a pause chosen there calls TRenovator::Abort.
  virtual void ProcessMessages() {}
  // The host's busy flag; showBusyMessage asks the host to say why it is busy.
  virtual bool TrySetBusy(bool showBusyMessage) { return true; }
  virtual void SetIdle() {}
  // A task starts or ends: cursor, enabled controls, the scan button turning into the
  // pause button and back. The Can* accessors tell the button states after a task.
  virtual void TaskStarted(TRenovatorTask task) {}
  virtual void TaskEnded(TRenovatorTask task) {}
  // A modal error message.
  virtual void ShowError(const std::string& message) = 0;
  // Locale: the current date and time, an elapsed time as a time of day, the thousands
  // separator. The defaults use the C library's locale.
  virtual std::string DateTimeText();
  virtual std::string ElapsedText(std::chrono::steady_clock::duration elapsed);
  virtual std::string ThousandSeparator();
};

struct TScanOptions {
  bool subdirs = true;                    // "Recurse SubDirectories"
  bool loadPluginMustBeReviewed = true;   // "Add crucial warning to lines using LoadPlugin "
  // Files that a project reaches outside the root folder (through a link or a path with
  // "..") are upgraded too; without it they are reported and left alone.
  bool allowOutsideRoot = false;
};

// A file that Apply rewrote: its path (links resolved), kind and fingerprints of the text
// written and of the original its backup holds, so that Revert can tell whether someone
// changed the file since, and Revert and Clean Up that the backup is the one Apply made.
struct TAppliedFile {
  std::string path;
  TFileKind kind = TFileKind::Unit;
  std::string writtenHash;
  bool done = false;  // set by Revert / Clean Up when the file needs nothing more
  TUpgradeFile* record = nullptr;  // the scan's record, while the records live
  std::string originalHash;        // empty in journals of older upgraders, which lack it
};

// Fingerprint of a file's content (64-bit FNV-1a, 16 hexadecimal digits).
std::string ContentHash(std::string_view bytes);

// The thousands separator the report prints for the one a locale gives. The report's
// columns count bytes, so a separator of several bytes is written as the one-byte sign
// it stands for: the no-break and thin blanks as a blank, the typographic apostrophe as
// "'". A locale without one, or with another, gets ",".
std::string ReportThousandSeparator(std::string_view localeSeparator);

class TRenovator {
 public:
  static constexpr int kColumns = 7, kRows = 3;
  enum Column { colFolders, colFiles, colDPR, colCFG, colDOF, colPAS, colDFM };
  enum Row { rowScanned, rowFound, rowApplied };

  TRenovator(IRenovatorView& view, IRenovatorLog& log);

  // The plugin module's Version, named in the review warning.
  std::string version = "4.0";
  TPackageNames packages;

  // The tasks. Each returns false when it was refused (busy host, missing folder, nothing to
  // do) or when a file could not be handled; Problems() then lists the files and reasons.
  // Apply keeps the journal of the root folder (Renovator_Journal.h): what it is about to
  // rewrite is on disk before the first file is touched. Revert and Clean Up act on the
  // files of this object's applies.
  bool Scan(const std::string& rootFolder, const TScanOptions& options);
  bool Apply();
  bool Revert();
  bool CleanUp();
  // Revert and Clean Up of every file the journal of a root folder lists, whoever applied
  // them. allowOutside accepts entries of files outside the root that an apply was allowed
  // to rewrite.
  bool RevertJournal(const std::string& rootFolder, bool allowOutside = false);
  bool CleanUpJournal(const std::string& rootFolder, bool allowOutside = false);

  // Why a folder cannot be a root folder ("Root folder does not exist: '…'" or "Root folder
  // is not a folder: '…'"); empty when it can.
  static std::string RootFolderProblem(const std::string& rootFolder);

  // Sets the abort flag; the running scan stops at its next poll.
  void Abort() { abort_ = true; }
  bool Aborted() const { return abort_; }
  bool Running() const { return running_; }
  // Another root folder was chosen: the last scan no longer applies.
  void ForgetLastScan();

  bool CanScan() const { return !running_; }
  bool CanApply() const { return canApply_ && !running_; }
  bool CanRevert() const { return canRevert_ && !running_; }
  bool CanCleanUp() const { return canCleanUp_ && !running_; }

  // The records of the last scan, the files its Apply wrote, and what went wrong in the
  // last task.
  const std::vector<std::unique_ptr<TUpgradeProject>>& Projects() const { return projects_; }
  const std::vector<TAppliedFile>& AppliedFiles() const { return applied_; }
  const std::vector<std::string>& Problems() const { return problems_; }
  int Counter(int col, int row) const { return counters_[col][row]; }
  int FoundFiles() const { return counters_[colFiles][rowFound]; }

  // Pieces of the scan, usable alone.
  void CleanUp_Controls();
  void CleanUp_Memory();
  std::vector<std::string> Get_Dependants(const std::string& projectPath);
  // Loads the file into the record (text forms as they are, binary forms converted to text,
  // other form content empty) and returns the text; empty when it cannot be read.
  std::string LoadFromFileEx(TUpgradeFile& file);
  void Read_DFM(TUpgradeFile& form);

  // Numbers: plain below 1000, with thousands separators from 1000 on.
  std::string FormatCount(long long n);
  // With thousands separators at any size, as the report's table prints them.
  std::string FormatThousands(long long n);
  static std::string PadLeft(const std::string& text, int width);
  void AddReport(const std::string& text);
  void Report_Stats(int lastRow);

 private:
  // Runs fn in the exception guard: an exception is logged with the method and step and
  // the method returns false.
  template <class Fn>
  bool Guarded(const char* method, Fn&& fn);

  void ScanIt(const std::string& folder, int& counter, bool countingOnly);
  void Read_Project(const std::string& folder, const std::string& fileName);
  TUpgradeFile& AddFile(TUpgradeProject& project, const std::string& path, TFileKind kind);
  void ProjectReport();
  void ReportOutsideFiles();
  // Apply's checks of one file; true with the entry filled when it may be rewritten.
  bool PlanFile(TUpgradeFile& file, std::set<std::string>& done, TAppliedFile& entry);
  // Brings one journal entry to rest: removes the leftovers of an interrupted run and, for
  // Revert and Clean Up, gives back or deletes its backup. Tidy is Apply's clearing of the
  // way before it starts. False when the entry was refused or could not be handled.
  enum class TSettle { Tidy, Revert, CleanUp };
  bool Settle(TAppliedFile& file, TSettle how, int& leftovers);
  bool JournalTask(TRenovatorTask task, const std::string& rootFolder, bool allowOutside,
                   const std::set<std::string>* only, int found);
  void IncCounter(int col, int row);
  void ShowCounter(int col, int row);
  void RefreshCounters();
  void Problem(const std::string& text);
  bool BeginTask(TRenovatorTask task, bool showBusyMessage);
  void EndTask(TRenovatorTask task);
  std::string Elapsed(std::chrono::steady_clock::time_point since);

  IRenovatorView& view_;
  IRenovatorLog& log_;
  TUpgradeRules rules_;
  TScanOptions options_;
  std::string root_;  // the last scan's root folder, with a trailing "/"
  TRootBoundary boundary_;
  std::vector<std::unique_ptr<TUpgradeProject>> projects_;
  std::vector<TAppliedFile> applied_;
  std::vector<std::string> problems_;
  int counters_[kColumns][kRows] = {};
  int refreshInterval_ = 11;
  std::string currentFolder_;
  std::set<std::pair<unsigned long long, unsigned long long>> visited_;
  bool abort_ = false;
  bool running_ = false;
  bool canApply_ = false, canRevert_ = false, canCleanUp_ = false;
};

}  // namespace kst
