// Helpers of the desktop tests: an installation root in a scratch folder with the test
// tools copied into it, settings files, and waiting for the event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

#include "EngineTestUtil.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstTestApp.h"
#include "kstdesk_frmMain.h"

// Readable texts in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kst::test {

namespace fs = std::filesystem;

inline std::string DeskTool(const std::string& name) {
  return std::string(KST_DESK_TOOL_DIR) + "/" + name + ".kst";
}

inline void CopyFileTo(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

inline void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::string err;
  ASSERT_TRUE(WriteFileAtomic(path, text, &err)) << err;
}

// Lets the event loop run until pred holds or ms have passed; returns pred().
inline bool WaitFor(const std::function<bool()>& pred, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pred();
}

// A section of a settings file as Name=Value lines.
inline std::vector<std::string> Section(const std::string& ini, const std::string& section) {
  TStringList lines;
  TIniFile(ini).ReadSectionValues(section, lines);
  return lines.ToVector();
}

inline bool HasSection(const std::string& ini, const std::string& section) {
  return TIniFile(ini).SectionExists(section);
}

// Every line of a log, in order, joined by newlines.
inline std::string LogText(const TLog& log) {
  std::string out;
  for (const TLogEntry& e : log.Entries()) out += e.Text + "\n";
  return out;
}

inline TfrmMain* FindDesktopWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TfrmMain*>(w)) return f;
  return nullptr;
}

// Plugins that unload themselves go from the event loop, as in a real host.
struct ScopedPoster {
  ScopedPoster() {
    TvltKstMan::SetDeferredCallPoster(
        [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); });
  }
  ~ScopedPoster() { TvltKstMan::SetDeferredCallPoster(nullptr); }
};

// An installation root: Dx/ with tools, Plugins/D7/, Plugins/Dx/, bin/.
struct DeskRoot {
  TempDir dir;
  ScopedEnv env{"KESTREL_ROOT", dir.str()};
  DeskRoot() {
    for (const char* sub : {"Dx", "Plugins/D7", "Plugins/Dx", "bin"}) fs::create_directories(dir.path / sub);
  }
  std::string operator/(const std::string& rel) const { return dir / rel; }
  // Copies the test tool <name>.kst into Dx/ (as another name when given).
  std::string AddTool(const std::string& name, const std::string& as = {}) const {
    const std::string to = dir / ("Dx/" + (as.empty() ? name + ".kst" : as));
    CopyFileTo(DeskTool(name), to);
    return to;
  }
};

// A settings file listing these usual tools, with this scan option.
inline std::string Usual(std::initializer_list<const char*> keys, const std::string& options = "smsNever") {
  std::string ini = "[Options]\r\nScanForModules=" + options + "\r\n\r\n[UsualModules]\r\n";
  for (const char* k : keys) ini += std::string(k) + "=\r\n";
  return ini;
}

// The captions of the bar's headers, in order.
inline QStringList HeaderCaptions(const TfrmMain* w) {
  QStringList out;
  for (int i = 0; i < w->OutlookBar->HeaderCount(); ++i) out << w->OutlookBar->Header(i)->Caption();
  return out;
}

}  // namespace kst::test
