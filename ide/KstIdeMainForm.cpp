#include "KstIdeMainForm.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstIdeRegistry.h"
#include "KstManager.h"
#include "KstObjectInspector.h"
#include "KstQtText.h"
#include "KstStrings.h"
#include "KstVars.h"

namespace kst::ide {

namespace {

// Sources larger than this are refused rather than read into an editor tab.
constexpr std::uintmax_t MaxEditorFileSize = 16u * 1024u * 1024u;

struct TMenuItemDef {
  const char* Name;     // empty for a separator
  const char* Caption;  // "-" for a separator
};

struct TMenuDef {
  const char* Name;
  const char* Caption;
  std::vector<TMenuItemDef> Items;
};

// The IDE's menus in their usual order, with separators where the IDE has them.
const std::vector<TMenuDef>& MenuTable() {
  static const std::vector<TMenuDef> menus = {
      {"FileMenu", "&File",
       {{"FileNewItem", "&New..."},
        {"FileOpenItem", "&Open..."},
        {"FileOpenProjectItem", "Open &Project..."},
        {"FileReopenItem", "&Reopen"},
        {"", "-"},
        {"FileSaveItem", "&Save"},
        {"FileSaveAsItem", "Save &As..."},
        {"FileSaveAllItem", "Sa&ve All"},
        {"FileCloseItem", "&Close"},
        {"FileCloseAllItem", "C&lose All"},
        {"", "-"},
        {"FileExitItem", "E&xit"}}},
      {"EditMenu", "&Edit",
       {{"EditUndoItem", "&Undo"},
        {"EditRedoItem", "&Redo"},
        {"", "-"},
        {"EditCutItem", "Cu&t"},
        {"EditCopyItem", "&Copy"},
        {"EditPasteItem", "&Paste"},
        {"EditDeleteItem", "&Delete"},
        {"EditSelectAllItem", "Select &All"}}},
      {"SearchMenu", "&Search",
       {{"SearchFindItem", "&Find..."},
        {"SearchReplaceItem", "&Replace..."},
        {"SearchAgainItem", "&Search Again"},
        {"", "-"},
        {"SearchGoToLineItem", "&Go to Line Number..."}}},
      {"ViewMenu", "&View",
       {{"ViewProjectManagerItem", "Project &Manager"},
        {"ViewObjectInspectorItem", "&Object Inspector"},
        {"", "-"},
        {"ViewPaletteItem", "Component &Palette"},
        {"ViewMessagesItem", "&Messages"}}},
      {"ProjectMenu", "&Project",
       {{"ProjectAddItem", "&Add to Project..."},
        {"ProjectRemoveItem", "&Remove from Project..."},
        {"", "-"},
        {"ProjectCompileItem", "&Compile"},
        {"ProjectBuildItem", "&Build"},
        {"", "-"},
        {"ProjectOptionsItem", "&Options..."}}},
      {"RunMenu", "&Run",
       {{"RunRunItem", "&Run"},
        {"RunParametersItem", "Pa&rameters..."},
        {"", "-"},
        {"RunStepOverItem", "&Step Over"},
        {"RunTraceIntoItem", "&Trace Into"},
        {"", "-"},
        {"RunResetItem", "Program R&eset"}}},
      {"ComponentMenu", "&Component",
       {{"ComponentNewItem", "&New Component..."},
        {"ComponentInstallItem", "&Install Component..."},
        {"", "-"},
        {"ComponentPackagesItem", "Install &Packages..."},
        {"ComponentPaletteItem", "Configure &Palette..."}}},
      {"DatabaseMenu", "&Database",
       {{"DatabaseExploreItem", "&Explore"},
        {"DatabaseMonitorItem", "&SQL Monitor"},
        {"", "-"},
        {"DatabaseFormWizardItem", "&Form Wizard..."}}},
      {"ToolsMenu", "&Tools",
       {{"ToolsOptionsItem", "&Environment Options..."},
        {"ToolsEditorOptionsItem", "E&ditor Options..."},
        {"ToolsDebuggerOptionsItem", "De&bugger Options..."},
        {"", "-"},
        {"ToolsRepositoryItem", "&Repository..."},
        {"", "-"},
        {"ToolsToolsItem", "&Configure Tools..."}}},
      {"WindowMenu", "&Window",
       {{"WindowNextItem", "&Next Window"},
        {"", "-"},
        {"WindowListItem", "Window &List..."}}},
      {"HelpMenu", "&Help",
       {{"HelpContentsItem", "&Contents"},
        {"", "-"},
        {"HelpAboutItem", "&About..."}}},
  };
  return menus;
}

}  // namespace

TIdeMainForm::TIdeMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("IdeMainForm");
  resize(1000, 680);

