// The IDE stand-in's services: the main window's menus, design-time packages and what they
// register, the property editor bases, the action services and the product version.
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "IdeTestUtil.h"
#include "KstIdePackages.h"
#include "KstIdeRegistry.h"
#include "KstPropEdit.h"
#include "KstStrings.h"

using namespace kst;
using namespace kst::ide;
using namespace kst::test;

namespace {

class IdeServices : public IdeFixture {
 protected:
  // The registry is reached through Instance() and so outlives each test; packages are unloaded
  // and the registry cleared here so that one test's registrations cannot be found by the next,
  // and both happen before the base fixture's own teardown.
  void TearDown() override {
    packages.UnloadAll();
    TIdeRegistry::Instance().Clear();
    IdeFixture::TearDown();
  }
  // Loader for design-time packages; the package test fills it, and TearDown empties it even when
  // a test stops early.
  TIdePackages packages;
  // Receives the lines LoadFromSettings writes, read back with LogLines.
  TLog log;
};

TEST_F(IdeServices, TheMainWindowHasTheIdeMenusInOrderWithNamedItemsAndSeparators) {
  // Creating the form makes it the main form and the action services; the three accessors below
  // return it, and after the reset at the end two of them return null again.
  form = std::make_unique<TIdeMainForm>();
  EXPECT_EQ(IdeMainForm(), form.get());
  EXPECT_EQ(IdeActionServices(), form.get());
  EXPECT_EQ(KstIdeActionServices(), form.get());
  QMenuBar* bar = FindMainMenu(form.get());
  ASSERT_NE(bar, nullptr);
  QStringList titles;
  // Titles carry accelerator ampersands, so they are stripped before comparing with plain names.
  for (QAction* a : bar->actions()) titles << a->text().remove('&');
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Search", "View", "Project", "Run", "Component", "Database",
                                 "Tools", "Window", "Help"}));
  QAction* tools = FindMenuItem(form.get(), "ToolsToolsItem");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(MenuOfItem(tools), Menu("ToolsMenu"));
  // A menu's own name is found too, giving its menuAction, whose container is the bar itself
  // rather than another menu.
  EXPECT_EQ(FindMenuItem(form.get(), "ToolsMenu"), Menu("ToolsMenu")->menuAction());
  EXPECT_EQ(MenuOfItem(Menu("ToolsMenu")->menuAction()), bar);
  // EditorTabs exists as a named child of the form, yet FindMenuItem still answers null because it
  // is not a menu item.
  EXPECT_EQ(FindMenuItem(form.get(), "EditorTabs"), nullptr) << "a named component that is no menu item";
  // Every menu but the edit-free ones has its separators, named like the rest.
  for (QMenu* m : bar->findChildren<QMenu*>()) {
    // IsSeparatorItem returns a bool, so adding it counts separators one by one; every action,
    // separators included, must also carry an object name.
    int separators = 0;
    for (QAction* a : m->actions()) {
      EXPECT_FALSE(a->objectName().isEmpty()) << a->text().toStdString();
      separators += IsSeparatorItem(a);
    }
    EXPECT_GT(separators, 0) << m->objectName().toStdString();
  }
  form.reset();
  EXPECT_EQ(IdeMainForm(), nullptr);
  EXPECT_EQ(IdeActionServices(), nullptr);
}

