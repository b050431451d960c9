// The upgrader under hostile or unlucky conditions: journals that arrive with a tree, links
// and paths that lead out of the root, read-only and foreign-owned files, forms that cannot
// be read, runs that are killed or stopped half-way, and a disk that fills up.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "KstForms.h"
#include "KstStrings.h"
#include "RenovatorTestKit.h"
#include "Renovator_Journal.h"

// Declared so that Spawn can hand the test's own environment to the child through posix_spawn.
extern char** environ;

using namespace kst;
using namespace kst::test;
namespace fs = std::filesystem;

namespace {

// Bundles a recording view and log with a TRenovator that is built from them. The members are
// constructed in declaration order, so view and log already exist when r receives them.
struct TRig {
  TRecordingView view;
  TRecordingLog log;
  TRenovator r{view, log};
};

// Paths go through ShellQuote before being spliced into the command strings given to RunRenovator
// and RunCommand.
std::string Q(const std::string& s) { return ShellQuote(s); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of a tree without the journal.
std::map<std::string, std::string> Files(const std::string& root) {
  // Snapshot maps each name under the root to its bytes. The journal is dropped because runs
  // rewrite it, so before-and-after comparisons look only at the project files and their backups.
  auto s = Snapshot(root);
  s.erase(kJournalName);
  return s;
}

// Names of what a run leaves only while it works: temporary files of new texts and copies.
bool IsTemporary(const std::string& name) {
  // Only the last path component is tested, so a dot in a folder name does not count. The empty
  // check guards base[0]. For example, ".Main.pas.renovator-new" counts, but
  // "Main.pas.renovator-new" does not.
  const std::string base = fs::path(name).filename().string();
  return !base.empty() && base[0] == '.' && (EndsText(".renovator-new", base) || EndsText(".renovator-backup", base));
}

// Every file of the original tree holds its original bytes, or its upgraded text with its
// backup holding the original (once accepted, without one); a backup beside an original is
// the original too. Returns how many files were upgraded.
int ExpectWhole(const std::string& root, const std::map<std::string, std::string>& original,
                const std::map<std::string, std::string>& upgraded, const std::string& when,
                bool accepted = false) {
  // A file's backup is its name with "_" appended. Each original name is looked up in the current
  // tree; a missing file is reported and skipped.
  const auto now = Snapshot(root);
  int done = 0;
  for (const auto& [name, bytes] : original) {
    const auto it = now.find(name);
    if (it == now.end()) {
      ADD_FAILURE() << when << ": " << name << " is gone";
      continue;
    }
    const auto backup = now.find(name + "_");
    // An untouched file may still have a backup, for instance one left as a second link after an
    // interrupted run, and that backup must hold the same bytes.
    if (it->second == bytes) {
      if (backup != now.end()) { EXPECT_EQ(backup->second, bytes) << when << ": " << name << "_"; }
      continue;
    }
    // Any file whose bytes changed must hold exactly its upgraded text; half-written or foreign
    // contents fail here.
    ++done;
    EXPECT_EQ(it->second, upgraded.at(name)) << when << ": " << name;
    // After clean-up (accepted) no backup may remain. Otherwise a missing backup or one with other
    // bytes is a failure.
    if (accepted) EXPECT_TRUE(backup == now.end()) << when << ": " << name << " keeps its backup";
    else if (backup == now.end()) ADD_FAILURE() << when << ": " << name << " is upgraded without a backup";
    else EXPECT_EQ(backup->second, bytes) << when << ": " << name << "_";
  }
  return done;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& errFile) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Standard output is discarded. Standard error goes to errFile, truncated for each run, which
  // callers poll for progress words such as "Applying..." and "Scanning...".
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  std::string exe = KST_RENOVATOR_EXE;
  argv.push_back(exe.data());
  // The arguments are copied because argv needs non-const char pointers. The copy lives until
  // posix_spawn returns.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn reports failure by its return value rather than through pid, so failure is mapped
  // to -1 for the callers' ASSERT_GT checks.
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit status, or minus the signal that ended the process.
int Reap(pid_t pid) {
  int st = 0;
  // The wait is retried when a signal interrupts it. A process killed by SIGKILL yields -9; one
  // that exits with status 1 yields 1.
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

}  // namespace

// Each case replaces the journal of a real apply with one that points at files outside the root,
// or at files no run made. Both clean-up and revert must then exit with 1, leave the victim folder
// and the root's files unchanged, and say they refused, kept or skipped.
TEST(Safety, HostileJournalsTouchNothing) {
  struct Case {
    std::string name;
    std::function<std::string(const std::string& root, const std::string& victim, const std::string& realLine)> journal;
  };
  const std::string header = "# Kestrel renovator journal 2: files rewritten by \"renovator apply\"\n";
  // The victim's files hold exactly the texts these hashes are taken from, so the hashes in the
  // forged lines match. Only the checks on the path can stop the command.
  const std::string fileHash = ContentHash("secret"), backupHash = ContentHash("older secret");
  const std::string hashes = " " + backupHash + " " + fileHash + " ";
  const std::vector<Case> cases = {
      {"the first format, climbing out",
       [](auto&, auto&, auto&) {
         // The older header carries a single hash per line and points up out of the root.
         return "# Kestrel renovator journal: files rewritten by \"renovator apply\"\n4 " + ContentHash("secret") +
                " ../victim/passwd\n";
       }},
      {"climbing out", [&](auto&, auto&, auto&) { return header + "4" + hashes + "../victim/passwd\n"; }},
      {"absolute", [&](auto&, auto& victim, auto&) { return header + "4" + hashes + victim + "passwd\n"; }},
      {"through a link", [&](auto&, auto&, auto&) { return header + "4" + hashes + "out/passwd\n"; }},
      {"NUL bytes", [&](auto&, auto&, auto& line) { return header + line + std::string(3, '\0') + "\n"; }},
      {"escape sequence",
       [&](auto&, auto&, auto& line) { return header + StringReplaceAll(line, "Main.dfm", "Main\x1b[2J.dfm") + "\n"; }},
      {"cut short", [&](auto&, auto&, auto& line) { return header + line.substr(0, line.size() - 3); }},
      {"wrong fingerprint",
       [&](auto&, auto&, auto&) {
         // The file hash matches the user's own Notes.txt, but the backup hash is not that of
         // Notes.txt_, so neither file may be replaced or deleted.
         return header + "4 0000000000000000 " + ContentHash("mine") + " Notes.txt\n";
       }},
  };
  for (const char* command : {"clean-up", "revert"}) {
    for (const auto& c : cases) {
      TScratch scratch("hostile");
      const std::string root = scratch.Dir() + "root/", victim = scratch.Dir() + "victim/";
      WriteOldProjects(root, 1);
      // A real apply runs first so that the journal's format is genuine. The line naming Main.dfm
      // then serves as the base for the damaged variants.
      ASSERT_EQ(RunRenovator("apply " + Q(root), scratch.Dir()).status, 0);
      std::string realLine;
      const TStringList lines(Read(JournalPath(root)));
      for (int i = 0; i < lines.Count(); ++i)
        if (EndsText("Main.dfm", lines[i])) realLine = lines[i];
      ASSERT_FALSE(realLine.empty());
      fs::create_directories(victim);
      ASSERT_TRUE(WriteFileAtomic(victim + "passwd", "secret"));
      ASSERT_TRUE(WriteFileAtomic(victim + "passwd_", "older secret"));
      ASSERT_TRUE(WriteFileAtomic(root + "Notes.txt", "mine"));
      ASSERT_TRUE(WriteFileAtomic(root + "Notes.txt_", "also mine"));
      // The root gets a link named "out" that leads to the victim folder; the "through a link"
      // case walks through it.
      fs::create_directory_symlink(victim, root + "out");
      ASSERT_TRUE(WriteFileAtomic(JournalPath(root), c.journal(root, victim, realLine)));
      // The snapshot is taken after the hostile journal is written, so only changes made by the
      // command under test can show.
      const auto before = Files(root), victimBefore = Snapshot(victim);

      const TCliRun r = RunRenovator(std::string(command) + " " + Q(root), scratch.Dir());
      EXPECT_EQ(r.status, 1) << command << ", " << c.name << ": " << r.out << r.err;
      EXPECT_EQ(Snapshot(victim), victimBefore) << command << ", " << c.name;
      EXPECT_EQ(Files(root), before) << command << ", " << c.name << ": " << r.out;
      EXPECT_TRUE(Contains(LowerCase(r.out), "refused") || Contains(r.out, "Kept") || Contains(r.out, "Skipped"))
          << command << ", " << c.name << ": " << r.out;
    }
  }
}

TEST(Safety, ReadOnlyFilesAreReportedOwnersAndModesKept) {
  TScratch scratch("owner");
  const std::string root = scratch.Dir();
  WriteOldProjects(root, 1);
  const std::string dir = root + "Group0/Project0/";
  const std::string readOnly = dir + "Main.dfm", foreign = dir + "Main.pas", plain = dir + "Project0.cfg";
  // Three kinds of file: one with no write bits, one with the set-group-ID bit, and one with
  // unusual other-user permissions.
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(foreign.c_str(), 02640), 0);
  ASSERT_EQ(::chmod(plain.c_str(), 0604), 0);
  // Someone else's file, where the system lets the test give it away.
  const bool superUser = ::geteuid() == 0;
  // The file is given to another owner only when the test runs as root; otherwise the recorded
  // owner is the test's own, and only the mode is exercised.
  if (superUser) { ASSERT_EQ(::chown(foreign.c_str(), 12345, 12346), 0); }
  struct stat foreignBefore {};
  ASSERT_EQ(::stat(foreign.c_str(), &foreignBefore), 0);
  const std::string readOnlyBefore = Read(readOnly);

  TRig t;
  ASSERT_TRUE(t.r.Scan(root, {}));
  // One project yields five files. Apply then returns false because of the read-only one, yet
  // still upgrades the other four.
  ASSERT_EQ(t.r.FoundFiles(), 5);
  EXPECT_FALSE(t.r.Apply());
  EXPECT_EQ(t.r.Problems(), std::vector<std::string>{"Skipped " + readOnly + ": the file is read-only."});
  EXPECT_EQ(Read(readOnly), readOnlyBefore);
  // A skipped file gets no backup.
  EXPECT_FALSE(PathExists(readOnly + "_"));
  EXPECT_EQ(t.r.Counter(TRenovator::colFiles, TRenovator::rowApplied), 4);
  // The rewritten files keep owner, group and mode; so do their backups.
  struct Expect {
    std::string path;
    mode_t mode;
  } expects[] = {{foreign, 02640}, {foreign + "_", 02640}, {plain, 0604}, {plain + "_", 0604}};
  for (const auto& e : expects) {
    struct stat st {};
    ASSERT_EQ(::stat(e.path.c_str(), &st), 0) << e.path;
    // Masking with 07777 keeps the permission bits and the set-ID and sticky bits, and drops the
    // file-type bits.
    EXPECT_EQ(st.st_mode & 07777, e.mode) << e.path;
    // This prefix test matches both the foreign file and its backup.
    if (e.path.rfind(foreign, 0) == 0) {
      EXPECT_EQ(st.st_uid, foreignBefore.st_uid) << e.path;
      EXPECT_EQ(st.st_gid, foreignBefore.st_gid) << e.path;
    }
  }
  // Shows that Main.pas was really rewritten, so the kept mode and owner were checked on a
  // replaced file.
  EXPECT_NE(Read(foreign), Read(foreign + "_"));
}

TEST(Safety, UnreadableFormsAndRootsThatAreFiles) {
  TScratch scratch("unreadable");
  const std::string root = scratch.Dir() + "root/";
  WriteOldProjects(root, 2);
  // A binary form cut short, and one that is neither text nor binary.
  std::string resource, err;
  // The text form is converted to a binary resource, and only its first half is written back,
  // giving a binary form cut short.
  ASSERT_TRUE(ObjectTextToResource(Read(root + "Group0/Project0/Main.dfm"), resource, err)) << err;
  ASSERT_TRUE(WriteFileAtomic(root + "Group0/Project0/Main.dfm", resource.substr(0, resource.size() / 2)));
  // The length is given explicitly. Three control bytes followed by "junk" start neither a text
  // nor a binary form.
  ASSERT_TRUE(WriteFileAtomic(root + "Group0/Project1/Main.dfm", std::string("\x01\x02\x03junk", 7)));
  TRig t;
  EXPECT_FALSE(t.r.Scan(root, {}));
  ASSERT_EQ(t.r.Problems().size(), 2u);
  // Only the prefix is checked, because the reason after the colon comes from the form reader.
  EXPECT_EQ(t.r.Problems()[0].rfind("Cannot read the form " + root + "Group0/Project0/Main.dfm: ", 0), 0u)
      << t.r.Problems()[0];
  EXPECT_EQ(t.r.Problems()[1],
            "Cannot read the form " + root + "Group0/Project1/Main.dfm: it is neither a text nor a binary form.");
  const TCliRun scan = RunRenovator("scan " + Q(root), scratch.Dir());
  EXPECT_EQ(scan.status, 1);
  EXPECT_TRUE(Contains(scan.out, "Cannot read the form")) << scan.out;

  const std::string file = root + "Group0/Project0/Project0.cfg";
  // Every command given a file where a folder is expected must exit with 1 and name it on standard
  // error.
  for (const char* command : {"scan", "apply", "revert", "clean-up"}) {
    const TCliRun r = RunRenovator(std::string(command) + " " + Q(file), scratch.Dir());
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_TRUE(Contains(r.err, "Root folder is not a folder: '" + file + "'")) << command << ": " << r.err;
  }
  TRig f;
  EXPECT_FALSE(f.r.Scan(file, {}));
  EXPECT_EQ(f.view.errors, std::vector<std::string>{"Root folder is not a folder: '" + file + "'"});
}

TEST(Safety, WhatAnInterruptedRunLeftIsFinished) {
  // The state a run killed between making its backups and replacing the files leaves: a
  // backup that is a second name of the untouched original, the new text in a temporary
  // file, and a journal whose run has no end.
  auto interrupt = [](const std::string& root, const std::string& file) {
    // The backup is renamed back over the file, so the file holds its original bytes again. A hard
    // link then recreates the backup as a second name of the same data.
    ASSERT_EQ(::rename((file + "_").c_str(), file.c_str()), 0);
    ASSERT_EQ(::link(file.c_str(), (file + "_").c_str()), 0);
    // The temporary name is the file name with a leading dot and ".renovator-new" appended, in the
    // same folder, which IsTemporary recognises.
    const std::string temp = fs::path(file).parent_path().string() + "/." + fs::path(file).filename().string() +
                             ".renovator-new";
    ASSERT_TRUE(WriteFileAtomic(temp, "half a new text"));
    // Removing "end\n" from the journal leaves its last run without an end.
    ASSERT_TRUE(WriteFileAtomic(JournalPath(root), StringReplaceAll(Read(JournalPath(root)), "end\n", "")));
  };
  struct Case {
    const char* command;
    bool allUpgraded, backups;
  } cases[] = {{"revert", false, false}, {"clean-up", false, false}, {"apply", true, true}};
  for (const auto& c : cases) {
    TScratch scratch("interrupted");
    const std::string root = scratch.Dir() + "root/";
    WriteOldProjects(root, 2);
    const auto original = Files(root);
    ASSERT_EQ(RunRenovator("apply " + Q(root), scratch.Dir()).status, 0);
    std::map<std::string, std::string> upgraded;
    // The expected upgraded texts are those of the completed apply, restricted to the original
    // names so that backups and the journal drop out.
    for (const auto& [name, bytes] : Files(root))
      if (original.count(name)) upgraded[name] = bytes;
    interrupt(root, root + "Group0/Project1/Main.pas");

    const TCliRun r = RunRenovator(std::string(c.command) + " " + Q(root), scratch.Dir());
    EXPECT_EQ(r.status, 0) << c.command << ": " << r.out << r.err;
    for (const auto& [name, bytes] : Snapshot(root)) EXPECT_FALSE(IsTemporary(name)) << c.command << ": " << name;
    if (std::string(c.command) == "revert") {
      EXPECT_EQ(Snapshot(root), original) << r.out;
      EXPECT_TRUE(Contains(r.out, "The journal tells of 1 interrupted run.")) << r.out;
      continue;
    }
    int backups = 0;
    for (const auto& [name, bytes] : Snapshot(root)) backups += name.back() == '_';
    EXPECT_EQ(backups, c.backups ? 10 : 0) << c.command;
    // Backups are expected only after apply, so in the other cases ExpectWhole is told the result
    // was accepted.
    EXPECT_EQ(ExpectWhole(root, original, upgraded, c.command, !c.backups), c.allUpgraded ? 10 : 9) << c.command;
    if (c.allUpgraded) {
      // The finished apply must still be fully revertible.
      ASSERT_EQ(RunRenovator("revert " + Q(root), scratch.Dir()).status, 0);
      EXPECT_EQ(Snapshot(root), original);
    }
  }

  // A revert that was killed half-way is finished by the next one, quietly.
  TScratch scratch("rerevert");
  const std::string root = scratch.Dir() + "root/";
  WriteOldProjects(root, 4);
  const auto original = Files(root);
  ASSERT_EQ(RunRenovator("apply " + Q(root), scratch.Dir()).status, 0);
  int n = 0;
  // Every second file gets its backup renamed over it, as a revert killed part-way would leave:
  // that half is back to the original and without a backup.
  for (const auto& [name, bytes] : original)
    if (++n % 2 == 0) { ASSERT_EQ(::rename((root + name + "_").c_str(), (root + name).c_str()), 0) << name; }
  const TCliRun again = RunRenovator("revert " + Q(root), scratch.Dir());
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  // The second revert must take the files already restored without complaining that their backups
  // are missing.
  EXPECT_FALSE(Contains(again.out, "no longer exists")) << again.out;
  EXPECT_EQ(Snapshot(root), original);
}

TEST(Safety, KilledApplyLeavesEveryFileWhole) {
  // In memory where the system has such a folder: a kill does not lose what the page cache
  // holds, and without waits for the disk the kill points spread over the work itself.
  TScratch scratch("kill", DirectoryExists("/dev/shm") && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
  const std::string base = scratch.Dir() + "base/";
  constexpr int kProjects = 80, kFiles = kProjects * 5;
  WriteOldProjects(base, kProjects);
  const auto original = Files(base);
  // One run to the end: the upgraded texts, and how long its apply takes after the scan.
  const std::string full = scratch.Dir() + "full/", errFile = scratch.Dir() + "kill-stderr.txt";
  fs::copy(base, full, fs::copy_options::recursive);
  // Polls standard error for "Applying..." for up to about ten seconds (20000 waits of 0.5 ms). It
  // returns false if the process has already exited.
  auto waitForApply = [&](pid_t pid) {
    for (int i = 0; i < 20000 && !Contains(Read(errFile), "Applying..."); ++i) {
      int st = 0;
      if (::waitpid(pid, &st, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  };
  const pid_t first = Spawn({"apply", full}, errFile);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(waitForApply(first));
  // applyTime measures the write phase alone, from the moment "Applying..." appears until the
  // process exits.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Reap(first), 0);
  const auto applyTime = std::chrono::steady_clock::now() - started;
  std::map<std::string, std::string> upgraded;
  for (const auto& [name, bytes] : Files(full))
    if (original.count(name)) upgraded[name] = bytes;
  ASSERT_EQ(ExpectWhole(full, original, upgraded, "full run"), kFiles);

  // Killed at points spread over the writing, then finished three ways.
  constexpr int kPoints = 10;
  int partial = 0;
  for (int k = 0; k < kPoints; ++k) {
    const std::string root = scratch.Dir() + "run" + std::to_string(k) + "/";
    fs::copy(base, root, fs::copy_options::recursive);
    const pid_t pid = Spawn({"apply", root}, errFile);
    ASSERT_GT(pid, 0);
    // With k 0 the kill comes at once, during start-up or the scan. For k from 1 to 9 the delay
    // runs from 0 to the whole applyTime in eighths; for example, k 5 waits half of it.
    if (k > 0 && waitForApply(pid)) std::this_thread::sleep_for(applyTime * (k - 1) / (kPoints - 2));
    ::kill(pid, SIGKILL);
    Reap(pid);
    const std::string when = "killed at " + std::to_string(k) + "/" + std::to_string(kPoints);
    // Right after the kill, each file must be original or upgraded with a matching backup, never
    // half-written.
    const int done = ExpectWhole(root, original, upgraded, when);
    if (done > 0 && done < kFiles) ++partial;
    // The killed runs are finished in turn with revert, clean-up and apply.
    const char* finish = k % 3 == 0 ? "revert" : k % 3 == 1 ? "clean-up" : "apply";
    const bool hadJournal = PathExists(root + kJournalName);
    const TCliRun r = RunRenovator(std::string(finish) + " " + Q(root), scratch.Dir());
    // A kill that came before any journal existed leaves revert and clean-up nothing to work from,
    // so they may exit with 1. A repeated apply must always succeed.
    EXPECT_TRUE(r.status == 0 || (!hadJournal && k % 3 != 2 && r.status == 1))
        << when << ", " << finish << ": " << r.out << r.err;
    for (const auto& [name, bytes] : Snapshot(root)) EXPECT_FALSE(IsTemporary(name)) << when << ": " << name;
    // After clean-up no backup remains, and each file is either original or upgraded.
    if (k % 3 == 1) {
      for (const auto& [name, bytes] : Snapshot(root)) EXPECT_NE(name.back(), '_') << when << ": " << name;
      ExpectWhole(root, original, upgraded, when + ", cleaned up", true);
    } else {
      if (k % 3 == 2) {
        // A repeated apply must bring all 400 files to their upgraded text, and a revert must then
        // restore the original tree.
        EXPECT_EQ(ExpectWhole(root, original, upgraded, when + ", applied again"), kFiles) << when;
        EXPECT_EQ(RunRenovator("revert " + Q(root), scratch.Dir()).status, 0) << when;
      }
      EXPECT_EQ(Snapshot(root), original) << when;
    }
    fs::remove_all(root);
  }
  // Not a condition of soundness, but of the test having tested something: say so when no
  // kill landed in the middle of the writes.
  if (partial == 0) std::fprintf(stderr, "note: no kill landed while files were being replaced\n");
}

TEST(Safety, TerminateAndHangUpStopLikeCtrlC) {
  TScratch scratch("signals");
  const std::string base = scratch.Dir() + "base/";
  // 150 projects keep the run busy long enough for the signal to arrive while it works.
  WriteOldProjects(base, 150);
  const auto original = Files(base);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const std::string root = scratch.Dir() + "run/";
    fs::copy(base, root, fs::copy_options::recursive);
    const std::string errFile = scratch.Dir() + "signal-stderr.txt";
    const pid_t pid = Spawn({"apply", root}, errFile);
    ASSERT_GT(pid, 0);
    // Once it says it is scanning, it listens for signals.
    for (int i = 0; i < 2000 && !Contains(Read(errFile), "Scanning..."); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, sig);
    // The program is expected to exit normally with 128 plus the signal number (SIGTERM, 15, gives
    // 143) rather than die by the signal.
    EXPECT_EQ(Reap(pid), 128 + sig) << Read(errFile);
    // A stopped run leaves no leftovers: each file is whole, and revert gives all back.
    for (const auto& [name, bytes] : Snapshot(root)) EXPECT_FALSE(IsTemporary(name)) << sig << ": " << name;
    // A journal exists only if the stop came after the run began recording, and only then is
    // revert needed to reach the original tree.
    if (PathExists(root + kJournalName)) { EXPECT_EQ(RunRenovator("revert " + Q(root), scratch.Dir()).status, 0); }
    EXPECT_EQ(Snapshot(root), original) << sig;
    fs::remove_all(root);
  }
}

TEST(Safety, AFullDiskLosesNothing) {
  TScratch scratch("full");
  const std::string tree = scratch.Dir() + "tree/";
  WriteOldProjects(tree, 20);
  const auto original = Files(tree);
  std::map<std::string, std::string> upgraded;
  {
    const std::string full = scratch.Dir() + "full/";
    fs::copy(tree, full, fs::copy_options::recursive);
    ASSERT_EQ(RunRenovator("apply " + Q(full), scratch.Dir()).status, 0);
    for (const auto& [name, bytes] : Files(full))
      if (original.count(name)) upgraded[name] = bytes;
  }
  long pages = 0;
  // Each file is rounded up to whole 4 KiB pages; a 5000-byte file counts as 2. The small file
  // system is then sized at (pages + spare) * 4 KiB.
  for (const auto& [name, bytes] : original) pages += static_cast<long>((bytes.size() + 4095) / 4096);
  // A small file system of its own, in a mount namespace of the test's own; a system that
  // gives none skips the test.
  const std::string probe = scratch.Dir() + "probe/";
  fs::create_directories(probe);
  // "unshare -rm" gives the shell a mapped root user and a private mount namespace. If a 64 KiB
  // tmpfs cannot be mounted there, the test is skipped.
  if (RunCommand("unshare -rm sh -c " + Q("mount -t tmpfs -o size=64k none " + Q(probe)) + " 2>/dev/null").status !=
      0)
    GTEST_SKIP() << "cannot mount a small file system here (no user or mount namespaces): full-disk test skipped";
  // Room for the tree and: not even the journal; the journal and a few new texts; half.
  for (const long spare : {1L, 4L, 40L}) {
    const std::string out = scratch.Dir() + "out" + std::to_string(spare) + "/", mnt = scratch.Dir() + "mnt/";
    fs::create_directories(out);
    fs::create_directories(mnt);
    const std::string exe = Q(KST_RENOVATOR_EXE);
    // set -e covers only the mount and the copy, so a failed setup fails the outer command. After
    // set +e, the exit statuses of apply and revert are written to files, and copies of the tree
    // are taken out of the tmpfs before the namespace, and with it the mount, goes away.
    const std::string script =
        "set -e; mount -t tmpfs -o size=" + std::to_string((pages + spare) * 4) + "k none " + Q(mnt) + "; cp -a " +
        Q(tree) + " " + Q(mnt + "t") + "; set +e; LC_ALL=C " + exe + " apply " + Q(mnt + "t") + " >" +
        Q(out + "apply.txt") + " 2>&1; echo $? >" + Q(out + "apply.status") + "; cp -a " + Q(mnt + "t") + " " +
        Q(out + "applied") + "; LC_ALL=C " + exe + " revert " + Q(mnt + "t") + " >" + Q(out + "revert.txt") +
        " 2>&1; echo $? >" + Q(out + "revert.status") + "; cp -a " + Q(mnt + "t") + " " + Q(out + "reverted");
    ASSERT_EQ(RunCommand("unshare -rm sh -c " + Q(script)).status, 0) << spare;
    const std::string applyOut = Read(out + "apply.txt");
    // Apply must exit with 1 at all three sizes.
    EXPECT_EQ(Trim(Read(out + "apply.status")), "1") << spare << ": " << applyOut;
    // With one spare page, nothing at all may have been changed.
    if (spare == 1) { EXPECT_TRUE(Contains(applyOut, "nothing was changed")) << applyOut; }
    const int done = ExpectWhole(out + "applied/", original, upgraded, "full disk, " + std::to_string(spare));
    // With 40 spare pages, some files must have been upgraded before the disk filled.
    if (spare == 40) { EXPECT_GT(done, 0); }
    for (const auto& [name, bytes] : Snapshot(out + "applied/")) EXPECT_FALSE(IsTemporary(name)) << name;
    // Revert must succeed whenever apply managed to upgrade anything, and must restore the
    // original tree in every case.
    if (done > 0) { EXPECT_EQ(Trim(Read(out + "revert.status")), "0") << Read(out + "revert.txt"); }
    EXPECT_EQ(Snapshot(out + "reverted/"), original) << spare << ": " << Read(out + "revert.txt");
  }
}
