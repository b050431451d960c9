// The Custom Classes, General Directives, Custom Directives and Output pages as a
// developer uses them: a real system class catalog on disk, the directives' click
// invariant and model support, a model's own directives page hosted and handed back, and
// the output folder checked with its write test; and steps 5 to 9 walked in the docked
// wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "BitmapTestFile.h"
#include "EngineTestUtil.h"
#include "KstColors.h"
#include "KstW_pagCommands.h"
#include "KstW_pagDeclaration.h"
#include "KstCustomDirectives.h"
#include "KstDialogs.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_PageKit.h"
#include "KstW_pagCustomClasses.h"
#include "KstW_pagCustomDirs.h"
#include "KstW_pagGeneralDirs.h"
#include "KstW_pagOutput.h"
#include "PagesTestKit.h"

using namespace kst;
using kst::test::TempDir;

namespace {

std::string Text(const QLineEdit* e) { return StdStr(e->text()); }

std::vector<std::string> Items(const QListWidget* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->count(); ++i) out.push_back(StdStr(l->item(i)->text()));
  return out;
}

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

int Row(const QListWidget* l, const char* text) {
  for (int i = 0; i < l->count(); ++i)
    if (StdStr(l->item(i)->text()) == text) return i;
  return -1;
}

// An installation whose class catalog holds Grid (no prefix), Timer (prefix "tmr"), a
// class in another case, and folders that are no classes.
struct TClassCatalog {
  TempDir Dir;
  test::ScopedEnv Root{"KESTREL_ROOT", Dir.str()};
  TClassCatalog() {
    const std::string classes = Dir / "Wizard/Dx/Classes";
    Write(classes + "/Grid/INFO/[Class].ini", "[Main]\r\nBaseClass=TStringGrid\r\nBaseUnit=Grids\r\n");
    Write(classes + "/Timer/INFO/[Class].ini", "[Main]\r\nBaseClass=TTimer\r\nPrefix=tmr\r\n");
    Write(classes + "/chart/info/[class].ini", "[main]\r\nbaseclass=TChart\r\n");
    std::filesystem::create_directories(classes + "/.svn");
    std::filesystem::create_directories(classes + "/[Templates]");
  }
};

// A model's own directives page: one switch, written as UseLog=0/1.
class TTestDirsPage : public TfrmCustomDirectivesBase {
 public:
  QCheckBox* cbxUseLog;
  int Defaults = 0;
  TTestDirsPage() {
    setObjectName("frmTestDirs");
    cbxUseLog = new QCheckBox("Use log", this);
    cbxUseLog->setObjectName("cbxUseLog");
    cbxUseLog->setGeometry(16, 16, 200, 21);
  }
  void MakeTemplate(TStringList& Values, TKstMethodResult& Result) override {
    Values.Add(std::string("UseLog=") + (cbxUseLog->isChecked() ? "1" : "0"));
    Result = smrOk;
  }
  void ApplyTemplate(const TStringList& Values, TKstMethodResult& Result) override {
    cbxUseLog->setChecked(Values.Values("UseLog") == "1");
    Result = smrOk;
  }
  void ApplyModel(TKstMethodResult& Result) override {
    ++Defaults;
    cbxUseLog->setChecked(true);
    Result = smrOk;
  }
  void GetDirectives(TStringList& Directives, TKstMethodResult& Result) override {
    Directives.Add(std::string("UseLog=") + (cbxUseLog->isChecked() ? "1" : "0"));
    Result = smrOk;
  }
};

}  // namespace