  BuildMenus();

  auto* central = new QWidget(this);
  central->setObjectName("CentralPanel");
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  palette_ = new QTabWidget(central);
  palette_->setObjectName("ComponentPalette");
  palette_->setMaximumHeight(70);
  editors_ = new QTabWidget(central);
  editors_->setObjectName("EditorTabs");
  editors_->setTabsClosable(true);
  editors_->setDocumentMode(true);
  connect(editors_, &QTabWidget::tabCloseRequested, this, [this](int i) {
    QWidget* w = editors_->widget(i);
    editors_->removeTab(i);
    delete w;
  });
  layout->addWidget(palette_);
  layout->addWidget(editors_, 1);
  auto* welcome = new QPlainTextEdit(editors_);
  welcome->setObjectName("WelcomePage");
  welcome->setReadOnly(true);
  welcome->setPlainText(QStr(
      "Kestrel IDE " + IdeProductVersion() +
      "\n\n"
      "A stand-in of the IDE in which the Kestrel design-time packages, the menu grabber and its\n"
      "hooker plugins run.\n\n"
      "File > Open Project... opens a project's main source in an editor tab.\n"
      "Tools > Kestrel Desktop opens the Kestrel desktop, once the engine's design-time package\n"
      "has loaded the menu grabber (a second after start); Help > About Kestrel... shows the\n"
      "Kestrel about box.\n\n"
      "The component palette shows what the design-time packages listed in kstide.ini\n"
      "registered; the message view below shows the log of the plugins loaded in the IDE."));
  editors_->addTab(welcome, "Welcome");
  setCentralWidget(central);

  auto* dock = new QDockWidget("Messages", this);
  dock->setObjectName("MessagesDock");
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  messages_ = new QPlainTextEdit(dock);
  messages_->setObjectName("MessageView");
  messages_->setReadOnly(true);
  messages_->setMaximumBlockCount(2000);
  messages_->setLineWrapMode(QPlainTextEdit::NoWrap);
  dock->setWidget(messages_);
  addDockWidget(Qt::BottomDockWidgetArea, dock);
  resizeDocks({dock}, {150}, Qt::Vertical);

  auto* inspectorDock = new QDockWidget("Object Inspector", this);
  inspectorDock->setObjectName("ObjectInspectorDock");
  inspectorDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  inspector_ = new TObjectInspector(inspectorDock);
  inspectorDock->setWidget(inspector_);
  addDockWidget(Qt::LeftDockWidgetArea, inspectorDock);
  resizeDocks({inspectorDock}, {340}, Qt::Horizontal);

  statusBar()->setObjectName("StatusBar");

  RefreshPalette();
  QPointer<TIdeMainForm> self(this);
  TIdeRegistry::Instance().OnChange = [self] {
    if (!self) return;
    self->RefreshPalette();
    // Editors made by a package that goes must go first.
    if (self->inspector_) self->inspector_->Rebuild();
  };

  SetIdeMainForm(this);
  SetIdeActionServices(this);
  UpdateCaption();
}

TIdeMainForm::~TIdeMainForm() {
  if (inspector_) inspector_->CloseForm();
  if (IdeActionServices() == this) SetIdeActionServices(nullptr);
}

