#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "KstForms.h"
#include "KstStrings.h"
#include "RenovatorTestKit.h"

using namespace kst;
using namespace kst::test;
namespace fs = std::filesystem;

namespace {

std::string ReplaceRoot(std::string text, const std::string& root) {
  return StringReplaceAll(text, root, "<ROOT>/");
}

// The files of the fixture tree that a scan reports, relative to its root.
const std::vector<std::string> kChangedFiles = {
    "Plugins/OldPlugin/OldPlugin.dpr", "Plugins/OldPlugin/OldPlugin.cfg", "Plugins/OldPlugin/OldPlugin.dof",
    "Plugins/OldPlugin/Units/PinMain.pas", "Plugins/OldPlugin/Units/PinMain.dfm", "Shared/Common.pas",
    "Hosts/OldHost/OldHost.dpr", "Hosts/OldHost/OldHost.cfg", "Hosts/OldHost/OldHost.dof",
    "Hosts/OldHost/HostMain.pas", "Hosts/OldHost/HostMain.dfm",
};

struct TRig {
  TRecordingView view;
  TRecordingLog log;
  TRenovator r{view, log};
};

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void WriteTree(const std::string& root, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, text] : files) {
    fs::create_directories(fs::path(root + name).parent_path());
    std::ofstream out(root + name, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << name;
  }
}

// A small plugin project whose form needs one change per form given.
std::vector<std::pair<std::string, std::string>> SmallPlugin(const std::string& name, int forms) {
  std::string dpr = "library " + name + ";\r\nuses\r\n";
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < forms; ++i) {
    const std::string unit = name + "U" + std::to_string(i);
    dpr += "  " + unit + " in '" + unit + ".pas',\r\n";
    files.push_back({unit + ".pas", "unit " + unit + ";\r\nend.\r\n"});
    files.push_back({unit + ".dfm", "object kst" + unit + ": Tkst" + unit +
                                        "\r\n  OldCreateOrder = False\r\n  About = 'Veltrano Kestrel v2.1.01'\r\nend\r\n"});
  }
  files.push_back({name + ".dpr", dpr + "  Forms;\r\nbegin\r\nend.\r\n"});
  return files;
}

}  // namespace

TEST(Upgrader, ScanReportsWhatWouldChangeAndChangesNothing) {
  TScratch scratch("scan");
  const std::string root = scratch.CopyFixtures();
  const auto before = Snapshot(root);
  TRig t;
  EXPECT_TRUE(t.r.Scan(root, {})) << t.r.Problems().size();
  EXPECT_EQ(ReplaceRoot(t.view.Report(), root), Read(SourceDir() + "expected/scan_report.txt"));
  EXPECT_EQ(Snapshot(root), before);
  // Counters: scanned by column, found by kind.
  EXPECT_EQ(t.r.Counter(TRenovator::colFolders, TRenovator::rowScanned), 12);
  EXPECT_EQ(t.r.Counter(TRenovator::colFiles, TRenovator::rowScanned), 25);
  EXPECT_EQ(t.r.Counter(TRenovator::colDPR, TRenovator::rowScanned), 6);
  EXPECT_EQ(t.r.FoundFiles(), static_cast<int>(kChangedFiles.size()) + 1);  // Common.pas for each project
  EXPECT_EQ((t.view.labels[{TRenovator::colFiles, TRenovator::rowScanned}]), "25");
  EXPECT_EQ((t.view.labels[{TRenovator::colFolders, TRenovator::rowFound}]), "-");
  EXPECT_TRUE(t.r.CanApply());
  EXPECT_FALSE(t.r.CanRevert());
  EXPECT_EQ(t.view.activities.back(), "idle");
  EXPECT_EQ(t.view.idleCalls, 1);
  // Ignored projects: no record, nothing logged as a problem.
  for (const auto& p : t.r.Projects())
    EXPECT_TRUE(p->name == "OldPlugin.dpr" || p->name == "OldHost.dpr" || p->name == "NewPlugin.dpr") << p->name;
}

