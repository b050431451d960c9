// The wizard as a developer uses it: the library (with ten simple step pages) loaded
// through a real manager and docked into a host window on the offscreen platform, over
// template and model folders made for each test with compiled test models. The tests only
// click, choose and type, and read what the windows and the files show.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstEngine.h"
#include "KstFiles.h"
#include "KstQtText.h"
#include "KstTestAppFreed.h"
#include "KstWTestCatalog.h"

using namespace kst;
using kst::test::ScopedEnv;
using kst::test::Slurp;
using kst::test::TCatalogRoot;
using kst::test::TempDir;

namespace {

namespace fs = std::filesystem;

void TestApp() {
  kst::test::FreedTestApp("test_kstw_flow");
}

const std::string kLibrary = std::string(KST_BINARY_DIR) + "/tests/kstw/TestPages/KstW.kst";
const char* const kSteps[] = {"",         "Declaration",        "Authoring",         "Behavior",
                              "Messages", "Commands",           "Custom Classes",    "General Directives",
                              "Custom Directives", "Output",    "Generation"};
const std::string kNotSupported = "The current Model does NOT provide any support for this page.";
const QColor kNormal(0x4A, 0x2C, 0x67), kWarning(0xFF, 0, 0);

int busyCalls = 0, idleCalls = 0;
bool HostIsBusy() { return false; }
bool HostTrySetBusy(bool, bool) {
  ++busyCalls;
  return true;
}
void HostSetIdle() { ++idleCalls; }

// "[Declaration]\r\nValue=decl A\r\n..." for a template whose step pages hold these values.
std::string Sections(const std::string& tag) {
  std::string s;
  for (int i = 1; i <= 10; ++i) {
    s += std::string("\r\n[") + kSteps[i] + "]\r\n";
    if (i == 2) continue;  // Authoring is left for the developer to fill
    s += "Value=" + std::string(kSteps[i]).substr(0, 3) + " " + tag + "\r\n";
    if (i == 1) s += "Notes=first|second\r\n";
    if (i == 10) s += "Extra=kept\r\n";
  }
  return s;
}

class KstWFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    busyCalls = idleCalls = 0;
    // Models: one with a custom-directives page and no Commands step, one plain, one broken.
    root.Model("Dirs", "TestModelDirs", kst::test::AllModelFiles(), "[PageSupport]\r\nSupportsCommands=0\r\n");
    root.Model("Plain", "TestModelPlain");
    root.Model("Half", "TestModelDirs", {"ooPinProj.ooP", "ooPinProj.dpr"});
    // Templates in groups: "basic" merges with "Basic"; the second "Simple tool" is a leaf of its own.
    root.Template("Basic ~ Tools ~ Simple tool", "Simple tool", "Dirs", Sections("A"));
    root.Template("Basic~Tools~Other tool", "Other tool", "Plain", Sections("B"));
    root.Template("basic ~ Wide", "Wide", "Plain");
    root.Template("basic ~ Lower", "Lower", "plain");  // names its model in another case
    root.Template("Basic ~ Tools ~Simple tool", "Simple tool", "Plain");
    root.Template("Broken ~ Half model", "Half model", "Half");
    root.Template("Broken ~ Wrong name", "wrong name", "Dirs");
    root.Template("Loose", "Loose", "Dirs");

    const TKstMethodResult r = man.LoadPlugin(false, kLibrary, plugin);
    ASSERT_TRUE(r.Success) << r.Message;
    void* lib = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto install = reinterpret_cast<void (*)()>(::dlsym(lib, "KstWTest_InstallPages"));
    ASSERT_NE(install, nullptr);
    install();
    ::dlclose(lib);

