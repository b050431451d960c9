// The upgrader's plugin library as a desktop meets it: renovator.kst built into the
// installation, read by the file-information reader, loaded through a real manager
// (dlopen), docked into a real Qt panel on the offscreen platform, and driven through its
// buttons over a copy of the fixture tree. Dialogs go through the scripted seam.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstEngine.h"
#include "KstFileInfo.h"
#include "KstIniFile.h"
#include "KstQtText.h"
#include "KstTestAppFreed.h"
#include "RenovatorTestKit.h"
#include "Renovator_Diff.h"

using namespace kst;
using namespace kst::test;
namespace fs = std::filesystem;

namespace {

void TestApp() {
  kst::test::FreedTestApp("test_renovator_pane");
}

const std::string kBuilt = std::string(KST_BINARY_DIR) + "/root/Dx/renovator.kst";

// The host's side of the busy flag, recording what the pane asks.
struct THost {
  std::vector<std::pair<bool, bool>> trySetBusy;
  int setIdle = 0;
  bool refuse = false;
};
THost host;
bool HostIsBusy() { return host.refuse; }
bool HostTrySetBusy(bool show, bool wait) {
  host.trySetBusy.emplace_back(show, wait);
  return !host.refuse;
}
void HostSetIdle() { ++host.setIdle; }

template <class T = QWidget>
T* Find(const char* name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == name)
      if (auto* t = qobject_cast<T*>(w)) return t;
  return nullptr;
}

// The library copied into an installation of its own (Dx/ beside a link to the build's
// lib/), so that its settings file is written there and not into the build's root.
class RenovatorPane : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    host = THost{};
    fs::create_directories(install.path / "Dx");
    fs::create_directory_symlink(std::string(KST_BINARY_DIR) + "/root/lib", install.path / "lib");
    lib = install / "Dx/renovator.kst";
    fs::copy_file(kBuilt, lib);
    if (!settings.empty()) WriteFileAtomic(install / "Dx/renovator.ini", settings);
    Load();
  }
  void TearDown() override {
    Unload();
    window.reset();
  }
  void Load() {
    const TKstMethodResult r = man.LoadPlugin(false, lib, plugin);
    ASSERT_TRUE(r.Success) << r.Message;
    pane = Find("MainPane");
    ASSERT_NE(pane, nullptr);
  }
  void Unload() {
    if (!plugin) return;
    const TKstMethodResult r = man.UnloadPlugin(plugin);
    EXPECT_TRUE(r.Success) << r.Message;
    plugin = nullptr;
  }
  // A host window with the main panel a desktop hands over: a plain widget with an empty
  // layout without margins.
  void Dock() {
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    panel = new QWidget(window.get());
    panel->setGeometry(0, 0, 900, 700);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    window->show();
    const TKstParams params{TKstValue::Obj(panel), TKstValue::Obj(nullptr), TKstValue::Obj(nullptr),
                            TKstValue::Code(&HostIsBusy), TKstValue::Code(&HostTrySetBusy),
                            TKstValue::Code(&HostSetIdle)};
    const TKstMethodResult r = plugin->TakeMessage(MSG_DOCK, params);
    ASSERT_TRUE(r.Success) << r.Message;
    QApplication::processEvents();
  }

  template <class T = QWidget>
  T* In(const char* name) const {
    T* w = pane->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QAbstractButton* Button(const char* name) const { return In<QAbstractButton>(name); }
  std::string Text(const char* name) const {
    if (auto* l = pane->findChild<QLabel*>(name)) return StdStr(l->text());
    return StdStr(In<QAbstractButton>(name)->text());
  }
  std::string Report() const { return StdStr(In<QPlainTextEdit>("mmoReport")->toPlainText()); }
  bool ReportHas(const std::string& part) const { return Report().find(part) != std::string::npos; }
  void SetRoot(const std::string& root) { In<QLineEdit>("ediRootFolder")->setText(QStr(root)); }
  // Which of Scan, Apply, Revert, Clean Up and Diff are enabled, as "SARCD" with "-" for off.
  std::string States() const {
    std::string s;
    for (auto [name, letter] : {std::pair{"btnScan", 'S'}, {"btnApply", 'A'}, {"btnRevert", 'R'},
                                {"btnCleanUp", 'C'}, {"btnDiff", 'D'}})
      s += Button(name)->isEnabled() ? letter : '-';
    return s;
  }
  std::string Counter(int col, int row) const {
    return Text(QString("lab%1%2").arg(col).arg(row).toStdString().c_str());
  }
  bool LogHas(const std::string& part) const {
    for (const TLogEntry& e : man.Log.Entries())
      if (e.Text.find(part) != std::string::npos) return true;
    return false;
  }

  std::string settings;  // the settings file to start with (none when empty)
  TempDir install;
  std::string lib;
  TvltKstMan man{nullptr};
  TvltKst* plugin = nullptr;
  QPointer<QWidget> pane;
  std::unique_ptr<QWidget> window;
  QWidget* panel = nullptr;
  TScratch scratch{"pane"};
};

}  // namespace

