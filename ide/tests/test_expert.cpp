// The engine's design-time package and its IDE expert: registration, the start timer that
// loads the grabber a second later, the about box as a three-second splash and as a modal
// box from the Help menu, the information boxes for a broken installation, and the final
// sweep. The tests fire the timers themselves (interval set to 0), never waiting them out.
#include <QKeyEvent>
#include <QPointingDevice>
#include <QLabel>

#include <dlfcn.h>

#include "IdeTestUtil.h"
#include "KstIdePackages.h"
#include "KstIdeRegistry.h"
#include "vltKSTdu_Expert.h"
#include "vltKSTdu_PropEditors.h"

using namespace kst;
using namespace kst::ide;
using namespace kst::test;

namespace {

const char* const RegKeySection = "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Components\\Kestrel]\r\n";
const char* const Caption = " Veltrano Kst Design-time Package ";

// Fires a timer now, as its interval's end would, and lets its event run.
void Fire(QTimer* timer) {
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(timer->isActive());
  timer->setInterval(0);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* ShownAboutForm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "AboutForm" && w->isVisible()) return w;
  return nullptr;
}

// Qt makes its primary input devices on demand (the key below), after the application
// object of the test program (a static); left to the exit they would outlive the list they
// are registered in.
class TInputDevices : public ::testing::Environment {
 public:
  void TearDown() override {
    delete const_cast<QPointingDevice*>(QPointingDevice::primaryPointingDevice());
    delete const_cast<QInputDevice*>(QInputDevice::primaryKeyboard());
  }
};
const auto* const InputDevices = ::testing::AddGlobalTestEnvironment(new TInputDevices);

// The modal box's animation is driven through the plugin's pause hook: no sleeping, and
// once the box waits for the user a key closes it.
bool g_keyAfterAnimation = false;
void PressKeyAfterAnimation(int) {
  if (!g_keyAfterAnimation) return;
  g_keyAfterAnimation = false;
  QTimer::singleShot(0, qApp, [] {
    if (QWidget* form = ShownAboutForm()) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(form, &key);
    }
  });
}

class Expert : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    CopyInto(KST_ABOUTKST, D7() + "aboutkst.kst");
    AddLib("HookTransient.kst");
    WriteTextFile(D7() + "Grabber.ini", "[IDE Hookers]\r\nHookTransient=\r\n");
    // The root as a Windows tool would have written it: backslashes, one doubled.
    std::string root = dir.str();
    for (char& c : root)
      if (c == '/') c = '\\';
    Registry(std::string(RegKeySection) + "Root Path=" + root + "\\\\\r\n");
    form = std::make_unique<TIdeMainForm>();
  }
  void TearDown() override {
    expert.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetIdeProductVersion("7");
    IdeFixture::TearDown();
  }
  void Registry(const std::string& text) { WriteTextFile(dir / "registry.ini", text); }
  // Starts the expert as Register does and lets the start timer expire.
  void StartAndFire() {
    expert->StartTimer();
    QTimer* start = expert->StartTimerObject();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->interval(), 1000);
    Fire(start);
    EXPECT_EQ(expert->StartTimerObject(), nullptr) << "the start timer goes before anything else";
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& c : dialogs.Calls) {
      EXPECT_EQ(c.Caption, Caption);
      EXPECT_EQ(c.Flags, MB_OK | MB_ICONINFORMATION);
      out.push_back(c.Text);
    }
    return out;
  }
  bool Loaded(const std::string& deepName) const {
    if (!expert->Manager) return false;
    for (int i = 0; i < expert->Manager->PluginCount(); ++i)
      if (expert->Manager->Plugins(i)->DeepName == deepName) return true;
    return false;
  }

  ScopedEnv registryEnv{"KESTREL_REGISTRY", (dir / "registry.ini")};
  std::unique_ptr<TExpertObject> expert = std::make_unique<TExpertObject>();
};

