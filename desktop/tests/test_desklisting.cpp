// The desktop's listing and docking decisions, asked without a window: which tools are
// listed, the text each refusal writes into the settings file, and the header and pane a
// listed tool goes to.
#include <gtest/gtest.h>

#include "kstdesk_Listing.h"

using namespace kst;

namespace {

const TDeskHost kPlugin{false, "/opt/kst/Plugins/D7/kstdesk.kst"};
const TDeskHost kProgram{true, "/opt/app/bin/ooHarborApp"};

// What the module reader finds in a good tool with these forms and values.
TvltFileInfo Tool(std::initializer_list<const char*> forms, const char* deepName = "Alpha Tool",
                  const char* group = nullptr) {
  TvltFileInfo info;
  info.IsPlugin = info.HasVersionInfo = info.HasForms = info.HasPluginInfo = true;
  for (const char* f : forms) {
    TvltBorDfm form;
    form.ObjectName = f;
    info.AsBorFile.Dfms.push_back(form);
  }
  info.PluginInfo.DeepName = deepName;
  if (group) info.PluginInfo.ExtraInfo.StrPairs.Add(std::string("App.Group=") + group);
  return info;
}

}  // namespace

TEST(DeskListing, ScanModeIsTheFourthCharacterAndDecidesWhetherTheDiskIsScanned) {
  struct Case {
    const char* setting;
    TScanMode mode;
    bool scanWithNone, scanWithSome;
  } cases[] = {
      {"smsAlways", smAlways, true, true},         {"SMSALWAYS", smAlways, true, true},
      {"smsIfNoneListed", smWhenNoneListed, true, false}, {"xyzi", smWhenNoneListed, true, false},
      {"smsNever", smNever, false, false},         {"smsa", smAlways, true, true},
      {"sms", smNever, false, false},              {"", smNever, false, false},
      // Only the fourth character is read, whatever the word says.
      {"IfNoneListed", smNever, false, false},     {"Always", smAlways, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanModeOf(c.setting), c.mode) << c.setting;
    EXPECT_EQ(ScanAfterUsualTools(ScanModeOf(c.setting), 0), c.scanWithNone) << c.setting;
    EXPECT_EQ(ScanAfterUsualTools(ScanModeOf(c.setting), 3), c.scanWithSome) << c.setting;
  }
}

