/*
 * Runs the engine package's IDE expert from StartTimer onward. The start timer calls
 * Load_IDE_Grabber, which reads the IDE's product version, finds the root and plugins folders
 * through the registry and creates one plugin manager. It then shows the about box as a splash,
 * adds the Help menu item and loads the grabber. Every step runs inside Guarded, so an exception
 * becomes a message box naming the step instead of leaving the event loop. ShowAboutBox,
 * Close_Splash and the Help item share AboutBox and the splash timer. Unload_Plugins_And_Manager,
 * also run by the destructor, takes all of it down again.
 */
#include "vltKSTdu_Expert.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <stdexcept>

#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstGuard.h"
#include "KstIde.h"
#include "KstManager.h"
#include "KstQtText.h"
#include "KstRegistry.h"
#include "KstStrings.h"

namespace kst::ide {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A folder as the registry gives it: Windows separators turned, a trailing separator added,
// doubled separators reduced. An empty value stays empty (no folder at all).
std::string FolderOf(std::string value) {
  // Example: "C:\Kst\" becomes "C:/Kst/", then "C:/Kst//" once the separator is added, and is
  // reduced back to "C:/Kst/".
  value = Trim(value);
  if (value.empty()) return {};
  for (char& c : value)
    if (c == '\\') c = '/';
  value += "/";
  // Each pass erases one slash of the first pair, so a run of any length ends as a single slash, a
  // leading pair included.
  for (std::size_t p; (p = value.find("//")) != std::string::npos;) value.erase(p, 1);
  return value;
}

}  // namespace

// A function-local static, so the pointer is there from the first call on; handing out a reference
// lets the package's unit set and clear it, while Expert only reads it.
TExpertObject*& ExpertRef() {
  static TExpertObject* expert = nullptr;
  return expert;
}

TExpertObject* Expert() { return ExpertRef(); }

TExpertObject::TExpertObject() = default;

// When the package unit has already unloaded, this second run finds Manager and both timers null,
// and the item pointer has been cleared by QPointer.
TExpertObject::~TExpertObject() { Unload_Plugins_And_Manager(); }

template <class Body>
void TExpertObject::Guarded(const char* operation, Body&& body) {
  try {
    body();
  } catch (...) {
    const std::string text = std::string("EXCEPTION AT vltKSTdu_Expert.TExpertObject.") + operation + ":  " +
                             KstCurrentExceptionMessage();
    try {
      Dialogs().MessageBox(IdeMainForm(), text, StdStr(QApplication::applicationName()), MB_OK);
    } catch (...) {
      // the IDE keeps running whatever the box does
    }
  }
}

void TExpertObject::InfoBox(const std::string& text) const {
  Dialogs().MessageBox(IdeMainForm(), text, Caption, MB_OK | MB_ICONINFORMATION);
}

void TExpertObject::StartTimer() {
  Guarded("StartTimer", [&] {
    // A second call keeps the running timer; the timer repeats until Load_IDE_Grabber stops it.
    if (tmrStart_) return;
    tmrStart_ = new QTimer();
    tmrStart_->setObjectName("tmrStart");
    tmrStart_->setInterval(StartDelay);
    QObject::connect(tmrStart_, &QTimer::timeout, [this] { Load_IDE_Grabber(); });
    tmrStart_->start();
  });
}

bool TExpertObject::GetInfoFromRegistry() {
  bool found = false;
  Guarded("GetInfoFromRegistry", [&] {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(RegKey)) {
      InfoBox("Registry key " + Quoted(RegKey) + " could not be open.");
      return;
    }
    RootDir = FolderOf(reg.ReadString(RootPathValue));
    if (RootDir.empty() || !DirectoryExists(RootDir)) {
      InfoBox("Kst Root folder " + Quoted(RootDir) + " not found.");
      return;
    }
    PluginsDir = RootDir.empty() ? std::string() : FolderOf(RootDir + "Plugins/D" + std::string(1, IdeVersion));
    if (PluginsDir.empty() || !DirectoryExists(PluginsDir)) {
      InfoBox("Built-in plugins folder " + Quoted(PluginsDir) + " not found.");
      return;
    }
    found = true;
  });
  return found;
}

