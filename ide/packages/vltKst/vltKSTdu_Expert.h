// The IDE expert of the engine's design-time package: one second after the package has
// registered, it finds the Kestrel installation through the registry, creates a plugin
// manager inside the IDE, shows the about box as a three-second splash and loads the menu
// grabber, which brings the hooker plugins into the IDE's menus. When the package goes it
// unloads everything again.
#pragma once

#include <QAction>
#include <QPointer>

#include <memory>
#include <string>

class QTimer;

namespace kst {
class TvltKst;
class TvltKstMan;
}  // namespace kst

namespace kst::ide {

// What the expert keeps of the running IDE program's version information.
struct TExpertVersionInfo {
  std::string ProductVersion;
};

class TExpertObject {
 public:
  static constexpr int StartDelay = 1000;  // ms from registration to loading the grabber
  static constexpr int SplashTime = 3000;  // ms the about box stays as a splash
  static constexpr const char* Caption = " Veltrano Kst Design-time Package ";
  static constexpr const char* RootPathValue = "Root Path";
  static constexpr const char* GrabberFile = "Grabber.kst";
  static constexpr const char* AboutBoxFile = "aboutkst.kst";
  static constexpr const char* ProductVersionText = " v 2.2.00";

  TExpertObject();
  ~TExpertObject();
  TExpertObject(const TExpertObject&) = delete;
  TExpertObject& operator=(const TExpertObject&) = delete;

  std::string RegKey = "\\Software\\Veltrano\\Components\\Kestrel";
  std::string RootDir;     // ends in "/"
  std::string PluginsDir;  // the built-in plugins folder root/Plugins/D<version>/
  char IdeVersion = 0;     // the first character of the IDE's product version
  std::unique_ptr<TvltKstMan> Manager;
  TvltKst* AboutBox = nullptr;
  std::unique_ptr<TExpertVersionInfo> VersionInfo;

  void StartTimer();
  bool GetInfoFromRegistry();
  void Load_IDE_Grabber();
  // Splash: the box stays on top until the splash timer unloads it. Otherwise the box is
  // modal and its plugin goes as soon as the user has closed it (the About property's way).
  void ShowAboutBox(bool Splash);
  void Close_Splash();
  void Unload_Plugins_And_Manager();

  QTimer* StartTimerObject() const { return tmrStart_; }
  QTimer* SplashTimerObject() const { return tmrSplash_; }
  // The item "About Kestrel..." the expert puts into the IDE's Help menu (null before).
  QAction* AboutMenuItem() const { return aboutItem_.data(); }

 private:
  void InfoBox(const std::string& text) const;
  void Add_About_Item();
  template <class Body>
  void Guarded(const char* operation, Body&& body);

  QTimer* tmrStart_ = nullptr;
  QTimer* tmrSplash_ = nullptr;
  QPointer<QAction> aboutItem_;
};

// The package's expert: created when the package is loaded (unless another build of the
// package already runs one in this IDE), freed when it is unloaded. Null when there is none.
TExpertObject* Expert();
// Where the package keeps its expert (set when the package starts, cleared when it goes).
TExpertObject*& ExpertRef();

}  // namespace kst::ide