TEST(RenovatorFile, TheReaderSeesAToolOfProjectToolsWithAFormNamedMainPane) {
  TvltFileInfo fi;
  fi.FileName = kBuilt;
  fi.Options = {io_AsPlugin};
  const TKstMethodResult r = fi.Analyse();
  ASSERT_TRUE(r.Success) << r.Message;
  ASSERT_TRUE(fi.HasPluginInfo);
  const TvltPluginInfo& p = fi.PluginInfo;
  EXPECT_EQ(p.ModuleClass, "TkstRenovator");
  EXPECT_EQ(p.ModuleName, "kstRenovator");
  EXPECT_EQ(p.DeepName, "Project Upgrader");
  EXPECT_EQ(p.Version, "4.0");
  EXPECT_EQ(p.Description, "Converts old projects to the last version of Kestrel.");
  EXPECT_EQ(p.About, "Veltrano Kestrel v2.2.00");
  EXPECT_EQ(p.MaxInstances, 1);
  EXPECT_TRUE(p.Commands.empty());
  EXPECT_EQ(p.ExtraInfo.AllocationName, "paTransient");
  EXPECT_EQ(p.ExtraInfo.StrPairs.Text(), "App.Group=Project Tools\r\n");
  // The desktop docks a tool into its main pane when it has a form named MainPane.
  const TvltBorDfm* dfm = fi.AsBorFile.FindObject("MainPane");
  ASSERT_NE(dfm, nullptr);
  EXPECT_EQ(dfm->ClassName, "TMainPane");
  EXPECT_FALSE(fi.Icons.empty());
}

TEST_F(RenovatorPane, StartsWithEveryControlAndOnlyScanEnabled) {
  EXPECT_EQ(StdStr(In<QLineEdit>("ediRootFolder")->text()), "%RootPath%\\Dpr\\");
  EXPECT_TRUE(In<QCheckBox>("cbxSubdirs")->isChecked());
  EXPECT_TRUE(In<QCheckBox>("cbxChgLoadPluginMustBeReviewed")->isChecked());
  EXPECT_EQ(StdStr(Button("cbxSubdirs")->text()), "Recurse SubDirectories");
  EXPECT_EQ(StdStr(Button("cbxChgLoadPluginMustBeReviewed")->text()), "Add crucial warning to lines using LoadPlugin ");
  EXPECT_EQ(Text("btnBrowse"), " Browse ");
  EXPECT_EQ(Text("btnScan"), "Scan");
  EXPECT_EQ(StdStr(Button("btnScan")->toolTip()), " Scans for files and collects necessary changes to be applied ");
  EXPECT_EQ(Text("btnApply"), " Apply ");
  EXPECT_EQ(Text("btnRevert"), " Revert ");
  EXPECT_EQ(Text("btnCleanUp"), " Clean Up ");
  EXPECT_EQ(States(), "S----");
  EXPECT_TRUE(Button("btnBrowse")->isEnabled());
  EXPECT_EQ(Text("labDoing"), "idle");
  EXPECT_TRUE(In<QPlainTextEdit>("mmoReport")->isReadOnly());
  EXPECT_EQ(In<QPlainTextEdit>("mmoReport")->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_NE(In<QProgressBar>("Gauge"), nullptr);
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Counter(c, r), "-") << c << r;
      // Folders are never found or applied: those two labels stay hidden.
      EXPECT_EQ(In<QLabel>(QString("lab%1%2").arg(c).arg(r).toStdString().c_str())->isHidden(), c == 0 && r > 0);
    }
}

