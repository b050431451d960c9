// The upgrader applying the changes of its last scan.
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

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string RunLine() { return "run " + std::to_string(static_cast<long long>(std::time(nullptr))) + "\n"; }

}  // namespace

std::string TRenovator::ExpandRootFolder(const std::string& rootFolder) {
  if (rootFolder.find('%') == std::string::npos) return rootFolder;
  return ExpandIEVPath(rootFolder);
}

std::vector<TRenovator::TPendingFile> TRenovator::PendingFiles() {
  std::vector<TPendingFile> pending;
  boundary_ = TRootBoundary(root_, options_.allowOutsideRoot);
  if (!boundary_.Valid()) return pending;
  std::set<std::string> seen;
  for (const auto& p : projects_)
    for (const auto& f : p->files) {
      if (!f->oldText || !f->newText) continue;
      std::string why;
      const std::string path = boundary_.ResolveFile(f->path, why);
      if (path.empty() || (!boundary_.AllowOutside() && !boundary_.Inside(path)) || !seen.insert(path).second)
        continue;
      const std::string rel = std::filesystem::path(path).lexically_relative(boundary_.Real()).generic_string();
      pending.push_back({rel.empty() ? path : rel, f.get(), f->diskBytes.has_value()});
    }
  std::sort(pending.begin(), pending.end(),
            [](const TPendingFile& a, const TPendingFile& b) { return a.relativePath < b.relativePath; });
  return pending;
}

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

}  // namespace kst
