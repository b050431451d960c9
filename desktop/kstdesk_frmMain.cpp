// The desktop window: its construction, start-up and closing. Its controls, frame, busy
// flag, module discovery and docking live in the kstdesk_*.cpp files beside this one.
#include "kstdesk_frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdint>

#include "DeskImages.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstResources.h"
#include "kstdesk_Internal.h"
#include "kstdesk_Listing.h"

namespace kst {

namespace {

void AppActivateThunk(void* data) { static_cast<TfrmMain*>(data)->OnAppActivate(); }
void AppDeactivateThunk(void* data) { static_cast<TfrmMain*>(data)->OnAppDeactivate(); }

std::string CodeAddress(const TKstAppEvent& e) {
  return IntToHex(reinterpret_cast<std::uintptr_t>(e.Code), 8);
}

}  // namespace

using namespace desk;

// ---- the window -------------------------------------------------------------------------

TfrmMain::TfrmMain(TDesktopKind kind, TvltKst* desktopPlugin)
    : QWidget(nullptr), kind_(kind), plugin_(kind == TDesktopKind::Plugin ? desktopPlugin : nullptr) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Kestrel Desktop"));
  if (kind_ == TDesktopKind::Program) {
    ownManager_ = std::make_unique<TvltKstMan>(nullptr, "ENUS");
    Manager = ownManager_.get();
    Manager->Name = "Manager";
    Manager->Version = "1.0";
    Manager->DeepName = kProgramTitle;
    HostFileName = OriginalExeName();
  } else if (plugin_) {
    HostFileName = plugin_->LibraryPath();
  }
  slot_ = TakeBusySlot(this);
  CreateParams();
  BuildControls();
  OnFormCreate();
}

TfrmMain::~TfrmMain() {
  // Tools docked here live in this window's panels: stop them while the panels exist.
  ReleaseTools(false);
  RestoreAppHandlers();
  LeaveBusySlot(slot_, this);
  if (ownManager_) {
    ownManager_->UnloadAllPlugins();
    Manager = nullptr;
    ownManager_.reset();
  }
}

TvltKstMan* TfrmMain::ToolManager() const {
  if (kind_ == TDesktopKind::Program) return Manager;
  return plugin_ ? plugin_->Manager() : nullptr;
}

std::string TfrmMain::SettingsFileName() const { return ChangeFileExt(HostFileName, ".ini"); }

std::string TfrmMain::HostVersion() const { return StdStr(labVerHost->text()); }

void TfrmMain::LogIt(const std::string& text, TLogKind kind) const {
  if (plugin_)
    plugin_->LogIt(text, kind);
  else if (Manager)
    Manager->LogIt(text, kind);
  else
    KstProcessLog().LogIt(text, kind);
}

void TfrmMain::CreateParams() {
  // No caption bar and no border icons: the window draws its own one-pixel border and
  // buttons, and can still be sized from its edges and moved from its surface.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setMouseTracking(true);
}

