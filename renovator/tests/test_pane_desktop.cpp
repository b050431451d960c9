// The upgrader in the desktop as a user meets it: the bundled settings list it under
// "Project Tools" beside the wizard, a click docks it into the desktop's main pane, and a
// scan there holds the desktop's busy flag until it ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstQtText.h"
#include "KstTestAppFreed.h"
#include "RenovatorTestKit.h"
#include "kstdesk_frmMain.h"

using namespace kst;
using namespace kst::test;
namespace fs = std::filesystem;

namespace {

void TestApp() {
  kst::test::FreedTestApp("test_renovator_desktop");
}

bool WaitFor(const std::function<bool()>& pred, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pred();
}

std::string LogText(const TLog& log) {
  std::string out;
  for (const TLogEntry& e : log.Entries()) out += e.Text + "\n";
  return out;
}

// Scripted dialogs that run something of the test's while the pause box is up, as a user
// would click elsewhere before answering it.
class TWhilePaused : public TKstScriptedDialogs {
 public:
  std::function<void()> whilePaused;
  int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags) override {
    if (text.find("Task paused.") != std::string::npos && whilePaused) std::exchange(whilePaused, nullptr)();
    return TKstScriptedDialogs::MessageBox(owner, text, caption, flags);
  }
};

}  // namespace

TEST(RenovatorInDesktop, BundledSettingsListItAndItDocksScansAndHoldsTheBusyFlag) {
  TestApp();
  TempDir root;
  ScopedEnv env("KESTREL_ROOT", root.str());
  fs::create_directories(root.path / "Dx");
  fs::create_directories(root.path / "bin");
  fs::create_directory_symlink(std::string(KST_BINARY_DIR) + "/root/lib", root.path / "lib");
  for (const char* tool : {"renovator.kst", "KstW.kst"})
    fs::copy_file(std::string(KST_BINARY_DIR) + "/root/Dx/" + tool, root / (std::string("Dx/") + tool));
  // The settings files the installation ships, both desktops.
  for (const char* ini : {"/content/root/bin/ooHarborApp.ini", "/content/root/Plugins/D7/kstdesk.ini"}) {
    const TIniFile bundled(std::string(KST_SOURCE_DIR) + ini);
    EXPECT_TRUE(bundled.ValueExists("UsualModules", "%RootDxPath%/renovator.kst")) << ini;
    EXPECT_TRUE(bundled.ValueExists("UsualModules", "%RootDxPath%/KstW.kst")) << ini;
  }
  fs::copy_file(std::string(KST_SOURCE_DIR) + "/content/root/bin/ooHarborApp.ini", root / "bin/ooHarborApp.ini");

  TvltKstMan::SetDeferredCallPoster(
      [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); });
  auto w = std::make_unique<TfrmMain>(TDesktopKind::Program);
  w->HostFileName = root / "bin/ooHarborApp";
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->Started(); }));
  TMyOutlookButton* upgrader = w->FindToolButton("Project Upgrader");
  TMyOutlookButton* wizard = w->FindToolButton("Kestrel Wizard");
  ASSERT_TRUE(upgrader && wizard);
  EXPECT_EQ(StdStr(upgrader->Header()->Caption()), "Project Tools");
  EXPECT_EQ(upgrader->Header(), wizard->Header());
  EXPECT_EQ(upgrader->PaneIndex, 0);

  upgrader->click();
  ASSERT_NE(upgrader->Plugin, nullptr);
  EXPECT_EQ(StdStr(w->labCapMainMod->text()), " Project Upgrader ");
  QWidget* pane = w->panMain->findChild<QWidget*>("MainPane");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(pane->parentWidget(), w->panMain);

  // A scan in the desktop: the flag is taken while it runs and given back after it.
  TScratch scratch("desk");
  pane->findChild<QLineEdit*>("ediRootFolder")->setText(QStr(scratch.CopyFixtures()));
  bool busyWhileScanning = false;
  QTimer::singleShot(0, pane, [&] { busyWhileScanning = w->IsBusy(); });
  const std::size_t logBefore = LogText(w->Manager->Log).size();
  pane->findChild<QAbstractButton*>("btnScan")->click();
  EXPECT_TRUE(busyWhileScanning);
  EXPECT_FALSE(w->IsBusy());
  const std::string log = LogText(w->Manager->Log).substr(logBefore);
  EXPECT_NE(log.find("App working state set to Busy."), std::string::npos) << log;
  EXPECT_NE(log.find("App working state set to Idle."), std::string::npos) << log;
  const std::string report = StdStr(pane->findChild<QPlainTextEdit*>("mmoReport")->toPlainText());
  EXPECT_NE(report.find("Scan complete ("), std::string::npos);
  EXPECT_TRUE(pane->findChild<QAbstractButton*>("btnApply")->isEnabled());

  const QString dir = QString(KST_BINARY_DIR) + "/screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(w->grab().save(dir + "/desktop_renovator_scan.png"));

  // Pause, then close the desktop before answering: the desktop is busy and stays open;
  // Abort ends the scan, and the pane and the desktop go on working.
  {
    TWhilePaused dialogs;
    dialogs.AnswerMessage(IDOK);     // " Kestrel Desktop is busy. "
    dialogs.AnswerMessage(IDABORT);  // the pause box
    WriteOldProjects(scratch.Dir() + "many/", 40);
    pane->findChild<QLineEdit*>("ediRootFolder")->setText(QStr(scratch.Dir() + "many/"));
    bool closed = true;
    dialogs.whilePaused = [&] { closed = w->close(); };
    // Pressed once the scan runs (the scan button has become the pause button).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, pane, [&] {
      auto* b = pane->findChild<QAbstractButton*>("btnScan");
      if (b->text() != "Pause") return;
      poll.stop();
      b->click();
    });
    poll.start(0);
    pane->findChild<QAbstractButton*>("btnScan")->click();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{" Kestrel Desktop is busy. ", "  Task paused.  Resume ?  "}));
    EXPECT_EQ(dialogs.Unexpected, 0);
    const std::string aborted = StdStr(pane->findChild<QPlainTextEdit*>("mmoReport")->toPlainText());
    EXPECT_NE(aborted.find("Scan aborted by user."), std::string::npos);
    EXPECT_FALSE(w->IsBusy());
  }
  pane->findChild<QLineEdit*>("ediRootFolder")->setText(QStr(scratch.Dir() + "tree/"));
  pane->findChild<QAbstractButton*>("btnScan")->click();
  EXPECT_NE(StdStr(pane->findChild<QPlainTextEdit*>("mmoReport")->toPlainText()).find("Scan complete ("),
            std::string::npos);

  EXPECT_TRUE(w->close());
  w.reset();
  TvltKstMan::SetDeferredCallPoster(nullptr);
}
