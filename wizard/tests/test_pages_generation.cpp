// The Generation page as a user meets it: the real Basic model plugin loaded through a
// manager, the bundled full-featured template's answers, a click on Generate, the files
// written, the page after the run (and a picture of it), and a page that refuses. The
// program's one application object is test_pages_main's.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstW_pagGeneration.h"
#include "KstWizModel.h"

using namespace kst;
using kst::test::Slurp;
using kst::test::TempDir;

namespace {

const std::string kRoot = KST_ROOT_DIR;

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
    in.Model = {&model.Component->PageSupport, &model.Info.PluginInfo, kRoot + "/Wizard/Dx/Classes/"};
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