TEST_F(IdeServices, PackagesRegisterAtStartAndBadOnesAreLoggedAndSkipped) {
  const std::string pkg = IdeTestLib("TestPackage.so");
  WriteTextFile(dir / "bin/garbage.so", "no library\n");
  CopyInto(IdeTestLib("PlainLib.kst"), dir / "bin/plain.so");
  // Four entries: a missing file, a text file, a library without Register, and the real test
  // package; %RootPath% expands to the test folder and bare names resolve against the ini's own
  // bin folder, as the expected lines show.
  const std::string ini = dir / "bin/kstide.ini";
  WriteTextFile(ini, "[Known Packages]\r\nmissing.so=Gone\r\ngarbage.so=Garbage\r\n%RootPath%/bin/plain.so=Plain\r\n" +
                         pkg + "=Test components\r\n");
  form = std::make_unique<TIdeMainForm>();
  // The return value counts only the packages that loaded, so three skipped and one loaded gives
  // 1.
  EXPECT_EQ(packages.LoadFromSettings(ini, log), 1);
  const std::string lines = LogLines(log);
  const std::string bin = dir / "bin/";
  for (const std::string& expected :
       {"Design-time package \"" + bin + "missing.so\" skipped: the file does not exist",
        "Design-time package \"" + bin + "garbage.so\" skipped: it cannot be loaded as a library",
        "Design-time package \"" + bin + "plain.so\" skipped: the library exports no Register procedure",
        "Design-time package \"" + pkg + "\" loaded."})
    EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;

  const TIdeRegistry& reg = TIdeRegistry::Instance();
  EXPECT_EQ(reg.PalettePages(), std::vector<std::string>{"Test Samples"});
  // The page is registered as "Test Samples" but found as "test samples", so page lookup ignores
  // case.
  EXPECT_EQ(reg.ComponentsOnPage("test samples"), std::vector<std::string>{"TTestGauge"});
  ASSERT_EQ(reg.CustomModules().size(), 1u);
  EXPECT_EQ(reg.CustomModules()[0].DesignerBase, "TCustomModule");
  // The palette shows what was registered.
  EXPECT_NE(form->findChild<QToolButton*>("TTestGauge"), nullptr);

  // A second load of the same package is refused; unloading takes its registrations along.
  std::string error;
  // The same path loaded twice is refused with a message, whatever description is given.
  EXPECT_FALSE(packages.LoadPackage(pkg, "again", error));
  EXPECT_EQ(error, "the package is loaded already");
  // Unloading removes the components, the property editors and the palette button that Register
  // added.
  packages.UnloadAll();
  EXPECT_TRUE(reg.Components().empty());
  EXPECT_TRUE(reg.PropertyEditors().empty());
  EXPECT_EQ(form->findChild<QToolButton*>("TTestGauge"), nullptr);

  // A Register that throws leaves nothing registered and nothing loaded.
  ScopedEnv fail("KST_TEST_PACKAGE_THROW", "1");
  // The environment variable makes the package's Register throw; the exception text ends up after
  // "its Register failed: ", and nothing stays registered or loaded.
  EXPECT_FALSE(packages.LoadPackage(pkg, "", error));
  EXPECT_EQ(error, "its Register failed: registration refused");
  EXPECT_TRUE(reg.Components().empty());
  EXPECT_TRUE(packages.Packages().empty());
}

// Classes to register editors against: a base and a derived component.
class TBaseThing : public TComponent {
  // The StaticClassInfo this macro declares is defined below with a TClassBuilder.
  KST_CLASS(TBaseThing)
 public:
  explicit TBaseThing(TComponent* AOwner) : TComponent(AOwner) {}
  // One field per property kind (string, int, 32-bit and 16-bit unsigned, double, string list), so
  // each base editor can be picked by type.
  std::string Caption;
  std::string Folder;
  int Count = 0;
  std::uint32_t Flags = 0;
  std::uint16_t Small = 0;
  double Ratio = 0;
  TStringList Lines;
};
class TDerivedThing : public TBaseThing {
  KST_CLASS(TDerivedThing)
 public:
  using TBaseThing::TBaseThing;
};

const TClassInfo& TBaseThing::StaticClassInfo() {
  // A function-local static builds the class info once on first call; the parent pointer links it
  // to TComponent.
  static const TClassInfo info = TClassBuilder<TBaseThing>("TBaseThing", &TComponent::StaticClassInfo())
                                     .Str("Caption", &TBaseThing::Caption)
                                     .Str("Folder", &TBaseThing::Folder)
                                     .Int("Count", &TBaseThing::Count)
                                     .Int("Flags", &TBaseThing::Flags)
                                     .Int("Small", &TBaseThing::Small)
                                     .Float("Ratio", &TBaseThing::Ratio)
                                     .Strings("Lines", &TBaseThing::Lines)
                                     .Build();
  return info;
}
const TClassInfo& TDerivedThing::StaticClassInfo() {
  // Adds no properties; the parent link lets lookups such as Caption reach TBaseThing's.
  static const TClassInfo info =
      TClassBuilder<TDerivedThing>("TDerivedThing", &TBaseThing::StaticClassInfo()).Build();
  return info;
}

// Empty subclasses that differ only by type, so EditorClass and dynamic_cast can tell which
// registration was chosen.
class TNamedEditor : public TStringProperty {};
class TTypeEditor : public TStringProperty {};
class TBaseEditor : public TStringProperty {};
class TDerivedEditor : public TStringProperty {};

