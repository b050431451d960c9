// The wizard's plugin library as a host meets it: KstW.kst built into the installation root,
// read by the file-information reader, loaded through a real manager (dlopen), and docked
// into real Qt panels on the offscreen platform. The library's windows are found by their
// object names, as any tool would find them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstEngine.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstQtText.h"
#include "KstTestAppFreed.h"

using namespace kst;

namespace {

void TestApp() {
  // The wizard's catalog scans the build's installation root: the bundled templates and
  // models, as a developer finds them.
  static const bool rooted = setenv("KESTREL_ROOT", (std::string(KST_BINARY_DIR) + "/root").c_str(), 1) == 0;
  (void)rooted;
  kst::test::FreedTestApp("test_kstw");
}

const std::string kKstW = std::string(KST_BINARY_DIR) + "/root/Dx/KstW.kst";
std::string Variant(int maxInstances) {
  return std::string(KST_BINARY_DIR) + "/tests/kstw/MaxInstances" + std::to_string(maxInstances) +
         "/KstW.kst";
}

const char* const kRefusal = "Plugin has mistakenly been compiled as multi-instance.";
const char* const kWelcome =
    "Welcome to the Kestrel Wizard (KstW).\n\nYou must open the Templates tree and chose one.\n"
    "Once a valid Template is selected, the <Next> button will be enabled.";
const char* const kNoTemplate =
    "There still is no Template selected.\nThe <Next> button will only be enabled upon a "
    "template selection.";

// The host's side of the busy flag, counting what the wizard asks.
struct THost {
  int IsBusyCalls = 0;
  std::vector<std::pair<bool, bool>> TrySetBusyCalls;
  int SetIdleCalls = 0;
  bool Refuse = false;  // TrySetBusy answers "busy"
};
THost host;
bool HostIsBusy() {
  ++host.IsBusyCalls;
  return host.Refuse;
}
bool HostTrySetBusy(bool showMessage, bool wait) {
  host.TrySetBusyCalls.emplace_back(showMessage, wait);
  return !host.Refuse;
}
void HostSetIdle() { ++host.SetIdleCalls; }

// Every widget of the process with that object name.
std::vector<QWidget*> Named(const QString& name) {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == name) out.push_back(w);
  return out;
}

QColor Background(const QWidget* w) { return w->palette().color(QPalette::Window); }

bool LogHas(const TvltKstMan& man, const std::string& text, TLogKind kind) {
  for (const TLogEntry& e : man.Log.Entries())
    if (e.Text == text && e.Kind == kind) return true;
  return false;
}
bool LogContains(const TvltKstMan& man, const std::string& part) {
  for (const TLogEntry& e : man.Log.Entries())
    if (e.Text.find(part) != std::string::npos) return true;
  return false;
}

// The wizard loaded through a manager, with its three windows found by name.
class KstW : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    host = THost{};
    const TKstMethodResult r = man.LoadPlugin(false, kKstW, plugin);
    ASSERT_TRUE(r.Success) << r.Message;
    ASSERT_NE(plugin, nullptr);
    for (const char* name : {"MainPane", "frmTemplates", "frmSteps"}) {
      const auto found = Named(name);
      ASSERT_EQ(found.size(), 1u) << name;
    }
    mainPane = Named("MainPane")[0];
    templates = Named("frmTemplates")[0];
    steps = Named("frmSteps")[0];
  }
  void TearDown() override {
    if (plugin) {
      const TKstMethodResult r = man.UnloadPlugin(plugin);
      EXPECT_TRUE(r.Success) << r.Message;
    }
    EXPECT_FALSE(LogContains(man, "OnFinalize failed"));
  }

  template <class T = QWidget>
  T* In(QWidget* form, const char* name) const {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QAbstractButton* Button(QWidget* form, const char* name) const { return In<QAbstractButton>(form, name); }

  TKstParams DockParams(QWidget* main, QWidget* side, QWidget* stat) const {
    return {TKstValue::Obj(main), TKstValue::Obj(side), TKstValue::Obj(stat),
            TKstValue::Code(&HostIsBusy), TKstValue::Code(&HostTrySetBusy), TKstValue::Code(&HostSetIdle)};
  }
  std::string Advice() const {
    return StdStr(In<QPlainTextEdit>(mainPane, "mmoAdvice")->toPlainText());
  }
  std::string StepCaption() const { return StdStr(In<QLabel>(steps, "labStep")->text()); }

  TvltKstMan man{nullptr};
  TvltKst* plugin = nullptr;
  QPointer<QWidget> mainPane, templates, steps;
};

