// The desktop window TfrmMain, shared by the desktop plugin (kstdesk.kst) and the
// stand-alone host program (ooHarborApp). It lists the tool plugins it finds on an outlook
// bar, grouped under headers, loads the tool the user clicks and docks it into one of its
// three panes (main, side, status), and owns the busy flag that docked tools share so that
// their long tasks never overlap.
//
// Docking. A tool receives MSG_DOCK with six values: the main, side and status pane panels
// as objects (QWidget*), then the busy functions IsBusy (bool()), TrySetBusy
// (bool(bool ShowMessageIfBusy, bool Wait)) and SetIdle (void()) as code pointers. Each
// pane panel is a plain widget with an empty QVBoxLayout without margins: a tool may put its
// forms into that layout (the counterpart of aligning them to the client area) or place
// them itself. MSG_UNDOCK carries nothing; the tool hides its forms and frees them when it
// is finalised.
//
// The busy functions are plain functions, so they cannot carry the window they belong to.
// Each window therefore takes one of a small process-wide table of slots when it is
// created, and hands out the three functions bound to its slot; a call finds the window
// through the table. Should every slot be taken, the window hands out a shared set that
// goes to the window that most recently sent MSG_DOCK. A call made after its window is gone
// finds no window: IsBusy answers False, TrySetBusy True, SetIdle does nothing.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "KstAppEvents.h"
#include "KstEngine.h"
#include "KstFileInfo.h"
#include "KstColors.h"
#include "KstDock.h"
#include "OutlookBar.h"

namespace kst {

class TIniFile;


// The window's hit-test answers, with the values of the Windows hit-test codes.
enum THitTest : int {
  HTERROR = -2,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
};

// A panel: a coloured area with an optional caption drawn in its centre.
class TDeskPanel : public QFrame {
  Q_OBJECT
 public:
  TDeskPanel(const char* name, QWidget* parent);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  void SetColor(const QColor& color);
  QColor Color() const;