void TIdeMainForm::BuildMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName("MainMenu");
  setMenuBar(bar);
  for (const TMenuDef& m : MenuTable()) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(m.Caption));
    menu->setObjectName(m.Name);
    int sep = 0;
    for (const TMenuItemDef& it : m.Items) {
      QAction* a;
      if (std::string_view(it.Caption) == "-") {
        a = menu->addSeparator();
        a->setObjectName(QString("%1Sep%2").arg(m.Name).arg(++sep));
      } else {
        a = menu->addAction(QString::fromUtf8(it.Caption));
        a->setObjectName(it.Name);
      }
    }
  }

  auto item = [this](const char* name) {
    QAction* a = findChild<QAction*>(name);
    a->setProperty("Handled", true);
    return a;
  };
  connect(item("FileOpenItem"), &QAction::triggered, this, [this] { FileOpen(false); });
  connect(item("FileOpenProjectItem"), &QAction::triggered, this, [this] { FileOpen(true); });
  connect(item("FileCloseItem"), &QAction::triggered, this, [this] {
    if (editors_->currentIndex() >= 0) emit editors_->tabCloseRequested(editors_->currentIndex());
  });
  connect(item("FileCloseAllItem"), &QAction::triggered, this, [this] {
    while (editors_->count() > 0) emit editors_->tabCloseRequested(0);
  });
  connect(item("FileExitItem"), &QAction::triggered, this, &QWidget::close);
  auto onEditor = [this](void (QPlainTextEdit::*op)()) {
    return [this, op] {
      if (auto* e = qobject_cast<QPlainTextEdit*>(editors_->currentWidget())) (e->*op)();
    };
  };
  connect(item("EditCopyItem"), &QAction::triggered, this, onEditor(&QPlainTextEdit::copy));
  connect(item("EditSelectAllItem"), &QAction::triggered, this, onEditor(&QPlainTextEdit::selectAll));
  connect(item("ViewMessagesItem"), &QAction::triggered, this, [this] {
    if (auto* d = findChild<QDockWidget*>("MessagesDock")) d->setVisible(!d->isVisible());
  });
  connect(item("ViewObjectInspectorItem"), &QAction::triggered, this, [this] {
    if (auto* d = findChild<QDockWidget*>("ObjectInspectorDock")) {
      d->setVisible(true);
      d->raise();
    }
  });
  connect(item("ViewPaletteItem"), &QAction::triggered, this,
          [this] { palette_->setVisible(!palette_->isVisible()); });
  connect(item("HelpAboutItem"), &QAction::triggered, this, [this] {
    Dialogs().MessageBox(this,
                         "Kestrel IDE stand-in, product version " + IdeProductVersion() +
                             ".\r\n\r\nA small IDE in which the Kestrel design-time packages, "
                             "the menu grabber and its hooker plugins run.",
                         "About", MB_OK | MB_ICONINFORMATION);
  });
  // The stand-in carries the IDE's menus so that plugins find them; most of their items
  // have nothing behind them here.
  for (QAction* a : bar->findChildren<QAction*>()) {
    if (a->isSeparator() || a->menu() || a->property("Handled").toBool()) continue;
    const QString caption = a->text().remove('&');
    connect(a, &QAction::triggered, this, [this, caption] {
      statusBar()->showMessage(caption + " is not part of the IDE stand-in.", 4000);
    });
  }
}

void TIdeMainForm::UpdateCaption() {
  std::string caption = "Kestrel IDE " + IdeProductVersion();
  caption += " - " + (project_.empty() ? std::string("Project1") : project_);
  setWindowTitle(QStr(caption));
}

void TIdeMainForm::RefreshPalette() {
  while (palette_->count() > 0) {
    QWidget* w = palette_->widget(0);
    palette_->removeTab(0);
    delete w;
  }
  const TIdeRegistry& reg = TIdeRegistry::Instance();
  std::vector<std::string> pages = reg.PalettePages();
  if (pages.empty()) {
    auto* page = new QLabel("  No design-time package has registered components.", palette_);
    page->setObjectName("PaletteEmptyPage");
    palette_->addTab(page, "Standard");
    return;
  }
  for (const std::string& name : pages) {
    auto* page = new QWidget(palette_);
    page->setObjectName(QStr("PalettePage_" + name));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    for (const std::string& cls : reg.ComponentsOnPage(name)) {
      auto* b = new QToolButton(page);
      b->setObjectName(QStr(cls));
      b->setText(QStr(cls));
      b->setToolTip(QStr(cls));
      row->addWidget(b);
    }
    row->addStretch(1);
    palette_->addTab(page, QStr(name));
  }
}

void TIdeMainForm::AddMessage(const std::string& text) { messages_->appendPlainText(QStr(text)); }

void TIdeMainForm::FollowLog(TLog& log) {
  QPointer<TIdeMainForm> self(this);
  log.OnEntry = [self](const TLogEntry& e) {
    if (self) self->AddMessage(e.Line);
  };
}

