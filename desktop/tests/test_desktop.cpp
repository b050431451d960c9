// The desktop window with real tool libraries: the desktop plugin kstdesk.kst loaded by a
// host's manager and opened by its command, and the stand-alone host's window with its
// own manager. Tools are listed from settings files and the disk, grouped, loaded, docked
// and replaced; the busy flag, closing and the window's shape are driven as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

#include "DeskTestUtil.h"
#include "KstDialogs.h"
#include "KstFileInfo.h"
#include "KstQtText.h"

using namespace kst;
using namespace kst::test;

namespace {

// Every tool that SetUp installs into the tools folder. The list mixes working tools with ones
// that are expected to be refused or to fail (InitFail, NoForms, NotPlugin, NoVersion), so each
// test starts from the same folder and removes what it does not want.
const char* const kAllTools[] = {"ToolA", "ToolB", "SideTool", "StatTool", "ThrowTool",
                                 "InitFail", "NoForms", "NotPlugin", "NoVersion"};

// Collects the captions of one header's buttons in index order, so a comparison checks their order
// as well as their contents.
QStringList ButtonCaptions(const TOutlookHeader* h) {
  QStringList out;
  for (int i = 0; i < h->ButtonCount(); ++i) out << h->Button(i)->Caption();
  return out;
}

// Reads the WindowText role of the palette, which is the colour the task and host labels are
// compared on.
QColor TextColor(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// The desktop plugin loaded by a host, its window opened and started.
class DesktopPlugin : public ::testing::Test {
 protected:
  // Runs before each test: sets up the application, puts the desktop plugin under Plugins/D7 and
  // adds every tool of kAllTools to the tools folder.
  void SetUp() override {
    TestApp();
    CopyFileTo(KST_KSTDESK, root / "Plugins/D7/kstdesk.kst");
    for (const char* t : kAllTools) root.AddTool(t);
  }
  // Unloads whatever the host still holds and lets queued events run, then checks that no desktop
  // window remains, because the window must not live longer than its plugin.
  void TearDown() override {
    host.UnloadAllPlugins();
    QCoreApplication::processEvents();
    EXPECT_EQ(FindDesktopWindow(), nullptr) << "the desktop window outlived its plugin";
  }

  // The desktop's settings file sits beside its library with the same base name, kstdesk.ini next
  // to kstdesk.kst.
  std::string Ini() const { return root / "Plugins/D7/kstdesk.ini"; }

  // Loads the desktop plugin with these settings and opens its window.
  TfrmMain* Open(const std::string& settings) {
    // The settings are written before the plugin loads, so the window's start-up reads them.
    WriteText(Ini(), settings);
    // LoadPlugin returns the plugin through its out-parameter; after a failed load desk can stay
    // null, which the next line guards against.
    TKstMethodResult r = host.LoadPlugin(false, root / "Plugins/D7/kstdesk.kst", desk);
    EXPECT_TRUE(r.Success) << r.Message;
    if (!desk) return nullptr;
    // Loading the plugin creates no window; the OpenDesktop command does, and FindDesktopWindow
    // then locates it.
    r = desk->TakeCommand("OpenDesktop", {});
    EXPECT_TRUE(r.Success) << r.Message;
    TfrmMain* w = FindDesktopWindow();
    EXPECT_NE(w, nullptr);
    if (w) {
      // Start-up goes on after the command returns, so the helper waits for Started before any
      // caller looks at buttons or counts.
      EXPECT_TRUE(WaitFor([w] { return w->Started(); }));
    }
    return w;
  }

  // Unloads the desktop plugin (its window goes with it).
  void Close() {
    // Closing the window makes the desktop unload itself, so it is unloaded here only while the
    // host still lists it. desk is reset so a later Open or TearDown never uses a stale pointer.
    if (desk && host.IndexOfPlugin(desk) >= 0) host.UnloadPlugin(desk);
    desk = nullptr;
  }

  // The host manager's log as one string. Tests search it for phrases and compare the positions
  // they find to check the order of events.
  std::string Log() const { return LogText(host.Log); }

  DeskRoot root;
  ScopedPoster poster;
  TKstScriptedDialogs dialogs;
  // The host manager that every plugin of a test is loaded through; its PluginCount counts the
  // desktop plus each tool that is docked.
  TvltKstMan host{nullptr};
  TvltKst* desk = nullptr;
};

}  // namespace

// TColorToQColor reads a Windows colour integer as 0x00BBGGRR: red is the low byte and blue the
// high one.
TEST(DesktopColors, WindowsColourIntegersHoldBlueInTheHighByte) {
  struct Case {
    unsigned bgr;
    QColor rgb;
  } cases[] = {
      {0xB0FFFF, QColor(0xFF, 0xFF, 0xB0)},   // active caption: pale yellow
      {13166312, QColor(0xE8, 0xE6, 0xC8)},   // inactive caption
      {10646917, QColor(0x85, 0x75, 0xA2)},   // tool button
      {6764633, QColor(0x59, 0x38, 0x67)},    // header page
      {128, QColor(0x80, 0, 0)},              // task text: maroon
      {0x00FF0000, QColor(0, 0, 0xFF)},
  };
  // For example, 13166312 is 0xC8E6E8: red 0xE8, green 0xE6, blue 0xC8. 128 is 0x80, which is all
  // red, and 0x00FF0000 is pure blue.
  for (const Case& c : cases) EXPECT_EQ(TColorToQColor(c.bgr), c.rgb) << c.bgr;
}

TEST_F(DesktopPlugin, StartUpListsUsualModulesByGroupAndWritesWhyOthersWereRefused) {
  // Written on Windows: back slashes, a name in other letters, stale reasons of a last run.
  const std::string settings =
      "[Options]\r\nScanForModules=smsNever\r\n\r\n"
      "[UsualModules]\r\n"
      "%RootDxPath%/ToolB.kst=\r\n"
      "%RootDxPath%\\ToolA.kst=\r\n"
      "%RootDxPath%/SideTool.kst=\r\n"
      "%RootDxPath%/TOOLA.KST=\r\n"
      "%RootDxPath%/StatTool.kst=\r\n"
      "%RootDxPath%/ThrowTool.kst=\r\n"
      "%RootDxPath%/Missing.kst=\r\n"
      "%RootDxPath%/Garbage.kst=\r\n"
      "%RootDxPath%/NotPlugin.kst=\r\n"
      "%RootDxPath%/NoForms.kst=\r\n"
      "%RootDxPath%/NoVersion.kst=\r\n"
      "%RootDxPath%/kstdeskExtra.kst=\r\n"
      "%RootDxPath%/ToolB.kst=again\r\n"
      "=no key\r\n\r\n"
      "[UsualModules.Bad]\r\nstale=old reason\r\n\r\n"
      "[ScannedModules]\r\nx=y\r\n\r\n"
      "[ScannedModules.Bad]\r\nold=entry\r\n";
  // Garbage.kst is a text file, so reading its information fails outright, unlike the tools
  // further down that are read but fail validation.
  WriteText(root / "Dx/Garbage.kst", "not a library\r\n");
  // A working tool copied under a name that begins with "kstdesk"; it is refused for its name
  // alone.
  root.AddTool("ToolA", "kstdeskExtra.kst");
  // ScanForModules=smsNever, so only [UsualModules] is listed. The five tools that load are ToolB,
  // ToolA (through its back-slash path), SideTool, StatTool and ThrowTool.
  TfrmMain* w = Open(settings);
  ASSERT_NE(w, nullptr);

  // Groups in order of appearance, each spelt as its first tool spells it, then "Side
  // Panes" and "Status Panes" moved to the end.
  EXPECT_EQ(HeaderCaptions(w), (QStringList{"project tools", "Main Panes", "Side Panes", "Status Panes"}));
  // Alpha Tool comes before Beta Tool, although ToolB is listed first in the settings.
  EXPECT_EQ(ButtonCaptions(w->OutlookBar->Header(0)), (QStringList{"Alpha Tool", "Beta Tool"}));
  EXPECT_EQ(ButtonCaptions(w->OutlookBar->Header(1)), (QStringList{"Throwing Tool"}));
  EXPECT_EQ(ButtonCaptions(w->OutlookBar->Header(2)), (QStringList{"Side Tool"}));
  EXPECT_EQ(ButtonCaptions(w->OutlookBar->Header(3)), (QStringList{"Status Tool"}));

  // The eight refusals follow the settings' order. TOOLA.KST counts as a duplicate of ToolA, so
  // names are matched regardless of letter case. The repeated ToolB key is a duplicate too. The
  // stale entry is replaced, and the "=no key" line adds nothing.
  const std::vector<std::string> bad = Section(Ini(), "UsualModules.Bad");
  ASSERT_EQ(bad.size(), 8u) << TIniFile(Ini()).Text();
  EXPECT_EQ(bad[0], "%RootDxPath%/TOOLA.KST=Already pre-loaded.");
  // For a missing file the fixed text is followed by a reason that names the file.
  EXPECT_EQ(bad[1].rfind("%RootDxPath%/Missing.kst=Failed getting info via PEInfoLib: ", 0), 0u) << bad[1];
  EXPECT_NE(bad[1].find("Missing.kst"), std::string::npos);
  EXPECT_EQ(bad[2].rfind("%RootDxPath%/Garbage.kst=Failed getting info via PEInfoLib: ", 0), 0u) << bad[2];
  EXPECT_EQ(bad[3], "%RootDxPath%/NotPlugin.kst=Failed validating info obtained via PEInfoLib.");
  EXPECT_EQ(bad[4], "%RootDxPath%/NoForms.kst=Failed validating info obtained via PEInfoLib.");
  EXPECT_EQ(bad[5], "%RootDxPath%/NoVersion.kst=Failed validating info obtained via PEInfoLib.");
  EXPECT_EQ(bad[6], "%RootDxPath%/kstdeskExtra.kst=Plugin filename begins with 'kstdesk'.");
  EXPECT_EQ(bad[7], "%RootDxPath%/ToolB.kst=Already pre-loaded.");
  // With scanning off, both scanned sections left from the last run are removed.
  EXPECT_FALSE(HasSection(Ini(), "ScannedModules"));
  EXPECT_FALSE(HasSection(Ini(), "ScannedModules.Bad"));

  // Panes, panels and icons of the buttons.
  struct Expect {
    const char* caption;
    int pane;
    bool ownIcon;
  } expects[] = {{"Alpha Tool", 0, true},  {"Beta Tool", 0, false},   {"Throwing Tool", 0, true},
                 {"Side Tool", 1, true},   {"Status Tool", 2, false}};
  for (const Expect& e : expects) {
    TMyOutlookButton* b = w->FindToolButton(e.caption);
    ASSERT_NE(b, nullptr) << e.caption;
    EXPECT_EQ(b->PaneIndex, e.pane) << e.caption;
    EXPECT_EQ(b->Panel, w->Panes[e.pane]) << e.caption;
    EXPECT_EQ(b->ImageIndex() > 0, e.ownIcon) << e.caption;
    EXPECT_FALSE(b->icon().isNull()) << e.caption;
    EXPECT_TRUE(b->Transparent());
    EXPECT_EQ(b->width(), 108);
    EXPECT_EQ(b->Color(), TColorToQColor(10646917));
    EXPECT_EQ(b->Plugin, nullptr);
  }
  // A button can also be found by its file name, and Path holds %RootDxPath% resolved to the
  // root's Dx folder.
  EXPECT_EQ(w->FindToolButton("ToolA.kst")->Path, root / "Dx/ToolA.kst");
  EXPECT_NE(Log().find("Failed to load plugin icon: module 'Beta Tool'"), std::string::npos);
  EXPECT_NE(Log().find("Failed to load plugin icon: module 'Status Tool'"), std::string::npos);
  EXPECT_NE(Log().find("group 'Status Panes'"), std::string::npos);

  // The finished start-up.
  EXPECT_EQ(w->UsualCount, 5);
  EXPECT_EQ(w->ScannedCount, 0);
  // The total is the usual count plus the scanned count: 5 + 0.
  EXPECT_EQ(w->TotalModules, 5);
  EXPECT_EQ(w->OutlookBar->ActiveIndex(), 0);
  EXPECT_TRUE(w->OutlookBar->isVisible());
  EXPECT_TRUE(w->OutlookBar->Borderless());
  // ImageIndex 1 marks the open header and 0 a closed one.
  EXPECT_EQ(w->OutlookBar->Header(0)->ImageIndex(), 1);
  EXPECT_EQ(w->OutlookBar->Header(1)->ImageIndex(), 0);
  // The label counts the open header's buttons over TotalModules: Alpha and Beta, so 2 of 5.
  EXPECT_EQ(StdStr(w->labModules->text()), " 2 of 5 modules ");
  EXPECT_EQ(StdStr(w->labVerHost->text()), " v3.01 ");
  EXPECT_EQ(StdStr(w->labCapHost->text()), " Kestrel Desktop ");
  EXPECT_EQ(StdStr(w->windowTitle()), "Kestrel Desktop");
  EXPECT_TRUE(w->panMain->Caption().isEmpty());
  EXPECT_EQ(StdStr(w->labTask->text()), " idle ");
  // The idle colour 4203063 is 0x402237, so red 0x37, green 0x22, blue 0x40.
  EXPECT_EQ(TextColor(w->labTask), TColorToQColor(4203063));
  EXPECT_FALSE(w->IsBusy());
  EXPECT_FALSE(w->PaneOpen[1]);
  EXPECT_FALSE(w->PaneOpen[2]);
  // Tool information is read through the library folder Plugins/Dx under the root.
  EXPECT_EQ(w->FileInfo.PathToPEInfoLib, root / "Plugins/Dx");
  EXPECT_NE(Log().find("App working state set to Idle."), std::string::npos);

  // Opening another header counts its buttons; the old one closes.
  w->OutlookBar->Header(3)->HeaderButton()->click();
  // Opening Status Panes, which has one button, gives "1 of 5" and closes header 0.
  EXPECT_EQ(StdStr(w->labModules->text()), " 1 of 5 modules ");
  EXPECT_EQ(w->OutlookBar->Header(0)->ImageIndex(), 0);
  EXPECT_EQ(w->OutlookBar->Header(3)->ImageIndex(), 1);
  // With no header active, the count is left out of the label.
  w->OutlookBar->SetActiveIndex(-1);
  EXPECT_EQ(StdStr(w->labModules->text()), " modules ");
  EXPECT_EQ(dialogs.Calls.size(), 0u);
}

TEST_F(DesktopPlugin, ScanModeIsTheFourthCharacterOfTheSetting) {
  // The tools folder holds two tools, the desktop's own library and a text file.
  for (const char* f : {"ThrowTool", "StatTool", "InitFail", "NoForms", "NotPlugin", "NoVersion", "ToolB"})
    std::filesystem::remove(root / ("Dx/" + std::string(f) + ".kst"));
  CopyFileTo(KST_KSTDESK, root / "Dx/kstdesk.kst");
  WriteText(root / "Dx/notes.txt", "notes\r\n");

  // mode is the expected ScanMode: 0 never scans, 1 scans only when no usual module loaded, 2
  // always scans. The cases show that only the fourth character counts and that its case is
  // ignored: "xxxA" and "smsalways" give 2, while "abcd", "sms" and "" give 0.
  struct Case {
    const char* options;  // nullptr: no ScanForModules key
    bool validUsual;      // the usual module is a tool (else a missing file)
    int mode;
    bool scans;
  } cases[] = {
      {nullptr, false, 0, false},     {"smsNever", true, 0, false},   {"smsNever", false, 0, false},
      {"xxxA", true, 2, true},        {"smsalways", true, 2, true},   {"smsIfNone", true, 1, false},
      {"smsIfNone", false, 1, true},  {"abcd", false, 0, false},      {"sms", false, 0, false},
      {"", false, 0, false},          {"AAAN", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(no key)");
    // Without a key there is no [Options] section at all.
    std::string ini = c.options ? "[Options]\r\nScanForModules=" + std::string(c.options) + "\r\n" : "";
    ini += "[UsualModules]\r\n" + std::string(c.validUsual ? "%RootDxPath%/ToolA.kst" : "%RootDxPath%/Gone.kst") +
           "=\r\n";
    TfrmMain* w = Open(ini);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ScanMode, c.mode);
    EXPECT_EQ(w->UsualCount, c.validUsual ? 1 : 0);
    // A scan finds ToolA and SideTool. When ToolA is already listed as usual it is refused as
    // pre-loaded, leaving 1; otherwise both are added, giving 2. smsIfNone with a valid usual
    // module has loaded one, so it does not scan.
    EXPECT_EQ(w->ScannedCount, c.scans ? (c.validUsual ? 1 : 2) : 0);
    EXPECT_EQ(w->TotalModules, w->UsualCount + w->ScannedCount);
    EXPECT_EQ(w->ToolButtons().size(), w->TotalModules);
    // The desktop's own library is never listed.
    EXPECT_EQ(w->FindToolButton("kstdesk.kst"), nullptr);
    if (c.scans) {
      std::vector<std::string> bad = Section(Ini(), "ScannedModules.Bad");
      if (c.validUsual) {
        ASSERT_FALSE(bad.empty());
        // The pre-loaded refusal comes first; it is removed so the remaining two entries can be
        // checked the same way for every case.
        EXPECT_EQ(bad[0], "ToolA.kst=Already pre-loaded.");
        bad.erase(bad.begin());
      }
      ASSERT_EQ(bad.size(), 2u) << TIniFile(Ini()).Text();
      EXPECT_EQ(bad[0], "kstdesk.kst=Plugin filename begins with 'kstdesk'.");
      EXPECT_EQ(bad[1].rfind("notes.txt=Failed getting info via PEInfoLib: ", 0), 0u) << bad[1];
    } else {
      EXPECT_FALSE(HasSection(Ini(), "ScannedModules.Bad"));
    }
    // Side Panes and Status Panes end the header list in every mode.
    EXPECT_EQ(HeaderCaptions(w).mid(HeaderCaptions(w).size() - 2), (QStringList{"Side Panes", "Status Panes"}));
    // Unloads the desktop so each case opens a fresh plugin and window with its own settings.
    Close();
  }

  // A tools folder without any file.
  for (const auto& e : std::filesystem::directory_iterator(root / "Dx")) std::filesystem::remove(e.path());
  TfrmMain* w = Open(Usual({}));
  ASSERT_NE(w, nullptr);
  // A scan of an empty folder fails with this message and still gives back the busy flag.
  const TKstMethodResult r = w->Scan_for_Modules();
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.Message, "No plugins have been found in the appication folder.");
  EXPECT_FALSE(w->IsBusy());
}

