// The property editors of the two design-time packages: what each shows, offers and
// stores, the packages' registration tables, and the strings editor form.
#include <gtest/gtest.h>

#include <QAction>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextEdit>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstIde.h"
#include "KstIdePackages.h"
#include "KstIdeRegistry.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstPropEditors.h"
#include "KstStgEditor.h"
#include "KstTestApp.h"
#include "KstVars.h"
#include "WdgPropEditors.h"
#include "vltKSTdu_PropEditors.h"
#include "vltWDGdu_Register.h"
#include "vltWdg_Classes.h"

namespace kst::test {
namespace {

using namespace kst::ide;
using namespace kst::wdg;

// The editors both packages register, in the registry as the packages leave it.
class Editors : public ::testing::Test {
 protected:
  // Unlike the inspector tests, no custom modules are registered, only the two packages' editors
  // and the widget components.
  void SetUp() override {
    TestApp();
    TIdeRegistry& reg = TIdeRegistry::Instance();
    reg.Clear();
    reg.BeginPackage(1);
    Register_Property_Editors();
    reg.EndPackage();
    reg.BeginPackage(2);
    Register_Wdg_Components();
    Register_Wdg_Property_Editors();
    reg.EndPackage();
  }
  // Resetting the hook keeps a lambda that captured one test's locals from running in another.
  void TearDown() override {
    TStgEditorForm::ExecHook = nullptr;
    TIdeRegistry::Instance().Clear();
  }