TEST(KstWPagCustomClasses, ObjectsOfSystemClassesAreAddedRenamedAndChecked) {
  TClassCatalog catalog;
  TAppliedModel applied;
  applied.Model.PageSupport.SupportsCustomClasses = true;
  TpagCustomClasses page;
  page.show();
  EXPECT_EQ(Items(page.lbxSysClasses), (std::vector<std::string>{"chart", "Grid", "Timer"}));
  EXPECT_EQ(StdStr(page.labSClsCount->text()), "3  System Classes");
  EXPECT_EQ(StdStr(page.labCClsCount->text()), "0  Custom Classes");
  EXPECT_FALSE(page.btnAddCCls->isEnabled());

  auto add = [&](const char* sysClass) {
    page.lbxSysClasses->setCurrentRow(Row(page.lbxSysClasses, sysClass));
    EXPECT_TRUE(page.btnAddCCls->isEnabled());
    page.btnAddCCls->click();
  };
  add("Grid");
  add("Grid");
  EXPECT_EQ(Items(page.lbxClasses), (std::vector<std::string>{"class1", "class2"}));
  EXPECT_FALSE(page.btnAddCCls->isEnabled());  // until a system class is chosen again
  EXPECT_EQ(page.lbxSysClasses->currentRow(), -1);
  page.ediObjName->setText("Class2");
  add("Grid");
  EXPECT_EQ(Items(page.lbxClasses), (std::vector<std::string>{"class1", "Class2", "class3"}));
  add("Timer");
  EXPECT_EQ(Text(page.ediObjName), "tmr1");
  EXPECT_EQ(Text(page.ediObjClass), "Ttmr1");
  EXPECT_EQ(Text(page.ediUnitName), "_tmr1");  // no Declaration page: an empty radix
  EXPECT_EQ(Text(page.ediSysClass), "Timer");
  EXPECT_EQ(MemoText(page.mmoPreview), "type\r\n  Ttmr1 = class(TTimer)\r\n  end;");
  EXPECT_EQ(StdStr(page.labCClsCount->text()), "4  Custom Classes");

  // Renamed, a class moves to its place in the sorted list and stays selected.
  page.lbxClasses->setCurrentRow(0);
  page.ediObjName->setText("zz");
  EXPECT_EQ(Items(page.lbxClasses), (std::vector<std::string>{"Class2", "class3", "tmr1", "zz"}));
  EXPECT_EQ(page.lbxClasses->currentRow(), 3);
  EXPECT_EQ(Text(page.ediObjClass), "Tzz");
  EXPECT_EQ(Text(page.ediSysClass), "Grid");

  // The class named zz takes each name in turn; the list sorts it to its place.
  struct TCase {
    const char* name;
    const char* advice;
  };
  const TCase cases[] = {
      {"begin", "Cannot use a Delphi reserved word as the Class #0 name: \"begin\""},
      {"Form", "Class #2 name \"Form\" points to a reserved identifier."},
      {"1st", "Class #0 name \"1st\" is not a valid Pascal identifier."},
      {"zz", ""},
  };
  std::string current = "zz";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    page.lbxClasses->setCurrentRow(Row(page.lbxClasses, current.c_str()));
    page.ediObjName->setText(c.name);
    current = c.name;
    page.lbxClasses->setCurrentRow(Row(page.lbxClasses, "tmr1"));
    EXPECT_EQ(page.Okay(), *c.advice == '\0');
    EXPECT_EQ(page.OkayAdvice, c.advice);
    if (*c.advice) {
      EXPECT_EQ(StdStr(page.lbxClasses->currentItem()->text()), c.name);
      EXPECT_EQ(Text(page.ediObjName), c.name);
      EXPECT_EQ(page.lbxSysClasses->currentRow(), Row(page.lbxSysClasses, "Grid"));  // its system class
    }
  }
  // Accepted: nothing is current; "+" does nothing until a system class is chosen.
  EXPECT_EQ(page.CurrentClass(), nullptr);
  page.btnAddCCls->setEnabled(true);
  page.btnAddCCls->click();
  EXPECT_EQ(page.lbxClasses->count(), 4);

  // Template: written in list order; read back in the template's order, a class whose
  // system class is not installed dropped, one named in another case found.
  TStringList lines;
  TKstMethodResult r = smrUnexpectedError;
  page.MakeTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"Names=Class2|class3|tmr1|zz", "CCls.0.SysClassName=Grid",
                                                        "CCls.1.SysClassName=Grid", "CCls.2.SysClassName=Timer",
                                                        "CCls.3.SysClassName=Grid"}));
  page.ApplyTemplate(TStringList{"Names=zeta|lost|alpha", "CCls.0.SysClassName=CHART", "CCls.1.SysClassName=Tree",
                                 "CCls.2.SysClassName=Timer"},
                     &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Items(page.lbxClasses), (std::vector<std::string>{"zeta", "alpha"}));
  EXPECT_EQ(page.lbxClasses->currentRow(), 0);
  EXPECT_EQ(Text(page.ediSysClass), "chart");
  EXPECT_EQ(StdStr(page.labCClsCount->text()), "2  Custom Classes");

  applied.Model.PageSupport.SupportsCustomClasses = false;
  page.ApplyTemplate(TStringList{"Names=zeta", "CCls.0.SysClassName=chart"}, &applied.Model, r);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(page.lbxClasses->count(), 0);
}

