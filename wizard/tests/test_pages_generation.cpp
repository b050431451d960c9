// The Generation page as a user meets it: the real Basic model plugin loaded through a
// manager, the bundled full-featured template's answers, a click on Generate, the files
// written, the page after the run (and a picture of it), and a page that refuses. The
// program's one application object is test_pages_main's.
#include <gtest/gtest.h>

#include <QImage>
#include <QTabWidget>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstIdeOpener.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstW_pagCommands.h"
#include "KstW_pagCustomClasses.h"
#include "KstW_pagGeneration.h"
#include "KstW_pagOutput.h"
#include "KstWizModel.h"
#ifdef KST_WITH_IDE
#include "KstIdeMainForm.h"
#endif

using namespace kst;
using kst::test::RunCommand;
using kst::test::ScopedEnv;
using kst::test::ShellQuote;
using kst::test::Slurp;
using kst::test::TempDir;

namespace {

const std::string kRoot = KST_ROOT_DIR;
const std::string kTemplateFolder = kRoot + "/Wizard/dc/Templates/Basic ~ Tools ~ Command tool";

struct Basic {
  TvltKstMan Manager{nullptr};
  TvltKst* Plugin = nullptr;
  TvltWizModel* Component = nullptr;
  TvltCustomFileInfo Info;
  Basic() {
    const std::string file = kRoot + "/Wizard/Dx/Models/Basic/ooPinProj.ooP";
    EXPECT_TRUE(Manager.LoadPlugin(false, file, Plugin).Success);
    for (int i = 0; Plugin && i < Plugin->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TvltWizModel*>(Plugin->Components(i))) Component = c;
    Info.Options = {io_AsPlugin};
    Info.FileName = file;
    EXPECT_TRUE(Info.Analyse().Success);
  }
};

// The page with the answers of a bundled template and the given changes.
void Feed(TpagGeneration& page, Basic& model, const std::string& out, const std::vector<std::string>& sets) {
  page.CollectInput = [&model, out, sets](TGenRunInput& in, int& step, std::string& advice) {
    const std::string folder = kRoot + "/Wizard/dc/Templates/Basic ~ Tools ~ Command tool";
    in.Sections = TGenSections::FromText(Slurp(folder + "/Template.ini"));
    in.Sections.Values[9].SetValue("Folder", out);
    for (const std::string& s : sets) {
      std::string error;
      if (!ApplySet(in.Sections, s, error)) {
        step = 9;
        advice = error;
        return false;
      }
    }
    in.Model = {&model.Component->PageSupport, &model.Info.PluginInfo, kRoot + "/Wizard/Dx/Classes/", {}};
    in.Context.ModelName = "Basic";
    in.Context.ModelRoot = kRoot + "/Wizard/Dx/Models/";
    in.Context.ModelSrcDir = kRoot + "/Wizard/Dx/Models/Basic/";
    in.Context.Component = model.Component;
    in.Context.TemplateName = "Command tool";
    in.Context.TemplateFolder = folder;
    in.Context.MiscDir = kRoot + "/Wizard/dc/[Misc]/";
    in.Context.ClassesDir = kRoot + "/Wizard/Dx/Classes/";
    return true;
  };
}

}  // namespace

TEST(GenerationPage, GeneratesTheProjectAndShowsWhatItWrote) {
  Basic model;
  ASSERT_NE(model.Component, nullptr);
  TempDir out;
  TpagGeneration page;
  EXPECT_EQ(page.objectName(), "pagGeneration");
  EXPECT_FALSE(page.btnOpenProjects->isEnabled());
  EXPECT_FALSE(page.labCreated->isVisible());
  Feed(page, model, out.str(), {"Output.CreateHost=1"});
  page.resize(640, 420);
  page.show();

  TKstScriptedDialogs dialogs;
  page.btnGenerate->click();
  EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.Messages().front();
  for (const char* f : {"CmdTool.dpr", "CmdTool_Pin.pas", "CmdTool_Pin.dfm", "CmdToolHost.dpr", "MakeRes.bat"})
    EXPECT_TRUE(FileExists(out.str() + "/" + f)) << f;
  EXPECT_EQ(page.Gauge->value(), 100);
  EXPECT_TRUE(page.labCreated->isVisible());
  EXPECT_TRUE(page.imgBell->isVisible());
  EXPECT_TRUE(page.btnOpenProjects->isEnabled());
  EXPECT_TRUE(page.btnGenerate->isEnabled());
  EXPECT_NE(page.mmoFiles->toPlainText().indexOf("new  CmdTool_Pin.dfm"), -1);

  const std::string shots = std::string(KST_BINARY_DIR) + "/screenshots";
  ForceDirectories(shots);
  EXPECT_TRUE(page.grab().toImage().save(QString::fromStdString(shots + "/generation_page.png")));

  // Regenerated with another version: the edited form keeps its earlier bytes as a backup.
  const std::string before = Slurp(out.str() + "/CmdTool_Pin.dfm");
  Feed(page, model, out.str(), {"Output.CreateHost=1", "Authoring.Version=7.5"});
  page.btnGenerate->click();
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(Slurp(out.str() + "/CmdTool_Pin.~dfm"), before);
  EXPECT_NE(page.mmoFiles->toPlainText().indexOf("changed  CmdTool_Pin.dfm"), -1);
}