TEST(Upgrader, ReadsProjectsAsWindowsWroteThem) {
  TScratch scratch("read");
  const std::string root = scratch.CopyFixtures();
  TRig t;
  // Windows paths: back slashes, "..", names in another case.
  EXPECT_EQ(t.r.Get_Dependants(root + "Plugins/OldPlugin/OldPlugin.dpr"),
            (std::vector<std::string>{root + "Plugins/OldPlugin/Units/PinMain.pas", root + "Shared/Common.pas"}));
  EXPECT_EQ(t.r.Get_Dependants(root + "Hosts/OldHost/OldHost.dpr"),
            (std::vector<std::string>{root + "Hosts/OldHost/HostMain.pas", root + "Shared/Common.pas"}));
  EXPECT_TRUE(t.r.Get_Dependants(root + "Ignored/NoUses/NoUses.dpr").empty());    // uses on the first line
  EXPECT_TRUE(t.r.Get_Dependants(root + "Ignored/Missing/Missing.dpr").empty());  // unit not there
  TUpgradeProject project;
  TUpgradeFile form;
  form.path = root + "Plugins/OldPlugin/Units/PinMain.dfm";
  form.project = &project;
  t.r.Read_DFM(form);
  EXPECT_TRUE(form.holdsModule);
  EXPECT_EQ(form.moduleName, "kstOldPlugin");
  EXPECT_EQ(form.moduleVersion, "1.3");
  EXPECT_EQ(form.moduleDeepName, "Old Plugin");
  EXPECT_EQ(form.engineVersion, 15);
  EXPECT_EQ(project.engineVersion, 15);
  // A binary form behind a Windows resource header reads as its text form; the bytes on
  // disk are kept for the backup.
  std::string resource, err;
  const std::string formText = "object kstRes: TkstRes\r\n  About = 'Veltrano Kestrel v1.0.08'\r\nend\r\n";
  ASSERT_TRUE(ObjectTextToResource(formText, resource, err)) << err;
  ASSERT_TRUE(WriteFileAtomic(scratch.Dir() + "Res.dfm", resource));
  TUpgradeFile res;
  res.path = scratch.Dir() + "Res.dfm";
  t.r.Read_DFM(res);
  EXPECT_TRUE(res.holdsModule);
  EXPECT_EQ(res.engineVersion, 9);
  EXPECT_EQ(res.oldText.value_or("").rfind("object kstRes: TkstRes", 0), 0u);
  EXPECT_EQ(res.diskBytes, resource);
  // A form that is neither text nor binary, or a broken binary form, loads as empty text
  // and is logged.
  struct Case {
    const char* name;
    std::string bytes;
  } junk[] = {{"Junk.DFM", "\x01\x02junk"}, {"Broken.dfm", resource.substr(0, resource.size() - 9)}};
  for (const auto& c : junk) {
    ASSERT_TRUE(WriteFileAtomic(scratch.Dir() + c.name, c.bytes));
    TUpgradeFile f;
    f.path = scratch.Dir() + c.name;
    t.r.Read_DFM(f);
    EXPECT_EQ(f.oldText, std::string()) << c.name;
    EXPECT_FALSE(f.holdsModule);
    ASSERT_FALSE(t.log.entries.empty());
    EXPECT_EQ(t.log.entries.back(), (std::pair<int, std::string>{7, ">>> File=" + f.path + "  Stg.Count=0"}));
  }
  EXPECT_EQ(t.log.entries[t.log.entries.size() - 2].first, 3);  // the broken form's reason
}