TEST(DeskListing, NamesRefusedBeforeTheFileIsRead) {
  struct Case {
    const TDeskHost* host;
    const char* fileName;
    bool alreadyListed;
    const char* refusal;
  } cases[] = {
      {&kPlugin, "ToolA.kst", false, ""},
      {&kPlugin, "ToolA.kst", true, "Already pre-loaded."},
      {&kPlugin, "kstdesk.kst", false, "Plugin filename begins with 'kstdesk'."},
      {&kPlugin, "KSTDESKextra.kst", false, "Plugin filename begins with 'kstdesk'."},
      {&kPlugin, "kstdesk.kst", true, "Already pre-loaded."},  // the first reason wins
      {&kPlugin, "ooHarborAppTool.kst", false, ""},
      {&kProgram, "ooHarborApp.ini", false, "Plugin filename begins with 'ooHarborApp'."},
      {&kProgram, "OOHARBORAPPtool.kst", false, "Plugin filename begins with 'ooHarborApp'."},
      {&kProgram, "kstdesk.kst", false, ""},  // the program lists the desktop plugin's kin
      {&kProgram, "ToolA.kst", true, "Already pre-loaded."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefusalBeforeReading(*c.host, c.fileName, c.alreadyListed), c.refusal)
        << c.fileName << (c.host->program ? " (program)" : " (plugin)");
  // A program without a file name refuses nothing by name.
  EXPECT_EQ(RefusalBeforeReading(TDeskHost{true, ""}, "anything.kst", false), "");
}

TEST(DeskListing, ReaderResultsDecideListingGroupPaneAndCaption) {
  TvltFileInfo notPlugin = Tool({"MainPane"}), noVersion = Tool({"MainPane"}), noForms = Tool({}),
               noInfo = Tool({"MainPane"});
  notPlugin.IsPlugin = false;
  noVersion.HasVersionInfo = false;
  noForms.HasForms = false;
  noInfo.HasPluginInfo = false;
  const TKstMethodResult read = smrOk;
  const TKstMethodResult unreadable = TKstMethodResult::Fail("/x/Garbage.kst: not a library");
  struct Case {
    const char* what;
    TKstMethodResult read;
    TvltFileInfo info;
    bool listed;
    const char* refusal;
    int pane;
    const char* group;
    const char* caption;
  } cases[] = {
      {"unreadable", unreadable, Tool({"MainPane"}), false,
       "Failed getting info via PEInfoLib: /x/Garbage.kst: not a library", 0, "", ""},
      {"not a plugin", read, notPlugin, false, "Failed validating info obtained via PEInfoLib.", 0, "", ""},
      {"no version", read, noVersion, false, "Failed validating info obtained via PEInfoLib.", 0, "", ""},
      {"no forms", read, noForms, false, "Failed validating info obtained via PEInfoLib.", 0, "", ""},
      {"no plugin form", read, noInfo, false, "Failed validating info obtained via PEInfoLib.", 0, "", ""},
      {"main", read, Tool({"MainPane"}), true, "", dpMain, "Main Panes", "Alpha Tool"},
      {"no pane form", read, Tool({"Other"}), true, "", dpMain, "Main Panes", "Alpha Tool"},
      {"side", read, Tool({"sidepane"}), true, "", dpSide, "Side Panes", "Alpha Tool"},
      {"status", read, Tool({"Other", "STATPANE"}), true, "", dpStatus, "Status Panes", "Alpha Tool"},
      {"the last pane form wins", read, Tool({"StatPane", "SidePane", "Other"}), true, "", dpSide,
       "Side Panes", "Alpha Tool"},
      {"own group, trimmed", read, Tool({"SidePane"}, "Alpha Tool", "  project tools "), true, "", dpSide,
       "project tools", "Alpha Tool"},
      {"blank group", read, Tool({"StatPane"}, "Alpha Tool", "   "), true, "", dpStatus, "Status Panes",
       "Alpha Tool"},
      {"no deep name", read, Tool({"MainPane"}, ""), true, "", dpMain, "Main Panes", "ToolA.kst"},
  };
  for (const Case& c : cases) {
    const TToolListing l = ListingOf("ToolA.kst", c.read, c.info);
    EXPECT_EQ(l.listed, c.listed) << c.what;
    EXPECT_EQ(l.refusal, c.refusal) << c.what;
    if (!c.listed) continue;
    EXPECT_EQ(l.pane, c.pane) << c.what;
    EXPECT_EQ(l.group, c.group) << c.what;
    EXPECT_EQ(l.caption, c.caption) << c.what;
  }
}

TEST(DeskListing, DockingOpensAndClosesOnlyTheSideAndStatusPanes) {
  struct Case {
    int pane;
    bool open, opensOnDock, closesOnUndock;
  } cases[] = {
      {dpMain, true, false, false},  {dpMain, false, false, false}, {dpSide, false, true, true},
      {dpSide, true, false, true},   {dpStatus, false, true, true}, {dpStatus, true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DockOpensPane(c.pane, c.open), c.opensOnDock) << c.pane << c.open;
    EXPECT_EQ(UndockClosesPane(c.pane), c.closesOnUndock) << c.pane;
  }
  struct Click {
    bool current, running, hasPath, loads;
  } clicks[] = {
      {false, false, true, true},   // another pane's tool, or none yet
      {true, true, true, false},    // the pane's running tool: nothing to do
      {true, false, true, true},    // the pane's tool that went away: loaded again
      {false, true, true, true},    // running but no longer the pane's tool
      {false, false, false, false}, // a button without a file
  };
  for (const Click& c : clicks)
    EXPECT_EQ(ClickLoadsTool(c.current, c.running, c.hasPath), c.loads) << c.current << c.running << c.hasPath;
}

TEST(DeskListing, SettingsPathsAndLines) {
  EXPECT_EQ(UsualToolPath("/abs/ToolA.kst", "/opt/kst/Plugins/D7/kstdesk.ini"), "/abs/ToolA.kst");
  EXPECT_EQ(UsualToolPath("Dx/ToolA.kst", "/opt/kst/Plugins/D7/kstdesk.ini"), "/opt/kst/Plugins/D7/Dx/ToolA.kst");
  EXPECT_EQ(ScanFolder(kProgram), "/opt/app/bin/");
  EXPECT_EQ(ToolPathKey("/nowhere/a/../b/./ToolA.kst"), "/nowhere/b/ToolA.kst");
  EXPECT_EQ(ToolFileOnDisk("/nowhere/ToolA.kst"), "/nowhere/ToolA.kst");
  EXPECT_EQ(SettingsLine("first\r\nsecond\nthird"), "first  second third");
}