TEST_F(Expert, StartUpShowsTheSplashThenTheGrabbedMenuItems) {
  expert->StartTimer();
  QTimer* start = expert->StartTimerObject();
  expert->StartTimer();
  EXPECT_EQ(expert->StartTimerObject(), start) << "one start timer only";
  StartAndFire();
  EXPECT_TRUE(dialogs.Calls.empty()) << dialogs.Messages().front();

  EXPECT_EQ(expert->RootDir, dir.str() + "/");
  EXPECT_EQ(expert->PluginsDir, D7());
  EXPECT_EQ(expert->IdeVersion, '7');
  ASSERT_NE(expert->Manager, nullptr);
  EXPECT_EQ(expert->Manager->DeepName, "Design-time GlobalManager.");
  EXPECT_EQ(expert->Manager->Log.DumpFile, "%PluginsPath%/D7 IDE.log");
  EXPECT_TRUE(expert->Manager->Log.DumpOn);
  EXPECT_EQ(expert->Manager->PluginFolder, D7());
  EXPECT_EQ(expert->Manager->ServiceFolder, D7());
  EXPECT_TRUE(fs::exists(dir / "Plugins/D7 IDE.log"));

  // The splash: the about box, marked as loaded by a hooker host, for three seconds.
  ASSERT_NE(expert->AboutBox, nullptr);
  EXPECT_TRUE(expert->AboutBox->LoadedByHookerHost);
  QWidget* splash = ShownAboutForm();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->findChild<QLabel*>("labVersion")->text(), "  v 2.2.00");
  QTimer* splashTimer = expert->SplashTimerObject();
  ASSERT_NE(splashTimer, nullptr);
  EXPECT_EQ(splashTimer->interval(), 3000);
  // Meanwhile the grabber has put its hooker into the Tools menu.
  EXPECT_TRUE(Loaded("IDE Menu Grabber"));
  EXPECT_EQ(MenuCaptions(Menu("ToolsMenu")).mid(6), (QStringList{"Transient Hooker", "Configure Tools..."}));
  EXPECT_EQ(MenuCaptions(Menu("HelpMenu")), (QStringList{"Contents", "-", "About...", "About Kestrel..."}));

  Fire(splashTimer);
  EXPECT_FALSE(splashTimer->isActive());
  EXPECT_EQ(expert->AboutBox, nullptr);
  EXPECT_FALSE(Loaded("About Kst"));
  EXPECT_EQ(ShownAboutForm(), nullptr);
  EXPECT_TRUE(Loaded("IDE Menu Grabber"));
}