// A plain host window with the three panels a desktop hands over.
class KstWDocked : public KstW {
 protected:
  void SetUp() override {
    KstW::SetUp();
    if (HasFatalFailure()) return;
    window = std::make_unique<QWidget>();
    window->setObjectName("hostWindow");
    window->resize(820, 560);
    side = new QWidget(window.get());
    side->setGeometry(0, 0, 150, 530);
    stat = new QWidget(window.get());
    stat->setGeometry(0, 530, 820, 30);
    panelA = MakePanel(0xC8D0D4);
    panelB = MakePanel(0xE8E0D8);
    panelB->hide();
    window->show();
  }
  void TearDown() override {
    KstW::TearDown();  // the tool goes before the host's window
    window.reset();
  }
  QWidget* MakePanel(unsigned bgr) {
    auto* p = new QWidget(window.get());
    p->setGeometry(150, 0, 670, 530);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    p->setPalette(pal);
    p->setAutoFillBackground(true);
    return p;
  }
  TKstMethodResult Dock(QWidget* main) { return plugin->TakeMessage(MSG_DOCK, DockParams(main, side, stat)); }
  int HeaderHeight() const {
    QWidget* bev = In(templates, "bevTop");
    return bev->y() + bev->height() + 1;
  }
  void ExpectHeaderView(QWidget* panel) {
    EXPECT_EQ(StdStr(Button(templates, "btnOpenHide")->text()), " Tree");
    EXPECT_TRUE(mainPane->isVisible());
    EXPECT_TRUE(steps->isVisible());
    EXPECT_TRUE(templates->isVisible());
    EXPECT_EQ(templates->geometry(), QRect(0, 0, panel->width(), HeaderHeight()));
    EXPECT_EQ(mainPane->geometry(),
              QRect(0, HeaderHeight(), panel->width(), panel->height() - HeaderHeight()));
    for (const char* name : {"cboTemplate", "btnT2Page", "btnM2Page", "labTemplateName",
                             "labTemplatePath", "btnOpenHide"})
      EXPECT_TRUE(In(templates, name)->isVisible()) << name;
    for (const char* name : {"TreeView", "bevBottom", "mmoTplMsg", "labCapModel", "cboModels",
                             "mmoModMsg", "btnApplyAndHide", "btnRefresh"})
      EXPECT_FALSE(In(templates, name)->isVisible()) << name;
  }
  void ExpectTreeView(QWidget* panel) {
    EXPECT_EQ(StdStr(Button(templates, "btnOpenHide")->text()), " Hide");
    EXPECT_FALSE(mainPane->isVisible());
    EXPECT_FALSE(steps->isVisible());
    EXPECT_TRUE(templates->isVisible());
    EXPECT_EQ(templates->geometry(), QRect(QPoint(0, 0), panel->size()));
    for (const char* name : {"TreeView", "bevBottom", "mmoTplMsg", "labCapModel", "cboModels",
                             "mmoModMsg", "btnApplyAndHide", "btnRefresh", "labTemplateName",
                             "labTemplatePath", "btnOpenHide"})
      EXPECT_TRUE(In(templates, name)->isVisible()) << name;
    for (const char* name : {"cboTemplate", "btnT2Page", "btnM2Page"})
      EXPECT_FALSE(In(templates, name)->isVisible()) << name;
    QWidget* tree = In(templates, "TreeView");
    EXPECT_EQ(tree->height(), In(templates, "mmoTplMsg")->y() - tree->y() - 10);
    EXPECT_GT(tree->height(), 200);
  }

  std::unique_ptr<QWidget> window;
  QWidget* side = nullptr;
  QWidget* stat = nullptr;
  QWidget* panelA = nullptr;
  QWidget* panelB = nullptr;
};

}  // namespace

TEST(KstWFile, TheReaderSeesThePluginItsValuesAndAFormNamedMainPane) {
  TvltFileInfo fi;
  fi.FileName = kKstW;
  fi.Options = {io_AsPlugin};
  const TKstMethodResult r = fi.Analyse();
  ASSERT_TRUE(r.Success) << r.Message;
  EXPECT_TRUE(fi.IsPlugin);
  EXPECT_TRUE(fi.BuiltWithEngine);
  ASSERT_TRUE(fi.HasPluginInfo);
  const TvltPluginInfo& p = fi.PluginInfo;
  EXPECT_EQ(p.ModuleClass, "TkstKstW");
  EXPECT_EQ(p.ModuleName, "kstKstW");
  EXPECT_EQ(p.About, "Veltrano Kestrel v2.2.00");
  EXPECT_FALSE(p.Author.empty());
  EXPECT_FALSE(p.Copyright.empty());
  EXPECT_EQ(p.DeepName, "Kestrel Wizard");
  EXPECT_EQ(p.Version, "4.0");
  EXPECT_EQ(p.Description,
            "Interactively generates source code for new plugins and (optionally) for its "
            "respective host application.");
  EXPECT_FALSE(p.IsKestrelLibProvider);
  EXPECT_EQ(p.MaxInstances, 1);
  EXPECT_TRUE(p.Commands.empty());
  EXPECT_EQ(p.ExtraInfo.AllocationName, "paTransient");
  EXPECT_EQ(p.ExtraInfo.StrPairs.Text(), "App.Group=Project Tools\r\n");
  EXPECT_EQ(fi.VersionValue("FileVersion"), "4.0");
  EXPECT_EQ(fi.VersionValue("FileDescription"), "Kestrel Wizard");

  // The desktop docks a tool into its main pane when the tool has a form named MainPane.
  const std::map<std::string, std::string> forms = {{"MainPane", "TMainPane"},
                                                    {"frmSteps", "TfrmSteps"},
                                                    {"frmTemplates", "TfrmTemplates"},
                                                    {"frmPageBase", "TfrmPageBase"},
                                                    {"kstKstW", "TkstKstW"}};
  for (const auto& [object, cls] : forms) {
    const TvltBorDfm* dfm = fi.AsBorFile.FindObject(object);
    ASSERT_NE(dfm, nullptr) << object;
    EXPECT_EQ(dfm->ClassName, cls);
  }
  EXPECT_EQ(fi.AsBorFile.FindObject("SidePane"), nullptr);
  EXPECT_EQ(fi.AsBorFile.FindObject("StatPane"), nullptr);
}