void TIdeMainForm::FileOpen(bool project) {
  std::string file;
  const std::string filter = project ? "Delphi projects (*.dpr *.dpk);;All files (*)"
                                     : "Delphi sources (*.pas *.dpr *.dpk *.dfm *.inc);;All files (*)";
  if (!Dialogs().OpenFile(this, project ? "Open Project" : "Open", {}, filter, file)) return;
  std::string error;
  if (!(project ? OpenProject(file, error) : OpenFile(file, error)))
    Dialogs().MessageBox(this, error, "Error", MB_OK | MB_ICONERROR);
}

bool TIdeMainForm::OpenFile(const std::string& fileName, std::string& error) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(fileName, ec);
  const std::string path = ec ? fileName : p.string();
  if (!FileExists(path)) {
    error = "File \"" + fileName + "\" not found.";
    return false;
  }
  for (int i = 0; i < editors_->count(); ++i)
    if (editors_->widget(i)->property("FilePath").toString() == QPath(path)) {
      editors_->setCurrentIndex(i);
      return true;
    }
  if (std::filesystem::file_size(path, ec) > MaxEditorFileSize && !ec) {
    error = "File \"" + fileName + "\" is too large to be opened in the editor.";
    return false;
  }
  std::string bytes, why;
  if (!ReadFileBytes(path, bytes, &why)) {
    error = "File \"" + fileName + "\" cannot be read: " + why;
    return false;
  }
  auto* editor = new QPlainTextEdit(editors_);
  editor->setObjectName(QStr("Editor_" + ExtractFileName(path)));
  editor->setProperty("FilePath", QPath(path));
  editor->setReadOnly(true);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  editor->setFont(mono);
  editor->setPlainText(QStr(bytes));
  const int i = editors_->addTab(editor, QStr(ExtractFileName(path)));
  editors_->setTabToolTip(i, QPath(path));
  editors_->setCurrentIndex(i);
  return true;
}

bool TIdeMainForm::OpenForm(const std::string& fileName, std::string& error) {
  if (!inspector_->OpenForm(fileName, error)) return false;
  if (auto* d = findChild<QDockWidget*>("ObjectInspectorDock")) d->setVisible(true);
  AddMessage("Form \"" + fileName + "\" opened in the Object Inspector.");
  return true;
}

bool TIdeMainForm::OpenProject(const std::string& fileName, std::string& error) {
  if (!OpenFile(fileName, error)) return false;
  project_ = ChangeFileExt(ExtractFileName(fileName), "");
  UpdateCaption();
  AddMessage("Project \"" + fileName + "\" opened.");
  return true;
}

// ---- the grabber host ---------------------------------------------------------------------

TIdeGrabberHost::TIdeGrabberHost() : manager_(std::make_unique<TvltKstMan>(nullptr, "ENUS")) {
  const std::string ver(1, IdeVersionChar());
  manager_->SetDeepName("Design-time GlobalManager.");
  manager_->Log.DumpFile = "%PluginsPath%/D" + ver + " IDE.log";
  manager_->Log.DumpOn = true;
  manager_->SetPluginFolder(BuiltInPluginsFolder());
  manager_->SetServiceFolder(BuiltInPluginsFolder());
}

TIdeGrabberHost::~TIdeGrabberHost() {
  manager_->UnloadAllPlugins();
  manager_.reset();
}

std::string TIdeGrabberHost::BuiltInPluginsFolder() {
  return IncludeTrailingPathDelimiter(KstRootPath()) + "Plugins/D" + std::string(1, IdeVersionChar()) + "/";
}

bool TIdeGrabberHost::LoadGrabber(std::string& error, const std::string& path) {
  const std::string file = path.empty() ? BuiltInPluginsFolder() + "Grabber.kst" : path;
  if (!FileExists(file)) {
    error = "IDE Grabber not available:\r\n\r\n" + file;
    return false;
  }
  TvltKst* plugin = nullptr;
  const TKstMethodResult r = manager_->LoadPlugin(false, file, plugin);
  if (!r.Success || !plugin) {
    error = r.Message.empty() ? "The IDE Grabber could not be loaded." : r.Message;
    return false;
  }
  grabber_ = plugin;
  return true;
}

}  // namespace kst::ide
