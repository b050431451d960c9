// The menu grabber inside the IDE stand-in: hookers read from its settings, inspected without
// running them, given menu items before their targets, loaded at once or on first use; every
// bad hooker logged and skipped.
#include <QMainWindow>
#include <QPainter>
#include <sys/stat.h>
#include <QPlainTextEdit>

#include "IdeTestUtil.h"
#include "KstStrings.h"
#include "kstdesk_frmMain.h"

using namespace kst;
using namespace kst::ide;
using namespace kst::test;

namespace {

class Grabber : public IdeFixture {
 protected:
  int Count(const std::string& text) const {
    const std::string log = Log();
    int n = 0;
    for (std::size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
    return n;
  }
  bool Loaded(const std::string& deepName) const {
    TvltKstMan& m = host->Manager();
    for (int i = 0; i < m.PluginCount(); ++i)
      if (m.Plugins(i)->DeepName == deepName) return true;
    return false;
  }
};

TEST_F(Grabber, HookersGetItemsBeforeTheirTargetsAndTransientOnesLoadOnFirstUse) {
  AddLib("HookTransient.kst");
  const std::string resident = AddLib("HookResident.kst", "Dx");
  AddLib("HookBackground.kst");
  // A plain key names a library of the grabber's folder; a key with a separator is a path.
  ASSERT_TRUE(Start("HookTransient=\r\n%RootDxPath%\\HookResident.kst=\r\nHookBackground=\r\n")) << loadError;

  EXPECT_TRUE(Logged("Showing up Grabber's splash screen."));
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), "MiniSplash") << "the splash is freed once the hookers are read";
  EXPECT_TRUE(Logged("Info extracted from plugin \"kstHookTransient\":  isHooker=Yes  LoadFromMenu=Yes  "
                     "TargetMenu=\"ToolsToolsItem\""));
  EXPECT_TRUE(Logged("Info extracted from plugin \"kstHookTransient\":  MenuItemCaption=\"Transient Hooker\""));
  EXPECT_TRUE(Logged("Info extracted from plugin \"kstHookResident\":  isHooker=Yes  LoadFromMenu=Yes  "
                     "TargetMenu=\"HelpAboutItem\""));
  EXPECT_EQ(MenuCaptions(Menu("ToolsMenu")),
            (QStringList{"Environment Options...", "Editor Options...", "Debugger Options...", "-",
                         "Repository...", "-", "Transient Hooker", "Configure Tools..."}));
  EXPECT_EQ(MenuCaptions(Menu("HelpMenu")), (QStringList{"Contents", "-", "Resident Hooker", "About..."}));
  EXPECT_EQ(ItemByCaption(form.get(), "Background Hooker"), nullptr) << "LoadFromMenu=No gets no item";

  // The transient hooker's item shows its MENUBMP, the magenta corner colour made transparent.
  QAction* transient = ItemByCaption(form.get(), "Transient Hooker");
  ASSERT_NE(transient, nullptr);
  ASSERT_FALSE(transient->icon().isNull());
  const QImage icon = transient->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(qAlpha(icon.pixel(0, 15)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(8, 8)), 255);
  EXPECT_TRUE(ItemByCaption(form.get(), "Resident Hooker")->icon().isNull());

  // Resident hookers are loaded at start and marked; the transient one waits for its item.
  EXPECT_TRUE(Loaded("Resident Hooker"));
  EXPECT_TRUE(Loaded("Background Hooker"));
  EXPECT_FALSE(Loaded("Transient Hooker"));
  const int before = host->Manager().PluginCount();
  transient->trigger();
  EXPECT_TRUE(Loaded("Transient Hooker"));
  EXPECT_EQ(host->Manager().PluginCount(), before + 1);
  for (int i = 0; i < host->Manager().PluginCount(); ++i) {
    TvltKst* p = host->Manager().Plugins(i);
    EXPECT_EQ(p->LoadedByHookerHost, p != host->Grabber()) << p->DeepName;
  }
  transient->trigger();  // a second click only runs the startup command again
  EXPECT_EQ(host->Manager().PluginCount(), before + 1);
  EXPECT_EQ(Count("Transient Hooker opened"), 2);
  ItemByCaption(form.get(), "Resident Hooker")->trigger();
  EXPECT_EQ(Count("Resident Hooker opened"), 1);
  EXPECT_EQ(dialogs.Calls.size(), 0u);

  // Unloading the grabber unloads its hookers, the last slot first, and takes its items.
  host->Manager().UnloadPlugin(host->Grabber());
  EXPECT_EQ(host->Manager().PluginCount(), 0);
  const std::string log = Log();
  EXPECT_LT(log.find("Background Hooker finalized"), log.find("Resident Hooker finalized"));
  EXPECT_LT(log.find("Resident Hooker finalized"), log.find("Transient Hooker finalized"));
  EXPECT_EQ(MenuCaptions(Menu("HelpMenu")), (QStringList{"Contents", "-", "About..."}));
  EXPECT_EQ(ItemByCaption(form.get(), "Transient Hooker"), nullptr);
}