TEST_F(KstW, TheRunningModuleHoldsWhatTheReaderSees) {
  EXPECT_EQ(plugin->ClassName(), "TkstKstW");
  EXPECT_EQ(plugin->Name, "kstKstW");
  EXPECT_EQ(plugin->About, "Veltrano Kestrel v2.2.00");
  EXPECT_EQ(plugin->DeepName, "Kestrel Wizard");
  EXPECT_EQ(plugin->Version, "4.0");
  EXPECT_EQ(plugin->MaxInstances, 1);
  EXPECT_EQ(plugin->Commands.Count(), 0);
  EXPECT_TRUE(plugin->PropsToMonitor.Empty());
  EXPECT_FALSE(plugin->IsKestrelLibProvider);
  EXPECT_EQ(plugin->ExtraInfo.Allocation, paTransient);
  EXPECT_EQ(plugin->ExtraInfo.StrPairs.Values("App.Group"), "Project Tools");
  EXPECT_EQ(plugin->ExtraInfo.StrPairs.Count(), 1);
  EXPECT_FALSE(plugin->MenuMerging.Automatic);
  EXPECT_EQ(plugin->MenuMerging.MergeType, mtCreateChildItem);
  EXPECT_EQ(plugin->MenuMerging.TargetMenu, tmPluginsTopLevelMenu);
  EXPECT_TRUE(plugin->BuiltWithRunTimePackages());
  EXPECT_TRUE(plugin->OnInitialize.Assigned());
  EXPECT_TRUE(plugin->OnFinalize.Assigned());
  EXPECT_TRUE(plugin->OnMessage.Assigned());

  TvltFileInfo fi;
  fi.FileName = kKstW;
  fi.Options = {io_AsPlugin};
  ASSERT_TRUE(fi.Analyse().Success);
  EXPECT_EQ(plugin->Author, fi.PluginInfo.Author);
  EXPECT_EQ(plugin->Copyright, fi.PluginInfo.Copyright);
  EXPECT_EQ(plugin->Description, fi.PluginInfo.Description);

  // Only one wizard at a time.
  TvltKst* second = nullptr;
  EXPECT_FALSE(man.LoadPlugin(false, kKstW, second).Success);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(Named("MainPane").size(), 1u);
}

TEST(KstWInstances, AModuleAskingForOtherThanOneInstanceCreatesNoFormAndFails) {
  TestApp();
  for (int n : {0, 2}) {
    SCOPED_TRACE(n);
    TvltFileInfo fi;
    fi.FileName = Variant(n);
    fi.Options = {io_AsPlugin};
    ASSERT_TRUE(fi.Analyse().Success);
    ASSERT_EQ(fi.PluginInfo.MaxInstances, n);  // the variant really asks for it

    TvltKstMan man(nullptr);
    TvltKst* plugin = nullptr;
    const TKstMethodResult r = man.LoadPlugin(false, Variant(n), plugin);
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_NE(r.Message.find(std::string("its OnInitialize failed: ") + kRefusal), std::string::npos)
        << r.Message;
    for (const char* name : {"MainPane", "frmTemplates", "frmSteps"})
      EXPECT_TRUE(Named(name).empty()) << name;
    // The engine finalised the module after the refusal: it found no forms and succeeded.
    EXPECT_FALSE(LogContains(man, "OnFinalize failed"));
    EXPECT_FALSE(LogContains(man, "KST EXCEPTION"));
    EXPECT_EQ(man.PluginCount(), 0);
  }
}

TEST_F(KstW, FormsWaitHiddenAndCaptionlessUntilDocked) {
  const std::map<QWidget*, const char*> classes = {
      {mainPane, "kst::TMainPane"}, {templates, "kst::TfrmTemplates"}, {steps, "kst::TfrmSteps"}};
  for (const auto& [form, cls] : classes) {
    EXPECT_TRUE(form->inherits(cls)) << cls;
    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint)) << cls;
  }
  EXPECT_EQ(Background(mainPane), QColor(0xDD, 0xD7, 0xE1));  // 14800861

  // Undocking before any dock hides what is hidden and succeeds; other ids are not handled.
  EXPECT_EQ(plugin->TakeMessage(MSG_UNDOCK, {}), smrOk);
  EXPECT_FALSE(mainPane->isVisible());
  EXPECT_EQ(mainPane->parentWidget(), nullptr);
  for (TKstMsgId id : {0, 0xD000, 0xD003, -1}) {
    EXPECT_EQ(plugin->TakeMessage(id, {TKstValue(1)}), smrUnexpectedError) << id;
  }
  EXPECT_EQ(mainPane->parentWidget(), nullptr);
  EXPECT_FALSE(LogContains(man, "KST EXCEPTION"));
}