    window = std::make_unique<QWidget>();
    window->resize(760, 560);
    panel = new QWidget(window.get());
    panel->setGeometry(0, 0, 760, 560);
    window->show();
    const TKstParams params = {TKstValue::Obj(panel), TKstValue::Obj(nullptr), TKstValue::Obj(nullptr),
                               TKstValue::Code(&HostIsBusy), TKstValue::Code(&HostTrySetBusy),
                               TKstValue::Code(&HostSetIdle)};
    ASSERT_EQ(plugin->TakeMessage(MSG_DOCK, params), smrOk);
    templates = Named("frmTemplates");
    steps = Named("frmSteps");
    mainPane = Named("MainPane");
    ASSERT_TRUE(templates && steps && mainPane);
  }
  void TearDown() override {
    Unload();
    window.reset();
    EXPECT_EQ(dialogs.Unexpected, 0);
  }
  void Unload() {
    if (!plugin) return;
    const TKstMethodResult r = man.UnloadPlugin(plugin);
    EXPECT_TRUE(r.Success) << r.Message;
    plugin = nullptr;
    EXPECT_EQ(man.PluginCount(), 0) << "the model plugins go with the wizard";
  }

  static QWidget* Named(const char* name) {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == name) return w;
    return nullptr;
  }
  template <class T = QWidget>
  T* In(QWidget* form, const char* name) const {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QAbstractButton* Button(QWidget* form, const char* name) const { return In<QAbstractButton>(form, name); }
  QTreeWidget* Tree() const { return In<QTreeWidget>(templates, "TreeView"); }
  QComboBox* List(const char* name) const { return In<QComboBox>(templates, name); }
  std::string Text(const char* memo) const {
    QWidget* w = Named(memo);
    return StdStr(static_cast<QPlainTextEdit*>(w)->toPlainText());
  }
  std::string Label(QWidget* form, const char* name) const { return StdStr(In<QLabel>(form, name)->text()); }
  std::string Advice() const { return Text("mmoAdvice"); }
  QColor AdviceColor() const { return Named("mmoAdvice")->palette().color(QPalette::Text); }
  std::string Caption() const { return Label(steps, "labStep"); }
  bool TreeOpen() const { return Tree()->isVisible(); }

  // A node by its texts from the top (ignoring case, as groups merge), the first of each.
  QTreeWidgetItem* Node(const std::vector<std::string>& path) const {
    QTreeWidgetItem* at = nullptr;
    for (const std::string& text : path) {
      QTreeWidgetItem* next = nullptr;
      const int n = at ? at->childCount() : Tree()->topLevelItemCount();
      for (int i = 0; i < n && !next; ++i) {
        QTreeWidgetItem* c = at ? at->child(i) : Tree()->topLevelItem(i);
        if (SameText(StdStr(c->text(0)), text)) next = c;
      }
      if (!next) return nullptr;
      at = next;
    }
    return at;
  }
  std::vector<std::string> Children(QTreeWidgetItem* at) const {
    std::vector<std::string> out;
    const int n = at ? at->childCount() : Tree()->topLevelItemCount();
    for (int i = 0; i < n; ++i) out.push_back(StdStr((at ? at->child(i) : Tree()->topLevelItem(i))->text(0)));
    return out;
  }
  qint64 Picture(QTreeWidgetItem* node) const { return node->icon(0).cacheKey(); }

  void OpenTree() {
    if (!TreeOpen()) Button(templates, "btnOpenHide")->click();
    ASSERT_TRUE(TreeOpen());
  }
  void Select(const std::vector<std::string>& path) {
    QTreeWidgetItem* node = Node(path);
    ASSERT_NE(node, nullptr) << path.back();
    Tree()->setCurrentItem(node);
  }
  // Applies a template the way a developer does: open the tree, select, Apply & Hide.
  void Apply(const std::vector<std::string>& path) {
    OpenTree();
    Select(path);
    ASSERT_TRUE(Button(templates, "btnApplyAndHide")->isEnabled()) << path.back();
    Button(templates, "btnApplyAndHide")->click();
    ASSERT_FALSE(TreeOpen());
  }
  // Of the two templates named "Simple tool", the one whose model is "Dirs".
  void ApplySimpleTool() {
    OpenTree();
    QTreeWidgetItem* tools = Node({"basic", "Tools"});
    ASSERT_NE(tools, nullptr);
    for (int i = 0; i < tools->childCount(); ++i) {
      if (StdStr(tools->child(i)->text(0)) != "Simple tool") continue;
      Tree()->setCurrentItem(tools->child(i));
      if (StdStr(List("cboModels")->currentText()) == "Dirs") break;
    }
    ASSERT_EQ(StdStr(List("cboModels")->currentText()), "Dirs");
    Button(templates, "btnApplyAndHide")->click();
    ASSERT_FALSE(TreeOpen());
  }
  std::vector<std::string> Entries(QComboBox* list) const {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(StdStr(list->itemText(i)));
    return out;
  }
  // Chooses an entry in a drop-down list as a developer does: open it, pick, press Enter.
  void Choose(QComboBox* list, const std::string& text) {
    const int index = list->findText(QStr(text));
    ASSERT_GE(index, 0) << text;
    ASSERT_TRUE(list->isEnabled());
    list->showPopup();
    QAbstractItemView* view = list->view();
    view->setCurrentIndex(view->model()->index(index, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QCoreApplication::processEvents();
    ASSERT_EQ(StdStr(list->currentText()), text);
  }

  void Next() { Button(steps, "btnNext")->click(); }
  void Back() { Button(steps, "btnBack")->click(); }
  QWidget* Page(int step) const { return Named(("pagTest" + std::to_string(step)).c_str()); }
  QLineEdit* Value(int step) const {
    QWidget* page = Page(step);
    return page ? page->findChild<QLineEdit*>("ediValue") : nullptr;
  }
  std::string Notes(int step) const {
    return StdStr(Page(step)->findChild<QPlainTextEdit*>("mmoNotes")->toPlainText());
  }
  int CurrentStep() const {
    for (int i = 1; i <= 10; ++i)
      if (Caption().rfind("Step " + std::to_string(i) + " of 10:", 0) == 0) return i;
    return 0;
  }
  std::string Ini(const std::string& folder) const { return Slurp((root.Templates() / folder / "Template.ini").string()); }
  std::map<std::string, std::string> AllTemplates() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root.Templates()))
      if (e.is_regular_file()) files[fs::relative(e.path(), root.Templates()).string()] = Slurp(e.path().string());
    return files;
  }
  bool LogContains(const std::string& part) const {
    for (const TLogEntry& e : man.Log.Entries())
      if (e.Text.find(part) != std::string::npos) return true;
    return false;
  }

  TempDir tmp;
  TCatalogRoot root{tmp.path};
  ScopedEnv env{"KESTREL_ROOT", tmp.str()};
  TKstScriptedDialogs dialogs;  // any box that shows up is answered and counted
  TvltKstMan man{nullptr};
  TvltKst* plugin = nullptr;
  std::unique_ptr<QWidget> window;
  QWidget* panel = nullptr;
  QPointer<QWidget> templates, steps, mainPane;
};

}  // namespace