TEST_F(IdeServices, TheMostSpecificRegistrationPicksTheEditorAndAnEmptyOneHidesTheProperty) {
  TIdeRegistry& reg = TIdeRegistry::Instance();
  // Registrations at rising specificity: type only, type and name, base class and name, derived
  // class and name; the last one, with an empty class and no factory, hides Count.
  reg.RegisterPropertyEditor("string", nullptr, "", "TTypeEditor", EditorOf<TTypeEditor>());
  reg.RegisterPropertyEditor("string", nullptr, "Folder", "TNamedEditor", EditorOf<TNamedEditor>());
  reg.RegisterPropertyEditor("string", &TBaseThing::StaticClassInfo(), "Caption", "TBaseEditor",
                             EditorOf<TBaseEditor>());
  reg.RegisterPropertyEditor("string", &TDerivedThing::StaticClassInfo(), "Caption", "TDerivedEditor",
                             EditorOf<TDerivedEditor>());
  reg.RegisterPropertyEditor("Integer", &TBaseThing::StaticClassInfo(), "Count", "", nullptr);

  const struct {
    const TClassInfo* cls;
    const char* type;
    const char* prop;
    const char* editor;  // "" hidden, nullptr none
  } cases[] = {
      {&TBaseThing::StaticClassInfo(), "string", "Caption", "TBaseEditor"},
      {&TDerivedThing::StaticClassInfo(), "string", "caption", "TDerivedEditor"},
      {&TDerivedThing::StaticClassInfo(), "string", "Folder", "TNamedEditor"},
      {&TDerivedThing::StaticClassInfo(), "string", "Other", "TTypeEditor"},
      {&TDerivedThing::StaticClassInfo(), "Integer", "Count", ""},
      {&TDerivedThing::StaticClassInfo(), "Integer", "Other", nullptr},
      {&TComponent::StaticClassInfo(), "string", "Caption", "TTypeEditor"},
  };
  for (const auto& c : cases) {
    // Traces: TDerivedThing "caption" picks TDerivedEditor, so names match without case and the
    // closest class wins; Folder has no class entry, so the name-only one beats the type-only one;
    // TComponent gets TTypeEditor because a registration for a descendant does not apply to its
    // ancestor; Integer Other finds nothing.
    const TPropertyEditorRegistration* r = reg.FindPropertyEditor(c.type, *c.cls, c.prop);
    if (!c.editor) {
      EXPECT_EQ(r, nullptr) << c.prop;
      continue;
    }
    ASSERT_NE(r, nullptr) << c.cls->ClassName << "." << c.prop;
    EXPECT_EQ(r->EditorClass, c.editor) << c.cls->ClassName << "." << c.prop;
    // Hidden() holds exactly when EditorClass is empty.
    EXPECT_EQ(r->Hidden(), std::string(c.editor).empty());
  }

  TDerivedThing thing(nullptr);
  const TClassInfo& ci = thing.ClassInfo();
  // A hidden registration yields no editor at all.
  EXPECT_EQ(reg.CreatePropertyEditor({&thing}, *ci.FindProp("Count")), nullptr) << "hidden";
  auto caption = reg.CreatePropertyEditor({&thing}, *ci.FindProp("Caption"));
  EXPECT_NE(dynamic_cast<TDerivedEditor*>(caption.get()), nullptr);
  // Without a registration the base editor of the property's type serves.
  EXPECT_NE(dynamic_cast<TCardinalProperty*>(reg.CreatePropertyEditor({&thing}, *ci.FindProp("Flags")).get()), nullptr);
  // Unregistered properties fall back by field type: uint16 to a word editor, double to a float
  // editor and the string list to a class editor.
  EXPECT_NE(dynamic_cast<TWordProperty*>(reg.CreatePropertyEditor({&thing}, *ci.FindProp("Small")).get()), nullptr);
  EXPECT_NE(dynamic_cast<TFloatProperty*>(reg.CreatePropertyEditor({&thing}, *ci.FindProp("Ratio")).get()), nullptr);
  EXPECT_NE(dynamic_cast<TClassProperty*>(reg.CreatePropertyEditor({&thing}, *ci.FindProp("Lines")).get()), nullptr);
}

