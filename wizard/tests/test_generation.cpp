// Generation as a user meets it: kstw over the built installation (real model plugins
// loaded, real files written), and the few rules of the generation core that a whole run
// does not show on its own: values that look like model text, counters after a built-in
// command, package lists, backups, and target names that would leave the output folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "EngineTestUtil.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstStrings.h"
#include "KstW_GenTemplate.h"
#include "KstW_Generator.h"
#include "KstW_StepData.h"
#include "vltModelProcessor.h"

using namespace kst;
using kst::test::RunCommand;
using kst::test::ShellQuote;
using kst::test::Slurp;
using kst::test::TempDir;

namespace {

struct KstwRun {
  int status;
  std::string out;  // standard output
  std::string err;  // standard error
};

KstwRun Kstw(const std::string& args, const std::string& root = KST_ROOT_DIR) {
  // Its own scratch files: a test's TempDir is one folder per test.
  static int n = 0;
  const std::string t = std::filesystem::temp_directory_path().string() + "/kstw_run_" +
                        std::to_string(::getpid()) + "_" + std::to_string(++n);
  const std::string cmd = "SOURCE_DATE_EPOCH=1700000000 KESTREL_ROOT=" + ShellQuote(root) + " " + ShellQuote(KSTW_PATH) + " " + args +
                          " >" + ShellQuote(t + ".o") + " 2>" + ShellQuote(t + ".e");
  const auto r = RunCommand(cmd);
  KstwRun run{r.status, Slurp(t + ".o"), Slurp(t + ".e")};
  std::filesystem::remove(t + ".o");
  std::filesystem::remove(t + ".e");
  return run;
}

const std::string kFull = "'Basic\\Tools\\Command tool'";

}  // namespace

// The model processor: a value is text, exactly as typed, and never decides which model
// text is kept.
TEST(GenerationValues, ReachTheOutputAsTypedAndNeverSteerConditionals) {
  const struct {
    const char* Hint;
  } cases[] = {{"Ends {$ENDIF} here"}, {"{$IFDEF ddCommands}x"}, {"{#END}{REMOVE_ME}"}, {"{$ELSE}"}, {"plain"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Hint);
    TvltModelProcessor p;
    p.Data.SetText(std::string("Command.Count=1\r\nCommand.#0.Hint=") + c.Hint);
    p.DDir.SetText("ddModel=0\r\nddSafe=0");
    p.Input.SetText(
        "{$IFDEF ddSafe}\r\n{#BEGIN Command}H: {#VAR Command.Hint}\r\n{#END}\r\nGONE\r\n{$ENDIF}\r\nKEPT\r\n");
    std::string error;
    ASSERT_TRUE(p.Execute(error)) << error;
    EXPECT_EQ(p.Output.Text(), "KEPT\r\n");
    p.DDir.SetValue("ddSafe", "1");
    ASSERT_TRUE(p.Execute(error)) << error;
    EXPECT_EQ(p.Output.Text(), std::string("H: ") + c.Hint + "\r\nGONE\r\nKEPT\r\n");
  }
}

TEST(GenerationValues, CountersStartAtTheFirstItemMadeWhenABuiltInIsSkipped) {
  TvltModelProcessor p;
  p.Data.SetText(
      "Command.Count=3\r\nCommand.#0.PredefinedEvent=Own\r\nCommand.#1.PredefinedEvent=\r\n"
      "Command.#2.PredefinedEvent=");
  p.DDir.SetText("ddModel=0");
  p.Input.SetText("{#BEGIN Command}{#VAR ZeeZee InitialValue=100 Step=5}\r\n{#END}\r\n");
  std::string error;
  ASSERT_TRUE(p.Execute(error)) << error;
  EXPECT_EQ(p.Output.Text(), "zz:=100;\r\nzz:=105;\r\n");
}