  // The registered editor of a property of obj (a sub-object by dotted path).
  std::unique_ptr<TPropertyEditor> EditorFor(TPersistent& obj, const std::string& path) {
    // FindPropPath follows the dotted path and sets holder to the object that owns the last
    // property. For "Log.DumpFile", for example, that is the Log sub-object.
    TPersistent* holder = nullptr;
    const TPropInfo* p = FindPropPath(obj, path, holder);
    EXPECT_NE(p, nullptr) << path;
    if (!p) return nullptr;
    // The editor is created for holder, not for obj, so its GetValue and SetValue act on the
    // sub-object.
    return TIdeRegistry::Instance().CreatePropertyEditor({holder}, *p);
  }
  std::string RegisteredClass(TPersistent& obj, const std::string& path) {
    TPersistent* holder = nullptr;
    const TPropInfo* p = FindPropPath(obj, path, holder);
    // Returns one of four answers: "(no property)", "(hidden)", the editor's class name, or
    // "(base)" when no registration matches.
    if (!p) return "(no property)";
    // The lookup uses the property's type name, the holder's class and the property name together.
    const auto* r = TIdeRegistry::Instance().FindPropertyEditor(PropertyTypeName(*holder, *p),
                                                                holder->ClassInfo(), p->Name);
    return r ? (r->Hidden() ? "(hidden)" : r->EditorClass) : "(base)";
  }
  // Collects the editor's offered values in the order GetValues reports them.
  static std::vector<std::string> Values(TPropertyEditor& ed) {
    std::vector<std::string> out;
    ed.GetValues([&](const std::string& v) { out.push_back(v); });
    return out;
  }
};

// Adds a command with params parameters named P0, P1 and so on. Any count above zero makes it a
// command with parameters.
void AddCommand(TvltKst& k, const char* name, int params) {
  TCommand* c = k.Commands.Add();
  c->Name = name;
  for (int i = 0; i < params; ++i) c->Params.Add()->ParamName = "P" + std::to_string(i);
}

TEST_F(Editors, EngineRegistrationTable) {
  // Objects created with a null owner give the editors real instances to look up.
  TvltKst plugin(nullptr);
  TvltKstMan man(nullptr);
  const struct {
    TPersistent* obj;
    const char* path;
    const char* editor;
  } rows[] = {
      {&plugin, "About", "TPropEditorAboutKst"},
      {&man, "About", "TPropEditorAboutKst"},
      {&man, "PluginFolder", "TPropEditorIEVFolder"},
      {&man, "ServiceFolder", "TPropEditorIEVFolder"},
      {&man, "Log.DumpFile", "TPropEditorIEVApp"},
      {&plugin, "ExtraInfo.StartupCommand", "TPropEditorCommandList"},
      {&man, "KestrelLocale.LanguageCode", "TPropEditorLanguageCode"},
      {&man, "KestrelLocale.LanguageName", "TPropEditorLanguageName"},
      {&plugin, "ExtraInfo.StrPairs", "TPropEditorStrings"},
      {&plugin, "ExpectedMessages", "TPropEditorStrings"},
      {&plugin, "Tag", "(hidden)"},
      {&man, "Tag", "(hidden)"},
      {&plugin, "DeepName", "(base)"},
  };
  // Each row's path is looked up on its own object, so the same name, such as Tag or About, is
  // checked on both classes.
  for (const auto& r : rows) EXPECT_EQ(RegisteredClass(*r.obj, r.path), r.editor) << r.path;
}

TEST_F(Editors, AttributesOfEachEditor) {
  using A = TPropertyAttributes;
  const struct {
    std::function<std::unique_ptr<TPropertyEditor>()> make;
    A attributes;
  } rows[] = {
      {EditorOf<TPropEditorIEVFolder>(), A{paValueList, paRevertable}},
      {EditorOf<TPropEditorIEVApp>(), A{paValueList, paRevertable}},
      {EditorOf<TPropEditorCommandList>(), A{paValueList, paRevertable}},
      {EditorOf<TPropEditorLanguageCode>(), A{paValueList, paRevertable}},
      {EditorOf<TPropEditorLanguageName>(), A{paValueList, paRevertable}},
      {EditorOf<TPropEditorAboutKst>(), A{paDialog, paMultiSelect, paRevertable}},
      {EditorOf<TPropEditorStrings>(), A{paDialog, paMultiSelect}},
      {EditorOf<TPropEditorHexa>(), A{paMultiSelect, paRevertable}},
      {EditorOf<TPropEditorFloat>(), A{paMultiSelect, paRevertable}},
      {EditorOf<TPropEditorPEMachine>(), A{paMultiSelect, paRevertable}},
  };
  // Bits compares the whole set, so an extra or missing attribute fails the row.
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(rows[i].make()->GetAttributes().Bits(), rows[i].attributes.Bits()) << "row " << i;
}

TEST_F(Editors, FolderAndLogFileVariables) {
  TvltKstMan man(nullptr);
  auto folder = EditorFor(man, "PluginFolder");
  // The folder editor offers the vFoldersIEV table in its own order.
  std::vector<std::string> table(vFoldersIEV.begin(), vFoldersIEV.end());
  EXPECT_EQ(Values(*folder), table);
  const struct {
    const char* typed;
    const char* stored;
  } folders[] = {{"%pluginspath%", "%PluginsPath%"}, {"%WIZARDDXPATH%", "%WizardDxPath%"},
                 {"/opt/kestrel/plugins", "/opt/kestrel/plugins"}, {"%PluginsPath%/D7", "%PluginsPath%/D7"}};
  // A known variable typed in any case is stored with the table's spelling. Plain paths, and
  // variables followed by more path, are stored as typed.
  for (const auto& f : folders) {
    folder->SetValue(f.typed);
    EXPECT_EQ(man.PluginFolder, f.stored);
    EXPECT_EQ(folder->GetValue(), f.stored);
  }
  man.PluginFolder = "%rootpath%";  // written by hand into a form
  // GetValue also normalises a variable that was stored without going through the editor.
  EXPECT_EQ(folder->GetValue(), "%RootPath%");

  auto log = EditorFor(man, "Log.DumpFile");
  // Log file values are the host-app variables, each with ".log" added.
  EXPECT_EQ(Values(*log), (std::vector<std::string>{"%HostApp%.log", "%HostAppName%.log", "%HostAppExe%.log"}));
  const struct {
    const char* typed;
    const char* stored;
  } logs[] = {{"%hostapp%", "%HostApp%.log"},
              {"%HostAppName%.log", "%HostAppName%.log"},
              {"trace.log", "trace.log"}};
  // A variable typed without ".log" gets it added, while other names are kept as typed.
  for (const auto& l : logs) {
    log->SetValue(l.typed);
    EXPECT_EQ(man.Log.DumpFile, l.stored);
  }
  man.Log.DumpFile = "%HOSTAPPEXE%";
  // A stored upper-case variable is shown normalised and with ".log" added.
  EXPECT_EQ(log->GetValue(), "%HostAppExe%.log");
}

TEST_F(Editors, StartupCommandOffersOnlyParameterlessCommands) {
  TvltKst plugin(nullptr);
  AddCommand(plugin, "OpenStation", 0);
  AddCommand(plugin, "SetCity", 1);
  AddCommand(plugin, "Refresh", 0);
  auto ed = EditorFor(plugin, "ExtraInfo.StartupCommand");
  ed->GetAttributes();
  EXPECT_EQ(Values(*ed), (std::vector<std::string>{"OpenStation", "Refresh"}));

  const struct {
    const char* stored;
    const char* shown;
  } shown[] = {{"refresh", "Refresh"}, {"SetCity", ""}, {"Gone", ""}, {"", ""}};
  // A stored name is shown as the list spells it when it matches a command without parameters,
  // regardless of case. A command with parameters, an unknown name or an empty value all show as
  // empty.
  for (const auto& s : shown) {
    plugin.ExtraInfo.StartupCommand = s.stored;
    EXPECT_EQ(ed->GetValue(), s.shown) << s.stored;
  }

  plugin.ExtraInfo.StartupCommand = "OpenStation";
  // Input in any case is stored with the command's own spelling.
  ed->SetValue("REFRESH");
  EXPECT_EQ(plugin.ExtraInfo.StartupCommand, "Refresh");
  // Refused names throw EPropertyError and leave the stored value as it was.
  for (const char* refused : {"SetCity", "Nothing"}) {
    EXPECT_THROW(ed->SetValue(refused), EPropertyError) << refused;
    EXPECT_EQ(plugin.ExtraInfo.StartupCommand, "Refresh");
  }
  // Empty input is accepted and clears the startup command.
  ed->SetValue("");
  EXPECT_EQ(plugin.ExtraInfo.StartupCommand, "");

  // A module with no commands offers nothing, and its stale stored name shows as empty.
  TvltKst empty(nullptr);
  empty.ExtraInfo.StartupCommand = "Open";
  auto none = EditorFor(empty, "ExtraInfo.StartupCommand");
  EXPECT_TRUE(Values(*none).empty());
  EXPECT_EQ(none->GetValue(), "");
}

TEST_F(Editors, LanguageCodeAndNameFollowEachOther) {
  TvltKstMan man(nullptr);
  TKestrelLocaleGroup& g = man.KestrelLocale;
  // Indexes 0 and 1 are used below, so at least two languages must exist.
  ASSERT_GE(g.LanguageCodes.Count(), 2);
  auto code = EditorFor(man, "KestrelLocale.LanguageCode");
  auto name = EditorFor(man, "KestrelLocale.LanguageName");
  EXPECT_EQ(Values(*code), g.LanguageCodes.ToVector());
  EXPECT_EQ(Values(*name), g.LanguageNames.ToVector());

  const std::string code1 = g.LanguageCodes[1], name1 = g.LanguageNames[1];
  // The name is matched without regard to case and is stored in the list's spelling, and the code
  // at the same index follows it.
  name->SetValue(UpperCase(name1));
  EXPECT_EQ(g.LanguageName(), name1);
  EXPECT_EQ(g.LanguageCode(), code1);
  // Setting the code the other way round updates the name to match.
  code->SetValue(LowerCase(g.LanguageCodes[0]));
  EXPECT_EQ(g.LanguageCode(), g.LanguageCodes[0]);
  EXPECT_EQ(g.LanguageName(), g.LanguageNames[0]);
  EXPECT_EQ(name->GetValue(), g.LanguageNames[0]);
  code->SetValue("XXYY");  // not in the list: stored as typed, the name stays
  EXPECT_EQ(g.LanguageCode(), "XXYY");
  EXPECT_EQ(g.LanguageName(), g.LanguageNames[0]);
}

TEST_F(Editors, AboutShowsTheProductWhateverIsStored) {
  TvltKst a(nullptr), b(nullptr);
  a.About = "anything";
  TPropertyEditor* ed = nullptr;
  auto one = EditorFor(a, "About");
  ed = one.get();
  // The shown text is fixed, whatever About holds.
  EXPECT_EQ(ed->GetValue(), "Veltrano Kestrel v2.2.00");
  // SetValue leaves the stored About unchanged.
  ed->SetValue("changed");
  EXPECT_EQ(a.About, "anything");
  EXPECT_TRUE(ed->AllEqual());
  ed->Edit();  // no expert in this program: nothing happens, nothing throws

  TPropEditorAboutKst two;
  // With two objects, AllEqual compares their stored About values, even though the shown text is
  // always the same.
  two.SetPropEntry({&a, &b}, TvltKst::StaticClassInfo().FindProp("About"));
  b.About = "other";
  EXPECT_FALSE(two.AllEqual());
  b.About = "anything";
  EXPECT_TRUE(two.AllEqual());
}

TEST_F(Editors, StringListsPreviewAndEditInTheStringsEditor) {
  const struct {
    std::vector<std::string> lines;
    const char* shown;
  } previews[] = {{{}, "(TStrings)"},
                  {{"123456789012345678901234567890", "x"}, "12345678901234567890..."},
                  {{"Hooker=No"}, "Hooker=No..."}};
  for (const auto& p : previews) {
    TStringList l;
    for (const auto& s : p.lines) l.Add(s);
    EXPECT_EQ(StringsPreview(l), p.shown);
  }

  TvltKst plugin(nullptr);
  plugin.ExtraInfo.StrPairs.SetText("App.Group=Tools\r\nHooker=No\r\n");
  auto ed = EditorFor(plugin, "ExtraInfo.StrPairs");
  // What the form ends with decides whether the edited lines are kept.
  const struct {
    int result;
    bool kept;
  } endings[] = {{TStgEditorForm::mrCancel, false}, {TStgEditorForm::mrAbort, false},
                 {TStgEditorForm::mrNone, false},   {TStgEditorForm::mrOk, true}};
  // Each ending runs the editor again on the same starting lines. The hook records the caption and
  // the memo's first contents, then replaces the text.
  for (const auto& e : endings) {
    std::string caption, before;
    TStgEditorForm::ExecHook = [&](TStgEditorForm& f) {
      caption = f.windowTitle().toStdString();
      before = f.Memo()->toPlainText().toStdString();
      f.Memo()->setPlainText("Hooker=Yes\nLoadFromMenu=Yes");
      return e.result;
    };
    // Restores the starting lines, because an earlier mrOk row would otherwise change them.
    plugin.ExtraInfo.StrPairs.SetText("App.Group=Tools\r\nHooker=No\r\n");
    ed->Edit();
    EXPECT_EQ(caption, " Editing StrPairs:TStrings");
    // The memo gets the lines joined by "\n", with no final line break.
    EXPECT_EQ(before, "App.Group=Tools\nHooker=No");
    // Only mrOk keeps the edited lines. Text() ends every line with CRLF, including the last.
    EXPECT_EQ(plugin.ExtraInfo.StrPairs.Text(),
              e.kept ? "Hooker=Yes\r\nLoadFromMenu=Yes\r\n" : "App.Group=Tools\r\nHooker=No\r\n")
        << e.result;
  }
}

// ---- the widget set's number displays -----------------------------------------------------------

TEST_F(Editors, NumberDisplays) {
  TvltFileInfo info(nullptr);
  struct Row {
    const char* path;
    std::int64_t value;
    const char* shown;
  };
  // Known values are shown by name. Others are shown as upper-case hex with an "h" suffix and
  // padded to at least four digits: 0x14C on TimeDateStamp gives "014Ch" and 7 gives "0007h",
  // while 0x400000 gives "400000h" and -1 shows as the 32-bit "FFFFFFFFh".
  const Row rows[] = {
      {"AsPEFile.FileHeader.Machine", 0x14C, "IMAGE_MACHINE_I386"},
      {"AsPEFile.FileHeader.Machine", 0x1F0, "IMAGE_MACHINE_POWERPC"},
      {"AsPEFile.FileHeader.Machine", 0x8664, "8664h"},
      {"AsPEFile.FileHeader.TimeDateStamp", 0x14C, "014Ch"},
      {"AsPEFile.FileHeader.TimeDateStamp", 0x2A425E19, "2A425E19h"},
      {"AsPEFile.Signature", 0x4550, "IMAGE_NT_SIGNATURE"},
      {"AsPEFile.DosHeader.Magic", 0x5A4D, "IMAGE_DOS_SIGNATURE"},
      {"AsPEFile.DosHeader.Magic", 0x454C, "IMAGE_OS2_SIGNATURE_LE"},
      {"AsPEFile.DosHeader.ReservedWordB9", 7, "0007h"},
      {"AsPEFile.OptionalHeader.Magic", 0x10B, "IMAGE_NT_OPTIONAL_HDR_MAGIC"},
      {"AsPEFile.OptionalHeader.Magic", 0x20B, "IMAGE_NTEXT_OPTIONAL_HDR_MAGIC"},
      {"AsPEFile.OptionalHeader.SubSystem", 2, "IMAGE_SUBSYSTEM_WINDOWS_GUI"},
      {"AsPEFile.OptionalHeader.SubSystem", 4, "0004h"},
      {"AsPEFile.OptionalHeader.ImageBase", 0x400000, "400000h"},
      {"AsPEFile.OptionalHeader.LinkerVersion.MajorVersion", 2, "0002h"},
      {"AsPEFile.Attributes", -1, "FFFFFFFFh"},
      {"VersionInfo.FileOS", 0x40004, "VOS_NT_WINDOWS32"},
      {"VersionInfo.FileOS", 0x10001, "VOS_DOS_WINDOWS16"},
      {"VersionInfo.FileType", 7, "VFT_STATIC_LIB"},
      {"VersionInfo.FileType", 6, "0006h"},
      {"VersionInfo.VersionSignature", 0xFEEF04BD, "FEEF04BDh"},
      {"VersionInfo.VersionLangID", 0x409, "0409h"},
  };
  for (const Row& r : rows) {
    auto ed = EditorFor(info, r.path);
    ASSERT_NE(ed, nullptr) << r.path;
    // Values are passed in decimal through to_string, so this also checks that decimal input is
    // accepted.
    ed->SetValue(std::to_string(r.value));
    EXPECT_EQ(ed->GetValue(), r.shown) << r.path;
  }
}

TEST_F(Editors, FileSubTypeDependsOnTheFileType) {
  TvltFileInfo info(nullptr);
  auto sub = EditorFor(info, "VersionInfo.FileSubType");
  const struct {
    std::uint32_t type, subType;
    const char* shown;
  } rows[] = {{4, 3, "VFT2_FONT_TRUETYPE"}, {3, 3, "VFT2_DRV_LANGUAGE"}, {1, 3, "0003h"},
              {3, 0, "VFT2_UNKNOWN"},       {3, 10, "VFT2_DRV_COMM"},    {4, 0, "0000h"},
              {1, 0, ""},                    {2, 0x1F, "001Fh"}};
  for (const auto& r : rows) {
    info.VersionInfo.FileType = r.type;
    info.VersionInfo.FileSubType = r.subType;
    EXPECT_EQ(sub->GetValue(), r.shown) << r.type << "/" << r.subType;
  }
}

TEST_F(Editors, PercentagesAndTypedNumbers) {
  TvltAsPEFile file;
  auto* dir = file.Directories.Add();
  // Property editors are created directly for the directory item, which is not reached by a dotted
  // path from a component.
  auto pct = TIdeRegistry::Instance().CreatePropertyEditor(
      {dir}, *TvltPEDirectoryItem::StaticClassInfo().FindProp("PercentageOfImage"));
  const struct {
    const char* typed;
    const char* shown;
  } floats[] = {{"0", "0%"}, {"12.5", "12.50%"}, {"3.14159", "3.14%"}, {"100", "100.00%"}};
  for (const auto& f : floats) {
    pct->SetValue(f.typed);
    EXPECT_EQ(pct->GetValue(), f.shown) << f.typed;
  }
  // A comma as decimal separator is refused.
  EXPECT_THROW(pct->SetValue("12,5%"), EPropertyError);

  TvltFileInfo info(nullptr);
  auto machine = EditorFor(info, "AsPEFile.FileHeader.Machine");
  // Both the "$" hex prefix and "0x" with lower-case digits are accepted.
  machine->SetValue("$14C");
  EXPECT_EQ(info.AsPEFile.FileHeader.Machine, 0x14C);
  machine->SetValue("0x1f0");
  EXPECT_EQ(machine->GetValue(), "IMAGE_MACHINE_POWERPC");
  // Malformed or out of the property's range: refused, the value stays.
  for (const char* bad : {"14Ch", "IMAGE_MACHINE_I386", "", "70000", "-1"}) {
    EXPECT_THROW(machine->SetValue(bad), EPropertyError) << bad;
    EXPECT_EQ(info.AsPEFile.FileHeader.Machine, 0x1F0) << bad;
  }
}

TEST_F(Editors, WidgetSetRegistrationPaletteAndHiddenProperties) {
  TIdeRegistry& reg = TIdeRegistry::Instance();
  // The whole palette page is compared as an ordered list, so adding or reordering a component
  // fails the test.
  EXPECT_EQ(reg.ComponentsOnPage("Veltrano Wdg"),
            (std::vector<std::string>{"TvltFileInfo", "TvltWizModel", "TvltSchemeAnchor", "TvltScheme",
                                      "TvltBevel", "TvltColorButton", "TvltEdit", "TvltLabel",
                                      "TvltGlassLabel", "TvltImageList", "TvltScrollBox"}));
  bool page = false;
  // Looks for the custom module TfrmCustomDirectivesBase registered with TCustomModule as its
  // designer base.
  for (const auto& m : reg.CustomModules())
    if (m.ClassName == "TfrmCustomDirectivesBase" && m.DesignerBase == "TCustomModule") page = true;
  EXPECT_TRUE(page);

  TvltFileInfo info(nullptr);
  TvltScheme scheme(nullptr);
  TvltSchemeAnchor anchor(nullptr);
  TvltGlassLabel glass(nullptr);
  TvltLabel label(nullptr);
  TvltAsPEFile file;
  auto* section = file.Sections.Add();
  auto* directory = file.Directories.Add();
  // The glass label hides its Font, Color, ParentFont and ParentColor properties. The plain label
  // keeps Font and Tag with the base editor.
  const struct {
    TPersistent* obj;
    const char* path;
    const char* editor;
  } rows[] = {
      {&info, "Tag", "(hidden)"},
      {&scheme, "Tag", "(hidden)"},
      {&anchor, "Tag", "(hidden)"},
      {&glass, "Font", "(hidden)"},
      {&glass, "Color", "(hidden)"},
      {&glass, "ParentFont", "(hidden)"},
      {&glass, "ParentColor", "(hidden)"},
      {&label, "Font", "(base)"},
      {&label, "Tag", "(base)"},
      {&scheme, "Items", "TPropEditorStrings"},
      {&info, "VersionInfo.FileOS", "TPropEditorPEVerFileOS"},
      {&info, "VersionInfo.FileType", "TPropEditorPEVerFileType"},
      {&info, "VersionInfo.FileSubType", "TPropEditorPEVerFileSubType"},
      {&info, "VersionInfo.VersionLangCodePage", "TPropEditorHexa"},
      {&info, "AsPEFile.Signature", "TPropEditorPESignature"},
      {&info, "AsPEFile.Characteristics", "TPropEditorHexa"},
      {&info, "AsPEFile.Attributes", "TPropEditorHexa"},
      {&info, "AsPEFile.DosHeader.Magic", "TPropEditorPESignature"},
      {&info, "AsPEFile.DosHeader.OEMInfo", "TPropEditorHexa"},
      {&info, "AsPEFile.DosHeader.ReservedWordA0", "TPropEditorHexa"},
      {&info, "AsPEFile.FileHeader.Characteristics", "TPropEditorHexa"},
      {&info, "AsPEFile.FileHeader.NumberOfSections", "(base)"},
      {&info, "AsPEFile.OptionalHeader.Magic", "TPropEditorPEMagic"},
      {&info, "AsPEFile.OptionalHeader.SubSystem", "TPropEditorPESubSystem"},
      {&info, "AsPEFile.OptionalHeader.DllCharacteristics", "TPropEditorHexa"},
      {&info, "AsPEFile.OptionalHeader.Win32VersionValue", "TPropEditorHexa"},
      {section, "PointerToLineNumbers", "TPropEditorHexa"},
      {section, "PercentageOfSections", "TPropEditorFloat"},
      {section, "SectionName", "(base)"},
      {directory, "VirtualAddress", "TPropEditorHexa"},
      {directory, "PercentageOfDirectory", "TPropEditorFloat"},
  };
  for (const auto& r : rows) EXPECT_EQ(RegisteredClass(*r.obj, r.path), r.editor) << r.path;
  // Hidden properties get no editor at all.
  EXPECT_EQ(reg.CreatePropertyEditor({&glass}, *glass.ClassInfo().FindProp("Font")), nullptr);
}

// ---- the packages as the IDE loads them --------------------------------------------------------

TEST(WidgetPackage, EachBuildLoadsInItsIdeVersionsAndRegistersWhileLoaded) {
  TestApp();
  TIdeRegistry& reg = TIdeRegistry::Instance();
  reg.Clear();
  const struct {
    const char* version;
    bool dp50, dp70;
  } cases[] = {{"5", true, false}, {"6", false, true}, {"7", false, true}};
  // The 50 build loads only under IDE version 5 and the 70 build only under 6 and 7, so each
  // version ends with exactly one package loaded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(SetIdeProductVersion(c.version));
    TIdePackages packages;
    std::string e50, e70;
    // LoadPackage reports success, and on failure puts its reason in the given string.
    EXPECT_EQ(packages.LoadPackage(KST_WDG50, "", e50), c.dp50) << e50;
    EXPECT_EQ(packages.LoadPackage(KST_WDG70, "", e70), c.dp70) << e70;
    ASSERT_EQ(packages.Packages().size(), 1u);
    // The 11 components match the palette list checked in
    // WidgetSetRegistrationPaletteAndHiddenProperties.
    EXPECT_EQ(reg.ComponentsOnPage("Veltrano Wdg").size(), 11u);
    EXPECT_NE(FindClass("TvltGlassLabel"), nullptr) << "forms can hold the widget set's classes";
    TvltGlassLabel glass(nullptr);
    EXPECT_TRUE(reg.IsPropertyHidden("TFont", glass.ClassInfo(), "Font"));
    // Unloading removes the package's palette entries and its classes again.
    packages.UnloadAll();
    EXPECT_TRUE(reg.ComponentsOnPage("Veltrano Wdg").empty());
    EXPECT_EQ(FindClass("TvltGlassLabel"), nullptr);
  }
  // Version 7 is set back so that later tests see it.
  SetIdeProductVersion("7");
}

// Input devices that key events made the application create are owned by it; the program's
// one application outlives the list of devices at exit, so they go while the list is there.
class DropInputDevices : public ::testing::Environment {
 public:
  // A global environment's TearDown runs after every test has finished, before the program exits.
  // Only devices whose parent is the application are deleted.
  void TearDown() override {
    for (const QInputDevice* d : QInputDevice::devices())
      if (d->parent() == QCoreApplication::instance()) delete d;
  }
};
// AddGlobalTestEnvironment takes ownership of the environment. Keeping the result in a
// namespace-scope constant makes it register during static initialisation.
[[maybe_unused]] ::testing::Environment* const dropInputDevices =
    ::testing::AddGlobalTestEnvironment(new DropInputDevices);

// ---- the strings editor form -----------------------------------------------------------------------

class StringsEditor : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the application exists before the form is
  // built.
  QApplication& app = TestApp();
  TStgEditorForm form;
  TKstScriptedDialogs dialogs;
};