// A value-list editor in the way the tool set's editors are written.
class TColourEditor : public TStringProperty {
 public:
  // paValueList is what makes the base Edit step through GetValues.
  TPropertyAttributes GetAttributes() override { return {paValueList, paRevertable}; }
  // The order given here is the stepping order, and Edit wraps from the last value to the first.
  void GetValues(const TGetStrProc& Proc) override {
    for (const char* c : {"Red", "Green", "Blue"}) Proc(c);
  }
};

TEST_F(IdeServices, PropertyEditorBasesShowSetAndCheckValuesOfEverySelectedComponent) {
  TBaseThing a(nullptr), b(nullptr);
  const TClassInfo& ci = a.ClassInfo();
  int modified = 0;
  // Each editor is bound to both a and b, so a set writes two components, and every OnModified
  // call adds to one shared counter.
  auto make = [&](auto editor, const char* prop) {
    editor->SetPropEntry({&a, &b}, ci.FindProp(prop));
    editor->OnModified = [&] { ++modified; };
    return editor;
  };

  auto count = make(std::make_unique<TIntegerProperty>(), "Count");
  EXPECT_TRUE(count->GetAttributes().Contains(paMultiSelect));
  // Surrounding spaces are trimmed before parsing, and the value is written to both components.
  count->SetValue(" 42 ");
  EXPECT_EQ(a.Count, 42);
  EXPECT_EQ(b.Count, 42);
  EXPECT_EQ(count->GetValue(), "42");
  EXPECT_TRUE(count->AllEqual());
  b.Count = 1;
  // AllEqual compares the property across the whole selection, so changing only b makes it false.
  EXPECT_FALSE(count->AllEqual());
  EXPECT_THROW(count->SetValue("forty"), EPropertyError);

  auto small = make(std::make_unique<TWordProperty>(), "Small");
  // A leading $ marks hex, so $FFFF is 65535, the top of the word range; 65536 below is one past
  // it.
  small->SetValue("$FFFF");
  EXPECT_EQ(a.Small, 0xFFFF);
  try {
    small->SetValue("65536");
    ADD_FAILURE() << "a word takes no 65536";
  } catch (const EPropertyError& e) {
    EXPECT_STREQ(e.what(), "Value must be between 0 and 65535");
  }
  EXPECT_EQ(a.Small, 0xFFFF) << "a refused value changes nothing";

  auto flags = make(std::make_unique<TCardinalProperty>(), "Flags");
  // 4294967295 is the largest 32-bit unsigned value; -1 is refused rather than wrapped.
  flags->SetValue("4294967295");
  EXPECT_EQ(a.Flags, 0xFFFFFFFFu);
  EXPECT_THROW(flags->SetValue("-1"), EPropertyError);

  auto ratio = make(std::make_unique<TFloatProperty>(), "Ratio");
  ratio->SetValue("2.5");
  EXPECT_EQ(b.Ratio, 2.5);
  EXPECT_EQ(ratio->GetValue(), "2.5");
  // A comma and trailing text make the parse fail.
  EXPECT_THROW(ratio->SetValue("2,5x"), EPropertyError);

  auto lines = make(std::make_unique<TClassProperty>(), "Lines");
  // A class property shows its type in parentheses and cannot be typed into.
  EXPECT_EQ(lines->GetValue(), "(TStrings)");
  EXPECT_TRUE(lines->GetAttributes().Contains(paReadOnly));

  // The base Edit steps a value list on to its next value, wrapping around.
  auto colour = make(std::make_unique<TColourEditor>(), "Caption");
  // Green steps to Blue, then Blue wraps to Red, each step written to both components.
  colour->SetValue("Green");
  colour->Edit();
  EXPECT_EQ(a.Caption, "Blue");
  colour->Edit();
  EXPECT_EQ(b.Caption, "Red");
  EXPECT_EQ(colour->GetName(), "Caption");
  // Only successful sets count, once each however many components: 42, $FFFF, 4294967295, 2.5,
  // Green and two Edits give 7; the four refused values add nothing.
  EXPECT_EQ(modified, 7);
}