void TfrmMain::BuildControls() {
  const QFont capFont = DeskFont(19, true);
  const QFont verFont = DeskFont(11, true);
  const QFont modFont = DeskFont(15, true);
  const QColor active = TColorToQColor(clActiveCaption);

  // The pane shapes first: the main pane covers them where they meet.
  shpSide = new TDeskShape("shpSide", this);
  shpStat = new TDeskShape("shpStat", this);
  icoSideMod = new TDeskImage("icoSideMod", this);
  icoSideMod->SetHint(QStringLiteral(" Close this side paned module "));
  labCapSideMod = MakeLabel("labCapSideMod", this, DeskFont(13, true), kModuleCaption);
  panSide = new TDeskPanel("panSide", this);
  icoStatMod = new TDeskImage("icoStatMod", this);
  icoStatMod->SetHint(QStringLiteral(" Close this status paned module "));
  labCapStatMod = MakeLabel("labCapStatMod", this, DeskFont(13, true), kModuleCaption);
  panStat = new TDeskPanel("panStat", this);

  icoApp = new TDeskImage("icoApp", this);
  icoApp->setGeometry(kMargin, 6, 32, 32);
  labCapHostBack = MakeLabel("labCapHostBack", this, capFont, kShadow);
  labCapHost = MakeLabel("labCapHost", this, capFont, active);
  labVerHost = MakeLabel("labVerHost", this, verFont, active);
  for (QLabel* l : {labCapHostBack, labCapHost}) l->setText(QStringLiteral(" Kestrel Desktop "));
  labVerHost->setText(QStringLiteral(" vX.X "));
  PlaceHostLabels();

  imgMinimize = new TDeskImage("imgMinimize", this);
  imgMaxRest = new TDeskImage("imgMaxRest", this);
  imgClose = new TDeskImage("imgClose", this);
  imgMaximize = new TDeskImage("imgMaximize", this);
  imgRestore = new TDeskImage("imgRestore", this);
  for (TDeskImage* i : {imgMinimize, imgMaxRest, imgClose, imgMaximize, imgRestore}) {
    i->resize(kSysSize, kSysSize);
    i->setCursor(Qt::PointingHandCursor);
  }
  imgMinimize->SetPicture(SysButtonImage(TSysImage::Minimize, kSysSize));
  imgMinimize->SetHint(QStringLiteral(" Minimize "));
  imgMaximize->SetPicture(SysButtonImage(TSysImage::Maximize, kSysSize));
  imgMaximize->SetHint(QStringLiteral(" Maximize "));
  imgRestore->SetPicture(SysButtonImage(TSysImage::Restore, kSysSize));
  imgRestore->SetHint(QStringLiteral(" Restore "));
  // The maximise/restore button starts as "Maximize", the picture it shows.
  imgMaxRest->SetPicture(imgMaximize->Picture());
  imgMaxRest->SetHint(imgMaximize->Hint());
  imgClose->SetPicture(SysButtonImage(TSysImage::Close, kSysSize));
  imgClose->SetHint(QStringLiteral(" Close "));
  imgMaximize->hide();
  imgRestore->hide();
  for (TDeskImage* i : {imgMinimize, imgMaxRest, imgClose}) {
    i->Clickable = true;
    connect(i, &TDeskImage::Clicked, this, &TfrmMain::imgSysMenu_OnClick);
  }

  icoMainMod = new TDeskImage("icoMainMod", this);
  icoMainMod->SetHint(QStringLiteral(" Close this main paned module "));
  labCapMainModBack = MakeLabel("labCapMainModBack", this, modFont, kShadow);
  labCapMainMod = MakeLabel("labCapMainMod", this, modFont, kModuleCaption);
  labVerMainMod = MakeLabel("labVerMainMod", this, verFont, active);
  // The caption keeps room at its right end for the version label placed over it.
  labCapMainMod->setContentsMargins(0, 0, 16, 0);
  labCapMainModBack->setContentsMargins(0, 0, 16, 0);
  icoMainMod->setGeometry(kMainLeft, 50, 32, 32);
  labCapMainModBack->move(kMainLeft + 39, 55);
  labCapMainMod->move(kMainLeft + 38, 54);

  icoMainMod->Tag = 0;
  icoSideMod->Tag = 1;
  icoStatMod->Tag = 2;
  for (TDeskImage* i : {icoMainMod, icoSideMod, icoStatMod}) {
    i->Clickable = true;
    i->setCursor(Qt::PointingHandCursor);
    i->hide();
    connect(i, &TDeskImage::Clicked, this, &TfrmMain::imgMod_OnClick);
  }
  icoSideMod->resize(20, 20);
  icoStatMod->resize(20, 20);

  panMain = new TDeskPanel("panMain", this);
  panMain->SetCaption(QStringLiteral(" wait ..."));
  panMain->setGeometry(kMainLeft, kPaneTop, 640, 460);
  for (TDeskPanel* p : {panMain, panSide, panStat}) {
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
  }

  panHeaders = new TDeskPanel("panHeaders", this);
  panHeaders->SetColor(TColorToQColor(clHeader));
  panHeaders->setGeometry(kMargin, kPaneTop, kBarWidth, 400);
  OutlookBar = new TOutlookBar(panHeaders);
  OutlookBar->SetHeaderImages(QIcon(HeaderImage(false)), QIcon(HeaderImage(true)));
  OutlookBar->SetLargeImages(&ImageList32);
  auto* hl = new QVBoxLayout(panHeaders);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(OutlookBar);
  OutlookBar->hide();
  connect(OutlookBar, &TOutlookBar::Changed, this, &TfrmMain::OutlookBar_OnChange);

  labModules = MakeLabel("labModules", this, DeskFont(12), TColorToQColor(clInactiveCaption));
  labModules->setAlignment(Qt::AlignCenter);
  labModules->setText(QStringLiteral(" modules "));

  panTask = new TDeskPanel("panTask", this);
  panTask->setFocusPolicy(Qt::StrongFocus);
  imgIdle = new TDeskImage("imgIdle", panTask);
  imgBusy = new TDeskImage("imgBusy", panTask);
  for (TDeskImage* i : {imgIdle, imgBusy}) i->setGeometry(6, 4, 16, 16);
  imgIdle->SetPicture(TaskImage(false));
  imgBusy->SetPicture(TaskImage(true));
  imgIdle->SetHint(QStringLiteral(" idle "));
  imgBusy->SetHint(QStringLiteral(" busy "));
  labTask = MakeLabel("labTask", panTask, DeskFont(12, true), TColorToQColor(clTaskIdle));
  labTask->setGeometry(28, 2, 600, 20);
  labTask->setText(QStringLiteral(" idle "));
  connect(panTask, &TDeskPanel::Entered, this, &TfrmMain::panTask_OnEnter);
  setFocusProxy(panTask);

  Panes[0] = panMain;
  Panes[1] = panSide;
  Panes[2] = panStat;
  panMain->raise();
}