TEST_F(KstWFlow, TheTreeShowsGroupsTemplatesAndTheirVerdicts) {
  const auto before = AllTemplates();
  OpenTree();
  EXPECT_EQ(busyCalls, 1);
  EXPECT_EQ(idleCalls, 1);

  // Groups merge ignoring case (the text seen first stays); template leaves never merge;
  // folders without "~" are no templates.
  const std::vector<std::string> top = Children(nullptr);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_TRUE(SameText(top[0], "basic"));
  EXPECT_EQ(top[1], "Broken");
  EXPECT_EQ(Children(Node({top[0]})), (std::vector<std::string>{"Lower", "Tools", "Wide"}));
  EXPECT_EQ(Children(Node({top[0], "Tools"})), (std::vector<std::string>{"Other tool", "Simple tool", "Simple tool"}));
  EXPECT_EQ(Children(Node({"Broken"})), (std::vector<std::string>{"Half model", "Wrong name"}));

  // Pictures: one for every valid template, another for every invalid one, and a group's
  // picture changes as it opens.
  const qint64 valid = Picture(Node({top[0], "Wide"}));
  const qint64 invalid = Picture(Node({"Broken", "Half model"}));
  EXPECT_NE(valid, invalid);
  EXPECT_EQ(Picture(Node({top[0], "Tools", "Other tool"})), valid);
  EXPECT_EQ(Picture(Node({"Broken", "wrong name"})), invalid);
  QTreeWidgetItem* broken = Node({"Broken"});
  ASSERT_TRUE(broken->isExpanded());
  const qint64 open = Picture(broken);
  broken->setExpanded(false);
  EXPECT_NE(Picture(broken), open);
  EXPECT_NE(Picture(broken), valid);
  broken->setExpanded(true);

  // The list of the header holds the valid templates only, sorted, by group path and name.
  EXPECT_EQ(Entries(List("cboTemplate")),
            (std::vector<std::string>{" basic\\Lower", " Basic\\Tools\\Other tool", " Basic\\Tools\\Simple tool",
                                      " Basic\\Tools\\Simple tool", " basic\\Wide"}));
  EXPECT_EQ(Entries(List("cboModels")), (std::vector<std::string>{"Dirs", "Half", "Plain"}));

  // Selecting shows the template's verdict and its model's.
  struct TCase {
    std::vector<std::string> path;
    std::string tplMsg, model, modMsg;
    bool apply;
  };
  const std::vector<TCase> cases = {
      {{"Broken", "Half model"}, "Template's model has an error.", "Half",
       "Plugin object unit file is missing: \"ooPinProj_Pin.pas\"", false},
      {{"Broken", "wrong name"}, "Template's internal name (wrong name) does not match folder name.", "Dirs", "Ok",
       false},
      {{top[0], "Wide"}, "Ok", "Plain", "Ok", true},
      {{top[0], "Lower"}, "Ok", "Plain", "Ok", true},  // showing its model writes nothing
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path.back());
    Select(c.path);
    EXPECT_EQ(Text("mmoTplMsg"), c.tplMsg);
    EXPECT_EQ(StdStr(List("cboModels")->currentText()), c.model);
    EXPECT_EQ(Text("mmoModMsg"), c.modMsg);
    EXPECT_EQ(Button(templates, "btnApplyAndHide")->isEnabled(), c.apply);
    EXPECT_TRUE(List("cboModels")->isEnabled());
  }
  Select({"Broken"});  // a group
  EXPECT_EQ(Text("mmoTplMsg"), "");
  EXPECT_EQ(Text("mmoModMsg"), "");
  EXPECT_FALSE(Button(templates, "btnApplyAndHide")->isEnabled());
  EXPECT_FALSE(List("cboModels")->isEnabled());

  // A picture of the tree for a person to look at: groups, valid templates and an invalid
  // one selected with its message.
  Select({"Broken", "Half model"});
  const QString dir = QString(KST_BINARY_DIR) + "/screenshots";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(dir + "/kstw_catalog_tree.png"));

  EXPECT_EQ(AllTemplates(), before) << "looking writes nothing";
  // Only the first opening scanned.
  Button(templates, "btnOpenHide")->click();
  Button(templates, "btnOpenHide")->click();
  EXPECT_EQ(busyCalls, 1);
}