TEST_F(DesktopPlugin, AToolDocksWithTheSixValuesAndIsReplacedOnlyAfterTheNextOneDocked) {
  TfrmMain* w = Open(Usual({"%RootDxPath%/ToolA.kst", "%RootDxPath%/ToolB.kst"}));
  ASSERT_NE(w, nullptr);
  TMyOutlookButton* a = w->FindToolButton("Alpha Tool");
  TMyOutlookButton* b = w->FindToolButton("Beta Tool");
  ASSERT_TRUE(a && b);

  a->click();
  ASSERT_NE(a->Plugin, nullptr);
  EXPECT_EQ(w->CurrentButton[0], a);
  // Only the button of the running tool loses its transparency.
  EXPECT_FALSE(a->Transparent());
  QWidget* formA = w->panMain->findChild<QWidget*>("frmAlphaTool");
  ASSERT_NE(formA, nullptr);
  EXPECT_TRUE(formA->isVisible());
  // Describe reports what the tool was docked with: the three panels, three pointers and the busy
  // state.
  EXPECT_EQ(a->Plugin->TakeCommand("Describe", {}).Message,
            "Object:panMain Object:panSide Object:panStat Pointer Pointer Pointer busy=No");
  // The module area shows the running tool.
  EXPECT_TRUE(w->icoMainMod->isVisible());
  EXPECT_FALSE(w->icoMainMod->Picture().isNull());
  EXPECT_EQ(StdStr(w->labCapMainMod->text()), " Alpha Tool ");
  EXPECT_EQ(StdStr(w->labCapMainModBack->text()), " Alpha Tool ");
  EXPECT_EQ(StdStr(w->labVerMainMod->text()), " v1.5");
  // The version label starts 16 pixels before the caption's right edge.
  EXPECT_EQ(w->labVerMainMod->x(), w->labCapMainMod->x() + w->labCapMainMod->width() - 16);
  EXPECT_FALSE(w->IsBusy());
  EXPECT_EQ(StdStr(w->labTask->text()), " idle ");

  // Clicking the running tool again does nothing.
  TvltKst* first = a->Plugin;
  // A second click on the running tool keeps the same plugin; the host still holds the desktop
  // plus one tool, 2.
  a->click();
  EXPECT_EQ(a->Plugin, first);
  EXPECT_EQ(host.PluginCount(), 2);

  // Beta is docked before Alpha is undocked and unloaded (the log order checked below), so the
  // count stays at 2 and the pane is never left empty.
  b->click();
  ASSERT_NE(b->Plugin, nullptr);
  EXPECT_EQ(a->Plugin, nullptr);
  EXPECT_TRUE(a->Transparent());
  EXPECT_EQ(w->CurrentButton[0], b);
  EXPECT_EQ(w->PreviousButton[0], nullptr);
  EXPECT_EQ(host.PluginCount(), 2);
  EXPECT_EQ(StdStr(w->labCapMainMod->text()), " Beta Tool ");
  EXPECT_EQ(w->panMain->findChild<QWidget*>("frmAlphaTool"), nullptr);
  const std::string log = Log();
  const auto docked = log.find("docked Beta Tool"), undocked = log.find("undocked Alpha Tool"),
             unloaded = log.find("Plugin unloaded: Alpha Tool");
  ASSERT_NE(docked, std::string::npos);
  ASSERT_NE(undocked, std::string::npos);
  EXPECT_LT(docked, undocked);
  EXPECT_LT(undocked, unloaded);

  // Its close icon stops it and empties the module area.
  w->imgMod_OnClick(w->icoMainMod);
  EXPECT_EQ(b->Plugin, nullptr);
  EXPECT_EQ(w->CurrentButton[0], nullptr);
  EXPECT_EQ(host.PluginCount(), 1);
  EXPECT_FALSE(w->icoMainMod->isVisible());
  EXPECT_TRUE(w->labCapMainMod->text().isEmpty());
  EXPECT_TRUE(w->labVerMainMod->text().isEmpty());
  EXPECT_FALSE(w->IsBusy());
  EXPECT_EQ(dialogs.Calls.size(), 0u);
}