TEST(KstWPagGeneralDirs, SafeBlockOptionsFollowTheBoxAndTheModel) {
  TvltWizModel model(nullptr);
  TpagGeneralDirs page;
  EXPECT_TRUE(page.radDLLMode->isChecked());
  EXPECT_EQ(Text(page.ediDualModeBinExt), "exe");
  EXPECT_FALSE(page.cbxExceptionsInSMR->isEnabled());
  page.cbxSafeBlocks->click();
  EXPECT_TRUE(page.cbxExceptionsInSMR->isEnabled() && page.cbxZeeZee->isEnabled());
  EXPECT_FALSE(page.cbxExceptionsInSMR->isChecked() || page.cbxZeeZee->isChecked());
  page.cbxExceptionsInSMR->click();
  page.cbxZeeZee->click();
  page.cbxSafeBlocks->click();
  EXPECT_FALSE(page.cbxExceptionsInSMR->isChecked() || page.cbxZeeZee->isChecked());
  EXPECT_FALSE(page.cbxExceptionsInSMR->isEnabled() || page.cbxZeeZee->isEnabled());

  struct TCase {
    bool dual, safe;
    const char* lines;
    bool dualOn, safeOn, excOn, zeeOn;
  };
  const TCase cases[] = {
      {false, true, "DualMode=1|SafeBlocks=1|ExceptionsInSMR=1|ZeeZee=0", false, true, true, false},
      {true, true, "DualMode=1|SafeBlocks=0|ExceptionsInSMR=1|ZeeZee=1", true, false, true, true},
      {true, false, "DualMode=0|SafeBlocks=1|ExceptionsInSMR=1|ZeeZee=1", false, false, false, false},
      {true, true, "", false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.lines);
    model.PageSupport.SupportsDualMode = c.dual;
    model.PageSupport.SupportsSafeBlocks = c.safe;
    TStringList values;
    values.SetText(StringReplaceAll(c.lines, "|", "\r\n"));
    TKstMethodResult r = smrUnexpectedError;
    page.ApplyTemplate(values, &model, r);
    EXPECT_EQ(r, smrOk);
    EXPECT_EQ(page.radDualMode->isEnabled(), c.dual);
    EXPECT_EQ(page.radDualMode->isChecked(), c.dualOn);
    EXPECT_EQ(page.radDLLMode->isChecked(), !c.dualOn);
    EXPECT_EQ(page.cbxSafeBlocks->isEnabled(), c.safe);
    EXPECT_EQ(page.cbxExceptionsInSMR->isEnabled(), c.safe);
    EXPECT_EQ(page.cbxSafeBlocks->isChecked(), c.safeOn);
    EXPECT_EQ(page.cbxExceptionsInSMR->isChecked(), c.excOn);
    EXPECT_EQ(page.cbxZeeZee->isChecked(), c.zeeOn);
    TStringList back;
    page.MakeTemplate(back, &model, r);
    EXPECT_EQ(back.ToVector(),
              (std::vector<std::string>{std::string("DualMode=") + (c.dualOn ? "1" : "0"),
                                        std::string("SafeBlocks=") + (c.safeOn ? "1" : "0"),
                                        std::string("ExceptionsInSMR=") + (c.excOn ? "1" : "0"),
                                        std::string("ZeeZee=") + (c.zeeOn ? "1" : "0")}));
    EXPECT_TRUE(page.Okay());
  }
}