// Apply a template, walk the pages, be refused, change answers, apply another template,
// and find the answers saved in the first one.
TEST_F(KstWFlow, ApplyWalkRefuseAndFindTheAnswersSaved) {
  const std::string simple = "Basic ~ Tools ~ Simple tool";
  const std::string untouched = Ini("Basic ~ Tools ~Simple tool");
  // Home before any template: Next stays off.
  EXPECT_EQ(Caption(), "Home");
  EXPECT_FALSE(Button(steps, "btnNext")->isEnabled());

  ApplySimpleTool();
  EXPECT_EQ(Label(templates, "labTemplateName"), "Simple tool");
  EXPECT_EQ(Label(templates, "labTemplatePath"), "Basic\\Tools\\");
  EXPECT_EQ(Caption(), "Home");
  EXPECT_EQ(Advice(), "You have selected a Template.\nNow, press the <Next> button to proceed with the rest of the process.");
  ASSERT_TRUE(Button(steps, "btnNext")->isEnabled());
  EXPECT_EQ(StdStr(List("cboTemplate")->currentText()), " Basic\\Tools\\Simple tool");

  Next();
  ASSERT_EQ(Caption(), "Step 1 of 10:   Declaration");
  ASSERT_NE(Value(1), nullptr);
  EXPECT_EQ(StdStr(Value(1)->text()), "Dec A");
  EXPECT_EQ(Notes(1), "first\nsecond");
  EXPECT_EQ(Advice(), "Advice for Declaration");
  EXPECT_EQ(AdviceColor(), kNormal);
  EXPECT_TRUE(Button(steps, "btnHome")->isEnabled());
  EXPECT_TRUE(Button(steps, "btnBack")->isEnabled());
  EXPECT_TRUE(Button(templates, "btnT2Page")->isEnabled());
  EXPECT_TRUE(Button(templates, "btnM2Page")->isEnabled());

  // M loads the model's values into this page, T the template's again.
  Button(templates, "btnM2Page")->click();
  EXPECT_EQ(StdStr(Value(1)->text()), "from Test Model");
  Button(templates, "btnT2Page")->click();
  EXPECT_EQ(StdStr(Value(1)->text()), "Dec A");
  Value(1)->setText("Dec changed");

  // Authoring has no value in the template: Next is refused with the page's advice in red.
  Next();
  ASSERT_EQ(CurrentStep(), 2);
  EXPECT_EQ(StdStr(Value(2)->text()), "");
  Next();
  EXPECT_EQ(CurrentStep(), 2);
  EXPECT_EQ(Advice(), "The page Authoring needs a value.");
  EXPECT_EQ(AdviceColor(), kWarning);
  Back();  // from step 2 an unacceptable page holds the developer too
  EXPECT_EQ(CurrentStep(), 2);
  Value(2)->setText("Aut new");
  Next();
  ASSERT_EQ(CurrentStep(), 3);
  Back();
  Back();
  EXPECT_EQ(CurrentStep(), 1);
  EXPECT_EQ(StdStr(Value(1)->text()), "Dec changed") << "coming back does not re-apply the template";
  Value(1)->clear();
  Back();  // from step 1 Home is always reachable
  EXPECT_EQ(Caption(), "Home");
  Next();
  Value(1)->setText("Dec changed");

  // Walk on: unsupported steps are disabled with the red advice; step 8 carries its name.
  struct TStepCase {
    int step;
    bool supported;
    bool m;
  };
  for (const TStepCase& c : {TStepCase{2, true, true}, TStepCase{3, true, true}, TStepCase{4, true, true},
                             TStepCase{5, false, true}, TStepCase{6, true, false}, TStepCase{7, true, false},
                             TStepCase{8, true, true}}) {
    SCOPED_TRACE(c.step);
    Next();
    ASSERT_EQ(CurrentStep(), c.step);
    EXPECT_EQ(Caption(), "Step " + std::to_string(c.step) + " of 10:   " + kSteps[c.step]);
    EXPECT_EQ(Page(c.step)->isEnabled(), c.supported);
    EXPECT_EQ(Advice(), c.supported ? std::string("Advice for ") + kSteps[c.step] : kNotSupported);
    EXPECT_EQ(AdviceColor(), c.supported ? kNormal : kWarning);
    EXPECT_TRUE(Button(templates, "btnT2Page")->isEnabled());
    EXPECT_EQ(Button(templates, "btnM2Page")->isEnabled(), c.m);
    // The page fills the page panel, and what its layout holds follows.
    EXPECT_EQ(Page(c.step)->size(), Page(c.step)->parentWidget()->size());
    EXPECT_EQ(Page(c.step)->layout()->geometry(), Page(c.step)->rect());
    if (c.step == 5) {  // a picture of a page that the model does not support
      QDir().mkpath(QString(KST_BINARY_DIR) + "/screenshots");
      QCoreApplication::processEvents();
      EXPECT_TRUE(window->grab().save(QString(KST_BINARY_DIR) + "/screenshots/kstw_unsupported_step.png"));
    }
  }
  Value(8)->setText("Cus changed");

  // Another template, chosen in the header's list: the first one's file now holds the
  // pages' answers; the sections of pages never opened keep their lines.
  Choose(List("cboTemplate"), " Basic\\Tools\\Other tool");
  EXPECT_EQ(Label(templates, "labTemplateName"), "Other tool");
  std::string expected = "[Template]\r\nName=Simple tool\r\nModel=Dirs\r\n";
  for (int i = 1; i <= 10; ++i) {
    expected += std::string("\r\n[") + kSteps[i] + "]\r\n";
    const std::string tag = std::string(kSteps[i]).substr(0, 3);
    const std::map<int, std::string> values = {{1, "Dec changed"}, {2, "Aut new"}, {8, "Cus changed"}};
    if (i <= 8) {
      expected += "Value=" + (values.count(i) ? values.at(i) : tag + " A") + "\r\n";
      expected += std::string("Notes=") + (i == 1 ? "first|second" : "") + "\r\n";
    } else {
      expected += "Value=" + tag + " A\r\n" + (i == 10 ? "Extra=kept\r\n" : "");
    }
  }
  EXPECT_EQ(Ini(simple), expected);
  EXPECT_EQ(Ini("Basic ~ Tools ~Simple tool"), untouched) << "a template never applied is never written";

  // The pages show the new template's values; its plain model has no custom directives.
  EXPECT_EQ(CurrentStep(), 8);
  EXPECT_FALSE(Page(8)->isEnabled());
  EXPECT_EQ(Advice(), kNotSupported);
  Back();
  Back();
  Back();
  EXPECT_EQ(CurrentStep(), 5);
  EXPECT_TRUE(Page(5)->isEnabled()) << "the plain model supports commands";
  EXPECT_EQ(StdStr(Value(5)->text()), "Com B");
  for (int i = 0; i < 4; ++i) Back();
  EXPECT_EQ(StdStr(Value(1)->text()), "Dec B");

  // Back to the first template: the answers come back from its file. Leaving the plain
  // model's template writes an empty custom-directives section.
  Value(1)->setText("Dec B2");
  Apply({"basic", "Tools", "Other tool"});  // re-applying the same template saves it too
  EXPECT_NE(Ini("Basic~Tools~Other tool").find("\r\n[Custom Directives]\r\n\r\n[Output]"), std::string::npos);
  EXPECT_NE(Ini("Basic~Tools~Other tool").find("Value=Dec B2"), std::string::npos);
  ApplySimpleTool();
  EXPECT_EQ(StdStr(Value(1)->text()), "Dec changed");
  EXPECT_EQ(StdStr(Value(8)->text()), "Cus changed");
  EXPECT_FALSE(LogContains("KST EXCEPTION"));
}