TEST(Upgrader, ApplyRevertAndCleanUpKeepEveryOriginal) {
  TScratch scratch("cycle");
  const std::string root = scratch.CopyFixtures();
  const auto original = Snapshot(root);
  TRig t;
  ASSERT_TRUE(t.r.Scan(root, {}));
  ASSERT_TRUE(t.r.Apply()) << (t.r.Problems().empty() ? "" : t.r.Problems().front());
  EXPECT_TRUE(HasLine(t.view.lines, "Applying changes to 12 files."));
  EXPECT_TRUE(HasLine(t.view.lines, "Appliance complete (00:00:00)."));
  EXPECT_TRUE(HasLine(t.view.lines, "  Applied        0      11       2       2       2       3       2"));
  // The grid shows the Applied row too, not only its counters that reached a multiple of 11.
  EXPECT_EQ((t.view.labels[{TRenovator::colFiles, TRenovator::rowApplied}]), "11");
  EXPECT_EQ((t.view.labels[{TRenovator::colPAS, TRenovator::rowApplied}]), "3");
  EXPECT_EQ((t.view.labels[{TRenovator::colFolders, TRenovator::rowApplied}]), "-");
  EXPECT_TRUE(HasLine(t.view.lines, "Skipped " + root + "Shared/Common.pas: already upgraded with another project."));
  EXPECT_TRUE(t.r.CanRevert() && t.r.CanCleanUp() && !t.r.CanApply());

  // Every changed file holds its new text and its backup the original bytes; every other
  // file is as it was.
  const auto applied = Snapshot(root);
  for (const auto& [name, bytes] : original) {
    const bool changed = std::find(kChangedFiles.begin(), kChangedFiles.end(), name) != kChangedFiles.end();
    if (changed) {
      EXPECT_NE(applied.at(name), bytes) << name;
      EXPECT_EQ(applied.at(name + "_"), bytes) << name;
    } else {
      EXPECT_EQ(applied.at(name), bytes) << name;
      EXPECT_EQ(applied.count(name + "_"), 0u) << name;
    }
  }
  EXPECT_EQ(applied.size(), original.size() + kChangedFiles.size() + 1);  // and the journal
  EXPECT_EQ(applied.count(".renovator-journal"), 1u);
  // Bytes that no rule touched stay: the cp1252 comment, the LF breaks and missing final
  // break of the host's .cfg.
  EXPECT_NE(applied.at("Plugins/OldPlugin/Units/PinMain.pas").find("by Andr\xE9 }\r\n"), std::string::npos);
  EXPECT_EQ(applied.at("Hosts/OldHost/OldHost.cfg"),
            "-$A8\n-$B-\n-U\"..\\..\\Shared\"\n-LUvltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70");
  EXPECT_EQ(applied.at("Hosts/OldHost/OldHost.dof"),
            "[FileVersion]\r\nVersion=7.0\r\n[Directories]\r\nOutputDir=\r\nSearchPath=..\\..\\Shared\r\n"
            "Packages=vltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70\r\nUsePackages=1\r\n\r\n"
            "[Parameters]\r\nRunParams=\r\n");
  // The binary form is written back as a text form; its backup is the binary original.
  EXPECT_EQ(applied.at("Hosts/OldHost/HostMain.dfm").substr(0, 25), "object frmHost: TfrmHost\r");
  EXPECT_EQ(applied.at("Hosts/OldHost/HostMain.dfm_").substr(0, 4), "TPF0");

  // A second scan of the upgraded tree finds nothing (backups are only counted).
  TRig again;
  ASSERT_TRUE(again.r.Scan(root, {}));
  EXPECT_TRUE(HasLine(again.view.lines, "No file requires any upgrade - task finished."));
  EXPECT_EQ(again.r.FoundFiles(), 0);
  EXPECT_FALSE(again.r.CanApply());

  // Revert gives back the original bytes of every file and leaves no backup.
  ASSERT_TRUE(t.r.Revert());
  EXPECT_TRUE(HasLine(t.view.lines, "Reverting changes applied to 12."));
  EXPECT_TRUE(HasLine(t.view.lines, "Reversion complete (00:00:00)."));
  EXPECT_EQ(Snapshot(root), original);
  EXPECT_TRUE(t.r.CanApply() && !t.r.CanRevert() && !t.r.CanCleanUp());

  // Applying again from the same records, then cleaning up, keeps the new texts only.
  ASSERT_TRUE(t.r.Apply());
  auto reapplied = Snapshot(root);
  EXPECT_EQ(reapplied.erase(".renovator-journal"), 1u);
  auto appliedFiles = applied;
  appliedFiles.erase(".renovator-journal");
  EXPECT_EQ(reapplied, appliedFiles);
  ASSERT_TRUE(t.r.CleanUp());
  EXPECT_TRUE(HasLine(t.view.lines, "Cleaning up 12 backup files."));
  EXPECT_TRUE(HasLine(t.view.lines, "Clean up complete (00:00:00)."));
  const auto cleaned = Snapshot(root);
  EXPECT_EQ(cleaned.count(".renovator-journal"), 0u);  // nothing left to revert or clean up
  for (const auto& [name, bytes] : cleaned) {
    EXPECT_NE(name.back(), '_') << name;
    EXPECT_EQ(bytes, applied.at(name)) << name;
  }
  EXPECT_FALSE(t.r.CanRevert() || t.r.CanCleanUp() || t.r.CanApply());
  // Revert after Clean Up does nothing: there is nothing to revert to.
  EXPECT_FALSE(t.r.Revert());
  EXPECT_EQ(Snapshot(root), cleaned);
}