TEST_F(DesktopPlugin, SideAndStatusToolsOpenTheirPanesByTheGeometryRules) {
  TfrmMain* w = Open(Usual({"%RootDxPath%/SideTool.kst", "%RootDxPath%/StatTool.kst"}));
  ASSERT_NE(w, nullptr);
  auto right = [](const QWidget* c) { return c->x() + c->width(); };
  auto bottom = [](const QWidget* c) { return c->y() + c->height(); };
  auto checkRecalc = [&] {
    // The rules hold in every state: the status shape ends 13 pixels short of the main pane's
    // right edge, the side shape 15 short of its bottom, the side panel 8 inside the side shape's
    // bottom, the status panel 9 inside the status shape's right edge, and the header panel is 32
    // shorter than the main pane.
    EXPECT_EQ(w->shpStat->width(), right(w->panMain) - w->shpStat->x() - 13);
    EXPECT_EQ(w->shpSide->height(), bottom(w->panMain) - w->shpSide->y() - 15);
    EXPECT_EQ(w->panSide->height(), bottom(w->shpSide) - w->panSide->y() - 8);
    EXPECT_EQ(w->panStat->width(), right(w->shpStat) - w->panStat->x() - 9);
    EXPECT_EQ(w->panHeaders->height(), w->panMain->height() - 32);
  };
  // Both closed after start-up: the main pane covers the shapes.
  EXPECT_EQ(w->panMain->width(), right(w->shpSide) - w->panMain->x() + 2);
  EXPECT_EQ(w->panMain->height(), bottom(w->shpStat) - w->panMain->y() + 2);
  checkRecalc();

  w->FindToolButton("Side Tool")->click();
  EXPECT_TRUE(w->PaneOpen[1]);
  // With the side pane open, the main pane ends 14 pixels past the side shape's left edge.
  EXPECT_EQ(w->panMain->width(), w->shpSide->x() - w->panMain->x() + 14);
  EXPECT_NE(w->panSide->findChild<QWidget*>("frmSideTool"), nullptr);
  EXPECT_TRUE(w->icoSideMod->isVisible());
  EXPECT_EQ(StdStr(w->labCapSideMod->text()), "Side Tool");
  checkRecalc();

  w->FindToolButton("Status Tool")->click();
  EXPECT_TRUE(w->PaneOpen[2]);
  // With the status pane open, the main pane ends 21 pixels below the status shape's top.
  EXPECT_EQ(w->panMain->height(), w->shpStat->y() - w->panMain->y() + 21);
  EXPECT_NE(w->panStat->findChild<QWidget*>("frmStatusTool"), nullptr);
  EXPECT_EQ(StdStr(w->labCapStatMod->text()), "Status Tool");
  checkRecalc();

  // The window grows: the panes follow their edges and the rules still hold.
  w->resize(1000, 760);
  // At 1000 pixels wide the side shape's right edge follows to 990, 10 pixels from the window's
  // edge.
  EXPECT_EQ(right(w->shpSide), 1000 - 10);
  EXPECT_EQ(w->panMain->width(), w->shpSide->x() - w->panMain->x() + 14);
  checkRecalc();

  w->imgMod_OnClick(w->icoSideMod);
  EXPECT_FALSE(w->PaneOpen[1]);
  // Closing the side pane brings back the closed-pane width rule.
  EXPECT_EQ(w->panMain->width(), right(w->shpSide) - w->panMain->x() + 2);
  EXPECT_FALSE(w->icoSideMod->isVisible());
  EXPECT_TRUE(w->labCapSideMod->text().isEmpty());
  EXPECT_EQ(w->FindToolButton("Side Tool")->Plugin, nullptr);
  w->imgMod_OnClick(w->icoStatMod);
  EXPECT_FALSE(w->PaneOpen[2]);
  checkRecalc();
  // Both pane tools are unloaded, so only the desktop plugin remains.
  EXPECT_EQ(host.PluginCount(), 1);

  // Index 0 and indexes above 2 open or close nothing.
  const QRect before = w->panMain->geometry();
  // Only indexes 1 and 2 name a pane, so these calls must leave the main pane's geometry
  // unchanged.
  for (int i : {0, 3, -1}) {
    w->Open_Pane(i);
    w->Close_Pane(i);
  }
  EXPECT_EQ(w->panMain->geometry(), before);
}