TEST_F(Expert, HelpMenuOpensTheBoxModallyAndUnloadsItWhenClosed) {
  StartAndFire();
  Fire(expert->SplashTimerObject());
  // The about box's library stays mapped once loaded; its pauses are taken over from here.
  void* lib = dlopen((D7() + "aboutkst.kst").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto setPause = reinterpret_cast<void (*)(void (*)(int))>(dlsym(lib, "AboutKstSetPause"));
  ASSERT_NE(setPause, nullptr);
  setPause(&PressKeyAfterAnimation);
  g_keyAfterAnimation = true;

  QAction* item = expert->AboutMenuItem();
  ASSERT_NE(item, nullptr);
  const int before = expert->Manager->PluginCount();
  item->trigger();  // returns once the key has closed the box
  EXPECT_FALSE(g_keyAfterAnimation) << "the box was shown and animated";
  EXPECT_EQ(ShownAboutForm(), nullptr);
  EXPECT_EQ(expert->AboutBox, nullptr);
  EXPECT_EQ(expert->Manager->PluginCount(), before);
  EXPECT_FALSE(expert->SplashTimerObject()->isActive()) << "a modal box has no splash timer";
  setPause(nullptr);
  dlclose(lib);
}

// The About property's dialog button in the Object Inspector takes the same way through the
// package's expert.
TEST_F(Expert, AboutPropertyOpensTheBoxModallyThroughTheExpert) {
  StartAndFire();
  Fire(expert->SplashTimerObject());
  void* lib = dlopen((D7() + "aboutkst.kst").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto setPause = reinterpret_cast<void (*)(void (*)(int))>(dlsym(lib, "AboutKstSetPause"));
  ASSERT_NE(setPause, nullptr);
  setPause(&PressKeyAfterAnimation);
  g_keyAfterAnimation = true;

  ExpertRef() = expert.get();
  TvltKst module(nullptr);
  TPropEditorAboutKst about;
  about.SetPropEntry({&module}, TvltKst::StaticClassInfo().FindProp("About"));
  const int before = expert->Manager->PluginCount();
  about.Edit();  // returns once the key has closed the box
  ExpertRef() = nullptr;
  EXPECT_FALSE(g_keyAfterAnimation) << "the box was shown and animated";
  EXPECT_EQ(ShownAboutForm(), nullptr);
  EXPECT_EQ(expert->AboutBox, nullptr) << "unloaded when closed";
  EXPECT_EQ(expert->Manager->PluginCount(), before);
  setPause(nullptr);
  dlclose(lib);
}

TEST_F(Expert, FinalSweepUnloadsEverythingAndTheManager) {
  StartAndFire();
  ItemByCaption(form.get(), "Transient Hooker")->trigger();
  EXPECT_TRUE(Loaded("Transient Hooker"));
  ASSERT_NE(expert->AboutBox, nullptr) << "still in the splash";
  expert->Unload_Plugins_And_Manager();
  EXPECT_EQ(expert->Manager, nullptr);
  EXPECT_EQ(expert->AboutBox, nullptr);
  EXPECT_EQ(expert->VersionInfo, nullptr);
  EXPECT_EQ(ShownAboutForm(), nullptr);
  EXPECT_EQ(ItemByCaption(form.get(), "Transient Hooker"), nullptr) << "the grabber's items went with it";
  EXPECT_EQ(ItemByCaption(form.get(), "About Kestrel..."), nullptr);
  EXPECT_TRUE(dialogs.Calls.empty());
}

TEST_F(Expert, BrokenInstallationsAreReportedAndTheIdeGoesOn) {
  const std::string root = dir.str();
  const struct {
    const char* what;
    std::function<void()> breakIt;
    std::string box;  // "": no box
    bool manager;
  } cases[] = {
      {"no registry key", [this] { Registry("[HKEY_LOCAL_MACHINE\\Software\\Other]\r\nRoot Path=/\r\n"); },
       "Registry key \"\\Software\\Veltrano\\Components\\Kestrel\" could not be open.", false},
      {"no Root Path value", [this] { Registry(RegKeySection); }, "Kst Root folder \"\" not found.", false},
      {"root folder missing",
       [this, root] { Registry(std::string(RegKeySection) + "Root Path=" + root + "/gone\r\n"); },
       "Kst Root folder \"" + root + "/gone/\" not found.", false},
      {"plugins folder missing", [] { SetIdeProductVersion("5"); },
       "Built-in plugins folder \"" + root + "/Plugins/D5/\" not found.", false},
      {"grabber missing", [this] { fs::remove(D7() + "Grabber.kst"); },
       "IDE Grabber not available:\r\n\r\n" + root + "/Plugins/D7/Grabber.kst", true},
      {"about box missing", [this] { fs::remove(D7() + "aboutkst.kst"); }, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(KST_GRABBER, D7() + "Grabber.kst", fs::copy_options::overwrite_existing);
    fs::copy_file(KST_ABOUTKST, D7() + "aboutkst.kst", fs::copy_options::overwrite_existing);
    SetUp();
    c.breakIt();
    dialogs.Calls.clear();
    expert = std::make_unique<TExpertObject>();
    StartAndFire();
    EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(expert->Manager != nullptr, c.manager);
    EXPECT_EQ(Loaded("IDE Menu Grabber"), c.box.empty()) << "the grabber only where all is in place";
    EXPECT_EQ(expert->AboutBox, nullptr);
    EXPECT_EQ(ShownAboutForm(), nullptr);
    expert.reset();
    form.reset();
    SetIdeProductVersion("7");
  }
}

// ---- the package as the IDE loads it ---------------------------------------------------------

class Package : public IdeFixture {
 protected:
  void TearDown() override {
    packages.UnloadAll();
    SetIdeProductVersion("7");
    IdeFixture::TearDown();
  }
  static TExpertObject* ExpertOf(const TIdePackage& p) {
    auto get = reinterpret_cast<TExpertObject* (*)()>(dlsym(p.Handle, "vltKstExpert"));
    return get ? get() : nullptr;
  }
  TIdePackages packages;
};

TEST_F(Package, EachBuildLoadsOnlyInTheIdeVersionsItIsFor) {
  const struct {
    const char* version;
    bool dp50, dp60;
  } cases[] = {{"5", true, false}, {"6", false, true}, {"7", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(SetIdeProductVersion(c.version));
    std::string e50, e60;
    EXPECT_EQ(packages.LoadPackage(KST_DP50, "", e50), c.dp50) << e50;
    EXPECT_EQ(packages.LoadPackage(KST_DP60, "", e60), c.dp60) << e60;
    const std::string refused = c.dp50 ? e60 : e50;
    EXPECT_NE(refused.find("it is built for IDE version"), std::string::npos) << refused;
    EXPECT_NE(refused.find(std::string("not for version ") + c.version), std::string::npos) << refused;
    ASSERT_EQ(packages.Packages().size(), 1u);
    TExpertObject* expert = ExpertOf(packages.Packages()[0]);
    ASSERT_NE(expert, nullptr);
    ASSERT_NE(expert->StartTimerObject(), nullptr) << "Register started the timer";
    EXPECT_EQ(expert->StartTimerObject()->interval(), 1000);
    packages.UnloadAll();
  }
}

TEST_F(Package, RegistersTheEngineAndOneExpertRunsHoweverOftenItIsLoaded) {
  TIdeRegistry& reg = TIdeRegistry::Instance();
  std::string error;
  ASSERT_TRUE(packages.LoadPackage(KST_DP60, "", error)) << error;
  EXPECT_EQ(reg.ComponentsOnPage("Veltrano"), std::vector<std::string>{"TvltKstMan"});
  std::vector<std::string> modules;
  for (const auto& m : reg.CustomModules()) {
    modules.push_back(m.ClassName);
    EXPECT_EQ(m.DesignerBase, "TCustomModule");
  }
  EXPECT_EQ(modules, (std::vector<std::string>{"TvltKstMan", "TvltKst"}));
  EXPECT_TRUE(reg.IsPropertyHidden("Integer", TvltKst::StaticClassInfo(), "Tag"));
  EXPECT_TRUE(reg.IsPropertyHidden("Integer", TvltKstMan::StaticClassInfo(), "Tag"));
  TExpertObject* first = ExpertOf(packages.Packages()[0]);
  ASSERT_NE(first, nullptr);

  // The same file again is refused; a second copy of the package registers, but the expert
  // that runs already stays the only one.
  EXPECT_FALSE(packages.LoadPackage(KST_DP60, "", error));
  EXPECT_EQ(error, "the package is loaded already");
  const std::string copy = dir / "bin/vltKst2200dp60-copy.so";
  CopyInto(KST_DP60, copy);
  ASSERT_TRUE(packages.LoadPackage(copy, "", error)) << error;
  EXPECT_EQ(ExpertOf(packages.Packages()[1]), nullptr);
  EXPECT_EQ(ExpertOf(packages.Packages()[0]), first);

  packages.UnloadAll();
  EXPECT_TRUE(reg.ComponentsOnPage("Veltrano").empty());
  EXPECT_FALSE(reg.IsPropertyHidden("Integer", TvltKst::StaticClassInfo(), "Tag"));
}

}  // namespace