TEST_F(StringsEditor, MenusAndShortcuts) {
  const struct {
    const char* name;
    const char* caption;
    const char* shortcut;
  } items[] = {
      {"mnuLoad", "&Load...", ""},        {"mnuSaveAs", "&Save As...", ""},
      {"mnuCancel", "&Cancel", ""},       {"mnuUndo", "&Undo", "Ctrl+Z"},
      {"mnuClear", "&Clear", "Ctrl+Del"}, {"mnuCut", "Cu&t", "Ctrl+X"},
      {"mnuCopy", "&Copy", "Ctrl+C"},     {"mnuPaste", "&Paste", "Ctrl+V"},
      {"mnuDelete", "&Delete\tCtrl+Del", ""}, {"mnuSelectAll", "Se&lect All", ""},
      {"mnuLeft", "&Left", ""},           {"mnuRight", "&Right", ""},
      {"mnuCenter", "&Center", ""},
  };
  // Every menu item is looked up by object name and checked for its caption and its shortcut.
  for (const auto& i : items) {
    QAction* a = form.Item(i.name);
    ASSERT_NE(a, nullptr) << i.name;
    EXPECT_EQ(a->text().toStdString(), i.caption);
    EXPECT_EQ(a->shortcut().toString().toStdString(), i.shortcut) << i.name;
  }
  QStringList menus;
  for (QAction* a : form.findChild<QMenuBar*>("MainMenu")->actions()) menus << a->text();
  // The fourth menu bar entry is the line counter, which starts at 0 for an empty memo.
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Align", " LINES: 0 "}));
  // Without wrapping, each stored line stays one visual line.
  EXPECT_EQ(form.Memo()->lineWrapMode(), QTextEdit::NoWrap);
}