TEST_F(DesktopPlugin, AToolThatCannotLoadOrDockLeavesThePaneAsItWas) {
  TfrmMain* w = Open(Usual({"%RootDxPath%/ToolA.kst", "%RootDxPath%/ThrowTool.kst", "%RootDxPath%/InitFail.kst"}));
  ASSERT_NE(w, nullptr);
  TMyOutlookButton* a = w->FindToolButton("Alpha Tool");
  a->click();
  ASSERT_NE(a->Plugin, nullptr);

  // Throwing Tool breaks while docking and Failing Tool refuses to start. Each time, Alpha stays
  // docked and visible, the failed tool is unloaded, so the count stays at 2, the busy flag is
  // released, and exactly one message box names the tool.
  for (const char* tool : {"Throwing Tool", "Failing Tool"}) {
    SCOPED_TRACE(tool);
    TMyOutlookButton* bad = w->FindToolButton(tool);
    ASSERT_NE(bad, nullptr);
    const std::size_t boxes = dialogs.Calls.size();
    bad->click();
    EXPECT_EQ(bad->Plugin, nullptr);
    EXPECT_TRUE(bad->Transparent());
    EXPECT_EQ(w->CurrentButton[0], a);
    EXPECT_NE(a->Plugin, nullptr);
    EXPECT_EQ(host.PluginCount(), 2);
    QWidget* formA = w->panMain->findChild<QWidget*>("frmAlphaTool");
    ASSERT_NE(formA, nullptr);
    EXPECT_TRUE(formA->isVisible());
    EXPECT_EQ(w->panMain->findChild<QWidget*>("frmThrowingTool"), nullptr);
    EXPECT_EQ(StdStr(w->labCapMainMod->text()), " Alpha Tool ");
    EXPECT_EQ(StdStr(w->labVerMainMod->text()), " v1.5");
    EXPECT_FALSE(w->IsBusy());
    ASSERT_EQ(dialogs.Calls.size(), boxes + 1);
    EXPECT_NE(dialogs.Calls.back().Text.find(std::string("The tool '") + tool + "' could not be"),
              std::string::npos);
  }
  // The messages come in loop order, each carrying the tool's own reason.
  EXPECT_NE(dialogs.Messages()[0].find("the tool breaks while docking"), std::string::npos);
  EXPECT_NE(dialogs.Messages()[1].find("the tool refuses to start"), std::string::npos);
  EXPECT_NE(Log().find("KST EXCEPTION at TkstDeskTool.OnMessage.140: the tool breaks while docking"),
            std::string::npos);
  // The tool that broke while docking is still finalized.
  EXPECT_NE(Log().find("finalized Throwing Tool"), std::string::npos);

  // With an empty pane, a failure leaves it empty.
  w->imgMod_OnClick(w->icoMainMod);
  // With the main pane emptied first, a failure leaves the pane empty and the host holds only the
  // desktop.
  w->FindToolButton("Throwing Tool")->click();
  EXPECT_EQ(w->CurrentButton[0], nullptr);
  EXPECT_FALSE(w->icoMainMod->isVisible());
  EXPECT_TRUE(w->labCapMainMod->text().isEmpty());
  EXPECT_EQ(host.PluginCount(), 1);
}

