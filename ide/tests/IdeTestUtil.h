// Helpers of the IDE tests: an installation root in a scratch folder, the IDE main window,
// the grabber loaded through the IDE's own manager, and reading the menus back.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstIde.h"
#include "KstIdeMainForm.h"
#include "KstManager.h"
#include "KstTestApp.h"

namespace kst::test {

namespace fs = std::filesystem;

inline std::string IdeTestLib(const std::string& name) {
  return std::string(KST_IDE_TEST_DIR) + "/" + name;
}

inline void CopyInto(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

inline void WriteTextFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::string err;
  ASSERT_TRUE(WriteFileAtomic(path, text, &err)) << err;
}

inline bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pred();
}

inline std::string LogLines(const TLog& log) {
  std::string out;
  for (const TLogEntry& e : log.Entries()) out += e.Text + "\n";
  return out;
}

// The captions of a menu's items in order ("-" for a separator, "&" removed).
inline QStringList MenuCaptions(QMenu* menu) {
  QStringList out;
  if (!menu) return out;
  for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text().remove('&'));
  return out;
}

// The menu item of any menu of the window with this caption ("&" ignored), or null.
inline QAction* ItemByCaption(QWidget* form, const QString& caption) {
  for (QMenu* m : form->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->text().remove('&') == caption) return a;
  return nullptr;
}

// An installation root with the grabber in Plugins/D7 and the IDE main window open.
class IdeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    for (const char* sub : {"Dx", "Plugins/D7", "Plugins/Dx", "bin"}) fs::create_directories(dir.path / sub);
    CopyInto(KST_GRABBER, D7() + "Grabber.kst");
    TvltKstMan::SetDeferredCallPoster(
        [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); });
  }
  void TearDown() override {
    host.reset();
    form.reset();
    QCoreApplication::processEvents();
    TvltKstMan::SetDeferredCallPoster(nullptr);
  }

  std::string D7() const { return dir / "Plugins/D7/"; }
  // Copies a test library into a folder of the root (Plugins/D7 unless given).
  std::string AddLib(const std::string& name, const std::string& folder = "Plugins/D7") const {
    const std::string to = dir / (folder + "/" + name);
    CopyInto(IdeTestLib(name), to);
    return to;
  }
  // Opens the IDE window (unless a main form of the test's own is set) and loads the grabber
  // with this [IDE Hookers] section; returns whether the grabber stayed loaded.
  bool Start(const std::string& hookerLines, bool withIdeWindow = true) {
    WriteTextFile(D7() + "Grabber.ini", "[IDE Hookers]\r\n" + hookerLines);
    if (withIdeWindow) form = std::make_unique<ide::TIdeMainForm>();
    host = std::make_unique<ide::TIdeGrabberHost>();
    if (form) form->FollowLog(host->Manager().Log);  // as kstide shows it
    return host->LoadGrabber(loadError);
  }
  std::string Log() const { return LogLines(host->Manager().Log); }
  bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
  QMenu* Menu(const char* name) const { return form->findChild<QMenu*>(name); }

  TempDir dir;
  ScopedEnv env{"KESTREL_ROOT", dir.str()};
  TKstScriptedDialogs dialogs;
  std::unique_ptr<ide::TIdeMainForm> form;
  std::unique_ptr<ide::TIdeGrabberHost> host;
  std::string loadError;
};

}  // namespace kst::test
