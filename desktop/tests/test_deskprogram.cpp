// The stand-alone host's window with its own manager, the wizard docked into it, and the
// values the desktop plugin and the host program carry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

#include <filesystem>

#include "DeskTestUtil.h"
#include "KstDialogs.h"
#include "KstFileInfo.h"
#include "KstQtText.h"

using namespace kst;
using namespace kst::test;

class DesktopProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    root.AddTool("ToolA");
    CopyFileTo(DeskTool("SideTool"), root / "bin/SideTool.kst");
    CopyFileTo(DeskTool("ToolB"), root / "bin/ooHarborAppTool.kst");
  }
  TfrmMain* Open(const std::string& settings) {
    WriteText(root / "bin/ooHarborApp.ini", settings);
    w = std::make_unique<TfrmMain>(TDesktopKind::Program);
    w->HostFileName = root / "bin/ooHarborApp";
    w->show();
    EXPECT_TRUE(WaitFor([this] { return w->Started(); }));
    return w.get();
  }
  DeskRoot root;
  ScopedPoster poster;
  TKstScriptedDialogs dialogs;
  std::unique_ptr<TfrmMain> w;
};

TEST_F(DesktopProgram, OwnManagerOwnTitleAndTheProgramFolderScanned) {
  TfrmMain* win = Open(Usual({"%RootDxPath%/ToolA.kst"}, "smsAlways"));
  ASSERT_NE(win->Manager, nullptr);
  EXPECT_EQ(win->ToolManager(), win->Manager);
  EXPECT_EQ(win->Manager->Version, "1.0");
  EXPECT_EQ(StdStr(win->windowTitle()), "My Host Application");
  EXPECT_EQ(StdStr(QGuiApplication::applicationDisplayName()), "My Host Application");
  EXPECT_EQ(StdStr(win->labCapHost->text()), " My Host Application ");
  EXPECT_EQ(StdStr(win->labVerHost->text()), " v1.0");

  EXPECT_EQ(HeaderCaptions(win), (QStringList{"Project Tools", "Side Panes", "Status Panes"}));
  EXPECT_NE(win->FindToolButton("Side Tool"), nullptr);
  EXPECT_EQ(win->ScannedCount, 1);
  const std::string ini = root / "bin/ooHarborApp.ini";
  EXPECT_EQ(Section(ini, "ScannedModules.Bad"),
            (std::vector<std::string>{"ooHarborApp.ini=Plugin filename begins with 'ooHarborApp'.",
                                      "ooHarborAppTool.kst=Plugin filename begins with 'ooHarborApp'."}));

  // Tools load through the window's own manager; closing while one holds the flag does
  // nothing, and a close after that unloads all of them.
  win->FindToolButton("Alpha Tool")->click();
  win->FindToolButton("Side Tool")->click();
  EXPECT_EQ(win->Manager->PluginCount(), 2);
  TvltKst* a = win->FindToolButton("Alpha Tool")->Plugin;
  EXPECT_EQ(a->TakeCommand("Hold", {}).Message, "held");
  EXPECT_FALSE(win->close());
  EXPECT_TRUE(win->isVisible());
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{" Kestrel Desktop is busy. "}));
  a->TakeCommand("Release", {});
  EXPECT_TRUE(win->close());
  EXPECT_FALSE(win->isVisible());
  EXPECT_EQ(win->Manager->PluginCount(), 0);
  EXPECT_EQ(win->OutlookBar, nullptr);
  EXPECT_NE(LogText(win->Manager->Log).find("finalized Side Tool"), std::string::npos);
  // Nothing more can be put on a bar that is gone.
  EXPECT_EQ(win->Preload_Module(root / "Dx/ToolA.kst").Message,
            "Failed to find/create Outlook's 'Project Tools' header.");
  w.reset();
  EXPECT_NE(AppEvents().OnActivate.Data, static_cast<void*>(win));
}