TEST_F(DesktopPlugin, AToolHoldingTheBusyFlagKeepsOthersWaitingAndTheWindowOpen) {
  TfrmMain* w = Open(Usual({"%RootDxPath%/ToolA.kst", "%RootDxPath%/ToolB.kst"}));
  ASSERT_NE(w, nullptr);
  TMyOutlookButton* a = w->FindToolButton("Alpha Tool");
  TMyOutlookButton* b = w->FindToolButton("Beta Tool");
  a->click();
  ASSERT_NE(a->Plugin, nullptr);

  // The tool takes the desktop's busy flag; a second Hold is refused while the flag is held.
  EXPECT_EQ(a->Plugin->TakeCommand("Hold", {}).Message, "held");
  EXPECT_TRUE(w->IsBusy());
  EXPECT_EQ(StdStr(w->labTask->text()), " busy ");
  EXPECT_EQ(TextColor(w->labTask), TColorToQColor(128));
  EXPECT_NE(Log().find("App working state set to Busy."), std::string::npos);
  const std::string described = a->Plugin->TakeCommand("Describe", {}).Message;
  // The last 9 characters of the description are " busy=Yes".
  EXPECT_EQ(described.substr(described.size() - 9), " busy=Yes");
  EXPECT_EQ(a->Plugin->TakeCommand("Hold", {}).Message, "refused");

  // Another tool, the close icon and closing the window all wait, then give up with the
  // busy message.
  b->click();
  EXPECT_EQ(b->Plugin, nullptr);
  EXPECT_EQ(w->CurrentButton[0], a);
  w->imgMod_OnClick(w->icoMainMod);
  EXPECT_NE(a->Plugin, nullptr);
  w->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(host.IndexOfPlugin(desk), 0);
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>(3, " Kestrel Desktop is busy. ")));
  EXPECT_TRUE(w->IsBusy());

  // Released, everything works again; a wait ends as soon as the flag is given back.
  a->Plugin->TakeCommand("Release", {});
  EXPECT_FALSE(w->IsBusy());
  EXPECT_EQ(StdStr(w->labTask->text()), " idle ");
  EXPECT_EQ(a->Plugin->TakeCommand("Hold", {}).Message, "held");
  TvltKst* tool = a->Plugin;
  // The release is queued on the event loop, so TrySetBusy(true, true) can succeed only if its
  // wait lets that event run. The next call, made while the flag is held, fails. SetIdle gives the
  // flag back, so Beta loads with no fourth message.
  QTimer::singleShot(0, [tool] { tool->TakeCommand("Release", {}); });
  EXPECT_TRUE(w->TrySetBusy(true, true));
  EXPECT_TRUE(w->IsBusy());
  EXPECT_FALSE(w->TrySetBusy(false, false));
  w->SetIdle();
  b->click();
  EXPECT_NE(b->Plugin, nullptr);
  EXPECT_EQ(dialogs.Messages().size(), 3u);
}