void TfrmMain::OnFormCreate() {
  Guarded("OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    setMinimumSize(800, 600);
    resize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    Step = 20;
    Panes[0] = panMain;
    Panes[1] = panSide;
    Panes[2] = panStat;
    WaitBudget = 100;
    ImageList32.clear();
    ImageList32.append(QIcon(DefaultToolIcon(32)));  // image 0: a tool without an icon
    UsualModules.Clear();
    PreloadedPaths.Clear();
    for (int i = 0; i < 3; ++i) CurrentButton[i] = PreviousButton[i] = nullptr;
    Step = 30;
    // The application's main icon: the running program's "MAINICON", else the icon the
    // application already shows, else the Kestrel mark.
    QPixmap appIcon;
    TKstResources res;
    std::string err;
    if (ReadLibraryResources(ProgramPath(), res, err))
      if (const TKstResource* r = FindResource(res, rtIcon, "MAINICON"))
        appIcon.loadFromData(reinterpret_cast<const uchar*>(r->data.data()),
                             static_cast<uint>(r->data.size()));
    if (appIcon.isNull() && !QApplication::windowIcon().isNull())
      appIcon = QApplication::windowIcon().pixmap(32, 32);
    if (appIcon.isNull()) appIcon = KestrelMark(32);
    icoApp->SetPicture(appIcon);
    setWindowIcon(QIcon(appIcon));
    Step = 40;
    for (QLabel* l : {labCapMainMod, labCapMainModBack, labVerMainMod}) l->clear();
    OnAppActivate();
    Step = 50;
    TKstApplicationEvents& app = AppEvents();
    if (kind_ == TDesktopKind::Plugin) {
      if (app.OnActivate.Assigned()) {
        PrevOnActivate = app.OnActivate;
        LogIt("Hooking into application's OnActivate event $" + CodeAddress(PrevOnActivate), lkTrace);
      }
      if (app.OnDeactivate.Assigned()) {
        PrevOnDeactivate = app.OnDeactivate;
        LogIt("Hooking into application's AppDeactivate event $" + CodeAddress(PrevOnDeactivate), lkTrace);
      }
    }
    app.OnActivate = {&AppActivateThunk, this};
    app.OnDeactivate = {&AppDeactivateThunk, this};
    Initialized = true;
    PlaceAnchored();
  });
}

void TfrmMain::RestoreAppHandlers() {
  TKstApplicationEvents& app = AppEvents();
  const bool ours = app.OnActivate.Data == this || app.OnDeactivate.Data == this;
  if (kind_ == TDesktopKind::Plugin && ours) {
    if (PrevOnActivate.Assigned())
      LogIt("Restoring previously hooked into application's OnActivate event $" + CodeAddress(PrevOnActivate),
            lkTrace);
    if (PrevOnDeactivate.Assigned())
      LogIt("Restoring previously hooked into application's OnDeactivate event $" +
                CodeAddress(PrevOnDeactivate),
            lkTrace);
  }
  if (app.OnActivate.Data == this) app.OnActivate = PrevOnActivate;
  if (app.OnDeactivate.Data == this) app.OnDeactivate = PrevOnDeactivate;
  PrevOnActivate = {};
  PrevOnDeactivate = {};
}

void TfrmMain::OnAppActivate() {
  Guarded("OnAppActivate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (kind_ == TDesktopKind::Plugin) PrevOnActivate();
    Step = 20;
    for (QLabel* l : {labCapHost, labVerHost}) SetTextColor(l, TColorToQColor(clActiveCaption));
  });
}

void TfrmMain::OnAppDeactivate() {
  Guarded("OnAppDeactivate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    for (QLabel* l : {labCapHost, labVerHost}) SetTextColor(l, TColorToQColor(clInactiveCaption));
    Step = 20;
    if (kind_ == TDesktopKind::Plugin) PrevOnDeactivate();
  });
}