// The wizard, the first real tool of the desktop, docked into the host's main pane: the
// catalog's header strip above the wizard's main pane, both following the pane as the side
// pane opens; the tree view fills the pane, and the catalog's first scan takes the desktop's
// busy flag and gives it back.
TEST_F(DesktopProgram, TheWizardDocksIntoTheMainPaneAndFollowsIt) {
  root.AddTool("SideTool");
  TfrmMain* win = Open(Usual({KST_WIZARD, "%RootDxPath%/SideTool.kst"}));
  TMyOutlookButton* wizard = win->FindToolButton("Kestrel Wizard");
  TMyOutlookButton* sideTool = win->FindToolButton("Side Tool");
  ASSERT_TRUE(wizard && sideTool);
  EXPECT_EQ(StdStr(wizard->Header()->Caption()), "Project Tools");
  EXPECT_EQ(wizard->PaneIndex, 0);
  wizard->click();
  ASSERT_NE(wizard->Plugin, nullptr);
  EXPECT_EQ(StdStr(win->labCapMainMod->text()), " Kestrel Wizard ");
  EXPECT_EQ(StdStr(win->labVerMainMod->text()), " v4.0");

  auto form = [win](const char* name) { return win->panMain->findChild<QWidget*>(name); };
  QWidget* templates = form("frmTemplates");
  QWidget* mainPane = form("MainPane");
  ASSERT_TRUE(templates && mainPane);
  QWidget* bevTop = templates->findChild<QWidget*>("bevTop");
  const int header = bevTop->y() + bevTop->height() + 1;
  auto expectHeaderView = [&] {
    const QSize pane = win->panMain->size();
    EXPECT_EQ(templates->geometry(), QRect(0, 0, pane.width(), header));
    EXPECT_EQ(mainPane->geometry(), QRect(0, header, pane.width(), pane.height() - header));
    EXPECT_TRUE(mainPane->isVisible());
  };
  expectHeaderView();
  const QString dir = QString(KST_BINARY_DIR) + "/screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(win->grab().save(dir + "/desktop_wizard_header_view.png"));

  // The side pane opens: the main pane narrows and the wizard with it.
  sideTool->click();
  ASSERT_TRUE(win->PaneOpen[1]);
  expectHeaderView();
  EXPECT_TRUE(win->grab().save(dir + "/desktop_wizard_side_pane.png"));

  // " Tree": the catalog fills the pane, scanned under the desktop's busy flag.
  const std::size_t busyBefore = LogText(win->Manager->Log).size();
  auto* tree = templates->findChild<QAbstractButton*>("btnOpenHide");
  ASSERT_NE(tree, nullptr);
  tree->click();
  EXPECT_EQ(templates->geometry(), QRect(QPoint(0, 0), win->panMain->size()));
  EXPECT_FALSE(mainPane->isVisible());
  EXPECT_TRUE(templates->findChild<QWidget*>("TreeView")->isVisible());
  const std::string scan = LogText(win->Manager->Log).substr(busyBefore);
  EXPECT_LT(scan.find("App working state set to Busy."), scan.find("App working state set to Idle."));
  EXPECT_FALSE(win->IsBusy());
  EXPECT_EQ(StdStr(win->labTask->text()), " idle ");
  EXPECT_TRUE(win->grab().save(dir + "/desktop_wizard_tree_view.png"));

  // Back to the header view; its close icon stops the wizard and empties the pane.
  tree->click();
  expectHeaderView();
  win->imgMod_OnClick(win->icoMainMod);
  EXPECT_EQ(wizard->Plugin, nullptr);
  EXPECT_EQ(form("frmTemplates"), nullptr);
  EXPECT_EQ(form("MainPane"), nullptr);
  EXPECT_EQ(dialogs.Calls.size(), 0u);
}