TEST_F(RenovatorPane, DockedItFillsThePanelAndMessagesItDoesNotKnowFail) {
  Dock();
  EXPECT_EQ(pane->parentWidget(), panel);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(pane->geometry(), panel->rect());
  TKstMethodResult r = plugin->TakeMessage(0xD0FF, {});
  EXPECT_FALSE(r.Success);
  r = plugin->TakeMessage(MSG_UNDOCK, {});
  EXPECT_TRUE(r.Success);
  EXPECT_FALSE(pane->isVisible());
}

// Scan, Apply, Revert, Apply, Clean Up over the fixture tree: the counters, the report,
// the button states after each task, the host's busy flag around each, and the files:
// Revert gives back every byte, Clean Up leaves the new files and no backup.
TEST_F(RenovatorPane, ScanApplyRevertCleanUpFromTheButtons) {
  Dock();
  const std::string root = scratch.CopyFixtures();
  const auto before = Snapshot(root);
  SetRoot(root);

  Button("btnScan")->click();
  EXPECT_EQ(States(), "SA--D");
  EXPECT_EQ(Text("labDoing"), "idle");
  EXPECT_EQ(Text("btnScan"), "Scan");
  ASSERT_EQ(host.trySetBusy.size(), 1u);
  EXPECT_EQ(host.trySetBusy[0], std::make_pair(true, true));
  EXPECT_EQ(host.setIdle, 1);
  EXPECT_TRUE(ReportHas("Scan complete ("));
  EXPECT_TRUE(ReportHas("  PROJECT:  "));
  // The grid shows what the core counted, found files included.
  int found = 0;
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 2; ++r) {
      const std::string shown = Counter(c, r);
      if (shown != "-") {
        EXPECT_GT(std::stoi(shown), 0);
      }
    }
  found = std::stoi(Counter(1, 1));
  EXPECT_GT(found, 1);
  EXPECT_TRUE(ReportHas(std::to_string(found) + " files require upgrade."));
  EXPECT_GT(std::stoi(Counter(0, 0)), 3);  // folders scanned
  EXPECT_EQ(Counter(1, 2), "-");          // nothing applied yet

  Button("btnApply")->click();
  EXPECT_EQ(States(), "S-RCD");
  // A file that two projects share is found twice and written once.
  EXPECT_GT(std::stoi(Counter(1, 2)), 0);
  EXPECT_LE(std::stoi(Counter(1, 2)), found);
  EXPECT_TRUE(ReportHas("Appliance complete ("));
  EXPECT_EQ(host.trySetBusy.back(), std::make_pair(false, true));
  EXPECT_EQ(host.setIdle, 2);
  const auto applied = Snapshot(root);
  EXPECT_NE(applied, before);

  Button("btnRevert")->click();
  EXPECT_EQ(States(), "SA--D");
  EXPECT_TRUE(ReportHas("Reversion complete ("));
  auto reverted = Snapshot(root);
  reverted.erase(".renovator-journal");
  EXPECT_EQ(reverted, before);  // every byte back, no backup left

  Button("btnApply")->click();
  Button("btnCleanUp")->click();
  EXPECT_EQ(States(), "S---D");
  EXPECT_TRUE(ReportHas("Clean up complete ("));
  auto cleaned = Snapshot(root);
  cleaned.erase(".renovator-journal");
  auto expected = applied;
  for (auto it = expected.begin(); it != expected.end();)
    it = it->first.ends_with("_") || it->first == ".renovator-journal" ? expected.erase(it) : std::next(it);
  EXPECT_EQ(cleaned, expected);
  EXPECT_EQ(host.setIdle, 5);

  // A second scan of the upgraded tree finds nothing to do.
  Button("btnScan")->click();
  EXPECT_EQ(States(), "S----");
  EXPECT_TRUE(ReportHas("No file requires any upgrade - task finished."));
}

