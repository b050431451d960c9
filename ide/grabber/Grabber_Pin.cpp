// Grabber.kst, the IDE menu grabber: reads the hooker plugins listed in its settings file,
// inspects each library without running it, and gives every hooker an item in one of the
// IDE's menus. Choosing the item loads the hooker (when it is not loaded yet) and runs its
// startup command; resident hookers are loaded at once. The hookers are loaded through the
// manager that loaded the grabber.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "KstDialogs.h"
#include "KstEngine.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstIde.h"
#include "KstIniFile.h"
#include "KstQtText.h"
#include "KstResources.h"

using namespace kst;
using namespace kst::ide;

namespace {

const char* const HookersSection = "IDE Hookers";
const char* const MsgNoMainForm = "Delphi IDE main form not found.";
const char* const MsgNoMenu = "Delphi IDE menu not found.";
const char* const MsgNoPackages = "This plugin is required to be compiled using packages.";
const std::size_t InitialHookSlots = 30;
const std::uintmax_t MaxHookerFileSize = 256u * 1024u * 1024u;

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The yes/no values of the ExtraInfo pairs: anything but these, a missing pair included, is no.
bool IsYes(const std::string& value) {
  const std::string v = UpperCase(Trim(value));
  return v == "Y" || v == "YES" || v == "T" || v == "TRUE" || v == "1";
}

// A small stay-on-top window shown while the hookers are read.
class TMiniSplash : public QWidget {
 public:
  TMiniSplash()
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setObjectName("MiniSplash");
    setFixedSize(178, 20);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(" Initializing IDE Grabber ", this);
    label->setObjectName("labCaption");
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    layout->addWidget(label);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }
};

// One hooker of the settings file.
struct TvHook {
  std::string Path;
  std::uint8_t Allocation = 0;  // 1 resident, 2 transient
  TvltKst* Plugin = nullptr;
  QPointer<QAction> MenuItem;
  std::string StartupCommand;
};

class TkstGrabber;
TkstGrabber* kstGrabber = nullptr;

class TkstGrabber : public TvltKst {
  KST_CLASS(TkstGrabber)
 public:
  explicit TkstGrabber(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TkstGrabber() override {
    // The menu items belong to the module: they go with it, and with them the handlers
    // whose code lives in this library.
    for (QPointer<QAction>& a : menuItems_) delete a.data();
    if (kstGrabber == this) kstGrabber = nullptr;
  }

  void kstGrabberInitialize(TvltKst*, bool& Initialized, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    KstGuardPlain(this, "TkstGrabber.OnInitialize", &Result, [&] {
      if (!BuiltWithRunTimePackages()) {
        ShowError(MsgNoPackages);
        Initialized = false;
        Result = TKstMethodResult::Fail(MsgNoPackages);
        return;
      }
      LogIt("Showing up Grabber's splash screen.", lkTrace);
      auto splash = std::make_unique<TMiniSplash>();
      splash->show();
      splash->repaint();
      QThread::msleep(100);
      FileInfo.PathToPEInfoLib = ExtractFilePath(LibraryPath());
      Initialized = Add_Hookers();
      splash.reset();
      Result = smrOk;
    });
  }

  void kstGrabberFinalize(TvltKst*, TKstMethodResult& Result) {
    Result = smrUnexpectedError;
    // The operation is named as the initialisation's, as this module has always logged it.
    KstGuardPlain(this, "TkstGrabber.OnInitialize", &Result, [&] {
      for (int i = vHookLast; i >= 0; --i) {
        TvltKst* p = vHooks[static_cast<std::size_t>(i)].Plugin;
        // A hooker may have unloaded itself meanwhile (the desktop closed by the user).
        if (p && Manager() && Manager()->IndexOfPlugin(p) >= 0) Manager()->UnloadPlugin(p);
        vHooks[static_cast<std::size_t>(i)].Plugin = nullptr;
      }
      vHooks.clear();
      vHookLast = -1;
      Result = smrOk;
    });
  }

  // The handler of every menu item made by Add_Hookers; the item's tag is its slot.
  void MenuItem_Hooker_OnClick(QAction* Sender) {
    KstGuard(this, "TkstGrabber", "MenuItem_Hooker_OnClick", nullptr, [&](TKstStep& Step) {
      Step = 1;
      bool ok = false;
      const int tag = Sender ? Sender->data().toInt(&ok) : -1;
      if (!ok || tag < 0 || tag > vHookLast) return;
      TvHook& hook = vHooks[static_cast<std::size_t>(tag)];
      if (hook.Path.empty()) return;
      Step = 2;
      // A hooker that has been unloaded since (the desktop unloads itself when its user
      // closes it) is loaded again rather than called through a stale reference.
      bool gone = false;
      if (hook.Plugin && (!Manager() || Manager()->IndexOfPlugin(hook.Plugin) < 0)) {
        hook.Plugin = nullptr;
        gone = true;
      }
      Step = 3;
      if (!hook.Plugin && (hook.Allocation != paResident || gone)) {
        if (!FileExists(hook.Path)) {
          LogIt("Hooker plugin not available:\r\n\r\n" + hook.Path, lkException);
          return;
        }
        Step = 5;
        TvltKst* plugin = nullptr;
        const TKstMethodResult r = Manager()->LoadPlugin(false, hook.Path, plugin);
        if (!r.Success || !plugin) {
          LogIt("TkstGrabber.MenuItem_Hooker_OnClick.5:  ErrorMsg=" + r.Message, lkException);
          return;
        }
        plugin->LoadedByHookerHost = true;
        hook.Plugin = plugin;
      }
      Step = 6;
      if (hook.Plugin && !hook.StartupCommand.empty()) {
        const TKstMethodResult r = hook.Plugin->TakeCommand(hook.StartupCommand, {});
        if (!r.Success)
          LogIt("Hooker plugin " + Quoted(hook.Path) + " failed to run its startup command " +
                    Quoted(hook.StartupCommand) + ": " + r.Message,
                lkException);
      }
    });
  }

 private:
  void ShowError(const std::string& message) {
    LogIt(message, lkTrace);
    Dialogs().MessageBox(IdeMainForm(), "IDE Grabber Plugin\r\n\r\n" + message, "Error",
                         MB_OK | MB_ICONERROR);
  }

  // A key holding a path separator is a path (variables expanded); any other key names a
  // library in the grabber's own folder.
  std::string HookerPath(const std::string& key) const {
    if (key.find('\\') != std::string::npos || key.find('/') != std::string::npos)
      return ExpandIEVPath(Trim(key));
    return ChangeFileExt(ExtractFilePath(LibraryPath()) + ExtractFileName(Trim(key)), ".kst");
  }

  // Only a regular file of sensible size is read: a key naming a pipe or a device would
  // otherwise keep the IDE waiting at start-up.
  static TKstMethodResult CheckHookerFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return TKstMethodResult::Fail("\"" + path + "\" does not exist.");
    if (!fs::is_regular_file(st)) return TKstMethodResult::Fail("\"" + path + "\" is not a regular file.");
    if (fs::file_size(path, ec) > MaxHookerFileSize || ec)
      return TKstMethodResult::Fail("\"" + path + "\" is too large for a plugin library.");
    return smrOk;
  }