TEST_F(StringsEditor, LineCounterClearAlignAndKeys) {
  form.SetLines(TStringList{"one", "two", "three"});
  // The counter follows SetLines, appends to the memo, and Clear.
  EXPECT_EQ(form.Item("mnuLines")->text(), " LINES: 3 ");
  form.Memo()->append("four");
  EXPECT_EQ(form.Item("mnuLines")->text(), " LINES: 4 ");
  form.Item("mnuClear")->trigger();
  EXPECT_EQ(form.Memo()->toPlainText(), "");
  EXPECT_EQ(form.Item("mnuLines")->text(), " LINES: 0 ");
  form.Item("mnuUndo")->trigger();
  // Undo brings back all four lines that Clear removed.
  EXPECT_EQ(form.LineCount(), 4);

  form.Item("mnuRight")->trigger();
  EXPECT_EQ(form.Alignment(), taRightJustify);
  // The alignment is applied to every block, so both the first and the last block are checked.
  EXPECT_EQ(form.Memo()->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  form.Item("mnuCenter")->trigger();
  EXPECT_EQ(form.Memo()->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);

  QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  // Ctrl+Return in the memo ends the form with mrOk.
  QCoreApplication::sendEvent(form.Memo(), &ctrlEnter);
  EXPECT_EQ(form.result(), TStgEditorForm::mrOk);
  form.Item("mnuCancel")->trigger();
  // The Cancel menu item ends with mrAbort, not mrCancel.
  EXPECT_EQ(form.result(), TStgEditorForm::mrAbort);
}

TEST_F(StringsEditor, LoadAndSaveThroughTheFileDialogs) {
  TempDir dir;
  const std::string in = dir / "in.txt";
  ASSERT_TRUE(WriteFileAtomic(in, "alpha\r\nbeta\r\n"));
  // Queues the path that the next file dialog returns.
  dialogs.AnswerFile(in);
  form.Item("mnuLoad")->trigger();
  EXPECT_EQ(form.LineCount(), 2);
  EXPECT_EQ(form.Memo()->toPlainText(), "alpha\nbeta");
  // The first recorded dialog call carries the filter offered when loading.
  EXPECT_EQ(dialogs.Calls.at(0).Filter, "Text Files (*.txt);;All Files (*.*)");

  dialogs.AnswerFile(dir / "missing.txt");
  dialogs.AnswerMessage(IDOK);
  form.Item("mnuLoad")->trigger();
  // Loading a missing file shows a message that names it and leaves the lines as they were.
  EXPECT_EQ(form.LineCount(), 2) << "a file that does not exist changes nothing";
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages()[0].find("missing.txt"), std::string::npos);

  dialogs.AnswerFile(dir / "out");
  form.Item("mnuSaveAs")->trigger();
  // The saved name gets ".txt" added, and the lines are written with CRLF endings.
  EXPECT_EQ(Slurp(dir / "out.txt"), "alpha\r\nbeta\r\n") << "the default extension is added";
  // When the open dialog is cancelled, nothing is loaded.
  dialogs.AnswerCancel(TKstScriptedDialogs::TKind::OpenFile);
  form.Item("mnuLoad")->trigger();
  EXPECT_EQ(form.LineCount(), 2);
  EXPECT_EQ(dialogs.Unexpected, 0);
}

}  // namespace
}  // namespace kst::test