// ---- start-up ---------------------------------------------------------------------------

void TfrmMain::panTask_OnEnter() {
  if (started_) return;
  started_ = true;
  Guarded("panTask_OnEnter", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Close_Pane(1);
    Close_Pane(2);
    showNormal();
    QCoreApplication::processEvents();
    Step = 20;
    Task("preparing interface");
    if (kind_ == TDesktopKind::Program) {
      setWindowTitle(QString::fromLatin1(kProgramTitle));
      QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kProgramTitle));
      for (QLabel* l : {labCapHost, labCapHostBack}) l->setText(QStr(std::string(" ") + kProgramTitle + " "));
      labVerHost->setText(QStr(" v" + Manager->Version));
    } else {
      labVerHost->setText(QStr(" v" + (plugin_ ? plugin_->Version : std::string()) + " "));
    }
    PlaceHostLabels();
    Step = 30;
    FileInfo.PathToPEInfoLib = ExpandIEVPath("%PluginsDxPath%");
    Step = 40;
    Open_Config_File();
    if (ScanAfterUsualTools(static_cast<TScanMode>(ScanMode), UsualCount)) Scan_for_Modules();
    Step = 50;
    TotalModules = UsualCount + ScannedCount;
    Task("checking for the Status header");
    if (TOutlookHeader* h = Find_Header(kStatusPanesGroup)) OutlookBar->MoveHeader(h, OutlookBar->HeaderCount() - 1);
    if (TOutlookHeader* h = Find_Header(kSidePanesGroup)) OutlookBar->MoveHeader(h, OutlookBar->HeaderCount() - 2);
    Step = 60;
    Task("completing startup");
    if (OutlookBar) {
      OutlookBar->SetBorderless(true);
      OutlookBar->SetActiveIndex(0);
      OutlookBar->show();
    }
    panMain->SetCaption(QString());
    SetIdle();
  });
  emit StartupDone();
}

// ---- closing -----------------------------------------------------------------------------

void TfrmMain::ReleaseTools(bool withTask) {
  TvltKstMan* man = ToolManager();
  for (int pane = 0; pane < 3; ++pane)
    for (TMyOutlookButton* btn : {CurrentButton[pane], PreviousButton[pane]}) {
      if (!btn || !btn->Plugin) continue;
      TvltKst* plugin = btn->Plugin;
      btn->Plugin = nullptr;
      if (!man || man->IndexOfPlugin(plugin) < 0) continue;
      if (withTask) Task("unloading module: " + btn->FileName);
      plugin->TakeMessage(MSG_UNDOCK, {});
      man->UnloadPlugin(plugin);
      btn->SetTransparent(true);
    }
}

void TfrmMain::FreeDesktop() {
  Task("freeing outlook bar");
  for (int i = 0; i < 3; ++i) CurrentButton[i] = PreviousButton[i] = nullptr;
  delete OutlookBar;
  OutlookBar = nullptr;
  ImageList32.clear();
  UsualModules.Clear();
  PreloadedPaths.Clear();
  freed_ = true;
}

bool TfrmMain::OnFormCloseQuery() {
  bool CanClose = false;
  Guarded("OnFormCloseQuery", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (kind_ == TDesktopKind::Program) {
      if (!TrySetBusy(true, false)) return;
      CanClose = true;
      Step = 20;
      Task("unloading all modules");
      for (int i = 0; i < 3; ++i)
        for (TMyOutlookButton* b : {CurrentButton[i], PreviousButton[i]})
          if (b) b->Plugin = nullptr;
      Manager->UnloadAllPlugins();
      Step = 30;
      if (!freed_) FreeDesktop();
      hide();
    } else if (Closing) {
      if (!TrySetBusy(true, false)) return;
      CanClose = true;
      Step = 40;
      // Tools still docked here go before the panels that hold them.
      ReleaseTools(true);
      Step = 50;
      if (!freed_) FreeDesktop();
      RestoreAppHandlers();
      hide();
    } else {
      if (!TrySetBusy(true, false)) return;
      Step = 60;
      Task("closing");
      ReleaseTools(true);
      Step = 70;
      // The engine finalises the desktop plugin once this call has returned, which closes
      // the window through the branch above. The flag is given back first: giving it back
      // lets pending messages run, and the finalisation must not run among them while
      // this window is still inside its own handler. A window without its plugin closes
      // at once.
      SetIdle();
      if (plugin_) {
        plugin_->UnloadMe();
      } else {
        CanClose = true;
        if (!freed_) FreeDesktop();
        RestoreAppHandlers();
      }
    }
  });
  return CanClose;
}

}  // namespace kst
