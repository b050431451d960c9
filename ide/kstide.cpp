// kstide: the IDE stand-in. Shows the IDE main window with its menus, loads the design-time
// packages its settings file lists and calls their registration. The engine's package among
// them shows the Kestrel splash and loads the menu grabber, which puts the hooker plugins
// (the Kestrel desktop among them) into the menus.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "KstFiles.h"
#include "KstIde.h"
#include "KstIdeMainForm.h"
#include "KstIdePackages.h"
#include "KstManager.h"
#include "KstObjectInspector.h"
#include "KstRegistry.h"
#include "KstStrings.h"
#include "KstVars.h"

using namespace kst;
using namespace kst::ide;

namespace {

const char* const Usage =
    "Usage: kstide [options] [file...]\n"
    "\n"
    "The Kestrel IDE stand-in: the IDE main window in which the design-time packages, the\n"
    "menu grabber and its hooker plugins (the Kestrel desktop) run.\n"
    "\n"
    "Options:\n"
    "  --ide-version N   run as IDE product version N: 5, 6 or 7 (default 7); the design-time\n"
    "                    packages built for that version are loaded\n"
    "  --settings FILE   the settings file whose [Known Packages] section lists the\n"
    "                    design-time packages to load (default: kstide.ini beside the program)\n"
    "  --form FILE       open a form file (text or binary) in the Object Inspector\n"
    "  --load-grabber    load the menu grabber (root/Plugins/D<N>/Grabber.kst) through a\n"
    "                    plugin manager of the IDE's own, without the engine's package\n"
    "  -h, --help        show this help\n"
    "\n"
    "At start the engine's design-time package shows the Kestrel splash for three seconds\n"
    "and loads the menu grabber; it finds the installation through the registry stand-in\n"
    "($KESTREL_REGISTRY, ~/.config/kestrel/registry.ini or /etc/kestrel/registry.ini, key\n"
    "\\Software\\Veltrano\\Components\\Kestrel, value \"Root Path\"). Where none of these\n"
    "files exists, the installation that kstide belongs to is registered for this run.\n"
    "\n"
    "Files named on the command line are opened in editor tabs; a .dpr or .dpk file is\n"
    "opened as the project.\n";

// Where no registry stand-in file exists, the installation kstide belongs to is entered in
// one of its own for this run, as an installer would have entered it; an existing file is
// never overridden.
std::unique_ptr<QTemporaryDir> RegisterInstallation() {
  const char* env = std::getenv("KESTREL_REGISTRY");
  if ((env && *env) || FileExists(TRegistry::DefaultFileName())) return nullptr;
  auto dir = std::make_unique<QTemporaryDir>();
  if (!dir->isValid()) return nullptr;
  const std::string file = dir->filePath("registry.ini").toStdString();
  std::string error;
  if (!WriteFileAtomic(file,
                       "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Components\\Kestrel]\r\nRoot Path=" +
                           KstRootPath() + "\r\n",
                       &error)) {
    std::cerr << "kstide: " << error << "\n";
    return nullptr;
  }
  setenv("KESTREL_REGISTRY", file.c_str(), 1);
  return dir;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Answer --help without starting the GUI, so that it works without a display.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << Usage;
      return 0;
    }
  }

  QApplication app(argc, argv);
  bool loadGrabber = false;
  std::string settings = ChangeFileExt(ProgramPath(), ".ini");
  std::vector<std::string> files;
  std::vector<std::string> forms;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    const std::string a = args[i].toStdString();
    if (a == "--load-grabber") {
      loadGrabber = true;
    } else if (a == "--ide-version" || a == "--settings" || a == "--form") {
      if (i + 1 >= args.size()) {
        std::cerr << "kstide: " << a << " needs a value\n\n" << Usage;
        return 2;
      }
      const std::string v = args[++i].toStdString();
      if (a == "--settings") {
        settings = v;
      } else if (a == "--form") {
        forms.push_back(v);
      } else if (!SetIdeProductVersion(v)) {
        std::cerr << "kstide: unknown IDE version \"" << v << "\" (5, 6 or 7)\n";
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      std::cerr << "kstide: unknown option \"" << a << "\"\n\n" << Usage;
      return 2;
    } else {
      files.push_back(a);
    }
  }

  // Plugins that unload themselves (the desktop closed by the user) go from the event loop.
  TvltKstMan::SetDeferredCallPoster(
      [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); });

  const std::unique_ptr<QTemporaryDir> registry = RegisterInstallation();
  TIdeMainForm form;
  form.FollowLog(KstProcessLog());
  // Plugin managers created inside the IDE (the expert's) show their log in the message view.
  SetIdeLogFollower([](TLog& log, void* f) { static_cast<TIdeMainForm*>(f)->FollowLog(log); }, &form);
  TIdePackages packages;
  if (FileExists(settings)) packages.LoadFromSettings(settings, KstProcessLog());
  form.show();

  for (const std::string& f : files) {
    std::string error;
    const std::string ext = LowerCase(ExtractFileExt(f));
    const bool ok = (ext == ".dpr" || ext == ".dpk") ? form.OpenProject(f, error) : form.OpenFile(f, error);
    if (!ok) {
      std::cerr << "kstide: " << error << "\n";
      form.AddMessage(error);
    }
  }

  for (const std::string& f : forms) {
    std::string error;
    if (!form.OpenForm(f, error)) {
      std::cerr << "kstide: " << error << "\n";
      form.AddMessage(error);
    }
  }

  std::unique_ptr<TIdeGrabberHost> host;
  if (loadGrabber) {
    QTimer::singleShot(0, &form, [&] {
      host = std::make_unique<TIdeGrabberHost>();
      form.FollowLog(host->Manager().Log);
      std::string error;
      if (!host->LoadGrabber(error)) {
        std::cerr << "kstide: " << error << "\n";
        form.AddMessage(error);
      }
    });
  }

  const int rc = app.exec();
  host.reset();  // the grabber and the hookers it loaded go first, the packages after them
  // The open form's components and their editors come from the packages: they go before.
  if (form.ObjectInspector()) form.ObjectInspector()->CloseForm();
  packages.UnloadAll();
  SetIdeLogFollower(nullptr, nullptr);
  TvltKstMan::SetDeferredCallPoster(nullptr);
  return rc;
}