TEST_F(IdeServices, ActionServicesOpenProjectsAndFilesInEditorTabs) {
  form = std::make_unique<TIdeMainForm>();
  const std::string dpr = dir / "src/Weather.dpr";
  const std::string unit = dir / "src/Main.pas";
  WriteTextFile(dpr, "program Weather;\r\nbegin\r\nend.\r\n");
  WriteTextFile(unit, "unit Main;\r\n// \xE9t\xE9\r\nend.\r\n");  // a Latin-1 source
  TIdeActionServices* services = KstIdeActionServices();
  ASSERT_NE(services, nullptr);
  QTabWidget* tabs = form->EditorTabs();
  // Taken as a baseline so the assertions count only tabs opened here.
  const int welcome = tabs->count();  // the welcome page
  std::string error;
  // The project name comes from the file's stem, Weather, and it also ends the window title.
  ASSERT_TRUE(services->OpenProject(dpr, error)) << error;
  EXPECT_EQ(form->ProjectName(), "Weather");
  EXPECT_TRUE(form->windowTitle().endsWith("Weather"));
  ASSERT_TRUE(services->OpenFile(unit, error)) << error;
  // Both the project and the unit get a tab, so two were added.
  ASSERT_EQ(tabs->count(), welcome + 2);
  EXPECT_EQ(tabs->tabText(welcome + 1), "Main.pas");
  auto* editor = qobject_cast<QPlainTextEdit*>(tabs->widget(welcome + 1));
  ASSERT_NE(editor, nullptr);
  // The bytes are read as Latin-1 and the CRLF line ends become plain newlines.
  EXPECT_EQ(editor->toPlainText(), QString::fromLatin1("unit Main;\n// \xE9t\xE9\nend.\n"));
  // Opening the project file again brings its tab to the front instead of a second one.
  ASSERT_TRUE(services->OpenFile(dpr, error));
  EXPECT_EQ(tabs->count(), welcome + 2);
  // Reopening selects the existing tab, the first one opened after the welcome page.
  EXPECT_EQ(tabs->currentIndex(), welcome);
  EXPECT_FALSE(services->OpenFile(dir / "src/Gone.pas", error));
  // A missing file gives this message and opens no tab.
  EXPECT_EQ(error, "File \"" + (dir / "src/Gone.pas") + "\" not found.");
  EXPECT_EQ(tabs->count(), welcome + 2);
}

TEST_F(IdeServices, TheProductVersionIsSevenUnlessAnotherWasChosenAtStart) {
  // With nothing chosen the version is 7.0, and IdeVersionChar gives its first digit.
  EXPECT_EQ(IdeProductVersion(), "7.0");
  EXPECT_EQ(IdeVersionChar(), '7');
  const struct {
    const char* given;
    bool ok;
    const char* version;
  } cases[] = {{"5", true, "5.0"}, {"6.0", true, "6.0"}, {"8", false, "6.0"}, {"", false, "6.0"}, {"7", true, "7.0"}};
  // A refused value leaves the last accepted one: after "6.0", both "8" and "" keep 6.0; the final
  // "7" brings back the default.
  for (const auto& c : cases) {
    EXPECT_EQ(SetIdeProductVersion(c.given), c.ok) << c.given;
    EXPECT_EQ(IdeProductVersion(), c.version) << c.given;
  }
  // The built-in plugin folder follows the version, D7 now and D5 after switching.
  EXPECT_EQ(TIdeGrabberHost::BuiltInPluginsFolder(), dir / "Plugins/D7/");
  SetIdeProductVersion("5");
  EXPECT_EQ(TIdeGrabberHost::BuiltInPluginsFolder(), dir / "Plugins/D5/");
  std::string version, error;
  // For this process's own path the answer is the version set just above, 5.0.
  ASSERT_TRUE(IdeReadProductVersion(IdeProgramPath(), version, error)) << error;
  EXPECT_EQ(version, "5.0") << "the running IDE answers with the version it was started as";
  SetIdeProductVersion("7");
  ASSERT_TRUE(IdeReadProductVersion(KST_KSTIDE, version, error)) << error;
  EXPECT_EQ(version, "7.0");
  // A path that does not exist gives false.
  EXPECT_FALSE(IdeReadProductVersion(dir / "nothing", version, error));
}

TEST(KstideProgram, AnswersHelpAndRefusesUnknownOptions) {
  // --help exits with 0 and lists both options.
  ProgramRun r = RunCommand(std::string(KST_KSTIDE) + " --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--load-grabber"), std::string::npos);
  EXPECT_NE(r.out.find("--ide-version"), std::string::npos);
  // The offscreen platform lets the program start without a display, and stderr is merged so the
  // refusal text can be searched; an unknown version ends with status 2.
  r = RunCommand("QT_QPA_PLATFORM=offscreen " + std::string(KST_KSTIDE) + " --ide-version 9 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("unknown IDE version \"9\""), std::string::npos);
}

}  // namespace