// Pause during a scan: the box asks "Resume ?" with Yes and Abort; Yes lets the scan
// finish, Abort ends it with "Scan aborted by user.". The press comes from the event loop
// the scan keeps running, as a user's click would.
TEST_F(RenovatorPane, PauseResumesOrAbortsTheRunningScan) {
  Dock();
  WriteOldProjects(scratch.Dir(), 40);
  SetRoot(scratch.Dir());
  struct Case {
    int answer;
    bool aborted;
  };
  for (const Case c : {Case{IDYES, false}, Case{IDABORT, true}}) {
    TKstScriptedDialogs dialogs;
    dialogs.AnswerMessage(c.answer);
    bool pressed = false;
    std::string statesWhilePaused;
    bool inputsEnabled = true;
    // Pressed once the scan runs (the scan button has become the pause button).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, pane, [&] {
      if (Text("btnScan") != "Pause") return;
      poll.stop();
      pressed = true;
      statesWhilePaused = States();
      for (const char* name : {"ediRootFolder", "cbxSubdirs", "cbxChgLoadPluginMustBeReviewed", "btnBrowse"})
        inputsEnabled = inputsEnabled && In(name)->isEnabled();
      Button("btnScan")->click();
    });
    poll.start(0);
    Button("btnScan")->click();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(statesWhilePaused, "S----");  // Pause is the only command while a scan runs
    EXPECT_FALSE(inputsEnabled);
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "  Task paused.  Resume ?  ");
    EXPECT_EQ(MessageBoxAnswers(dialogs.Calls[0].Flags), (std::vector<int>{IDYES, IDABORT}));
    EXPECT_EQ(dialogs.Unexpected, 0);
    EXPECT_EQ(ReportHas("Scan aborted by user."), c.aborted);
    EXPECT_EQ(ReportHas("Scan complete ("), !c.aborted);
    EXPECT_EQ(Text("btnScan"), "Scan");
    EXPECT_EQ(Text("labDoing"), "idle");
    EXPECT_TRUE(In<QLineEdit>("ediRootFolder")->isEnabled());
    if (!c.aborted) {
      EXPECT_EQ(States(), "SA--D");
    }
  }
}

TEST_F(RenovatorPane, RefusalsLeaveThePaneAsItWas) {
  Dock();
  // A missing root: the box names it, the host gets its flag back.
  {
    TKstScriptedDialogs dialogs;
    dialogs.AnswerMessage(IDOK);
    SetRoot(scratch.Dir() + "nowhere/");
    Button("btnScan")->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0], "Root folder does not exist: '" + scratch.Dir() + "nowhere/'");
    EXPECT_EQ(host.setIdle, 1);
    EXPECT_EQ(States(), "S----");
  }
  // A busy host: nothing happens, and no SetIdle for a flag never obtained.
  host.refuse = true;
  SetRoot(scratch.CopyFixtures());
  Button("btnScan")->click();
  EXPECT_EQ(host.setIdle, 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(States(), "S----");
}