  // The named menu item of the IDE main form, when it sits in a menu.
  static QAction* NamedTarget(QWidget* form, const std::string& name) {
    QAction* a = FindMenuItem(form, name);
    return a && MenuOfItem(a) ? a : nullptr;
  }

  // The first separator of the second-to-last menu of the main menu bar.
  static QAction* DefaultTarget(QMenuBar* bar) {
    const QList<QAction*> menus = bar->actions();
    if (menus.size() < 2) return nullptr;
    QMenu* menu = menus[menus.size() - 2]->menu();
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (IsSeparatorItem(a)) return a;
    return nullptr;
  }

  // The hooker's "MENUBMP" bitmap, read from its file without running it; transparent where
  // it has the colour of its bottom-left pixel, unless it carries transparency of its own.
  static QIcon MenuBitmap(const std::string& path) {
    TKstResources res;
    std::string error;
    if (!ReadLibraryResources(path, res, error)) return {};
    const TKstResource* bmp = FindResource(res, rtBitmap, "MENUBMP");
    if (!bmp) return {};
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bmp->data.data()),
                            static_cast<int>(bmp->data.size())) ||
        image.isNull())
      return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!image.hasAlphaChannel()) {
      const QColor corner = image.pixelColor(0, image.height() - 1);
      pixmap.setMask(pixmap.createMaskFromColor(corner, Qt::MaskInColor));
    }
    return QIcon(pixmap);
  }

  bool Add_Hookers() {
    bool done = false;
    KstGuard(this, "TkstGrabber", "Add_Hookers", nullptr, [&](TKstStep& Step) {
      Step = 10;
      QWidget* form = IdeMainForm();
      if (!form) {
        ShowError(MsgNoMainForm);
        return;
      }
      QMenuBar* bar = FindMainMenu(form);
      if (!bar) {
        ShowError(MsgNoMenu);
        return;
      }
      Step = 20;
      if (!Manager()) throw std::runtime_error("the grabber was not loaded by a plugin manager");
      TStringList hookers;
      TIniFile(ChangeFileExt(LibraryPath(), ".ini")).ReadSectionValues(HookersSection, hookers);
      vHooks.assign(InitialHookSlots, TvHook{});
      vHookLast = -1;

      for (int i = 0; i < hookers.Count(); ++i) {
        Step = 30;
        const std::string key = Trim(hookers.Names(i));  // only the key is used
        if (key.empty()) continue;
        const std::string path = HookerPath(key);

        Step = 40;
        FileInfo.Clear();
        FileInfo.Options = {io_AsPlugin};
        FileInfo.FileName = path;
        TKstMethodResult info = CheckHookerFile(path);
        if (info.Success) info = FileInfo.Analyse();
        if (!info.Success) {
          LogIt("Grabber failed to get info from Hooker plugin " + Quoted(path) + ": " + info.Message,
                lkException);
          continue;
        }
        if (!FileInfo.IsPlugin || !FileInfo.HasVersionInfo || !FileInfo.HasForms ||
            !FileInfo.HasPluginInfo) {
          LogIt("Grabber could not find the necessary info in Hooker plugin " + Quoted(path) + ".",
                lkException);
          continue;
        }

        Step = 50;
        const TvltPluginInfo& pi = FileInfo.PluginInfo;
        const bool isHooker = IsYes(pi.ExtraInfo.StrPairs.Values("Hooker"));
        const bool loadFromMenu = IsYes(pi.ExtraInfo.StrPairs.Values("LoadFromMenu"));
        const std::string target = pi.ExtraInfo.StrPairs.Values("TargetMenu");
        const std::string caption = pi.DeepName;
        const std::string moduleName = pi.ModuleName;
        const std::string startup = pi.ExtraInfo.StartupCommand;
        LogIt("Info extracted from plugin " + Quoted(moduleName) + ":  isHooker=" + LtYesNo[isHooker] +
                  "  LoadFromMenu=" + LtYesNo[loadFromMenu] + "  TargetMenu=" + Quoted(target),
              lkTrace);
        if (!isHooker) continue;

        Step = 60;
        if (vHookLast + 1 >= static_cast<int>(vHooks.size())) vHooks.emplace_back();
        ++vHookLast;
        TvHook& slot = vHooks[static_cast<std::size_t>(vHookLast)];
        slot.Path = path;
        slot.Allocation = static_cast<std::uint8_t>(pi.ExtraInfo.Allocation);
        slot.Plugin = nullptr;
        slot.MenuItem = nullptr;
        slot.StartupCommand = startup;

        Step = 70;
        if (slot.Allocation == paResident) {
          TvltKst* plugin = nullptr;
          const TKstMethodResult r = Manager()->LoadPlugin(false, path, plugin);
          if (!r.Success) {
            slot.Plugin = nullptr;
            LogIt("Hooker " + Quoted(path) + " could not be loaded by Grabber.", lkException);
          } else if (!plugin) {
            LogIt("Pointer for hooker " + Quoted(path) + " returned as nil to Grabber.", lkException);
            continue;
          } else {
            plugin->LoadedByHookerHost = true;
            slot.Plugin = plugin;
          }
        }

        if (!loadFromMenu) continue;
        Step = 80;
        if (startup.empty()) {
          LogIt("Hooker plugin " + Quoted(path) + " is menu-based but doesn't have a startup command.",
                lkException);
          continue;
        }
        QAction* targetItem = NamedTarget(form, target);
        if (!targetItem) {
          LogIt("TargetMenu " + Quoted(target) + " for hooker plugin " + Quoted(path) +
                    " not found in IDE - default assumed.",
                lkException);
          targetItem = DefaultTarget(bar);
        }
        if (!targetItem) {
          LogIt("Defined (or default) target menu could not be found for hooker plugin " + Quoted(path) + ".",
                lkException);
          continue;
        }
        if (caption.empty()) {
          LogIt("Menu item caption " + Quoted(caption) + " for hooker plugin " + Quoted(path) +
                    " is undefined.",
                lkException);
          continue;
        }
        int index = -1;
        for (int s = 0; s <= vHookLast; ++s)
          if (vHooks[static_cast<std::size_t>(s)].Path == path) {
            index = s;
            break;
          }
        if (index < 0) {
          LogIt("Grabber failled to locate hooker plugin in internal vector: " + Quoted(path) + ".",
                lkException);
          continue;
        }

        Step = 90;
        auto* item = new QAction(QStr(caption));
        item->setObjectName(QStr(moduleName + "MenuItem"));
        item->setData(index);
        QAction* raw = item;
        QObject::connect(item, &QAction::triggered, item, [this, raw] { MenuItem_Hooker_OnClick(raw); });
        menuItems_.emplace_back(item);
        vHooks[static_cast<std::size_t>(index)].MenuItem = item;
        LogIt("Info extracted from plugin " + Quoted(moduleName) + ":  MenuItemCaption=" + Quoted(caption),
              lkTrace);

        Step = 100;
        if (QIcon icon = MenuBitmap(path); !icon.isNull()) item->setIcon(icon);

        Step = 110;
        MenuOfItem(targetItem)->insertAction(targetItem, item);
      }
      Step = 120;
      FileInfo.Clear();
      done = true;
    });
    return done;
  }

  std::vector<TvHook> vHooks;
  int vHookLast = -1;
  TvltFileInfo FileInfo;
  std::vector<QPointer<QAction>> menuItems_;
};

}  // namespace

const TClassInfo& TkstGrabber::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TkstGrabber>("TkstGrabber", &TvltKst::StaticClassInfo())
          .Method("kstGrabberInitialize", &TkstGrabber::kstGrabberInitialize)
          .Method("kstGrabberFinalize", &TkstGrabber::kstGrabberFinalize)
          .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() {
  kstGrabber = new TkstGrabber(nullptr);
  return kstGrabber;
}