TEST_F(Grabber, EveryBadHookerIsLoggedAndSkippedWhileTheOthersStillGetTheirItems) {
  for (const char* lib : {"HookTransient.kst", "HookLost.kst", "HookSilent.kst", "HookNameless.kst",
                          "NotHookerNo.kst", "NotHookerZero.kst", "NotHookerMissing.kst",
                          "HookNoRes.kst", "PlainLib.kst"})
    AddLib(lib);
  WriteTextFile(D7() + "Garbage.kst", "this is no library at all\n");
  ASSERT_EQ(::mkfifo((D7() + "Pipe.kst").c_str(), 0600), 0);  // reading it would never end
  const std::string d7 = D7();
  ASSERT_TRUE(Start("Missing=\r\nPipe=\r\nGarbage=\r\nPlainLib=\r\nHookNoRes=\r\nNotHookerNo=\r\nNotHookerZero=\r\n"
                    "NotHookerMissing=\r\nHookSilent=\r\nHookNameless=\r\nHookLost=\r\nHookTransient=\r\n"))
      << loadError;

  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"missing file", "Grabber failed to get info from Hooker plugin \"" + d7 + "Missing.kst\": \"" + d7 +
                           "Missing.kst\" does not exist."},
      {"pipe", "Grabber failed to get info from Hooker plugin \"" + d7 + "Pipe.kst\": \"" + d7 +
                   "Pipe.kst\" is not a regular file."},
      {"not a library", "Grabber failed to get info from Hooker plugin \"" + d7 + "Garbage.kst\": "},
      {"library that is no plugin",
       "Grabber could not find the necessary info in Hooker plugin \"" + d7 + "PlainLib.kst\"."},
      {"plugin without resources",
       "Grabber could not find the necessary info in Hooker plugin \"" + d7 + "HookNoRes.kst\"."},
      {"Hooker=no", "\"kstNotHookerNo\":  isHooker=No  LoadFromMenu=Yes"},
      {"Hooker=0", "\"kstNotHookerZero\":  isHooker=No  LoadFromMenu=Yes"},
      {"no pairs", "\"kstNotHookerMissing\":  isHooker=No  LoadFromMenu=No  TargetMenu=\"\""},
      {"no startup command",
       "Hooker plugin \"" + d7 + "HookSilent.kst\" is menu-based but doesn't have a startup command."},
      {"empty caption",
       "Menu item caption \"\" for hooker plugin \"" + d7 + "HookNameless.kst\" is undefined."},
      {"unknown target",
       "TargetMenu \"NoSuchItem\" for hooker plugin \"" + d7 + "HookLost.kst\" not found in IDE - default assumed."},
  };
  for (const auto& c : cases) EXPECT_TRUE(Logged(c.line)) << c.what << "\n" << Log();

  // Only the good hooker and the one with the unknown target got items; the latter went
  // before the first separator of the second-to-last menu (Window).
  EXPECT_EQ(MenuCaptions(Menu("ToolsMenu")).filter("Hooker"), QStringList{"Transient Hooker"});
  EXPECT_EQ(MenuCaptions(Menu("WindowMenu")), (QStringList{"Next Window", "Lost Hooker", "-", "Window List..."}));
  for (const char* none : {"Silent Hooker", "Declining Plugin", "Zero Plugin", "Plain Plugin"})
    EXPECT_EQ(ItemByCaption(form.get(), none), nullptr) << none;
  EXPECT_EQ(host->Manager().PluginCount(), 1) << "only the grabber is loaded";
  EXPECT_EQ(dialogs.Calls.size(), 0u);

  ItemByCaption(form.get(), "Lost Hooker")->trigger();
  EXPECT_TRUE(Logged("Lost Hooker opened"));
}

TEST_F(Grabber, WithoutAFallbackSeparatorTheHookerWithAnUnknownTargetGetsNoItem) {
  AddLib("HookLost.kst");
  AddLib("HookTransient.kst");
  // A main window whose menus have no separators and no item named ToolsToolsItem.
  QMainWindow own;
  auto* bar = own.menuBar();
  for (const char* name : {"First", "Second", "Last"}) bar->addMenu(name)->addAction(QString(name) + " item");
  SetIdeMainForm(&own);
  ASSERT_TRUE(Start("HookLost=\r\nHookTransient=\r\n", false)) << loadError;
  SetIdeMainForm(nullptr);
  const std::string d7 = D7();
  EXPECT_TRUE(Logged("Defined (or default) target menu could not be found for hooker plugin \"" + d7 +
                     "HookLost.kst\"."));
  EXPECT_TRUE(Logged("Defined (or default) target menu could not be found for hooker plugin \"" + d7 +
                     "HookTransient.kst\"."));
  for (QMenu* m : own.findChildren<QMenu*>()) EXPECT_EQ(m->actions().size(), 1);
  EXPECT_EQ(dialogs.Calls.size(), 0u);
  host.reset();
}

