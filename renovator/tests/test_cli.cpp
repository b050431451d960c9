/*
 * Runs the command-line upgrader as a child process over scratch copies of the fixture tree and
 * checks its exit statuses, its standard output and standard error, and the files it leaves
 * behind. RunCli sends standard error to a file in the scratch folder, so each test can read the
 * two streams apart. Masked blanks the parts of a report that change from run to run before two
 * reports are compared. The journal and settings tests call the library directly. The cycle test
 * depends on order: revert and clean-up need the journal that only apply writes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineTestUtil.h"
#include "KstStrings.h"
#include "RenovatorTestKit.h"
#include "Renovator_Journal.h"
#include "Renovator_Settings.h"

using namespace kst;
using namespace kst::test;

namespace {

// Holds the exit status and both captured streams of one run; status starts at -1, and RunCli
// always replaces it with the run's own status.
struct TResult {
  int status = -1;
  std::string out, err;
};

std::string Quote(const std::string& s) { return ShellQuote(s); }

// The error file's path is built from scratchDir, so runs that share a scratch folder reuse the
// same name one after another. LC_ALL=C puts the child in the C locale, so what it prints does not
// depend on the caller's locale settings.
TResult RunCli(const std::string& args, const std::string& scratchDir) {
  const std::string errFile = scratchDir + "stderr.txt";
  const std::string cmd = "LC_ALL=C " + Quote(KST_RENOVATOR_EXE) + " " + args + " 2>" + Quote(errFile);
  const ProgramRun run = RunCommand(cmd);
  TResult r;
  r.status = run.status;
  r.out = run.out;
  r.err = Read(errFile);
  // Deleted once read, so that the scratch folder holds no stray file between runs.
  std::remove(errFile.c_str());
  return r;
}

// Report lines with their date, time and elapsed times masked.
std::string Masked(const std::string& report) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string r;
  std::size_t p = 0;
  // Takes the report one line at a time. A last line without '\n' is still taken, and every line
  // written back gets a '\n'. A report that lacks its last line end therefore masks the same as
  // one that has it.
  while (p < report.size()) {
    auto q = report.find('\n', p);
    if (q == std::string::npos) q = report.size();
    std::string line = report.substr(p, q - p);
    p = q + 1;
    // " <date> <time>  text "
    if (line.size() > 2 && line[0] == ' ' && digit(line[1])) {
      // Keeps everything from the first double space on. For example, " 12 34  Done" becomes " <T>
      // Done". A line with no double space is left whole.
      const auto gap = line.find("  ", 1);
      if (gap != std::string::npos) line = " <T>" + line.substr(gap);
    }
    // "(hh:mm:ss)"
    for (auto open = line.find('('); open != std::string::npos; open = line.find('(', open + 1)) {
      // substr yields fewer than nine characters near the end of the line, and the size check then
      // rejects it. Only the eight characters of hh:mm:ss are replaced, so the closing ')' stays:
      // "(01:02:03)" becomes "(<E>)". The search resumes after the '(' so that later groups on the
      // same line are masked too.
      const std::string e = line.substr(open + 1, 9);
      if (e.size() == 9 && digit(e[0]) && digit(e[1]) && e[2] == ':' && digit(e[3]) && digit(e[4]) && e[5] == ':' &&
          digit(e[6]) && digit(e[7]) && e[8] == ')')
        line.replace(open + 1, 8, "<E>");
    }
    r += line + "\n";
  }
  return r;
}

}  // namespace

// Usage errors exit with status 2 and print their message on standard error. A well-formed command
// whose root folder is missing exits with 1 instead. The message for a missing root shows the
// folder with a trailing '/' added, as the last check expects for "none".
TEST(Cli, HelpAndUsageErrors) {
  TScratch scratch("cli_usage");
  const TResult help = RunCli("--help", scratch.Dir());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: renovator <command> [options] <root folder>"), std::string::npos);
  EXPECT_NE(help.out.find("--no-loadplugin-warning"), std::string::npos);
  struct Case {
    std::string args, message;
  } cases[] = {
      {"", "no command given"},
      {"scan", "no root folder given"},
      {"upgrade x", "unknown command 'upgrade'"},
      {"scan --fast x", "unknown option '--fast'"},
      {"scan a b", "unexpected argument 'b'"},
  };
  for (const auto& c : cases) {
    // The same scratch folder serves every case, since RunCli deletes the error file after each
    // run.
    const TResult r = RunCli(c.args, scratch.Dir());
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  const TResult missing = RunCli("scan " + Quote(scratch.Dir() + "none"), scratch.Dir());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Root folder does not exist: '" + scratch.Dir() + "none/'"), std::string::npos);
}

TEST(Cli, ScanPrintsTheReport) {
  TScratch scratch("cli_scan");
  const std::string root = scratch.CopyFixtures();
  const auto before = Snapshot(root);
  const TResult r = RunCli("scan " + Quote(root), scratch.Dir());
  EXPECT_EQ(r.status, 0) << r.err;
  // The stored report uses <ROOT>/ in place of the copy's path; replacing it makes the expected
  // text match this run before both sides are masked.
  const std::string expected = StringReplaceAll(Read(SourceDir() + "expected/scan_report.txt"), "<ROOT>/", root);
  EXPECT_EQ(Masked(r.out), Masked(expected));
  EXPECT_NE(r.err.find("renovator: Scanning..."), std::string::npos);  // progress goes to standard error
  // An identical snapshot shows that a scan writes nothing into the tree.
  EXPECT_EQ(Snapshot(root), before);
}

TEST(Cli, ApplyKeepsAJournalForRevertAndCleanUp) {
  TScratch scratch("cli_cycle");
  const std::string root = scratch.CopyFixtures();
  const auto original = Snapshot(root);
  // Before any apply there is no journal, so both commands exit with 1 and name the root in the
  // message.
  for (const char* cmd : {"revert", "clean-up"}) {
    const TResult refused = RunCli(std::string(cmd) + " " + Quote(root), scratch.Dir());
    EXPECT_EQ(refused.status, 1) << cmd;
    EXPECT_NE(refused.err.find("no journal of applied changes in " + root), std::string::npos) << refused.err;
  }

  const TResult apply = RunCli("apply " + Quote(root), scratch.Dir());
  ASSERT_EQ(apply.status, 0) << apply.err;
  // The report counts 12 files found while the journal below holds 11 entries; the test pins both
  // numbers.
  EXPECT_NE(apply.out.find("12 files require upgrade."), std::string::npos);
  EXPECT_NE(apply.out.find("Applying changes to 12 files."), std::string::npos);
  TJournal journal;
  std::string err;
  ASSERT_TRUE(LoadJournal(root, journal, err)) << err;
  EXPECT_EQ(journal.files.size(), 11u);
  EXPECT_EQ(journal.interruptedRuns, 0);
  // Each entry's backup sits beside the file with a trailing '_'. The backup carries the
  // original's fingerprint, and the file itself carries the fingerprint of what apply wrote.
  for (const auto& f : journal.files) {
    EXPECT_TRUE(FileExists(f.path + "_")) << f.path;
    EXPECT_EQ(ContentHash(Read(f.path)), f.writtenHash) << f.path;
    EXPECT_EQ(ContentHash(Read(f.path + "_")), f.originalHash) << f.path;
  }

  // A second apply finds nothing and keeps the journal as it was.
  const std::string journalText = Read(JournalPath(root));
  const TResult second = RunCli("apply " + Quote(root), scratch.Dir());
  EXPECT_EQ(second.status, 0);
  EXPECT_NE(second.out.find("No file requires any upgrade - task finished."), std::string::npos);
  EXPECT_EQ(Read(JournalPath(root)), journalText);

  const TResult revert = RunCli("revert " + Quote(root), scratch.Dir());
  EXPECT_EQ(revert.status, 0) << revert.err;
  EXPECT_NE(revert.out.find("Reverting changes applied to 11."), std::string::npos);
  EXPECT_EQ(Snapshot(root), original);  // the journal is gone with the backups

  // Applying again after the revert shows that the restored tree can be upgraded anew. With this
  // option the rewritten PinMain.pas must not contain the checked text.
  ASSERT_EQ(RunCli("apply --no-loadplugin-warning " + Quote(root), scratch.Dir()).status, 0);
  EXPECT_EQ(Read(root + "Plugins/OldPlugin/Units/PinMain.pas").find("{SKIP_UPGRADE} Renovator"), std::string::npos);
  const TResult clean = RunCli("clean-up " + Quote(root), scratch.Dir());
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_NE(clean.out.find("Cleaning up 11 backup files."), std::string::npos);
  // No file anywhere in the tree may still end in '_', and the journal must be gone too.
  for (const auto& [name, bytes] : Snapshot(root)) EXPECT_NE(name.back(), '_') << name;
  EXPECT_FALSE(FileExists(JournalPath(root)));
}

// Exercises the journal's save and load directly, with no child process.
TEST(Journal, RoundTripOlderJournalsAndDamage) {
  TScratch scratch("journal");
  const std::string root = scratch.Dir();
  TJournal journal;
  journal.files = {
      {root + "a/b.pas", TFileKind::Unit, ContentHash("x"), false, nullptr, ContentHash("o")},
      {"/elsewhere/odd name.dfm", TFileKind::Form, ContentHash("y"), false, nullptr, ContentHash("p")},
      {root + "done.cfg", TFileKind::CompilerOptions, ContentHash("z"), true, nullptr, ""},  // not kept
  };
  std::string err;
  ASSERT_TRUE(SaveJournal(root, journal, err)) << err;
  // Searching the saved text for the root's absolute path finds nothing.
  EXPECT_EQ(Read(JournalPath(root)).find(root), std::string::npos);  // kept relative to the root
  // An outside file's entry is read only when outside files are allowed.
  TJournal back;
  ASSERT_TRUE(LoadJournal(root, back, err, true)) << err;
  // Only two entries come back, because the third is dropped when the journal is saved.
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_EQ(back.files[0].path, journal.files[0].path);
  EXPECT_EQ(back.files[0].originalHash, journal.files[0].originalHash);
  EXPECT_EQ(back.files[1].path, journal.files[1].path);
  EXPECT_EQ(back.files[1].kind, TFileKind::Form);
  EXPECT_EQ(back.files[1].writtenHash, journal.files[1].writtenHash);
  EXPECT_TRUE(back.refused.empty());
  // Without the flag, only the entry under the root loads. The outside entry's line is listed in
  // refused with its line number instead.
  ASSERT_TRUE(LoadJournal(root, back, err)) << err;
  ASSERT_EQ(back.files.size(), 1u);
  EXPECT_EQ(back.refused, std::vector<std::string>{JournalPath(root) +
                                                   ": line 3 names a file outside the root folder; refused"});
  // Saving again keeps the refused line, so that the outside file's entry is not lost.
  ASSERT_TRUE(SaveJournal(root, back, err)) << err;
  ASSERT_TRUE(LoadJournal(root, back, err, true)) << err;
  EXPECT_EQ(back.files.size(), 2u);

  // The first format (no original's fingerprint, escaped names) is still read.
  ASSERT_TRUE(WriteFileAtomic(JournalPath(root),
                              "# Kestrel renovator journal: files rewritten by \"renovator apply\"\n"
                              "4 0123456789ABCDEF sub/back\\\\slash.pas\n"));
  ASSERT_TRUE(LoadJournal(root, back, err)) << err;
  ASSERT_EQ(back.files.size(), 1u);
  // The doubled backslash of the old format reads back as a single backslash, and the path is
  // joined to the root.
  EXPECT_EQ(back.files[0].path, root + "sub/back\\slash.pas");
  EXPECT_EQ(back.files[0].originalHash, "");

  // Lines that were not written by an apply are refused one by one.
  const std::string header = "# Kestrel renovator journal 2: files rewritten by \"renovator apply\"\n";
  // h holds both fingerprint fields with the spaces around them, so "4" + h + name makes a
  // well-formed entry of the current format.
  const std::string h = " 0123456789ABCDEF FEDCBA9876543210 ";
  struct Case {
    std::string line, reason;
  } cases[] = {
      {"4 0123 a.pas\n", "is not a journal entry"},
      {"9" + h + "a.pas\n", "is not a journal entry"},
      {"4" + h + "../victim/passwd\n", "climbs out with \"..\""},
      {"4" + h + "a/../../victim/passwd\n", "climbs out with \"..\""},
      {"4" + h + "/etc/passwd\n", "names a file outside the root folder"},
      {"4" + h + "a.pas" + std::string(3, '\0') + "\n", "holds control characters"},
      {"4" + h + "a\tb.pas\n", "holds control characters"},
      {"4" + h + "a\x1b[2J.pas\n", "holds control characters"},
      {"4" + h + "a//b.pas\n", "is not a plain path"},
      {"4" + h + "./a.pas\n", "is not a plain path"},
      {"4" + h + "\n", "names no file"},
      {"4" + h + "a.pas", "is cut short"},
      {"4 0123456789ABCDEF FEDC", "is cut short"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileAtomic(JournalPath(root), header + "run 1\n4" + h + "good.pas\n" + c.line));
    ASSERT_TRUE(LoadJournal(root, back, err)) << err;
    EXPECT_EQ(back.files.size(), 1u) << c.line;
    EXPECT_EQ(back.refused, std::vector<std::string>{JournalPath(root) + ": line 4 " + c.reason + "; refused"})
        << c.line;
    EXPECT_EQ(back.interruptedRuns, 1) << c.line;
  }
  // A journal that is a link is not read, nor written through.
  ASSERT_TRUE(DeleteFileEx(JournalPath(root)));
  ASSERT_TRUE(WriteFileAtomic(root + "elsewhere", header));
  std::filesystem::create_symlink(root + "elsewhere", JournalPath(root));
  // The load fails and its error says the journal was refused.
  EXPECT_FALSE(LoadJournal(root, back, err));
  EXPECT_NE(err.find("refused"), std::string::npos) << err;
  TJournalWriter writer;
  EXPECT_FALSE(writer.Open(root, err));
  // The target still holds exactly the header, so nothing was written through the link.
  EXPECT_EQ(Read(root + "elsewhere"), header);
}

// Exercises the settings file's read and write, including sections that belong to others.
TEST(Settings, ReadAndWrittenInTheMainPaneSection) {
  TScratch scratch("settings");
  const std::string ini = scratch.Dir() + "renovator.ini";
  // A missing file or key reads as empty and unchecked; only "1" checks.
  TRenovatorSettings none = TRenovatorSettings::Load(ini);
  EXPECT_EQ(none.rootFolder, "");
  EXPECT_FALSE(none.subdirs || none.loadPluginMustBeReviewed);
  // The section and key names here differ in case from what Save writes, and the key has spaces
  // around '='. Both are still read. "yes" does not check Subdirs, as the next checks show.
  ASSERT_TRUE(WriteFileAtomic(ini, "; mine\r\n[mainpane]\r\nrootfolder = %RootPath%\\Dpr\\\r\nSubdirs=yes\r\n"
                                   "chgLoadPluginMustBeReviewed=1\r\n[Other]\r\nKeep=me\r\n"));
  TRenovatorSettings s = TRenovatorSettings::Load(ini);
  EXPECT_EQ(s.rootFolder, "%RootPath%\\Dpr\\");
  EXPECT_FALSE(s.subdirs);
  EXPECT_TRUE(s.loadPluginMustBeReviewed);
  s.subdirs = true;
  s.rootFolder = "/projects/";
  s.Save(ini);
  // Save rewrites the keys under their own spellings, such as RootFolder and Subdirs=1. It keeps
  // the section header as it was found, along with the leading comment and the other section.
  EXPECT_EQ(Read(ini), "; mine\r\n[mainpane]\r\nRootFolder=/projects/\r\nSubdirs=1\r\n"
                       "chgLoadPluginMustBeReviewed=1\r\n[Other]\r\nKeep=me\r\n");
}

TEST(Settings, AFileThatCannotBeReadOrWrittenIsReportedNamingIt) {
  TScratch scratch("settings-bad");
  // A regular file by its looks that fails when it is read.
  const std::string unreadable = scratch.Dir() + "renovator.ini";
  std::filesystem::create_symlink("/proc/self/mem", unreadable);
  TRenovatorSettings s;
  s.rootFolder = "/kept/";
  // Read fails with a message that names the file and leaves s unchanged. Load hands back defaults
  // and passes out the same message through advice.
  const TKstMethodResult read = TRenovatorSettings::Read(unreadable, s);
  EXPECT_FALSE(read.Success);
  EXPECT_NE(read.Message.find(unreadable), std::string::npos) << read.Message;
  EXPECT_EQ(s.rootFolder, "/kept/");
  std::string advice;
  EXPECT_EQ(TRenovatorSettings::Load(unreadable, &advice).rootFolder, "");
  EXPECT_EQ(advice, read.Message);

  const std::string unwritable = scratch.Dir() + "missing/renovator.ini";
  // The missing folder makes writing fail. Save reports the same message as Write and does not
  // create the folder.
  const TKstMethodResult written = s.Write(unwritable);
  EXPECT_FALSE(written.Success);
  EXPECT_NE(written.Message.find(unwritable), std::string::npos) << written.Message;
  advice.clear();
  EXPECT_FALSE(s.Save(unwritable, &advice));
  EXPECT_EQ(advice, written.Message);
  EXPECT_FALSE(std::filesystem::exists(scratch.Dir() + "missing"));
}

// patch -p1 with the diff's output makes the same text files as apply; the diff writes
// nothing. A file without a last line end shows the marker, and the binary form its text.
TEST(Cli, DiffAppliesWithPatchAsApplyWrites) {
  TScratch scratch("cli_diff");
  const std::string root = scratch.CopyFixtures();
  {
    // Stripping every trailing line end from Common.pas makes the diff print the no-newline marker
    // for that file.
    std::string common = Read(root + "Shared/Common.pas");
    while (!common.empty() && (common.back() == '\n' || common.back() == '\r')) common.pop_back();
    std::ofstream(root + "Shared/Common.pas", std::ios::binary) << common;
  }
  const std::string applied = scratch.Dir() + "applied/";
  // This copy is taken after the edit, so apply upgrades the same starting texts that patch will
  // see.
  std::filesystem::copy(root, applied, std::filesystem::copy_options::recursive);
  const auto before = Snapshot(root);

  const TResult diff = RunCli("diff " + Quote(root), scratch.Dir());
  ASSERT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(Snapshot(root), before);
  EXPECT_EQ(diff.out.find("PROJECT:"), std::string::npos);  // the report stays off the diff
  EXPECT_NE(diff.out.find("--- a/Shared/Common.pas\n+++ b/Shared/Common.pas\n"), std::string::npos);
  EXPECT_NE(diff.out.find("\\ No newline at end of file\n"), std::string::npos);
  const std::string binaryForm = "Hosts/OldHost/HostMain.dfm";
  // The binary form's section starts with this notice line and then diffs the form's text before
  // and after.
  const auto binaryAt = diff.out.find("Form stored in binary, shown as its text before and after: " + binaryForm + "\n");
  ASSERT_NE(binaryAt, std::string::npos);
  EXPECT_NE(diff.out.find("+  inline kstMan: TvltKstMan\r\n", binaryAt), std::string::npos);

  // The binary form's section cannot apply to the binary file: leave it out.
  const auto binaryEnd = diff.out.find("\n--- a/", diff.out.find("+++ b/" + binaryForm, binaryAt));
  const std::string textDiff =
      diff.out.substr(0, binaryAt) + (binaryEnd == std::string::npos ? "" : diff.out.substr(binaryEnd + 1));
  std::ofstream(scratch.Dir() + "upgrade.diff", std::ios::binary) << textDiff;
  // Run inside root, -p1 strips the "a/" and "b/" prefixes so the paths resolve within the tree.
  // -s keeps patch quiet, and 2>&1 puts any failure text into the assertion's message.
  const ProgramRun patch = RunCommand("cd " + Quote(root) + " && patch -s -p1 --no-backup-if-mismatch < " +
                                      Quote(scratch.Dir() + "upgrade.diff") + " 2>&1");
  ASSERT_EQ(patch.status, 0) << patch.out;

  ASSERT_EQ(RunCli("apply " + Quote(applied), scratch.Dir()).status, 0);
  auto upgraded = Snapshot(applied);
  // Only the applied copy has backups ending in '_' and a journal, so both are dropped before the
  // comparison.
  for (auto it = upgraded.begin(); it != upgraded.end();)
    it = it->first.back() == '_' || it->first == ".renovator-journal" ? upgraded.erase(it) : std::next(it);
  auto patched = Snapshot(root);
  // The binary form is left out on both sides, because patch never touched it.
  upgraded.erase(binaryForm);
  patched.erase(binaryForm);
  EXPECT_EQ(patched, upgraded);
  // Shows that the file without its last line end was really rewritten by the patch.
  EXPECT_NE(patched.at("Shared/Common.pas"), before.at("Shared/Common.pas"));

  // An upgraded tree needs no diff.
  const TResult again = RunCli("diff " + Quote(applied), scratch.Dir());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
}

// The root folder text may name the engine's path variables, "\" between folders or not.
TEST(Cli, RootFolderTakesPathVariables) {
  TScratch scratch("cli_iev");
  std::filesystem::create_directories(scratch.Dir() + "kst");
  std::filesystem::copy(FixtureTree(), scratch.Dir() + "kst/Dpr", std::filesystem::copy_options::recursive);
  // The previous value is kept so it can be restored at the end, or the variable unset if there
  // was none. Only EXPECT checks come before the restore, so it runs even when one of them fails.
  const char* was = std::getenv("KESTREL_ROOT");
  const std::string previous = was ? was : "";
  ::setenv("KESTREL_ROOT", (scratch.Dir() + "kst").c_str(), 1);
  // Written with '/' or with '\' and a trailing separator, the text must resolve to the same
  // kst/Dpr/ folder and find the same 12 files.
  for (const std::string text : {"%RootPath%/Dpr", "%RootPath%\\Dpr\\"}) {
    const TResult r = RunCli("scan " + Quote(text), scratch.Dir());
    EXPECT_EQ(r.status, 0) << text << ": " << r.err;
    EXPECT_NE(r.out.find("Preparing to scan folder '" + scratch.Dir() + "kst/Dpr/'"), std::string::npos) << text;
    EXPECT_NE(r.out.find("12 files require upgrade."), std::string::npos) << text;
  }
  // The core expands it too, for the pane, whose default root is such a text.
  TRecordingView view;
  TRecordingLog log;
  TRenovator renovator(view, log);
  // If the scan fails, the first error the view recorded is printed with the failure.
  EXPECT_TRUE(renovator.Scan("%RootPath%\\Dpr\\", TScanOptions{})) << (view.errors.empty() ? "" : view.errors[0]);
  EXPECT_EQ(renovator.FoundFiles(), 12);
  if (was) ::setenv("KESTREL_ROOT", previous.c_str(), 1);
  else ::unsetenv("KESTREL_ROOT");
}