namespace {
// Counters for handlers installed before the desktop opens, used to check that the desktop calls
// on to them.
int g_prevActivate = 0, g_prevDeactivate = 0;
void PrevActivate(void*) { ++g_prevActivate; }
void PrevDeactivate(void*) { ++g_prevDeactivate; }
}  // namespace

TEST_F(DesktopPlugin, ClosingUnloadsTheToolsThenTheDesktopAndGivesBackTheApplicationEvents) {
  TKstApplicationEvents& app = AppEvents();
  // The original events are kept and put back at the end, so later tests see them unchanged.
  const TKstApplicationEvents saved = app;
  app.OnActivate = {&PrevActivate, nullptr};
  app.OnDeactivate = {&PrevDeactivate, nullptr};
  g_prevActivate = g_prevDeactivate = 0;

  TfrmMain* w = Open(Usual({"%RootDxPath%/ToolA.kst", "%RootDxPath%/SideTool.kst"}));
  ASSERT_NE(w, nullptr);
  // The log gives each handler's address as 8 hex digits after "$".
  const std::string hex = IntToHex(reinterpret_cast<std::uintptr_t>(&PrevActivate), 8);
  EXPECT_NE(Log().find("Hooking into application's OnActivate event $" + hex), std::string::npos);
  EXPECT_NE(Log().find("Hooking into application's AppDeactivate event $" +
                       IntToHex(reinterpret_cast<std::uintptr_t>(&PrevDeactivate), 8)),
            std::string::npos);
  // While open, the desktop's window is the data of the application's activate event.
  EXPECT_EQ(app.OnActivate.Data, w);

  // Activate and deactivate colour the host labels and chain to the handlers before.
  const int activated = g_prevActivate, deactivated = g_prevDeactivate;
  // Deactivating calls the earlier handler and sets the host labels to the inactive caption
  // colour; activating sets them to the active pale yellow.
  app.Deactivate();
  EXPECT_EQ(g_prevDeactivate, deactivated + 1);
  EXPECT_EQ(TextColor(w->labCapHost), TColorToQColor(13166312));
  EXPECT_EQ(TextColor(w->labVerHost), TColorToQColor(13166312));
  app.Activate();
  EXPECT_EQ(g_prevActivate, activated + 1);
  EXPECT_EQ(TextColor(w->labCapHost), TColorToQColor(0xB0FFFF));

  w->FindToolButton("Alpha Tool")->click();
  w->FindToolButton("Side Tool")->click();
  // The desktop plus the two docked tools.
  ASSERT_EQ(host.PluginCount(), 3);

  // The user closes the window: the tools go, then the desktop plugin unloads itself.
  w->close();
  // The desktop unloads itself after the close, so the count is polled. desk is cleared so
  // TearDown never touches the unloaded plugin.
  EXPECT_TRUE(WaitFor([&] { return host.PluginCount() == 0; }));
  EXPECT_EQ(FindDesktopWindow(), nullptr);
  desk = nullptr;
  const std::string log = Log();
  EXPECT_LT(log.find("undocked Alpha Tool"), log.find("Plugin unloaded: Kestrel Desktop"));
  EXPECT_LT(log.find("undocked Side Tool"), log.find("Plugin unloaded: Kestrel Desktop"));
  EXPECT_NE(log.find("Restoring previously hooked into application's OnActivate event $" + hex), std::string::npos);
  EXPECT_NE(log.find("Restoring previously hooked into application's OnDeactivate event $"), std::string::npos);
  // The earlier handlers are restored exactly, with the same function and data.
  EXPECT_EQ(app.OnActivate, (TKstAppEvent{&PrevActivate, nullptr}));
  EXPECT_EQ(app.OnDeactivate, (TKstAppEvent{&PrevDeactivate, nullptr}));
  EXPECT_EQ(dialogs.Calls.size(), 0u);
  app.OnActivate = saved.OnActivate;
  app.OnDeactivate = saved.OnDeactivate;
}