void TExpertObject::Load_IDE_Grabber() {
  Guarded("Load_IDE_Grabber", [&] {
    // The timer goes first, so that it cannot fire a second time.
    if (tmrStart_) {
      // deleteLater, not delete: this runs inside the timer's own timeout slot, and the timer must
      // outlive the signal it is emitting.
      tmrStart_->stop();
      tmrStart_->disconnect();
      tmrStart_->deleteLater();
      tmrStart_ = nullptr;
    }
    auto info = std::make_unique<TExpertVersionInfo>();
    std::string error;
    if (!IdeReadProductVersion(IdeProgramPath(), info->ProductVersion, error)) throw std::runtime_error(error);
    // Only the first character counts: a product version "7.0" gives '7', and an empty one gives
    // 0.
    IdeVersion = info->ProductVersion.empty() ? '\0' : info->ProductVersion[0];
    VersionInfo = std::move(info);

    // The registry is read on every run, but a manager is made only once.
    if (!GetInfoFromRegistry() || Manager) return;
    Manager = std::make_unique<TvltKstMan>(nullptr, "ENUS");
    Manager->SetDeepName("Design-time GlobalManager.");
    // With IdeVersion '7' the dump file is named "D7 IDE.log".
    Manager->Log.DumpFile = "%PluginsPath%/D" + std::string(1, IdeVersion) + " IDE.log";
    Manager->Log.DumpOn = true;
    Manager->SetPluginFolder(PluginsDir);
    Manager->SetServiceFolder(PluginsDir);
    IdeFollowLog(Manager->Log);

    const std::string grabber = PluginsDir + GrabberFile;
    if (!FileExists(grabber)) {
      InfoBox("IDE Grabber not available:\r\n\r\n" + grabber);
      return;
    }
    // The splash comes up before the grabber loads; a failed grabber load is only logged.
    ShowAboutBox(true);
    Add_About_Item();
    TvltKst* plugin = nullptr;
    const TKstMethodResult r = Manager->LoadPlugin(false, grabber, plugin);
    if (!r.Success) Manager->LogIt(r.Message, lkException);
  });
}

void TExpertObject::ShowAboutBox(bool Splash) {
  Guarded("ShowAboutBox", [&] {
    if (!Manager) return;
    if (!AboutBox) {
      TvltKst* plugin = nullptr;
      // The plugin is loaded once and kept in AboutBox until the modal path below, Close_Splash or
      // the final unload clears it.
      const TKstMethodResult loaded = Manager->LoadPlugin(false, PluginsDir + AboutBoxFile, plugin);
      if (!loaded.Success || !plugin) {
        Manager->LogIt(loaded.Message, lkException);
        return;
      }
      AboutBox = plugin;
    }
    AboutBox->LoadedByHookerHost = true;
    if (tmrSplash_) tmrSplash_->stop();  // a box asked for during the splash replaces it
    const TKstMethodResult shown = AboutBox->TakeCommand("OpenAboutBox", {ProductVersionText, Splash});
    if (Splash && shown.Success) {
      if (!tmrSplash_) {
        tmrSplash_ = new QTimer();
        tmrSplash_->setObjectName("tmrSplash");
      }
      // Disconnecting first keeps a repeated splash from connecting Close_Splash twice.
      tmrSplash_->disconnect();
      tmrSplash_->setInterval(SplashTime);
      QObject::connect(tmrSplash_, &QTimer::timeout, [this] { Close_Splash(); });
      tmrSplash_->start();
      return;
    }
    // The modal box has been closed, or the box could not be shown: the plugin goes now,
    // so that no box is left behind without a timer to take it away.
    if (!shown.Success) Manager->LogIt(shown.Message, lkException);
    TvltKst* box = AboutBox;
    AboutBox = nullptr;
    Manager->UnloadPlugin(box);
  });
}

void TExpertObject::Close_Splash() {
  Guarded("Close_Splash", [&] {
    if (tmrSplash_) {
      tmrSplash_->stop();
      tmrSplash_->disconnect();
    }
    if (AboutBox && Manager) {
      TvltKst* box = AboutBox;
      AboutBox = nullptr;
      // Unloaded only while the manager still lists it, since the plugin may already have gone
      // another way.
      if (Manager->IndexOfPlugin(box) >= 0) Manager->UnloadPlugin(box);
    }
  });
}

void TExpertObject::Add_About_Item() {
  // The about box on demand: an item of the IDE's Help menu, after the IDE's own About.
  QWidget* form = IdeMainForm();
  QAction* help = FindMenuItem(form, "HelpMenu");
  // Nothing is added without a Help menu, or when the item already exists, so repeated grabber
  // loads still give a single item.
  if (!help || !help->menu() || aboutItem_) return;
  auto* item = new QAction("About &Kestrel...", help->menu());
  item->setObjectName("KestrelAboutItem");
  QObject::connect(item, &QAction::triggered, [this] { ShowAboutBox(false); });
  help->menu()->addAction(item);
  aboutItem_ = item;
}

void TExpertObject::Unload_Plugins_And_Manager() {
  Guarded("Unload_Plugins_And_Manager", [&] {
    delete aboutItem_.data();
    if (Manager) {
      // Newest first; the about box is skipped here and unloaded last.
      for (int i = Manager->PluginCount() - 1; i >= 0; --i) {
        if (i >= Manager->PluginCount()) continue;  // a finalisation took others with it
        TvltKst* p = Manager->Plugins(i);
        if (p != AboutBox) Manager->UnloadPlugin(p);
      }
      if (AboutBox) {
        TvltKst* box = AboutBox;
        AboutBox = nullptr;
        if (Manager->IndexOfPlugin(box) >= 0) Manager->UnloadPlugin(box);
      }
      VersionInfo.reset();
      Manager.reset();
    }
    delete tmrStart_;
    tmrStart_ = nullptr;
    delete tmrSplash_;
    tmrSplash_ = nullptr;
  });
}

}  // namespace kst::ide