TEST(GenerationRules, PackagesBackupsAndDescriptions) {
  TKstGenerator g({}, {});
  g.DefaultPackages.SetText("vcl\r\nrtl");
  const struct {
    const char* Model;
    const char* Merged;
  } merges[] = {{"vclx;VCL", "vclx;vcl;rtl;"}, {"VCL;RTL", "vcl;rtl;"}, {"", "vcl;rtl;"}, {"a;;b;", "a;b;vcl;rtl;"}};
  for (const auto& m : merges) EXPECT_EQ(g.MergePackageLists(m.Model), m.Merged) << m.Model;

  const struct {
    const char* Name;
    const char* Backup;
  } backups[] = {{"/o/Unit1.pas", "/o/Unit1.~pas"}, {"/o/P.dpr", "/o/P.~dpr"}, {"/o/MakeRes", "/o/MakeRes~"}};
  for (const auto& b : backups) EXPECT_EQ(BackupName(b.Name), b.Backup);

  EXPECT_EQ(TKstGenerator::ReplaceStg("{ ooPinDescription }\r\nx", "ooPinDescription", "A\r\n\r\nB"),
            "{ A }\r\n{ B }\r\nx\r\n");
  EXPECT_EQ(TKstGenerator::ReplaceStg("// ooPinDescription", "ooPinDescription", ""), "// ooPinDescription");
}

