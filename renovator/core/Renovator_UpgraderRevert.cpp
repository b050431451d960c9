// The upgrader reverting and cleaning up what an apply wrote, from its own records or the
// root folder's journal.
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

// Removes a plain file left by an interrupted run; never a link, folder or anything else.
bool RemoveLeftover(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0;
}

}  // namespace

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
  return JournalTask(TRenovatorTask::Revert, ExpandRootFolder(rootFolder), allowOutside, nullptr, -1);
}

bool TRenovator::CleanUpJournal(const std::string& rootFolder, bool allowOutside) {
  return JournalTask(TRenovatorTask::CleanUp, ExpandRootFolder(rootFolder), allowOutside, nullptr, -1);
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