 signals:
  void Entered();  // the panel received the focus

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QString caption_;
};

// A rounded frame drawn around the side and status panes.
class TDeskShape : public QWidget {
  Q_OBJECT
 public:
  TDeskShape(const char* name, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A picture with a hint and a Tag; clicking it emits Clicked.
class TDeskImage : public QLabel {
  Q_OBJECT
 public:
  TDeskImage(const char* name, QWidget* parent);
  int Tag = 0;
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  // Empty when none.
  QPixmap Picture() const;
  void SetPicture(const QPixmap& picture);
  bool Clickable = false;

 signals:
  void Clicked(TDeskImage* sender);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

// A tool on the bar.
class TMyOutlookButton : public TOutlookButton {
  Q_OBJECT
 public:
  std::string Path;      // the tool library
  std::string FileName;  // its file name
  int PaneIndex = 0;     // 0 main, 1 side, 2 status
  QWidget* Panel = nullptr;
  TvltKst* Plugin = nullptr;  // the running module; none while the tool is not running
};

enum class TDesktopKind {
  Plugin,   // the window of the desktop plugin, inside whatever host loaded it
  Program,  // the main window of the stand-alone host, with a manager of its own
};

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  // Plugin: desktopPlugin is the desktop's module; tools are loaded through the manager
  // that loaded it. Program: the window creates its own Manager and desktopPlugin is unused.
  explicit TfrmMain(TDesktopKind kind, TvltKst* desktopPlugin = nullptr);
  ~TfrmMain() override;

  TDesktopKind Kind() const { return kind_; }
  // The manager tools are loaded through (null only for a plugin without a manager).
  TvltKstMan* ToolManager() const;
  // The program's own manager (null for the plugin's window).
  TvltKstMan* Manager = nullptr;
  TvltKst* DesktopPlugin() const { return plugin_; }

  // The host file name, from which the settings file name is made: the plugin library for
  // the plugin, the program for the stand-alone host.
  std::string HostFileName;
  std::string SettingsFileName() const;

  // ---- controls (each one's objectName is its name) ----------------------------------
  TDeskImage* icoApp;
  QLabel* labCapHostBack;
  QLabel* labCapHost;
  QLabel* labVerHost;
  TDeskImage* imgMinimize;
  TDeskImage* imgMaxRest;
  TDeskImage* imgClose;
  TDeskImage* imgMaximize;  // hidden: the pictures imgMaxRest takes over
  TDeskImage* imgRestore;
  TDeskPanel* panHeaders;
  TOutlookBar* OutlookBar;  // null once freed while closing
  QLabel* labModules;
  TDeskPanel* panMain;
  TDeskImage* icoMainMod;
  QLabel* labCapMainModBack;
  QLabel* labCapMainMod;
  QLabel* labVerMainMod;
  TDeskShape* shpSide;
  TDeskPanel* panSide;
  TDeskImage* icoSideMod;
  QLabel* labCapSideMod;
  TDeskShape* shpStat;
  TDeskPanel* panStat;
  TDeskImage* icoStatMod;
  QLabel* labCapStatMod;
  TDeskPanel* panTask;
  TDeskImage* imgIdle;
  TDeskImage* imgBusy;
  QLabel* labTask;
  QList<QIcon> ImageList32;  // tool icons; image 0 is the icon of tools without one
  TvltFileInfo FileInfo;

  // ---- state -------------------------------------------------------------------------
  TDeskPanel* Panes[3] = {};  // main, side, status
  TMyOutlookButton* CurrentButton[3] = {};
  TMyOutlookButton* PreviousButton[3] = {};
  bool PaneOpen[3] = {true, false, false};  // the side and status flags are used
  int WaitBudget = 100;
  TStringList UsualModules;  // the settings section, as Name=Value lines
  TStringList PreloadedPaths;
  int ScanMode = 0;  // 0 never scan, 1 scan when no usual module could be listed, 2 always
  int UsualCount = 0;
  int ScannedCount = 0;
  int TotalModules = 0;
  bool Closing = false;  // set while the desktop plugin is being finalised
  bool Initialized = false;
  bool Started() const { return started_; }
  TKstAppEvent PrevOnActivate;  // the Application's handlers before ours (plugin only)
  TKstAppEvent PrevOnDeactivate;

  // ---- the busy flag ----------------------------------------------------------------
  bool IsBusy() const { return busy_; }
  bool TrySetBusy(bool ShowMessageIfBusy, bool Wait);
  void SetIdle();
  // The three functions handed to docked tools, bound to this window.
  TIsBusyFunc* IsBusyFunction() const;
  TTrySetBusyFunc* TrySetBusyFunction() const;
  TSetIdleFunc* SetIdleFunction() const;

  // Shows " " + text + " " in the task line at once.
  void Task(const std::string& text);

  // ---- operations ------------------------------------------------------------------
  void OnFormCreate();
  bool OnFormCloseQuery();
  void OnAppActivate();
  void OnAppDeactivate();
  void panTask_OnEnter();  // the start-up sequence, once
  void imgSysMenu_OnClick(TDeskImage* Sender);
  void imgMod_OnClick(TDeskImage* Sender);
  void btn_OnClick(TMyOutlookButton* Sender);
  void OutlookBar_OnChange(int OldIndex, int NewIndex);
  int WMNCHitTest(const QPoint& pos) const;  // pos in window coordinates
  void CreateParams();
  void Recalc_Panes_Dimensions();
  void Open_Pane(int Index);
  void Close_Pane(int Index);
  void CleanUp_Module(bool ClosePane, TMyOutlookButton* Button, TvltKst* Plugin);
  void Config_Header(TOutlookHeader* Header, const std::string& Caption);
  TOutlookHeader* Create_New_Header(const std::string& Caption);
  TOutlookHeader* Find_Header(const std::string& Caption);
  TKstMethodResult Preload_Module(const std::string& Path);
  TKstMethodResult Open_Config_File();
  TKstMethodResult Scan_for_Modules();

  // The tool buttons on the bar, header by header.
  QList<TMyOutlookButton*> ToolButtons() const;
  // The button whose caption or file name is name (ignoring case), or null.
  TMyOutlookButton* FindToolButton(const std::string& name) const;
  // The version text of the host labels (" v3.01 ").
  std::string HostVersion() const;

 signals:
  void StartupDone();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  template <class Body>
  bool Guarded(const char* operation, TKstMethodResult* result, Body&& body);
  void LogIt(const std::string& text, TLogKind kind) const;
  void SetBusyFlag();
  void BuildControls();
  void PlaceAnchored();
  void PlaceHostLabels();
  void ShowModuleArea(int pane, TMyOutlookButton* button);
  void ClearModuleArea(int pane);
  void ReleaseTools(bool withTask);
  void FreeDesktop();
  void RestoreAppHandlers();
  void ReportToolFailure(TMyOutlookButton* button, const std::string& what, const std::string& why);
  QPixmap ModuleIcon(const TMyOutlookButton* button) const;

  TDesktopKind kind_;
  TvltKst* plugin_;
  std::unique_ptr<TvltKstMan> ownManager_;
  bool busy_ = false;
  bool started_ = false;
  bool freed_ = false;
  int slot_ = -1;
  std::unique_ptr<TIniFile> ini_;
};

}  // namespace kst