TEST_F(Grabber, WithoutMainFormOrMenuTheGrabberShowsItsErrorAndDoesNotStay) {
  AddLib("HookResident.kst");
  const struct {
    bool hasForm;
    const char* message;
  } cases[] = {{false, "Delphi IDE main form not found."}, {true, "Delphi IDE menu not found."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    QWidget bare;  // a main form without a menu bar
    SetIdeMainForm(c.hasForm ? &bare : nullptr);
    TKstScriptedDialogs boxes;
    EXPECT_FALSE(Start("HookResident=\r\n", false));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0], std::string("IDE Grabber Plugin\r\n\r\n") + c.message);
    EXPECT_EQ(boxes.Calls[0].Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(Logged(c.message));
    EXPECT_EQ(host->Manager().PluginCount(), 0) << "neither the grabber nor a hooker stays";
    host.reset();
    SetIdeMainForm(nullptr);
  }
}

TEST_F(Grabber, AHookerDeletedAfterStartUpIsReportedNotAvailableWhenChosen) {
  const std::string path = AddLib("HookTransient.kst");
  ASSERT_TRUE(Start("HookTransient=\r\n")) << loadError;
  fs::remove(path);
  QAction* item = ItemByCaption(form.get(), "Transient Hooker");
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_TRUE(Logged("Hooker plugin not available:\r\n\r\n" + path));
  EXPECT_EQ(host->Manager().PluginCount(), 1);

  // A library that is there again but cannot be loaded is reported with the loader's reason.
  WriteTextFile(path, "not a library any more");
  item->trigger();
  EXPECT_TRUE(Logged("TkstGrabber.MenuItem_Hooker_OnClick.5:  ErrorMsg="));
  EXPECT_EQ(host->Manager().PluginCount(), 1);
  EXPECT_EQ(dialogs.Calls.size(), 0u);
}

// The installation as kstide runs it: the real desktop plugin as the hooker, the wizard in Dx.
class GrabberDesktop : public IdeFixture {
 protected:
  void SetUp() override {
    IdeFixture::SetUp();
    CopyInto(KST_KSTDESK, D7() + "kstdesk.kst");
    CopyInto(KST_WIZARD, dir / "Dx/KstW.kst");
    WriteTextFile(D7() + "kstdesk.ini",
                  "[Options]\r\nScanForModules=smsNever\r\n\r\n[UsualModules]\r\n%RootDxPath%/KstW.kst=\r\n");
  }
  static TfrmMain* Desktop() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TfrmMain*>(w)) return f;
    return nullptr;
  }
  // PNGs of the windows for a person to look at, when KST_IDE_SHOTS names a folder.
  static void Shot(QWidget* w, const char* name) {
    if (const char* d = std::getenv("KST_IDE_SHOTS")) w->grab().save(QString(d) + "/" + name + ".png");
  }
};

TEST_F(GrabberDesktop, KestrelDesktopOpensFromTheToolsMenuWithTheWizardOnItsBar) {
  ASSERT_TRUE(Start("kstdesk=Kestrel Desktop\r\n")) << loadError;
  QMenu* tools = Menu("ToolsMenu");
  const QList<QAction*> items = tools->actions();
  const int target = static_cast<int>(items.indexOf(FindMenuItem(form.get(), "ToolsToolsItem")));
  ASSERT_GT(target, 0);
  QAction* desk = items[target - 1];
  EXPECT_EQ(desk->text(), "Kestrel Desktop");
  EXPECT_FALSE(desk->icon().isNull()) << "kstdesk carries a MENUBMP of its own";
  EXPECT_TRUE(form->MessageView()->toPlainText().contains("MenuItemCaption=\"Kestrel Desktop\""));
  Shot(form.get(), "kstide");
  if (const char* d = std::getenv("KST_IDE_SHOTS")) {
    // The window with its Tools menu drawn open below the menu title (rendered, not popped
    // up: a popup would grab the pointer).
    tools->adjustSize();
    QPixmap shot = form->grab();
    QPainter painter(&shot);
    const QRect title = form->menuBar()->actionGeometry(tools->menuAction());
    painter.drawPixmap(form->menuBar()->mapTo(form.get(), title.bottomLeft()), tools->grab());
    painter.end();
    shot.save(QString(d) + "/kstide-tools-menu.png");
  }

  desk->trigger();
  TfrmMain* w = Desktop();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(WaitUntil([w] { return w->Started(); }));
  EXPECT_NE(w->FindToolButton("Kestrel Wizard"), nullptr);
  EXPECT_EQ(w->ToolManager(), &host->Manager()) << "tools load through the IDE's manager";
  Shot(w, "kstide-desktop");

  // The user closes the desktop: it unloads itself; its item opens a fresh one afterwards.
  w->close();
  ASSERT_TRUE(WaitUntil([] { return Desktop() == nullptr; }));
  EXPECT_EQ(host->Manager().PluginCount(), 1);
  desk->trigger();
  w = Desktop();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(WaitUntil([w] { return w->Started(); }));
  EXPECT_EQ(host->Manager().PluginCount(), 2);
  EXPECT_EQ(dialogs.Calls.size(), 0u);

  host.reset();  // the IDE closes: the grabber takes the desktop with it
  QCoreApplication::processEvents();
  EXPECT_EQ(Desktop(), nullptr);
}

}  // namespace