TEST(GenerationRules, TargetsOutsideTheOutputFolderAreRefusedBeforeAnythingIsWritten) {
  TempDir out;
  for (const char* name : {"../escape.pas", "/etc/escape.pas", "sub/../../escape.pas"}) {
    TGenPlan plan;
    plan.Put({"model", "fine.pas", "x", true, TGenAction::New});
    plan.Put({"model", name, "x", true, TGenAction::New});
    std::string error;
    EXPECT_FALSE(CheckPlan(plan, out.str(), error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_FALSE(FileExists(out.str() + "/fine.pas"));
  }
}

// Something other than a plain file (a pipe here) where a generated file goes, or where a
// replaced file's previous bytes would be kept, is refused with its name before anything is
// written, by the core and by kstw, and stays what it was.
TEST(GenerationRules, PipesWhereFilesOrBackupsGoAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* Pipe;     // made in the output folder
    const char* Existing; // a plain file already there, holding "old"
    const char* Bytes;    // what the run makes of it
    bool Refused;
  } cases[] = {
      {"A.pas", nullptr, "new", true},
      {"A.~pas", "A.pas", "new", true},   // the backup's place
      {"A.~pas", "A.pas", "old", false},  // nothing replaced, so no backup is needed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Pipe) + " " + c.Bytes);
    TempDir out;
    ASSERT_EQ(::mkfifo((out / c.Pipe).c_str(), 0600), 0);
    if (c.Existing) {
      ASSERT_TRUE(WriteFileAtomic(out / c.Existing, "old"));
    }
    TGenPlan plan;
    plan.Put({"model", "fine.pas", "x", true, TGenAction::New});
    plan.Put({"model", "A.pas", c.Bytes, true, TGenAction::New});
    std::string error;
    EXPECT_EQ(CheckPlan(plan, out.str(), error), !c.Refused) << error;
    if (c.Refused) {
      EXPECT_EQ(error, "Cannot replace \"" + (out / c.Pipe) + "\": it is a pipe, not a plain file.");
      EXPECT_FALSE(FileExists(out / "fine.pas"));
    }
    struct stat st {};
    ASSERT_EQ(::stat((out / c.Pipe).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

TEST(Kstw, APipeWhereAFileGoesIsRefusedBeforeAnythingIsWritten) {
  TempDir out;
  ASSERT_EQ(::mkfifo((out / "CmdTool_Pin.dfm").c_str(), 0600), 0);
  const KstwRun r = Kstw("generate --template " + kFull + " --output " + ShellQuote(out.str()) + " --force");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot replace \"" + (out / "CmdTool_Pin.dfm") + "\": it is a pipe"), std::string::npos)
      << r.err;
  EXPECT_EQ(ListDirectory(out.str(), false, true).size(), 1u);
}

// A template lists the model's own command where the model has it: the model's handler
// serves it, so the run makes no second handler of that name.
TEST(GenerationRules, TemplateCommandsTheModelImplementsAreBuiltIn) {
  TvltPluginInfo model;
  model.Commands.push_back({});
  model.Commands[0].Event = "cmdDescribe_OnCommand";
  TGenSections s = TGenSections::FromText(
      "[Declaration]\r\nRadix=Tool\r\nBinExt=kst\r\n[Commands]\r\nNames=Describe|Again\r\n"
      "Cmds.0.Event=cmdDescribe_OnCommand\r\nCmds.1.Event=cmdDescribe_OnCommand\r\n"
      "[Output]\r\nFolder=/tmp\r\n");
  TGenFields f;
  int step = 0;
  std::string advice;
  ASSERT_TRUE(FieldsFromSections(s, {nullptr, &model, "/nowhere/", {}}, f, step, advice)) << advice;
  ASSERT_EQ(f.Commands.size(), 2u);
  EXPECT_EQ(f.Commands[0].PredefinedEvent, "cmdDescribe_OnCommand");
  EXPECT_EQ(f.Commands[1].PredefinedEvent, "");
}

// Every bundled template, generated by kstw: the files the model makes, nothing written
// twice, and a second run over the result finds every file the same.
TEST(Kstw, ListsAndGeneratesEveryBundledTemplate) {
  const KstwRun list = Kstw("list");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "Basic\\Dual-mode service\tBasic\tOk\n"
            "Basic\\Tools\\Command tool\tBasic\tOk\n"
            "Basic\\Tools\\Message listener\tBasic\tOk\n"
            "Starters\\Empty Basic plugin\tBasic\tOk\n"
            "Starters\\Minimal plugin\tMinimal\tOk\n");
  const KstwRun models = Kstw("list --models");
  EXPECT_EQ(models.out, "Basic\tOk\nMinimal\tOk\n");

  const struct {
    const char* Template;
    const char* Args;
    std::set<std::string> Some;  // files the run must write
    std::set<std::string> None;  // and must not
  } cases[] = {
      {"Basic\\Tools\\Command tool", "--host",
       {"CmdTool.dpr", "CmdTool_Pin.pas", "CmdTool_Pin.dfm", "CmdTool_captions.pas", "CmdTool_relay1.pas",
        "CmdToolHost.dpr", "CmdToolHost_frmMain.pas", "MakeRes.bat"},
       {"ModelNotes.txt", "ooPinProj.ooP"}},
      {"Basic\\Tools\\Command tool", "--no-host --set Declaration.Radix=Words",
       {"Words.dpr", "Words_Pin.pas", "Words_Pin.dfm"},
       {"WordsHost.dpr", "CmdTool.dpr"}},
      {"Basic\\Dual-mode service", "", {"DualService.dpr", "DualService_Pin.dfm"}, {}},
      {"Starters\\Minimal plugin", "--no-host", {"MakeRes.bat", "ReadMe.txt"}, {}},
      {"Starters\\Empty Basic plugin", "--set 'Custom Directives.TraceCalls=1'", {"EmptyPin.dpr", "EmptyPin.dv"}, {}},
  };
  TempDir base;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Template) + " " + c.Args);
    const std::string dir = base.str() + "/" + std::to_string(++n);
    ForceDirectories(dir);
    const struct {
      std::string str() const { return d; }
      std::string d;
    } out{dir};
    const std::string args = std::string("generate --template ") + ShellQuote(c.Template) + " --output " +
                             ShellQuote(out.str()) + " " + c.Args;
    const KstwRun r = Kstw(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Kestrel successfully created  !!"), std::string::npos);
    std::set<std::string> printed;
    for (const std::string& l : TextLines(StringReplaceAll(r.out, "\n", "\r\n"))) printed.insert(l);
    for (const std::string& f : c.Some) {
      EXPECT_EQ(printed.count(f), 1u) << f;
      EXPECT_TRUE(FileExists(out.str() + "/" + f)) << f;
    }
    for (const std::string& f : c.None) EXPECT_FALSE(FileExists(out.str() + "/" + f)) << f;
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(ListDirectory(out.str(), false, true).size()));

    const KstwRun again = Kstw(args + " --pretend");
    ASSERT_EQ(again.status, 0) << again.err;
    for (const std::string& l : TextLines(StringReplaceAll(again.out, "\n", "\r\n")))
      EXPECT_EQ(l.substr(0, 5), "same\t") << l;
  }
}