TEST(Upgrader, NeverLosesAFile) {
  TScratch scratch("safe");
  const std::string root = scratch.Dir();
  // Four projects: one edited after the scan, one with a backup name already taken, one
  // whose backup cannot be written (a form name of 255 bytes leaves no room for the "_"),
  // and one that goes through.
  const std::string longName(249, 'L');
  for (const auto& name : {std::string("Edited"), std::string("Taken"), longName, std::string("Fine")})
    WriteTree(root + name.substr(0, 20) + "/", SmallPlugin(name, 1));
  TRig t;
  ASSERT_TRUE(t.r.Scan(root, {}));
  ASSERT_EQ(t.r.FoundFiles(), 4);
  const std::string edited = root + "Edited/EditedU0.dfm";
  ASSERT_TRUE(WriteFileAtomic(edited, Read(edited) + "\r\n"));
  const std::string taken = root + "Taken/TakenU0.dfm";
  ASSERT_TRUE(WriteFileAtomic(taken + "_", "someone's file"));
  const std::string longForm = root + longName.substr(0, 20) + "/" + longName + "U0.dfm";
  const std::string longBefore = Read(longForm);
  ASSERT_FALSE(longBefore.empty());

  EXPECT_FALSE(t.r.Apply());
  ASSERT_EQ(t.r.Problems().size(), 3u);
  // The checks come first, the backups are made after the journal is written.
  EXPECT_EQ(t.r.Problems()[0], "Skipped " + edited + ": the file changed since the scan.");
  EXPECT_EQ(t.r.Problems()[1], "Skipped " + taken + ": its backup " + taken + "_ already exists.");
  EXPECT_EQ(t.r.Problems()[2].rfind("Skipped " + longForm + ": cannot write its backup (", 0), 0u) << t.r.Problems()[2];
  EXPECT_TRUE(HasLine(t.view.lines, t.r.Problems()[0]));
  // Nothing of theirs was overwritten; the fourth was upgraded.
  EXPECT_EQ(Read(taken + "_"), "someone's file");
  EXPECT_EQ(Read(longForm), longBefore);
  EXPECT_NE(Read(root + "Fine/FineU0.dfm").find("v2.2.00"), std::string::npos);
  EXPECT_EQ(t.r.Counter(TRenovator::colFiles, TRenovator::rowApplied), 1);

  // A file edited after the upgrade is not reverted: the edit and the backup both stay.
  const std::string fine = root + "Fine/FineU0.dfm";
  ASSERT_TRUE(WriteFileAtomic(fine, Read(fine) + "// my edit\r\n"));
  EXPECT_FALSE(t.r.Revert());
  EXPECT_EQ(t.r.Problems().size(), 1u);
  EXPECT_NE(Read(fine).find("// my edit"), std::string::npos);
  EXPECT_TRUE(FileExists(fine + "_"));
}

TEST(Upgrader, CleanUpKeepsABackupWhoseFileIsGone) {
  TScratch scratch("gone");
  const std::string root = scratch.Dir();
  WriteTree(root, SmallPlugin("Pin", 2));
  TRig t;
  ASSERT_TRUE(t.r.Scan(root, {}));
  ASSERT_TRUE(t.r.Apply());
  ASSERT_TRUE(DeleteFileEx(root + "PinU0.dfm"));
  EXPECT_FALSE(t.r.CleanUp());
  EXPECT_EQ(t.r.Problems(), std::vector<std::string>{"Kept " + root + "PinU0.dfm_: " + root +
                                                      "PinU0.dfm no longer exists, so the backup is its only copy."});
  EXPECT_TRUE(FileExists(root + "PinU0.dfm_"));
  EXPECT_FALSE(FileExists(root + "PinU1.dfm_"));
}