TEST_F(KstW, EveryControlStartsAsTheFormsDescribeIt) {
  // Main pane: the advice memo waits with four question marks.
  auto* memo = In<QPlainTextEdit>(mainPane, "mmoAdvice");
  EXPECT_EQ(StdStr(memo->toPlainText()), "?\n?\n?\n?");
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(memo->font().bold());
  EXPECT_EQ(memo->font().family(), "Verdana");
  EXPECT_EQ(StdStr(memo->toolTip()), "Advice");
  EXPECT_NE(In(mainPane, "panPage"), nullptr);

  // Navigator.
  EXPECT_EQ(StepCaption(), "Current Page");
  EXPECT_TRUE(In<QLabel>(steps, "labStep")->font().bold());
  EXPECT_NE(In(steps, "bevSteps"), nullptr);
  struct TButtonCase {
    QWidget* form;
    const char* name;
    std::string caption;
    std::string hint;
    bool visible;
    bool enabled;
  };
  const std::vector<TButtonCase> buttons = {
      {steps, "btnHome", " Home ", "", true, true},
      {steps, "btnBack", " «   Back ", "", true, false},
      {steps, "btnNext", " Next   » ", "", true, false},
      {templates, "btnOpenHide", " Tree", "", true, true},
      {templates, "btnRefresh", " Refresh", "", false, true},
      {templates, "btnApplyAndHide", " Apply && Hide", "", false, false},  // shows " Apply & Hide"
      {templates, "btnT2Page", " T", " Applies Template's values to this page only. ", false, true},
      {templates, "btnM2Page", " M", " Applies Model's values to this page only. ", false, true},
  };
  for (const auto& c : buttons) {
    SCOPED_TRACE(c.name);
    QAbstractButton* b = Button(c.form, c.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(StdStr(b->text()), c.caption);
    EXPECT_EQ(StdStr(b->toolTip()), c.hint);
    EXPECT_EQ(!b->isHidden(), c.visible);
    EXPECT_EQ(b->isEnabled(), c.enabled);
  }

  // Catalog: its lists start empty and disabled, the tree shows, sorted and read-only.
  for (const char* name : {"cboTemplate", "cboModels"}) {
    auto* c = In<QComboBox>(templates, name);
    EXPECT_FALSE(c->isEnabled()) << name;
    EXPECT_EQ(c->count(), 0) << name;
    EXPECT_FALSE(c->isEditable()) << name;
  }
  auto* tree = In<QTreeWidget>(templates, "TreeView");
  EXPECT_FALSE(tree->isHidden());
  EXPECT_TRUE(tree->isSortingEnabled());
  EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(tree->font().bold());
  EXPECT_EQ(tree->font().family(), "Verdana");
  for (const char* name : {"mmoTplMsg", "mmoModMsg"}) {
    auto* m = In<QPlainTextEdit>(templates, name);
    EXPECT_TRUE(m->isReadOnly()) << name;
    EXPECT_EQ(m->frameShape(), QFrame::NoFrame) << name;
  }
  const std::map<std::string, std::string> labels = {{"labCapTemplateName", "Template:"},
                                                      {"labCapTemplatePath", "Path:"},
                                                      {"labCapModel", "Model:"},
                                                      {"labTemplateName", ""},
                                                      {"labTemplatePath", ""}};
  for (const auto& [name, caption] : labels)
    EXPECT_EQ(StdStr(In<QLabel>(templates, name.c_str())->text()), caption) << name;
  EXPECT_NE(In(templates, "bevTop"), nullptr);
  EXPECT_NE(In(templates, "bevBottom"), nullptr);
}

// The catalog's two lists are sorted lists: whatever order their entries come in, they show
// them as the tool set's lists sort (ignoring case), each entry keeps its object, and the
// chosen entry stays chosen.
TEST_F(KstW, TheCatalogsListsKeepTheirEntriesSorted) {
  const std::vector<std::string> added = {" Tools\\Zeta", " basic\\Simple", " Basic\\Advanced", " 2nd", " tools\\alpha"};
  const std::vector<std::string> shown = {" 2nd", " Basic\\Advanced", " basic\\Simple", " tools\\alpha", " Tools\\Zeta"};
  for (const char* name : {"cboTemplate", "cboModels"}) {
    SCOPED_TRACE(name);
    auto* list = In<QComboBox>(templates, name);
    for (std::size_t i = 0; i < added.size(); ++i) {
      list->addItem(QStr(added[i]), static_cast<int>(i));
      if (i == 0) list->setCurrentIndex(0);
    }
    ASSERT_EQ(list->count(), static_cast<int>(shown.size()));
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_EQ(StdStr(list->itemText(i)), shown[static_cast<std::size_t>(i)]);
      const int came = list->itemData(i).toInt();
      EXPECT_EQ(added[static_cast<std::size_t>(came)], shown[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(StdStr(list->currentText()), " Tools\\Zeta");
    EXPECT_EQ(list->findText(" 2nd"), 0);
    list->clear();
  }
}

// The form resources that the reader shows are the windows the library builds: every
// control of a resource exists under its name with its caption, hint, visibility and
// enabled state.
TEST_F(KstW, TheFormResourcesDescribeTheBuiltWindows) {
  TvltFileInfo fi;
  fi.FileName = kKstW;
  ASSERT_TRUE(fi.Analyse().Success);
  const std::map<std::string, QWidget*> forms = {
      {"MainPane", mainPane}, {"frmSteps", steps}, {"frmTemplates", templates}};
  int checked = 0;
  for (const auto& entry : forms) {
    const std::string name = entry.first;
    QWidget* form = entry.second;
    const TvltBorDfm* dfm = fi.AsBorFile.FindObject(name);
    ASSERT_NE(dfm, nullptr) << name;
    TFormObject root;
    TFormError error;
    ASSERT_TRUE(ReadForm(dfm->Binary, root, error)) << error.ToString();
    EXPECT_EQ(root.FindProperty("BorderStyle")->Value.Str, "bsNone") << name;
    std::function<void(const TFormObject&)> walk = [&](const TFormObject& o) {
      for (const TFormObject& c : o.Children) {
        SCOPED_TRACE(name + "." + c.Name);
        walk(c);
        if (c.ClassName == "TImageList" || c.ClassName == "TvltFileInfo") continue;  // not windows
        QWidget* w = form->findChild<QWidget*>(QStr(c.Name));
        ASSERT_NE(w, nullptr);
        ++checked;
        if (const TFormProperty* p = c.FindProperty("Caption")) {
          const QString text = w->inherits("QAbstractButton") ? static_cast<QAbstractButton*>(w)->text()
                                                              : static_cast<QLabel*>(w)->text();
          EXPECT_EQ(text, QStr(p->Value.AsString()));
        }
        if (const TFormProperty* p = c.FindProperty("Hint")) {
          EXPECT_EQ(w->toolTip(), QStr(p->Value.AsString()));
        }
        const TFormProperty* visible = c.FindProperty("Visible");
        EXPECT_EQ(w->isHidden(), visible && visible->Value.Type == TValueType::vaFalse);
        const TFormProperty* enabled = c.FindProperty("Enabled");
        EXPECT_EQ(w->isEnabled(), !(enabled && enabled->Value.Type == TValueType::vaFalse));
      }
    };
    walk(root);
  }
  EXPECT_GE(checked, 25);
}

TEST_F(KstWDocked, TheFirstDockShowsTheHeaderStripAboveTheMainPaneAndTheNavigatorAtHome) {
  ASSERT_EQ(Dock(panelA), smrOk);
  EXPECT_EQ(mainPane->parentWidget(), panelA);
  EXPECT_EQ(templates->parentWidget(), panelA);
  EXPECT_EQ(steps->parentWidget(), mainPane);
  for (QWidget* form : {mainPane.data(), templates.data(), steps.data()}) {
    EXPECT_FALSE(form->isWindow());
    EXPECT_EQ(Background(form), Background(panelA));
  }
  ExpectHeaderView(panelA);

  // Inside the main pane: the advice strip on top, the navigator at the bottom, the page
  // panel between them.
  QWidget* strip = In(mainPane, "panAdvice");
  QWidget* page = In(mainPane, "panPage");
  EXPECT_EQ(strip->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(strip->width(), mainPane->width());
  EXPECT_EQ(steps->geometry(),
            QRect(0, mainPane->height() - steps->height(), mainPane->width(), steps->height()));
  EXPECT_EQ(page->geometry(), QRect(0, strip->height(), mainPane->width(),
                                    mainPane->height() - strip->height() - steps->height()));

  // The navigator's first show is the Home step with its welcome.
  EXPECT_EQ(StepCaption(), "Home");
  EXPECT_EQ(Advice(), kWelcome);
  EXPECT_EQ(In(mainPane, "mmoAdvice")->palette().color(QPalette::Text), QColor(0x4A, 0x2C, 0x67));
  for (const char* name : {"btnHome", "btnBack", "btnNext"}) EXPECT_FALSE(Button(steps, name)->isEnabled()) << name;
  EXPECT_FALSE(Button(templates, "btnT2Page")->isEnabled());
  EXPECT_FALSE(Button(templates, "btnM2Page")->isEnabled());
  EXPECT_FALSE(In(templates, "cboTemplate")->isEnabled());
  // The header view scans nothing.
  EXPECT_TRUE(host.TrySetBusyCalls.empty());
  EXPECT_EQ(host.SetIdleCalls, 0);

  // The host's panel grows: the windows follow.
  window->resize(1000, 700);
  panelA->setGeometry(150, 0, 850, 670);
  EXPECT_EQ(templates->width(), 850);
  EXPECT_EQ(mainPane->geometry(), QRect(0, HeaderHeight(), 850, 670 - HeaderHeight()));
  EXPECT_EQ(steps->y() + steps->height(), mainPane->height());
  EXPECT_EQ(In(steps, "btnNext")->x() + In(steps, "btnNext")->width(), 850 - 10);
}

// A host that narrows the main pane (its side pane opening) wraps the advice into more
// lines: the strip grows to show all of them instead of hiding them behind a scroll bar,
// and shrinks back when the pane widens. Only an advice taller than half the pane scrolls.
TEST_F(KstWDocked, TheAdviceStripFitsTheWrappedAdviceUpToHalfThePane) {
  ASSERT_EQ(Dock(panelA), smrOk);
  auto* memo = In<QPlainTextEdit>(mainPane, "mmoAdvice");
  QWidget* strip = In(mainPane, "panAdvice");
  QCoreApplication::processEvents();
  const int fourLines = strip->height();
  auto settled = [&] {
    QCoreApplication::processEvents();
    return memo->verticalScrollBar()->maximum() == 0 && !memo->verticalScrollBar()->isVisible();
  };
  EXPECT_TRUE(settled());

  struct TCase {
    int width;
    bool taller;  // the welcome wraps into more than four lines
  };
  for (const TCase& c : {TCase{448, true}, TCase{300, true}, TCase{670, false}}) {
    SCOPED_TRACE(c.width);
    panelA->resize(c.width, 530);
    EXPECT_TRUE(settled()) << "the advice scrolls";
    EXPECT_EQ(strip->height() > fourLines, c.taller);
    EXPECT_EQ(In(mainPane, "panPage")->y(), strip->height());
  }
  EXPECT_EQ(strip->height(), fourLines);

  // A long advice takes half the pane and scrolls; the next short one gives the room back.
  std::string many;
  for (int i = 1; i <= 40; ++i) many += "line " + std::to_string(i) + "\n";
  memo->setPlainText(QStr(many));
  QCoreApplication::processEvents();
  EXPECT_EQ(strip->height(), mainPane->height() / 2);
  EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
  memo->setPlainText(QStr(kWelcome));
  EXPECT_TRUE(settled());
  EXPECT_EQ(strip->height(), fourLines);
}

TEST_F(KstWDocked, ASecondDockMovesTheFormsAndOpensTheTreeWhichScansOnlyOnce) {
  ASSERT_EQ(Dock(panelA), smrOk);
  panelA->hide();
  panelB->show();
  ASSERT_EQ(Dock(panelB), smrOk);
  EXPECT_EQ(mainPane->parentWidget(), panelB);
  EXPECT_EQ(templates->parentWidget(), panelB);
  EXPECT_EQ(steps->parentWidget(), mainPane);
  EXPECT_EQ(Background(templates), Background(panelB));
  ExpectTreeView(panelB);
  // The first opening scanned the catalog as a long operation of the host.
  EXPECT_EQ(host.TrySetBusyCalls, (std::vector<std::pair<bool, bool>>{{true, true}}));
  EXPECT_EQ(host.SetIdleCalls, 1);
  EXPECT_TRUE(Button(templates, "btnRefresh")->isEnabled());
  EXPECT_TRUE(Button(templates, "btnOpenHide")->isEnabled());
  EXPECT_FALSE(Button(templates, "btnApplyAndHide")->isEnabled());

  // A third dock closes the tree again; the button switches back and forth; only the
  // first opening scanned.
  ASSERT_EQ(Dock(panelB), smrOk);
  ExpectHeaderView(panelB);
  Button(templates, "btnOpenHide")->click();
  ExpectTreeView(panelB);
  Button(templates, "btnOpenHide")->click();
  ExpectHeaderView(panelB);
  EXPECT_EQ(host.TrySetBusyCalls.size(), 1u);
  // The navigator shows its step again; Home now says that no template is chosen yet.
  EXPECT_EQ(StepCaption(), "Home");
  EXPECT_EQ(Advice(), kNoTemplate);
  EXPECT_FALSE(Button(steps, "btnNext")->isEnabled());

  // " Refresh" rescans, bracketed by the host's busy flag.
  Button(templates, "btnOpenHide")->click();
  Button(templates, "btnRefresh")->click();
  EXPECT_EQ(host.TrySetBusyCalls.size(), 2u);
  EXPECT_EQ(host.SetIdleCalls, 2);
}

TEST_F(KstWDocked, ABusyHostKeepsTheCatalogFromScanning) {
  ASSERT_EQ(Dock(panelA), smrOk);
  host.Refuse = true;
  Button(templates, "btnOpenHide")->click();
  ExpectTreeView(panelA);
  EXPECT_EQ(host.TrySetBusyCalls.size(), 1u);
  EXPECT_EQ(host.SetIdleCalls, 0);  // nothing was started, so nothing is ended
  host.Refuse = false;
  Button(templates, "btnRefresh")->click();
  EXPECT_EQ(host.TrySetBusyCalls.size(), 2u);
  EXPECT_EQ(host.SetIdleCalls, 1);
}

TEST_F(KstWDocked, UndockHidesTheFormsAndKeepsThemForTheNextDock) {
  ASSERT_EQ(Dock(panelA), smrOk);
  ASSERT_EQ(plugin->TakeMessage(MSG_UNDOCK, {}), smrOk);
  for (QWidget* form : {mainPane.data(), templates.data(), steps.data()}) {
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->isWindow());
  }
  EXPECT_EQ(StepCaption(), "Home");
  ASSERT_EQ(Dock(panelA), smrOk);
  ExpectTreeView(panelA);  // a repeated dock runs the switch again
}

TEST_F(KstWDocked, TheNavigatorWalksTheStepsAndTheTemplateButtonsFollow) {
  ASSERT_EQ(Dock(panelA), smrOk);
  auto next = [&] { ASSERT_TRUE(QMetaObject::invokeMethod(steps, "btnNext_OnClick")); };
  auto back = [&] { ASSERT_TRUE(QMetaObject::invokeMethod(steps, "btnBack_OnClick")); };
  const char* names[] = {"",         "Declaration",        "Authoring",         "Behavior",
                         "Messages", "Commands",           "Custom Classes",    "General Directives",
                         "Custom Directives", "Output",    "Generation"};
  const bool takesModel[] = {false, true, true, true, true, true, false, false, true, false, false};
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE(step);
    // The Declaration page is left only with a usable radix and extension.
    if (step == 2)
      for (auto [name, text] : {std::pair{"ediRadix", "MyPlugin"}, std::pair{"ediBinExt", "kst"}})
        panelA->findChild<QLineEdit*>(name)->setText(text);
    // The Output page is left only with a folder that takes a file.
    if (step == 10)
      panelA->findChild<QLineEdit*>("ediFolder")->setText(
          QString::fromStdString(std::filesystem::temp_directory_path().string()));
    next();
    EXPECT_EQ(StepCaption(), "Step " + std::to_string(step) + " of 10:   " + names[step]);
    EXPECT_TRUE(Button(steps, "btnHome")->isEnabled());
    EXPECT_TRUE(Button(steps, "btnBack")->isEnabled());
    EXPECT_EQ(Button(steps, "btnNext")->isEnabled(), step < 10);
    EXPECT_EQ(Button(templates, "btnT2Page")->isEnabled(), step <= 9);
    EXPECT_EQ(Button(templates, "btnM2Page")->isEnabled(), step <= 9 && takesModel[step]);
  }
  next();  // past the last step nothing moves
  EXPECT_EQ(StepCaption(), "Step 10 of 10:   Generation");
  back();
  EXPECT_EQ(StepCaption(), "Step 9 of 10:   Output");
  Button(steps, "btnHome")->click();
  EXPECT_EQ(StepCaption(), "Home");
  EXPECT_EQ(Advice(), kNoTemplate);
  for (const char* name : {"btnHome", "btnBack", "btnNext"}) EXPECT_FALSE(Button(steps, name)->isEnabled()) << name;
  back();  // Back on Home stays Home
  EXPECT_EQ(StepCaption(), "Home");
}

// The whole way a developer goes in a docked wizard: a bundled template applied from the
// tree, an answer changed on a page, every step walked to Generation, and Generate: the run
// takes the pages' answers (not only the template's), tells the host it is busy and idle
// again, and writes the project without any box. The wizard keeps the answers in the
// applied template when it goes, so it works on a copy of the installation's wizard folder.
TEST_F(KstWDocked, TheNavigatorLeadsToAGenerationOfThePagesAnswers) {
  kst::test::TempDir root;
  std::filesystem::copy(std::string(KST_BINARY_DIR) + "/root/Wizard", root / "Wizard",
                        std::filesystem::copy_options::recursive);
  kst::test::ScopedEnv env("KESTREL_ROOT", root.str());
  const std::string out = root / "out";
  ASSERT_TRUE(ForceDirectories(out));
  TKstScriptedDialogs dialogs;
  ASSERT_EQ(Dock(panelA), smrOk);
  Button(templates, "btnOpenHide")->click();
  auto* tree = In<QTreeWidget>(templates, "TreeView");
  QTreeWidgetItem* node = nullptr;
  for (const char* text : {"Basic", "Tools", "Command tool"}) {
    QTreeWidgetItem* next = nullptr;
    const int n = node ? node->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n && !next; ++i) {
      QTreeWidgetItem* c = node ? node->child(i) : tree->topLevelItem(i);
      if (StdStr(c->text(0)) == text) next = c;
    }
    ASSERT_NE(next, nullptr) << text;
    node = next;
  }
  tree->setCurrentItem(node);
  ASSERT_TRUE(Button(templates, "btnApplyAndHide")->isEnabled());
  Button(templates, "btnApplyAndHide")->click();

  auto next = [&] { Button(steps, "btnNext")->click(); };
  for (int step = 1; step <= 10; ++step) {
    next();
    ASSERT_EQ(StepCaption().rfind("Step " + std::to_string(step) + " of 10:", 0), 0u) << StepCaption() << Advice();
    if (step == 2) panelA->findChild<QLineEdit*>("ediVersion")->setText("8.1");
    if (step == 9) panelA->findChild<QLineEdit*>("ediFolder")->setText(QString::fromStdString(out));
  }
  EXPECT_EQ(StepCaption(), "Step 10 of 10:   Generation");
  host = THost{};
  Button(panelA, "btnGenerate")->click();

  EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.Messages().front();
  EXPECT_EQ(host.TrySetBusyCalls.size(), 1u);
  EXPECT_EQ(host.SetIdleCalls, 1);
  for (const char* f : {"CmdTool.dpr", "CmdTool_Pin.pas", "CmdTool_Pin.dfm", "CmdTool_relay1.pas", "CmdToolHost.dpr"})
    EXPECT_TRUE(FileExists(out + "/" + f)) << f;
  EXPECT_NE(kst::test::Slurp(out + "/CmdTool_Pin.dfm").find("Version = '8.1'"), std::string::npos);
  EXPECT_TRUE(In(panelA, "labCreated")->isVisible());
  EXPECT_TRUE(Button(panelA, "btnOpenProjects")->isEnabled());
  EXPECT_TRUE(Button(steps, "btnBack")->isEnabled());
  EXPECT_FALSE(Button(steps, "btnNext")->isEnabled());

  // Gone while the copy is there: the answers land in the copy's template.
  ASSERT_TRUE(man.UnloadPlugin(plugin).Success);
  plugin = nullptr;
  EXPECT_NE(kst::test::Slurp(root / "Wizard/dc/Templates/Basic ~ Tools ~ Command tool/Template.ini").find("Version=8.1"),
            std::string::npos);
  EXPECT_TRUE(dialogs.Messages().empty());
}

// A step of the dock message that fails is logged with its number, the result carries the
// reason, and the windows stay where they were.
TEST_F(KstWDocked, AFailingDockStepIsLoggedWithItsNumber) {
  auto params = [&](std::function<void(TKstParams&)> change) {
    TKstParams p = DockParams(panelA, side, stat);
    change(p);
    return p;
  };
  struct TCase {
    std::string what;
    TKstParams params;
    std::string line;
  };
  const std::vector<TCase> cases = {
      {"no main panel", params([](TKstParams& p) { p[0] = TKstValue::Obj(nullptr); }),
       "KST EXCEPTION at TkstKstW.OnMessage.130: MSG_DOCK names no main panel to dock into"},
      {"a text for the main panel", params([](TKstParams& p) { p[0] = TKstValue("panel"); }),
       "KST EXCEPTION at TkstKstW.OnMessage.120: MSG_DOCK entry 0 (main panel) is a String value, not a panel"},
      {"a number for the side panel", params([](TKstParams& p) { p[1] = TKstValue(7); }),
       "KST EXCEPTION at TkstKstW.OnMessage.121: MSG_DOCK entry 1 (side panel) is an Integer value, not a panel"},
      {"a Boolean for IsBusy", params([](TKstParams& p) { p[3] = TKstValue(true); }),
       "KST EXCEPTION at TkstKstW.OnMessage.123: MSG_DOCK entry 3 (IsBusy) is a Boolean value, not a function"},
      {"five entries", params([](TKstParams& p) { p.pop_back(); }),
       "KST EXCEPTION at TkstKstW.OnMessage.125: MSG_DOCK carries 5 parameters; entry 5 (SetIdle) is missing"},
      {"none", {}, "KST EXCEPTION at TkstKstW.OnMessage.120: MSG_DOCK carries 0 parameters; entry 0 (main panel) is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    man.Log.ClearEntries();
    const TKstMethodResult r = plugin->TakeMessage(MSG_DOCK, c.params);
    EXPECT_FALSE(r.Success);
    const std::string reason = c.line.substr(c.line.find(": ") + 2);
    EXPECT_EQ(r.Message, "Unexpected error: " + reason);
    EXPECT_TRUE(LogHas(man, c.line, lkException));
    EXPECT_EQ(mainPane->parentWidget(), nullptr);
    EXPECT_EQ(templates->parentWidget(), nullptr);
    EXPECT_FALSE(mainPane->isVisible());
  }
  // The wizard still docks afterwards.
  EXPECT_EQ(Dock(panelA), smrOk);
  ExpectHeaderView(panelA);
}

// A host that frees its panel while the wizard is docked there takes the windows with it;
// the module notices instead of touching freed windows.
TEST_F(KstWDocked, AHostFreeingItsPanelFirstLeavesNothingDangling) {
  ASSERT_EQ(Dock(panelA), smrOk);
  delete panelA;
  panelA = nullptr;
  EXPECT_TRUE(mainPane.isNull());
  EXPECT_TRUE(templates.isNull());
  EXPECT_EQ(plugin->TakeMessage(MSG_UNDOCK, {}), smrOk);
  panelB->show();
  const TKstMethodResult r = Dock(panelB);
  EXPECT_FALSE(r.Success);
  EXPECT_TRUE(LogHas(man, "KST EXCEPTION at TkstKstW.OnMessage.130: the main pane does not exist",
                     lkException));
  // TearDown unloads the module: OnFinalize must still succeed.
}

// The settings file beside the library is opened on load and on unload but never written:
// an existing one keeps every byte, and none is created.
TEST(KstWSettings, TheSettingsFileBesideTheLibraryIsLeftAsItIs) {
  TestApp();
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kstw_settings_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "with");
  fs::create_directories(dir / "without");
  const std::string text = "; the wizard's own settings\r\n[Anything]\r\nKey = value \r\n";
  ASSERT_TRUE(WriteFileAtomic((dir / "with" / "KstW.ini").string(), text));
  for (const char* sub : {"with", "without"}) {
    SCOPED_TRACE(sub);
    const std::string lib = (dir / sub / "KstW.kst").string();
    fs::copy_file(kKstW, lib);
    TvltKstMan man(nullptr);
    TvltKst* plugin = nullptr;
    const TKstMethodResult r = man.LoadPlugin(false, lib, plugin);
    ASSERT_TRUE(r.Success) << r.Message;
    EXPECT_EQ(plugin->LibraryPath(), lib);
    EXPECT_TRUE(man.UnloadPlugin(plugin).Success);
    EXPECT_FALSE(LogContains(man, "KST EXCEPTION"));
  }
  std::string after;
  ASSERT_TRUE(ReadFileBytes((dir / "with" / "KstW.ini").string(), after));
  EXPECT_EQ(after, text);
  EXPECT_FALSE(fs::exists(dir / "without" / "KstW.ini"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "without")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"KstW.kst"});
  fs::remove_all(dir);
}

// Pictures of the docked wizard as a user sees it, in both views, for a person to look at.
TEST_F(KstWDocked, Screenshots) {
  ASSERT_EQ(Dock(panelA), smrOk);
  const QString dir = QString(KST_BINARY_DIR) + "/screenshots";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();  // as the host's event loop would before painting
  EXPECT_TRUE(window->grab().save(dir + "/kstw_header_view.png"));
  Button(templates, "btnOpenHide")->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(dir + "/kstw_tree_view.png"));
}