TEST(KstWPagCustomDirs, TheModelsPageIsHostedAndHandedBack) {
  TvltWizModel model(nullptr);
  auto own = std::make_unique<TTestDirsPage>();
  {
    TpagCustomDirs page;
    EXPECT_EQ(page.Caption(), "?");
    // Without a page of the model: no lines, and every operation succeeds.
    TStringList lines;
    TKstMethodResult r = smrUnexpectedError;
    page.MakeTemplate(lines, &model, r);
    EXPECT_EQ(r, smrOk);
    EXPECT_EQ(lines.Count(), 0);
    r = smrUnexpectedError;
    page.ApplyTemplate(TStringList{"UseLog=1"}, &model, r);
    EXPECT_EQ(r, smrOk);
    r = smrUnexpectedError;
    page.ApplyModel(&model, r);
    EXPECT_EQ(r, smrOk);
    EXPECT_TRUE(page.Okay());
    EXPECT_EQ(page.Hosted(), nullptr);

    model.CustomDirsPage = own.get();
    page.resize(500, 200);
    page.ApplyTemplate(TStringList{"UseLog=1"}, &model, r);
    EXPECT_EQ(r, smrOk);
    EXPECT_EQ(page.Hosted(), own.get());
    EXPECT_EQ(own->parentWidget(), &page);
    EXPECT_TRUE(own->cbxUseLog->isChecked());
    EXPECT_EQ(own->geometry(), page.rect());
    own->cbxUseLog->setChecked(false);
    page.MakeTemplate(lines, &model, r);
    EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"UseLog=0"}));
    page.ApplyModel(&model, r);
    EXPECT_EQ(own->Defaults, 1);
    EXPECT_TRUE(own->cbxUseLog->isChecked());
  }
  // The page went; the model's page stays the plugin's, alive and on its own.
  ASSERT_NE(model.CustomDirsPage.data(), nullptr);
  EXPECT_EQ(own->parentWidget(), nullptr);
}

TEST(KstWPagOutput, TheFolderIsCheckedByWritingIntoIt) {
  TempDir dir;
  test::ScopedEnv root("KESTREL_ROOT", dir.str());
  std::filesystem::create_directories(dir / "out");
  Write(dir / "out/Output_Test.txt", "mine");
  TpagOutput page;
  page.show();
  struct TCase {
    const char* folder;
    bool host;
    const char* hostName;
    std::string advice;
    QWidget* focus;
  };
  const std::vector<TCase> cases = {
      {"", false, "", "Output Directory cannot be blank.", page.ediFolder},
      {"%RootPath%/none", false, "", "Output Directory does not exist:\r\n" + (dir / "none"), page.ediFolder},
      {"C:\\Projects\\Out", false, "", "Output Directory does not exist:\r\nC:\\Projects\\Out", page.ediFolder},
      {" %RootPath%/out ", true, "", "Host project name cannot be blank.", page.ediHostProj},
      {"%RootPath%/out", true, "for", "Cannot use a Delphi reserved word as the Host Name: \"for\"", page.ediHostProj},
      {"%RootPath%/out", false, "for", "", nullptr},
      {"%RootPath%/out", true, " MyHost ", "", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.folder);
    page.ediFolder->setText(c.folder);
    page.cbxCreateHost->setChecked(c.host);
    page.ediHostProj->setText(c.hostName);
    page.setFocus();
    EXPECT_EQ(page.Okay(), c.advice.empty());
    EXPECT_EQ(page.OkayAdvice, c.advice);
    if (c.focus) {
      EXPECT_EQ(page.focusWidget(), c.focus);
    }
  }
  // Accepted: the folder keeps its variable, both entries trimmed; the developer's own
  // file of the test's name is as it was.
  EXPECT_EQ(Text(page.ediFolder), "%RootPath%/out");
  EXPECT_EQ(Text(page.ediHostProj), "MyHost");
  std::string mine;
  ASSERT_TRUE(ReadFileBytes(dir / "out/Output_Test.txt", mine));
  EXPECT_EQ(mine, "mine");
  EXPECT_EQ(ListDirectory(dir / "out", true, true), (std::vector<std::string>{"Output_Test.txt"}));

  TStringList lines;
  TKstMethodResult r = smrUnexpectedError;
  page.MakeTemplate(lines, nullptr, r);
  EXPECT_EQ(lines.ToVector(),
            (std::vector<std::string>{"Folder=%RootPath%/out", "HostProj=MyHost", "CreateHost=1"}));
  TpagOutput other;
  other.ApplyTemplate(lines, nullptr, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Text(other.ediFolder), "%RootPath%/out");
  EXPECT_TRUE(other.cbxCreateHost->isChecked());

  TKstScriptedDialogs dialogs;
  dialogs.AnswerFolder(dir / "chosen");
  other.btnBrowse->click();
  EXPECT_EQ(Text(other.ediFolder), dir / "chosen");
  ASSERT_EQ(dialogs.Calls.size(), 1u);
  EXPECT_EQ(dialogs.Calls[0].Caption, dir / "out");  // starts at the expanded folder
  dialogs.AnswerCancel(TKstScriptedDialogs::TKind::SelectFolder);
  other.btnBrowse->click();
  EXPECT_EQ(Text(other.ediFolder), dir / "chosen");
}

