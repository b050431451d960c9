// ooHarborApp, the stand-alone host of the Kestrel tools: its main window is the desktop
// with a plugin manager of its own. Its settings file (ooHarborApp.ini beside the program)
// lists the tools it shows.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KstEngine.h"
#include "KstQtText.h"
#include "kstdesk_frmMain.h"

using namespace kst;

namespace {

void Usage(FILE* out) {
  std::fputs(
      "Usage: ooHarborApp [--start TOOL] [--close-after SECONDS]\n"
      "\n"
      "Opens the Kestrel desktop: the tools listed in ooHarborApp.ini (beside the program)\n"
      "appear on the bar, grouped under headers; clicking one loads it and docks it into\n"
      "the desktop. The installation root is taken from KESTREL_ROOT, else the registry\n"
      "stand-in's \"Root Path\", else the folder above the program's bin/ folder.\n"
      "\n"
      "  --start TOOL            after start-up, start the tool whose caption or file name\n"
      "                          is TOOL (ignoring case), as a click on its button does;\n"
      "                          repeat it to start several tools in that order\n"
      "  --close-after SECONDS   close the window that many seconds after start-up (and\n"
      "                          after --start), through the normal closing path\n"
      "  -h, --help              show this text\n"
      "\n"
      "Exit status: 0 on a normal close; 1 when a tool named by --start could not be\n"
      "started; 2 on a command-line error.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> starts;
  double closeAfter = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      Usage(stdout);
      return 0;
    } else if (a == "--start" && i + 1 < argc) {
      starts.push_back(argv[++i]);
    } else if (a == "--close-after" && i + 1 < argc) {
      char* end = nullptr;
      closeAfter = std::strtod(argv[++i], &end);
      if (!end || *end || closeAfter < 0) {
        std::fprintf(stderr, "ooHarborApp: --close-after needs a number of seconds, got '%s'\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "ooHarborApp: unknown argument '%s'\n\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ooHarborApp"));
  // Plugins that ask to be unloaded are unloaded from the event loop once their code has
  // returned.
  TvltKstMan::SetDeferredCallPoster(
      [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); });

  int status = 0;
  auto* frmMain = new TfrmMain(TDesktopKind::Program);
  QObject::connect(frmMain, &TfrmMain::StartupDone, frmMain, [&] {
    QTimer::singleShot(0, frmMain, [&] {
      for (const std::string& start : starts) {
        TMyOutlookButton* btn = frmMain->FindToolButton(start);
        if (!btn) {
          std::fprintf(stderr, "ooHarborApp: no tool '%s' on the bar\n", start.c_str());
          status = 1;
          continue;
        }
        frmMain->btn_OnClick(btn);
        if (!btn->Plugin) {
          std::fprintf(stderr, "ooHarborApp: the tool '%s' could not be started\n", start.c_str());
          status = 1;
        }
      }
      if (closeAfter >= 0)
        QTimer::singleShot(static_cast<int>(closeAfter * 1000), frmMain, [frmMain] { frmMain->close(); });
    });
  });
  frmMain->show();
  const int rc = app.exec();
  delete frmMain;
  TvltKstMan::SetDeferredCallPoster(nullptr);
  return rc != 0 ? rc : status;
}