// A changed answer over an earlier run: the dry run says what would change and writes
// nothing; without --force the run is refused; with it the old bytes stay as a backup.
TEST(Kstw, PretendForceAndBackups) {
  TempDir out;
  const std::string base = "generate --template " + kFull + " --output " + ShellQuote(out.str());
  ASSERT_EQ(Kstw(base).status, 0);
  const std::string before = Slurp(out.str() + "/CmdTool_Pin.dfm");

  const std::string changed = base + " --set Authoring.Version=9.9";
  const KstwRun pretend = Kstw(changed + " --pretend");
  ASSERT_EQ(pretend.status, 0) << pretend.err;
  EXPECT_NE(pretend.out.find("changed\tCmdTool_Pin.dfm\n"), std::string::npos) << pretend.out;
  EXPECT_NE(pretend.out.find("same\tMakeRes.bat\n"), std::string::npos) << pretend.out;
  EXPECT_EQ(Slurp(out.str() + "/CmdTool_Pin.dfm"), before);

  const KstwRun refused = Kstw(changed);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("CmdTool_Pin.dfm"), std::string::npos) << refused.err;
  EXPECT_EQ(Slurp(out.str() + "/CmdTool_Pin.dfm"), before);

  const KstwRun forced = Kstw(changed + " --force");
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(Slurp(out.str() + "/CmdTool_Pin.dfm").find("Version = '9.9'"), std::string::npos);
  EXPECT_EQ(Slurp(out.str() + "/CmdTool_Pin.~dfm"), before);
}

TEST(Kstw, RefusesBadInputWithAClearMessage) {
  TempDir out;
  const std::string o = " --output " + ShellQuote(out.str());
  const struct {
    std::string Args;
    int Status;
    const char* Says;  // on standard error, or standard output for a page's refusal
  } cases[] = {
      {"", 2, "a command is needed"},
      {"generate", 2, "needs --template"},
      {"generate --template " + kFull + " --bogus", 2, "unknown option"},
      {"generate --template 'No\\Such'" + o, 1, "no template \"No\\Such\""},
      {"generate --template " + kFull + o + " --set Declaration.Colour=red", 1,
       "knows no key \"Colour\"; its keys are: Radix, BinExt"},
      {"generate --template " + kFull + o + " --set Nowhere.Key=1", 1, "names no page's section"},
      {"generate --template 'Starters\\Minimal plugin'" + o + " --set 'Custom Directives.TraceCalls=1'", 1,
       "knows no key \"TraceCalls\"; its keys are: (none)"},
      {"generate --template " + kFull + o + " --set Declaration.Radix=9lives", 1, "Declaration: "},
      {"generate --template " + kFull + " --output " + ShellQuote(out.str() + "/missing"), 1,
       "Output: Output Directory does not exist: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const KstwRun r = Kstw(c.Args);
    EXPECT_EQ(r.status, c.Status);
    EXPECT_NE((r.err + r.out).find(c.Says), std::string::npos) << r.err << r.out;
  }
  EXPECT_TRUE(ListDirectory(out.str(), false, true).empty());
  const KstwRun help = Kstw("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("kstw generate --template"), std::string::npos);
}