// Refresh saves the applied template and applies it again from the new scan; closing the
// wizard saves it too.
TEST_F(KstWFlow, RefreshAndCloseSaveTheAppliedTemplate) {
  Apply({"basic", "Wide"});
  Next();
  Value(1)->setText("typed before refresh");
  OpenTree();
  Button(templates, "btnRefresh")->click();
  EXPECT_EQ(busyCalls, 2);
  EXPECT_EQ(idleCalls, 2);
  EXPECT_NE(Ini("basic ~ Wide").find("Value=typed before refresh"), std::string::npos);
  EXPECT_EQ(Label(templates, "labTemplateName"), "Wide");
  EXPECT_EQ(Tree()->currentItem(), Node({"basic", "Wide"}));
  EXPECT_TRUE(Button(templates, "btnRefresh")->isEnabled());
  EXPECT_TRUE(Button(templates, "btnOpenHide")->isEnabled());
  EXPECT_TRUE(Button(templates, "btnApplyAndHide")->isEnabled());
  Button(templates, "btnOpenHide")->click();
  EXPECT_EQ(StdStr(Value(1)->text()), "typed before refresh");
  Value(1)->setText("typed before closing");
  Unload();
  EXPECT_NE(Ini("basic ~ Wide").find("Value=typed before closing"), std::string::npos);
}