TEST_F(DesktopPlugin, AHostUnloadingTheDesktopTakesItsDockedToolsFirst) {
  TfrmMain* w = Open(Usual({"%RootDxPath%/ToolA.kst"}));
  ASSERT_NE(w, nullptr);
  w->FindToolButton("Alpha Tool")->click();
  ASSERT_EQ(host.PluginCount(), 2);
  EXPECT_EQ(AppEvents().OnActivate.Data, w);
  // Unloading through the host finalizes the docked tool before the desktop's own unload line, and
  // takes the desktop off the application's events.
  Close();
  EXPECT_EQ(host.PluginCount(), 0);
  EXPECT_EQ(FindDesktopWindow(), nullptr);
  EXPECT_NE(AppEvents().OnActivate.Data, static_cast<void*>(w));
  EXPECT_LT(Log().find("finalized Alpha Tool"), Log().find("Plugin unloaded: Kestrel Desktop"));
}

TEST_F(DesktopPlugin, WindowIsFramelessAndMovedFromAnyPointThatIsNoControl) {
  TfrmMain* w = Open(Usual({"%RootDxPath%/ToolA.kst"}));
  ASSERT_NE(w, nullptr);
  w->FindToolButton("Alpha Tool")->click();
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  // The window opens at 800 by 600, which is also its minimum size.
  EXPECT_EQ(w->size(), QSize(800, 600));
  EXPECT_EQ(w->minimumSize(), QSize(800, 600));

  // Maps a control's centre into window coordinates, the frame WMNCHitTest takes.
  auto centre = [w](QWidget* c) { return c->mapTo(w, c->rect().center()); };
  struct Case {
    const char* what;
    QPoint at;
    int hit;
  } cases[] = {
      {"host caption", centre(w->labCapHost), HTCAPTION},
      {"application icon", centre(w->icoApp), HTCAPTION},
      {"window surface", QPoint(300, 40), HTCAPTION},
      {"module caption", centre(w->labCapMainMod), HTCAPTION},
      {"close image", centre(w->imgClose), HTCLIENT},
      {"minimise image", centre(w->imgMinimize), HTCLIENT},
      {"maximise image", centre(w->imgMaxRest), HTCLIENT},
      {"main module icon", centre(w->icoMainMod), HTCLIENT},
      {"main pane", centre(w->panMain), HTCLIENT},
      {"task line", centre(w->labTask), HTCLIENT},
      {"outlook bar", centre(w->OutlookBar), HTCLIENT},
      {"top left corner", QPoint(1, 1), HTTOPLEFT},
      {"right edge", QPoint(799, 300), HTRIGHT},
      {"bottom edge", QPoint(400, 599), HTBOTTOM},
      {"outside", QPoint(900, 900), HTCAPTION},
  };
  // Captions, icons and bare surface answer HTCAPTION, so dragging them moves the window. Images,
  // panes and the bar stay client areas. Points on the border give resize codes, and a point
  // outside the window also answers HTCAPTION.
  for (const Case& c : cases) EXPECT_EQ(w->WMNCHitTest(c.at), c.hit) << c.what;

  // Maximise and restore swap the picture and hint of the button.
  EXPECT_EQ(StdStr(w->imgMaxRest->Hint()), " Maximize ");
  EXPECT_EQ(StdStr(w->imgMinimize->Hint()), " Minimize ");
  EXPECT_EQ(StdStr(w->imgClose->Hint()), " Close ");
  // The same image toggles between maximised and restored, taking its picture from imgRestore or
  // imgMaximize and swapping its hint to match.
  w->imgSysMenu_OnClick(w->imgMaxRest);
  EXPECT_TRUE(w->isMaximized());
  EXPECT_EQ(StdStr(w->imgMaxRest->Hint()), " Restore ");
  EXPECT_EQ(w->imgMaxRest->Picture().toImage(), w->imgRestore->Picture().toImage());
  w->imgSysMenu_OnClick(w->imgMaxRest);
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(StdStr(w->imgMaxRest->Hint()), " Maximize ");
  EXPECT_EQ(w->imgMaxRest->Picture().toImage(), w->imgMaximize->Picture().toImage());
}