// Browse keeps the path variables of the typed text when the chosen folder lies under the
// folder they name; another folder is taken as it is. Choosing a folder makes the last
// scan's Apply, Revert and Clean Up unavailable.
TEST_F(RenovatorPane, BrowseKeepsPathVariablesAndForgetsTheLastScan) {
  Dock();
  ScopedEnv env("KESTREL_ROOT", scratch.Dir() + "inst");
  fs::create_directories(scratch.Dir() + "inst/Dpr/Old/Deep");
  const std::string tree = scratch.CopyFixtures();
  SetRoot(tree);
  Button("btnScan")->click();
  ASSERT_EQ(States(), "SA--D");

  struct Case {
    std::string typed, chosen, result;
    bool warned;
  } cases[] = {
      {"%RootPath%\\Dpr\\", scratch.Dir() + "inst/Dpr/Old/Deep", "%RootPath%\\Dpr\\Old\\Deep\\", false},
      {"%RootPath%/Dpr", scratch.Dir() + "inst/Dpr/Old", "%RootPath%/Dpr/Old/", false},
      {"%RootPath%\\Dpr\\", tree + "Hosts", tree + "Hosts/", false},
      {"/x", scratch.Dir() + "gone", scratch.Dir() + "gone/", true},
  };
  for (const Case& c : cases) {
    TKstScriptedDialogs dialogs;
    dialogs.AnswerFolder(c.chosen);
    if (c.warned) dialogs.AnswerMessage(IDOK);
    SetRoot(c.typed);
    Button("btnBrowse")->click();
    EXPECT_EQ(StdStr(In<QLineEdit>("ediRootFolder")->text()), c.result) << c.typed;
    ASSERT_FALSE(dialogs.Calls.empty());
    EXPECT_EQ(dialogs.Calls[0].Caption, TRenovator::ExpandRootFolder(c.typed)) << "the dialog starts there";
    EXPECT_EQ(dialogs.Messages().size(), c.warned ? 1u : 0u) << c.typed;
    if (c.warned) {
      EXPECT_EQ(dialogs.Messages()[0], "Folder does not exist: '" + c.result + "'");
    }
    EXPECT_TRUE(Button("btnBrowse")->isEnabled());
    EXPECT_EQ(dialogs.Unexpected, 0);
  }
  EXPECT_EQ(States(), "S----");
}

// The viewer shows, for the file whose line is selected in the report, the diff of its
// text as it is against the text Apply writes; with no file line selected, every file.
TEST_F(RenovatorPane, DiffShowsTheSelectedFileOrAllFilesAndWritesNothing) {
  Dock();
  const std::string root = scratch.CopyFixtures();
  const auto before = Snapshot(root);
  SetRoot(root);
  Button("btnScan")->click();

  auto* memo = In<QPlainTextEdit>("mmoReport");
  // The first change line of the first file of the first project.
  QTextBlock b = memo->document()->begin();
  while (b.isValid() && !b.text().startsWith("    * ")) b = b.next();
  ASSERT_TRUE(b.isValid());
  const QString fileLine = b.previous().text();
  const std::string name = StdStr(fileLine.mid(2, fileLine.lastIndexOf("  (") - 2));
  QTextCursor cur(b);
  memo->setTextCursor(cur);
  Button("btnDiff")->click();
  QWidget* viewer = Find("frmDiff");
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  auto* files = viewer->findChild<QComboBox*>("cboFiles");
  ASSERT_NE(files, nullptr);
  const std::string rel = StdStr(files->currentText());
  EXPECT_TRUE(rel.ends_with("/" + name) || rel == name) << rel;
  const std::string shown = StdStr(viewer->findChild<QPlainTextEdit*>("mmoDiff")->toPlainText());
  EXPECT_EQ(shown.rfind("--- a/" + rel + "\n+++ b/" + rel + "\n@@ ", 0), 0u) << shown;

  // A double click on a file's line opens the viewer on that file too.
  viewer->close();
  QTextBlock last = memo->document()->lastBlock();
  while (last.isValid() && !last.text().startsWith("    * ")) last = last.previous();
  ASSERT_TRUE(last.isValid());
  memo->setTextCursor(QTextCursor(last));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &dbl);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_GT(files->currentIndex(), 0);

  // Nothing selected: every file, in the order of their paths.
  memo->moveCursor(QTextCursor::Start);
  Button("btnDiff")->click();
  EXPECT_EQ(files->currentIndex(), 0);
  EXPECT_GT(files->count(), 2);
  const std::string all = StdStr(viewer->findChild<QPlainTextEdit*>("mmoDiff")->toPlainText());
  EXPECT_NE(all.find("--- a/" + rel), std::string::npos);
  EXPECT_EQ(Snapshot(root), before);

  // A new scan closes the viewer: its texts belong to the last scan.
  Button("btnScan")->click();
  EXPECT_FALSE(viewer->isVisible());
}