// Choosing a model for the selected template writes that key only, and only when it is
// another model; a template with a broken model becomes usable once given a good one.
TEST_F(KstWFlow, ChoosingAModelRepairsATemplate) {
  const std::string folder = "Broken ~ Half model";
  const std::string before = Ini(folder);
  OpenTree();
  Select({"Broken", "Half model"});
  ASSERT_FALSE(Button(templates, "btnApplyAndHide")->isEnabled());
  Choose(List("cboModels"), "Half");  // what it names already
  EXPECT_EQ(Ini(folder), before);
  Choose(List("cboModels"), "Plain");
  EXPECT_EQ(Ini(folder), "[Template]\r\nName=Half model\r\nModel=Plain\r\n");
  EXPECT_EQ(Text("mmoTplMsg"), "Ok");
  EXPECT_EQ(Text("mmoModMsg"), "Ok");
  EXPECT_TRUE(Button(templates, "btnApplyAndHide")->isEnabled());
  EXPECT_EQ(Picture(Node({"Broken", "Half model"})), Picture(Node({"basic", "Wide"})));
  EXPECT_GE(List("cboTemplate")->findText(" Broken\\Half model"), 0);
  // And back to the broken model: out of the list again.
  Choose(List("cboModels"), "Half");
  EXPECT_EQ(Text("mmoTplMsg"), "Template's model has an error.");
  EXPECT_LT(List("cboTemplate")->findText(" Broken\\Half model"), 0);
}