TEST(Upgrader, FilesOutsideTheRootAreLeftAloneUnlessAllowed) {
  // A project reaches a file outside the root two ways: a link inside the root that points
  // out, and a path in the project source that climbs out with "..".
  for (const bool allowed : {false, true}) {
    TScratch scratch("outside");
    const std::string root = scratch.Dir() + "root/";
    WriteTree(root, SmallPlugin("Pin", 2));
    const std::string linked = scratch.Dir() + "PinU0.dfm", climbed = scratch.Dir() + "outside/PinU1.dfm";
    fs::rename(root + "PinU0.dfm", linked);
    fs::create_symlink(linked, root + "PinU0.dfm");
    fs::create_directories(scratch.Dir() + "outside");
    fs::rename(root + "PinU1.pas", scratch.Dir() + "outside/PinU1.pas");
    fs::rename(root + "PinU1.dfm", climbed);
    ASSERT_TRUE(WriteFileAtomic(root + "Pin.dpr", StringReplaceAll(Read(root + "Pin.dpr"), "in 'PinU1.pas'",
                                                                    "in '..\\outside\\PinU1.pas'")));
    const auto outsideBefore = Snapshot(scratch.Dir() + "outside");
    const std::string linkedBefore = Read(linked);
    TRig t;
    TScanOptions options;
    options.allowOutsideRoot = allowed;
    ASSERT_TRUE(t.r.Scan(root, options));
    ASSERT_EQ(t.r.FoundFiles(), 2);
    EXPECT_EQ(HasLine(t.view.lines, "Outside the root folder: " + root + "PinU0.dfm (" + linked + ")"), !allowed);
    EXPECT_EQ(t.r.Apply(), allowed);
    EXPECT_TRUE(fs::is_symlink(root + "PinU0.dfm"));
    if (!allowed) {
      EXPECT_EQ(t.r.Problems(),
                (std::vector<std::string>{
                    "Left alone " + root + "PinU0.dfm: it lies outside the root folder " + root + " (it is " + linked + ").",
                    "Left alone " + climbed + ": it lies outside the root folder " + root + "."}));
      EXPECT_EQ(Read(linked), linkedBefore);
      EXPECT_FALSE(PathExists(linked + "_"));
      EXPECT_EQ(Snapshot(scratch.Dir() + "outside"), outsideBefore);
      continue;
    }
    // Allowed: upgraded where they lie, and reverted there.
    EXPECT_NE(Read(linked).find("v2.2.00"), std::string::npos);
    EXPECT_EQ(Read(linked + "_"), linkedBefore);
    EXPECT_NE(Read(climbed).find("v2.2.00"), std::string::npos);
    ASSERT_TRUE(t.r.Revert());
    EXPECT_TRUE(fs::is_symlink(root + "PinU0.dfm"));
    EXPECT_EQ(Read(linked), linkedBefore);
    EXPECT_FALSE(FileExists(linked + "_"));
    EXPECT_EQ(Snapshot(scratch.Dir() + "outside"), outsideBefore);
  }
}

TEST(Upgrader, CountsAndTheFoundLine) {
  struct Case {
    int forms;
    const char* line;
  } cases[] = {{1, "1 file requires upgrade."}, {2, "2 files require upgrade."},
               {0, "No file requires any upgrade - task finished."}};
  for (const auto& c : cases) {
    TScratch scratch("count");
    WriteTree(scratch.Dir(), SmallPlugin("Pin", c.forms));
    TRig t;
    t.r.Scan(scratch.Dir(), {});
    EXPECT_TRUE(HasLine(t.view.lines, c.line)) << c.forms;
    EXPECT_EQ(t.r.CanApply(), c.forms > 0);
  }
  TRig t;
  EXPECT_EQ(t.r.FormatCount(999), "999");
  EXPECT_EQ(t.r.FormatCount(1234), "1,234");
  EXPECT_EQ(t.r.FormatCount(-1234567), "-1,234,567");
  // The locale's separator, kept to one byte so that the report's columns hold.
  struct Sep {
    const char* locale;
    const char* report;
  } seps[] = {{",", ","}, {".", "."}, {"", ","}, {"\xC2\xA0", " "}, {"\xE2\x80\xAF", " "},
              {"\xE2\x80\x99", "'"}, {"\xE3\x80\x80", ","}};
  for (const auto& c : seps) EXPECT_EQ(ReportThousandSeparator(c.locale), c.report) << c.locale;
  EXPECT_EQ(t.r.FormatThousands(0), "0");
  EXPECT_EQ(TRenovator::PadLeft("Found", 9), "    Found");
  EXPECT_EQ(TRenovator::PadLeft("12345678", 7), "1234567");
  // Report_Stats: the rule, the header, one line per row, the rule.
  t.view.lines.clear();
  t.r.Report_Stats(TRenovator::rowScanned);
  EXPECT_EQ(t.view.lines, (std::vector<std::string>{
                              "", "", " " + std::string(66, '-'),
                              "           Folders   Files    .DPR    .CFG    .DOF    .PAS    .DFM ",
                              " " + std::string(66, '-'),
                              "  Scanned        0       0       0       0       0       0       0",
                              " " + std::string(66, '-'), ""}));
  EXPECT_EQ(t.view.activities.back(), "Building report");
}