class RenovatorPaneSettings : public RenovatorPane {
 protected:
  void SetUp() override {
    settings = "[MainPane]\r\nRootFolder=/some/where/\r\nSubdirs=0\r\n";
    RenovatorPane::SetUp();
  }
};

// Read when the plugin starts (a key that is missing unchecks its box), written when it
// ends.
TEST_F(RenovatorPaneSettings, ReadAtStartAndWrittenAtTheEnd) {
  EXPECT_EQ(StdStr(In<QLineEdit>("ediRootFolder")->text()), "/some/where/");
  EXPECT_FALSE(In<QCheckBox>("cbxSubdirs")->isChecked());
  EXPECT_FALSE(In<QCheckBox>("cbxChgLoadPluginMustBeReviewed")->isChecked());
  In<QLineEdit>("ediRootFolder")->setText("%RootPath%\\Other\\");
  In<QCheckBox>("cbxChgLoadPluginMustBeReviewed")->setChecked(true);
  Unload();
  const TIniFile ini(install / "Dx/renovator.ini");
  EXPECT_EQ(ini.ReadString("MainPane", "RootFolder"), "%RootPath%\\Other\\");
  EXPECT_EQ(ini.ReadString("MainPane", "Subdirs"), "0");
  EXPECT_EQ(ini.ReadString("MainPane", "chgLoadPluginMustBeReviewed"), "1");
}

// A settings file that cannot be read, or written, is named in the log; the pane keeps
// what it shows and nothing else goes wrong.
TEST_F(RenovatorPane, SettingsThatCannotBeReadOrWrittenAreLogged) {
  Unload();
  const std::string ini = install / "Dx/renovator.ini";
  auto logged = [this](const std::string& text) {
    for (const TLogEntry& e : man.Log.Entries())
      if (e.Text.find(text) != std::string::npos) return true;
    return false;
  };
  fs::remove(ini);  // the one the first unload wrote
  fs::create_symlink("/proc/self/mem", ini);  // a regular file by its looks that fails when read
  Load();
  EXPECT_TRUE(logged("Settings not read: " + ini)) << ini;
  fs::remove(ini);
  fs::create_directory(ini);
  Unload();
  EXPECT_TRUE(logged("Settings not written: " + ini)) << ini;
  EXPECT_TRUE(fs::is_directory(ini));
  EXPECT_FALSE(logged("KST EXCEPTION"));
}

TEST(RenovatorVariant, AModuleAskingForTwoInstancesIsRefusedAndMakesNoPane) {
  TestApp();
  const std::string variant = std::string(KST_BINARY_DIR) + "/tests/renovator/MaxInstances2/renovator.kst";
  TvltKstMan man(nullptr);
  TvltKst* plugin = nullptr;
  const TKstMethodResult r = man.LoadPlugin(false, variant, plugin);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(plugin, nullptr);
  EXPECT_NE(r.Message.find("Plugin has mistakenly been compiled as multi-instance."), std::string::npos) << r.Message;
  EXPECT_EQ(Find("MainPane"), nullptr);
  EXPECT_EQ(man.PluginCount(), 0);
  for (const TLogEntry& e : man.Log.Entries()) EXPECT_EQ(e.Text.find("KST EXCEPTION"), std::string::npos) << e.Text;
  EXPECT_FALSE(fs::exists(std::string(KST_BINARY_DIR) + "/tests/renovator/MaxInstances2/renovator.ini"));
}