// A page that fails to write itself keeps its section's lines; a template value that makes
// a page fail is logged and the page is shown regardless.
TEST_F(KstWFlow, AFailingPageLosesNoAnswers) {
  root.Template("Odd ~ Explodes", "Explodes", "Plain", "\r\n[Declaration]\r\nValue=explode\r\n\r\n[Authoring]\r\nValue=Aut x\r\n");
  Apply({"basic", "Wide"});
  Next();
  Value(1)->setText("boom");
  OpenTree();
  Button(templates, "btnRefresh")->click();  // rescans, so "Odd" is found; saves "Wide"
  EXPECT_TRUE(LogContains("KST EXCEPTION at KstW_frmTemplates.Update_Template.30: the page cannot write itself"));
  EXPECT_EQ(Ini("basic ~ Wide"), "[Template]\r\nName=Wide\r\nModel=Plain\r\n" + std::string() +
                                    "\r\n[Declaration]\r\n\r\n[Authoring]\r\n\r\n[Behavior]\r\n\r\n[Messages]\r\n"
                                    "\r\n[Commands]\r\n\r\n[Custom Classes]\r\n\r\n[General Directives]\r\n"
                                    "\r\n[Custom Directives]\r\n\r\n[Output]\r\n\r\n[Generation]\r\n");
  Select({"Odd", "Explodes"});
  Button(templates, "btnApplyAndHide")->click();
  EXPECT_TRUE(LogContains("KST EXCEPTION at KstW_frmTemplates.btnApply_OnClick.51: the template's value explodes"));
  EXPECT_EQ(Label(templates, "labTemplateName"), "Explodes");
  EXPECT_EQ(CurrentStep(), 1);
  EXPECT_TRUE(Page(1)->isVisible());
}