TEST(GenerationPage, ARefusingPageStopsTheRunBeforeAnythingIsWritten) {
  Basic model;
  TempDir out;
  TpagGeneration page;
  Feed(page, model, out.str(), {"Declaration.Radix=9lives"});
  int shown = 0;
  page.ShowStep = [&](int step) { shown = step; };
  TKstScriptedDialogs dialogs;
  dialogs.AnswerMessage(IDOK);
  page.btnGenerate->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].rfind("Error validating page 'Declaration':\r\n", 0), 0u) << dialogs.Messages()[0];
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(ListDirectory(out.str(), false, true).empty());
  EXPECT_FALSE(page.btnOpenProjects->isEnabled());
  EXPECT_TRUE(page.btnGenerate->isEnabled());
}

// kstw and the pages read a template's steps 5 to 9 through the same step data and refuse
// with the same checks: the step name and the advice kstw prints are the page's own.
TEST(GenerationPage, KstwRefusesAsThePageChecksRefuse) {
  Basic model;
  ASSERT_NE(model.Component, nullptr);
  ScopedEnv root("KESTREL_ROOT", kRoot);  // the installed class catalog for the classes page
  TempDir out;
  const struct {
    int Step;
    std::string Set;
    std::function<std::unique_ptr<TfrmPageBase>()> Page;
  } cases[] = {
      {5, "Commands.Cmds.2.Event=2nd", [] { return std::make_unique<TpagCommands>(); }},
      {5, "Commands.Cmds.0.Pams.Names=FileName|2x", [] { return std::make_unique<TpagCommands>(); }},
      {6, "Custom Classes.Names=captions|Begin", [] { return std::make_unique<TpagCustomClasses>(); }},
      {9, "Output.HostProj=For", [] { return std::make_unique<TpagOutput>(); }},
      {9, "Output.Folder=" + out.str() + "/missing", [] { return std::make_unique<TpagOutput>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Set);
    // The page, with the template's section as kstw changes it.
    TGenSections sections = TGenSections::FromText(Slurp(kTemplateFolder + "/Template.ini"));
    std::string error;
    ASSERT_TRUE(ApplySet(sections, "Output.Folder=" + out.str(), error)) << error;
    ASSERT_TRUE(ApplySet(sections, c.Set, error)) << error;
    std::unique_ptr<TfrmPageBase> page = c.Page();
    TKstMethodResult r = smrUnexpectedError;
    page->ApplyTemplate(sections.Values[c.Step], model.Component, r);
    ASSERT_TRUE(r.Success) << r.Message;
    ASSERT_FALSE(page->Okay());
    const std::string advice = StringReplaceAll(page->OkayAdvice, "\r\n", " ");

    const auto run = RunCommand("KESTREL_ROOT=" + ShellQuote(kRoot) + " " + ShellQuote(KSTW_PATH) +
                                " generate --template 'Basic\\Tools\\Command tool' --set " +
                                ShellQuote("Output.Folder=" + out.str()) + " --set " + ShellQuote(c.Set) +
                                " 2>/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(GenStepNames[c.Step]) + ": " + advice + "\n");
  }
  EXPECT_TRUE(ListDirectory(out.str(), false, true).empty());
}

// Something other than a plain file where a generated file goes (a pipe here) is refused
// with its name before anything is written, and stays what it was.
TEST(GenerationPage, APipeWhereAFileGoesIsRefusedBeforeAnythingIsWritten) {
  Basic model;
  TempDir out;
  const std::string pipe = out.str() + "/CmdTool_Pin.pas";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  TpagGeneration page;
  Feed(page, model, out.str(), {});
  TKstScriptedDialogs dialogs;
  dialogs.AnswerMessage(IDOK);
  page.btnGenerate->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages()[0].find("Cannot replace \"" + pipe + "\": it is a pipe, not a plain file."),
            std::string::npos)
      << dialogs.Messages()[0];
  EXPECT_EQ(ListDirectory(out.str(), false, true).size(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(page.btnOpenProjects->isEnabled());
}

#ifdef KST_WITH_IDE
// Inside the IDE the generated projects open through the IDE's action services, which its
// own library hands to the wizard while its main form is there; without them nothing opens.
TEST(GenerationPage, InsideTheIdeTheProjectsOpenThroughItsActionServices) {
  Basic model;
  TempDir out;
  TpagGeneration page;
  Feed(page, model, out.str(), {"Output.CreateHost=1"});
  TKstScriptedDialogs dialogs;
  page.btnGenerate->click();
  ASSERT_TRUE(page.btnOpenProjects->isEnabled());
  page.InsideIDE = true;

  ASSERT_FALSE(IdeOpener().Assigned());
  page.btnOpenProjects->click();  // no IDE services: nothing opens, not even the desktop's "open"
  {
    ide::TIdeMainForm ide;
    ASSERT_TRUE(IdeOpener().Assigned());
    const int before = ide.EditorTabs()->count();
    page.btnOpenProjects->click();
    std::vector<std::string> tabs;
    for (int i = before; i < ide.EditorTabs()->count(); ++i)
      tabs.push_back(ide.EditorTabs()->tabText(i).toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"CmdTool.dpr", "CmdTool_Pin.pas", "CmdToolHost.dpr",
                                              "CmdToolHost_frmMain.pas"}));
    EXPECT_EQ(ide.ProjectName(), "CmdToolHost");
  }
  EXPECT_FALSE(IdeOpener().Assigned()) << "the opener goes with the IDE's services";
  EXPECT_TRUE(dialogs.Messages().empty());
}
#endif