// The stand-alone host has no host around it to tell the user: a failing operation is
// logged by the guard with its step and shown in a message box, and the start-up goes on.
TEST_F(DesktopProgram, AFailureIsLoggedWithItsStepAndShownInAMessageBox) {
  // A settings file that is a regular file by its looks but fails when it is read.
  std::filesystem::create_symlink("/proc/self/mem", root / "bin/ooHarborApp.ini");
  w = std::make_unique<TfrmMain>(TDesktopKind::Program);
  w->HostFileName = root / "bin/ooHarborApp";
  w->show();
  ASSERT_TRUE(WaitFor([this] { return w->Started(); }));
  ASSERT_EQ(dialogs.Calls.size(), 1u);
  const std::string message = dialogs.Calls[0].Text;
  EXPECT_EQ(message.rfind(root / "bin/ooHarborApp.ini", 0), 0u) << message;
  EXPECT_EQ(dialogs.Calls[0].Caption, "My Host Application");
  EXPECT_EQ(dialogs.Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
  EXPECT_NE(LogText(w->Manager->Log).find("KST EXCEPTION at kstdesk.TfrmMain.Open_Config_File.10: " + message),
            std::string::npos);
  EXPECT_TRUE(w->ToolButtons().isEmpty());
  EXPECT_FALSE(w->IsBusy());
}

TEST(DesktopModules, TheDesktopPluginAndTheHostProgramCarryTheirValues) {
  TvltFileInfo info;
  info.Options = {io_AsPlugin};
  info.FileName = KST_KSTDESK;
  ASSERT_TRUE(info.Analyse().Success);
  EXPECT_TRUE(info.IsPlugin);
  EXPECT_TRUE(info.BuiltWithEngine);
  const TvltPluginInfo& p = info.PluginInfo;
  EXPECT_EQ(p.ModuleClass, "TkstKstdesk");
  EXPECT_EQ(p.ModuleName, "kstKstdesk");
  EXPECT_EQ(p.DeepName, "Kestrel Desktop");
  EXPECT_EQ(p.Version, "3.01");
  EXPECT_EQ(p.Description, "Provides Delphi IDE with a desktop for Kestrel tools.");
  EXPECT_EQ(p.MaxInstances, 0);
  EXPECT_EQ(p.ExtraInfo.AllocationName, "paTransient");
  EXPECT_EQ(p.ExtraInfo.StartupCommand, "OpenDesktop");
  EXPECT_EQ(p.ExtraInfo.StrPairs.ToVector(),
            (std::vector<std::string>{"Hooker=Yes", "LoadFromMenu=Yes", "TargetMenu=ToolsToolsItem"}));
  ASSERT_EQ(p.Commands.size(), 1u);
  EXPECT_EQ(p.Commands[0].Name, "OpenDesktop");
  EXPECT_EQ(p.Commands[0].Caption, "Open Desktop");
  EXPECT_EQ(p.Commands[0].Hint, "Opens the desktop form.");
  EXPECT_FALSE(p.Commands[0].CheckParamType);
  EXPECT_FALSE(p.Commands[0].CheckParamCount);
  EXPECT_TRUE(p.Commands[0].AllowNullInAllParams);
  EXPECT_TRUE(p.Commands[0].Params.empty());

  // Loaded, the module holds the same values and its menu merging; "OpenDesktop" takes
  // any parameters.
  TestApp();
  DeskRoot root;  // an empty installation: nothing to list
  CopyFileTo(KST_KSTDESK, root / "Plugins/D7/kstdesk.kst");
  TvltKstMan man(nullptr);
  TvltKst* desk = nullptr;
  ASSERT_TRUE(man.LoadPlugin(false, root / "Plugins/D7/kstdesk.kst", desk).Success);
  EXPECT_FALSE(desk->MenuMerging.Automatic);
  EXPECT_EQ(desk->MenuMerging.MergeType, mtCreateChildItem);
  EXPECT_EQ(desk->MenuMerging.TargetMenu, tmPluginsTopLevelMenu);
  EXPECT_TRUE(desk->OnFinalize.Assigned());
  {
    TKstScriptedDialogs dialogs;
    EXPECT_TRUE(desk->TakeCommand("OpenDesktop", {TKstValue(1), TKstValue::Null()}).Success);
    TfrmMain* w = FindDesktopWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HostFileName, desk->LibraryPath());
    EXPECT_EQ(w->SettingsFileName(), ChangeFileExt(desk->LibraryPath(), ".ini"));
    EXPECT_TRUE(desk->TakeCommand("OpenDesktop", {}).Success);  // the same window again
    EXPECT_EQ(FindDesktopWindow(), w);
    WaitFor([w] { return w->Started(); });
    EXPECT_TRUE(w->ToolButtons().isEmpty());
    man.UnloadAllPlugins();
  }
  EXPECT_EQ(FindDesktopWindow(), nullptr);

  TvltFileInfo prog;
  prog.FileName = KST_OOHARBORAPP;
  ASSERT_TRUE(prog.Analyse().Success);
  EXPECT_FALSE(prog.IsPlugin);
  EXPECT_EQ(prog.VersionValue("FileVersion"), "ooPinVersion");
  EXPECT_EQ(prog.VersionValue("CompanyName"), "ooPinAuthor");
  EXPECT_EQ(prog.VersionValue("LegalCopyright"), "ooPinCopyright");
  ASSERT_FALSE(prog.Icons.empty());
  EXPECT_EQ(prog.Icons[0].Name, "MAINICON");
}