// A save that fails tells the developer, and the old file stays whole.
TEST_F(KstWFlow, AFailedSaveIsReportedAndTheOldFileStays) {
  Apply({"basic", "Tools", "Other tool"});
  const std::string before = Ini("Basic~Tools~Other tool");
  Next();
  Value(1)->setText(QString(400, 'x'));
  dialogs.AnswerMessage(IDOK);
  struct rlimit oldLimit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = oldLimit;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Choose(List("cboTemplate"), " basic\\Wide");
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldSignal);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].rfind("The template \"Other tool\" could not be saved:\r\n", 0), 0u)
      << dialogs.Messages()[0];
  EXPECT_EQ(Ini("Basic~Tools~Other tool"), before);
  EXPECT_EQ(Label(templates, "labTemplateName"), "Wide");
}

TEST_F(KstWFlow, MissingFoldersGiveAnEmptyCatalogWithoutAnyBox) {
  fs::remove_all(tmp.path / "Wizard");
  OpenTree();
  EXPECT_EQ(Tree()->topLevelItemCount(), 0);
  EXPECT_EQ(List("cboTemplate")->count(), 0);
  EXPECT_EQ(List("cboModels")->count(), 0);
  EXPECT_FALSE(Button(templates, "btnApplyAndHide")->isEnabled());
  Button(templates, "btnOpenHide")->click();
  EXPECT_FALSE(List("cboTemplate")->isEnabled());
  EXPECT_FALSE(Button(steps, "btnNext")->isEnabled());
  EXPECT_TRUE(dialogs.Calls.empty());
  EXPECT_FALSE(LogContains("KST EXCEPTION"));
}

// A host that unloads every plugin at once takes the last loaded first: the model plugins
// go before the wizard, which then touches nothing of them and saves nothing without them.
TEST_F(KstWFlow, AHostUnloadingEverythingTakesTheModelsFirst) {
  Apply({"basic", "Wide"});
  Next();
  Value(1)->setText("typed");
  const std::string before = Ini("basic ~ Wide");
  ASSERT_EQ(man.PluginCount(), 3);  // the wizard and its two usable models
  EXPECT_TRUE(man.UnloadAllPlugins().Success);
  plugin = nullptr;
  EXPECT_EQ(man.PluginCount(), 0);
  EXPECT_EQ(Ini("basic ~ Wide"), before);
  EXPECT_FALSE(LogContains("KST EXCEPTION"));
}

// A rescan after the applied template's model folder went away: the template is saved
// first, then nothing is applied any more, and Home says so.
TEST_F(KstWFlow, ARescanWithoutTheAppliedTemplatesModelLeavesNothingApplied) {
  Apply({"basic", "Wide"});
  Next();
  Value(1)->setText("kept");
  fs::remove_all(root.Models() / "Plain");
  OpenTree();
  Button(templates, "btnRefresh")->click();
  EXPECT_NE(Ini("basic ~ Wide").find("Value=kept"), std::string::npos);
  EXPECT_EQ(Text("mmoTplMsg"), "Template's model is not loaded.");
  EXPECT_EQ(Label(templates, "labTemplateName"), "");
  EXPECT_EQ(Label(templates, "labTemplatePath"), "");
  Button(templates, "btnOpenHide")->click();
  Button(steps, "btnHome")->click();
  EXPECT_EQ(Advice(), "There still is no Template selected.\nThe <Next> button will only be enabled upon a template selection.");
  EXPECT_FALSE(Button(steps, "btnNext")->isEnabled());
}