// A developer walks steps 5 to 9 in the docked wizard: each page shows its advice, a
// refusal keeps the page and shows why in red, and the pages keep what was entered.
TEST(KstWPages, StepsFiveToNineInTheDockedWizard) {
  TClassCatalog catalog;
  Write(catalog.Dir / "Wizard/bmp/open.bmp", test::BmpFile(16, 16));
  std::filesystem::create_directories(catalog.Dir / "out");
  TDockedWizard wizard;
  TvltWizModel& model = wizard.Applied.Model;
  model.PageSupport.SupportsCommands = model.PageSupport.SupportsCustomClasses = true;
  model.PageSupport.SupportsDualMode = model.PageSupport.SupportsSafeBlocks = true;
  auto dirsPage = std::make_unique<TTestDirsPage>();
  model.CustomDirsPage = dirsPage.get();
  wizard.Applied.Info.FileName = "/models/Basic/Sample.kst";
  const std::string shots = std::string(KST_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(shots);
  auto shot = [&](const char* name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard.Host->grab().save(QStr(shots + "/" + name)));
  };
  auto advice = [&] { return wizard.AdviceText(); };
  auto red = [] { return QColorToTColor(MainPane->mmoAdvice->palette().color(QPalette::Text)) == 0x0000FFu; };

  frmSteps->btnNext_OnClick();
  auto* decl = qobject_cast<TpagDeclaration*>(frmSteps->CurrentPage.data());
  ASSERT_NE(decl, nullptr);
  decl->ediRadix->setText("MyPlugin");
  decl->ediBinExt->setText("kst");
  for (int step = 2; step <= 5; ++step) frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 5);

  auto* cmds = qobject_cast<TpagCommands*>(frmSteps->CurrentPage.data());
  ASSERT_NE(cmds, nullptr);
  EXPECT_TRUE(cmds->isEnabled());
  EXPECT_EQ(advice(), "Set up any commands you wish the plugin to provide.");
  cmds->btnAddCmd->click();
  cmds->ediCmdName->setText("OpenFile");
  cmds->ediCmdEvent->setText("DoOpenFile");
  cmds->ediCmdCaption->setText("Open a file");
  SetMemoText(cmds->mmoCmdHint, "Opens the file given");
  cmds->ediCmdBitmap->setText("%WizardPath%/bmp/open.bmp");
  cmds->btnApplyBmp->click();
  cmds->cbxCheckPamType->setChecked(true);
  cmds->btnAddPam->click();
  cmds->ediPamName->setText("FileName");
  cmds->cboPamType->setCurrentIndex(11);
  cmds->btnAddPam->click();
  cmds->ediPamName->setText("Handle");
  cmds->cboPamType->setCurrentIndex(12);
  cmds->btnAddCmd->click();
  cmds->ediCmdName->setText("Begin");
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 5);
  EXPECT_EQ(advice(), "Cannot use a Delphi reserved word as the Command name: \"Begin\"");
  EXPECT_TRUE(red());
  shot("page_commands_refused.png");
  cmds->ediCmdName->setText("Close");
  cmds->ediCmdEvent->setText("DoClose");
  cmds->lbxCommands->setCurrentRow(0);
  cmds->lbxParams->setCurrentRow(0);
  shot("page_commands.png");

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 6);
  auto* classes = qobject_cast<TpagCustomClasses*>(frmSteps->CurrentPage.data());
  ASSERT_NE(classes, nullptr);
  EXPECT_EQ(advice(), StdStr(classes->toolTip()));
  classes->lbxSysClasses->setCurrentRow(Row(classes->lbxSysClasses, "Grid"));
  classes->btnAddCCls->click();
  EXPECT_EQ(StdStr(classes->ediUnitName->text()), "MyPlugin_class1");  // the Declaration's radix
  classes->ediObjName->setText("Form");
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 6);
  EXPECT_EQ(advice(), "Class #0 name \"Form\" points to a reserved identifier.");
  classes->ediObjName->setText("ResultGrid");
  classes->lbxSysClasses->setCurrentRow(Row(classes->lbxSysClasses, "Timer"));
  classes->btnAddCCls->click();
  shot("page_custom_classes.png");

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 7);
  auto* dirs = qobject_cast<TpagGeneralDirs*>(frmSteps->CurrentPage.data());
  ASSERT_NE(dirs, nullptr);
  EXPECT_EQ(StdStr(dirs->ediDLLModeBinExt->text()), "kst");
  dirs->cbxSafeBlocks->click();
  dirs->cbxExceptionsInSMR->click();
  shot("page_general_directives.png");

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 8);
  EXPECT_EQ(StdStr(frmSteps->labStep->text()), "Step 8 of 10:   Custom Directives");
  auto* custom = qobject_cast<TpagCustomDirs*>(frmSteps->CurrentPage.data());
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->Hosted(), dirsPage.get());
  EXPECT_TRUE(dirsPage->isVisible());
  EXPECT_TRUE(custom->isEnabled());
  shot("page_custom_directives.png");

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 9);
  auto* output = qobject_cast<TpagOutput*>(frmSteps->CurrentPage.data());
  ASSERT_NE(output, nullptr);
  output->ediFolder->setText("%RootPath%/missing");
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 9);
  EXPECT_EQ(advice(), "Output Directory does not exist:\r\n" + (catalog.Dir / "missing"));
  EXPECT_TRUE(red());
  shot("page_output_refused.png");
  output->ediFolder->setText("%RootPath%/out");
  output->cbxCreateHost->setChecked(true);
  output->ediHostProj->setText("MyHost");
  shot("page_output.png");
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 10);
  EXPECT_TRUE(std::filesystem::is_empty(catalog.Dir / "out"));

  // Back to the commands: everything entered is still there.
  for (int i = 0; i < 5; ++i) frmSteps->btnBack_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 5);
  const TCommandsData d = cmds->Data();
  ASSERT_EQ(d.Commands.size(), 2u);
  EXPECT_EQ(d.Commands[0].Params.size(), 2u);
  EXPECT_EQ(d.Commands[0].Bitmap.Width, 16);
  EXPECT_EQ(d.Commands[1].Event, "DoClose");

  // A model without custom directives: the step is disabled and says so.
  model.CustomDirsPage = nullptr;
  for (int i = 0; i < 3; ++i) frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 8);
  EXPECT_FALSE(custom->isEnabled());
  EXPECT_EQ(advice(), "The current Model does NOT provide any support for this page.");
  // The navigator's pages go before the model's page does.
  for (auto& p : frmSteps->Pages) delete p.data();
}