TEST(Upgrader, ScanOptionsAndTheFolderWalk) {
  TScratch scratch("walk");
  const std::string root = scratch.CopyFixtures();
  // A link back up the tree must not make the walk run away.
  fs::create_directory_symlink(root, root + "Plugins/Loop");
  TRig t;
  ASSERT_TRUE(t.r.Scan(root, {}));
  EXPECT_EQ(t.r.Counter(TRenovator::colFiles, TRenovator::rowScanned), 25);
  // Without subfolders only the root's own files count.
  TRig flat;
  ASSERT_TRUE(flat.r.Scan(root, {false, true}));
  EXPECT_EQ(flat.r.Counter(TRenovator::colFiles, TRenovator::rowScanned), 1);
  EXPECT_EQ(flat.r.Counter(TRenovator::colFolders, TRenovator::rowScanned), 0);
  EXPECT_TRUE(HasLine(flat.view.lines, "Preparing to scan folder '" + root + "'."));
  // Without the LoadPlugin warning the unit loses that one change.
  TRig quiet;
  ASSERT_TRUE(quiet.r.Scan(root, {true, false}));
  EXPECT_FALSE(HasLine(quiet.view.lines, "Code using \"LoadPlugin\" method must be reviewed"));
  EXPECT_TRUE(HasLine(t.view.lines, "Code using \"LoadPlugin\" method must be reviewed"));
  // A pipe named like a project is counted but never opened: reading it would wait for ever.
  ASSERT_EQ(::mkfifo((root + "Plugins/Pipe.dpr").c_str(), 0600), 0);
  TRig piped;
  ASSERT_TRUE(piped.r.Scan(root, {}));
  EXPECT_EQ(piped.r.Counter(TRenovator::colDPR, TRenovator::rowScanned), 7);
  EXPECT_EQ(piped.r.FoundFiles(), t.r.FoundFiles());
}

TEST(Upgrader, PauseAbortsTheScan) {
  TScratch scratch("abort");
  const std::string root = scratch.CopyFixtures();
  struct Case {
    int abortAtPump;
    bool canApply;
  } cases[] = {{3, false}, {1000000, true}};
  for (const auto& c : cases) {
    TRig t;
    bool counting = true;
    // Abort only once the scan proper has begun, after the counting pass.
    t.view.onPump = [&, base = 0](int pumps) mutable {
      if (counting && !t.view.activities.empty() && t.view.activities.back() == "Scanning") {
        counting = false;
        base = pumps;
      }
      if (!counting && pumps - base >= c.abortAtPump) t.r.Abort();
    };
    const bool aborts = c.abortAtPump < 1000;
    EXPECT_EQ(t.r.Scan(root, {}), !aborts);
    EXPECT_EQ(HasLine(t.view.lines, "Scan aborted by user."), aborts);
    EXPECT_EQ(t.r.CanApply(), c.canApply);
    EXPECT_FALSE(t.r.Aborted());  // the flag is cleared when the scan ends
    EXPECT_EQ(t.view.activities.back(), "idle");
  }
}

TEST(Upgrader, RefusedWhenBusyOrTheRootIsMissing) {
  TScratch scratch("refuse");
  TRig busy;
  busy.view.busyAllowed = false;
  EXPECT_FALSE(busy.r.Scan(scratch.Dir(), {}));
  EXPECT_TRUE(busy.view.lines.empty());
  EXPECT_EQ(busy.view.idleCalls, 0);
  TRig missing;
  EXPECT_FALSE(missing.r.Scan(scratch.Dir() + "none", {}));
  EXPECT_EQ(missing.view.errors, std::vector<std::string>{"Root folder does not exist: '" + scratch.Dir() + "none'"});
  EXPECT_EQ(missing.view.idleCalls, 1);
  EXPECT_FALSE(missing.r.Apply());  // nothing scanned, nothing to apply
}
