// The Object Inspector on a plugin module's form file: values shown with the registered
// editors, edits written back in the file's own format, and bad input refused with the file
// left as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstDialogs.h"
#include "KstForms.h"
#include "KstIdeMainForm.h"
#include "KstIdeRegistry.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstObjectInspector.h"
#include "KstStgEditor.h"
#include "KstTestApp.h"
#include "vltKSTdu_PropEditors.h"
#include "vltWDGdu_Register.h"
#include "vltWdg_Classes.h"

namespace kst::test {
namespace {

using namespace kst::ide;
using namespace kst::wdg;

// Every test starts from a fresh copy of these bytes, and EditsAreWrittenBackKeepingTheFormat also
// uses them as the baseline for a whole-file comparison after editing.
std::string Fixture() { return Slurp(std::string(KST_IDE_FORMS) + "/WeatherPin.dfm"); }

// Saves a picture of a window for a person to look at.
void Shoot(QWidget& w, const std::string& name) {
  // mkpath creates any missing parent folders and also succeeds when the folder already exists, so
  // repeated runs do not stop here.
  QDir().mkpath(KST_SHOTS);
  // grab renders the widget into a pixmap, and save picks the image format from the extension of
  // name.
  w.grab().save(QString::fromStdString(std::string(KST_SHOTS) + "/" + name));
}

// Each test gets an emptied registry filled by two packages, its own temporary folder, scripted
// dialogs and an inspector that is created only when a test opens a form.
class Inspector : public ::testing::Test {
 protected:
  // TestApp comes first so that a Qt application exists before any widget. Clear drops whatever
  // earlier tests registered. Package 1 then holds the engine's custom modules and editors, and
  // package 2 holds the widget set's components and editors.
  void SetUp() override {
    TestApp();
    TIdeRegistry& reg = TIdeRegistry::Instance();
    reg.Clear();
    reg.BeginPackage(1);
    RegisterCustomModule(TvltKstMan::StaticClassInfo());
    RegisterCustomModule(TvltKst::StaticClassInfo());
    Register_Property_Editors();
    reg.EndPackage();
    reg.BeginPackage(2);
    Register_Wdg_Components();
    Register_Wdg_Property_Editors();
    reg.EndPackage();
  }
  // The inspector is released before the registry is cleared, so its property editors go while
  // their registrations still exist. The hook is reset so a lambda that captured one test's locals
  // cannot run in the next test.
  void TearDown() override {
    inspector.reset();
    TStgEditorForm::ExecHook = nullptr;
    TIdeRegistry::Instance().Clear();
  }

  // The fixture as a text file, or as a binary one (with a resource header when asked).
  std::string Write(const std::string& name, bool binary, bool header = false) {
    // The text form is the source for every format: binary output comes from converting it,
    // through ObjectTextToResource when a header is asked for and through ObjectTextToBinary
    // otherwise.
    std::string bytes = Fixture(), error;
    if (binary) {
      std::string out;
      EXPECT_TRUE(header ? ObjectTextToResource(bytes, out, error) : ObjectTextToBinary(bytes, out, error))
          << error;
      bytes = out;
    }
    // dir / name yields the full path inside the test's temporary folder.
    const std::string path = dir / name;
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
  }
  // Each call builds a new inspector, and the previous one is destroyed when the pointer is
  // reassigned, so a test can reopen the same file to see what was written.
  void Open(const std::string& path) {
    inspector = std::make_unique<TObjectInspector>();
    std::string error;
    // On failure, error carries the inspector's reason, and the ASSERT ends only this helper.
    ASSERT_TRUE(inspector->OpenForm(path, error)) << error;
  }
  // The file read back as text, whatever its format.
  static std::string AsText(const std::string& path) {
    // DetectFormFormat decides whether the bytes are returned as they are or converted. Files with
    // a resource header also take the conversion path, since they are detected as binary.
    const std::string bytes = Slurp(path);
    if (DetectFormFormat(bytes) == TFormFormat::Text) return bytes;
    std::string text, error;
    EXPECT_TRUE(ObjectBinaryToText(bytes, text, error)) << error;
    return text;
  }

  // Every file a test writes lives in this folder.
  TempDir dir;
  // The dialogs record every message shown and answer from a queue. Tests check Messages() and
  // expect Unexpected to stay 0.
  TKstScriptedDialogs dialogs;
  // Keeps the TvltFileInfo class registered for as long as the fixture lives, so the form's
  // FileInfo object can be created.
  TClassRegistration regInfo{TvltFileInfo::StaticClassInfo()};
  std::unique_ptr<TObjectInspector> inspector;
};

TEST_F(Inspector, ShowsAPluginModuleWithTheRegisteredEditors) {
  Open(Write("WeatherPin.dfm", false));
  TObjectInspector& oi = *inspector;
  // The list names each component as "Name: Class", with the module root first. This form has
  // three entries.
  ASSERT_EQ(oi.ComponentList()->count(), 3);
  EXPECT_EQ(oi.ComponentList()->itemText(0), "kstWeather: TkstWeather");
  EXPECT_EQ(oi.ComponentList()->itemText(2), "FileInfo: TvltFileInfo");
  // The root's class is not registered itself, yet it is expected to open as a TvltKst.
  EXPECT_TRUE(oi.Document().Root()->InheritsFrom(TvltKst::StaticClassInfo()))
      << "an unregistered module class opens as the custom module it fits";

  // Each row pairs a dotted property path with the text its registered editor shows, which is not
  // always the stored value.
  const struct {
    const char* path;
    const char* shown;
  } root[] = {{"About", "Veltrano Kestrel v2.2.00"},
              {"DeepName", "Weather Station"},
              {"ExtraInfo.StartupCommand", "OpenStation"},
              {"ExtraInfo.Allocation", "paTransient"},
              {"ExtraInfo.StrPairs", "App.Group=Weather To..."},
              {"ExpectedMessages", "(TStrings)"},
              {"Commands[1].Name", "SetCity"},
              {"OnInitialize", "kstWeatherInitialize"}};
  // StrPairs shows a cut-down preview of its first line, and ExpectedMessages shows "(TStrings)".
  for (const auto& r : root) EXPECT_EQ(oi.ValueText(r.path), r.shown) << r.path;
  // Tag is registered as hidden, so the inspector does not list it as a property at all.
  EXPECT_FALSE(oi.HasProperty("Tag")) << "hidden";
  // The list leaves out SetCity, the command at index 1, which has parameters.
  EXPECT_EQ(oi.ValueList("ExtraInfo.StartupCommand"), (std::vector<std::string>{"OpenStation", "Refresh"}));
  EXPECT_TRUE(oi.Attributes("About").Contains(paDialog));

  // The lower-case name still selects FileInfo, so component names are matched without regard to
  // case.
  ASSERT_TRUE(oi.SelectComponent("fileinfo"));
  const struct {
    const char* path;
    const char* shown;
  } info[] = {{"AsPEFile.FileHeader.Machine", "IMAGE_MACHINE_I386"},
              {"AsPEFile.Signature", "IMAGE_NT_SIGNATURE"},
              {"AsPEFile.OptionalHeader.SubSystem", "IMAGE_SUBSYSTEM_WINDOWS_GUI"},
              {"VersionInfo.FileOS", "VOS_NT_WINDOWS32"},
              {"VersionInfo.FileSubType", "VFT2_FONT_TRUETYPE"},
              {"FileName", "ooPinProj.ooP"}};
  // Numeric header fields are shown through the widget set's editors as symbolic names.
  for (const auto& r : info) EXPECT_EQ(oi.ValueText(r.path), r.shown) << r.path;
  EXPECT_FALSE(oi.HasProperty("Tag"));

  ASSERT_TRUE(oi.SelectComponent("Manager"));
  EXPECT_EQ(oi.ValueText("PluginFolder"), "%PluginsPath%");
  EXPECT_EQ(oi.ValueText("Log.DumpFile"), "%HostApp%.log");
  // The expected codes come from a new, unowned manager, so the list is the same for every form.
  EXPECT_EQ(oi.ValueList("KestrelLocale.LanguageCode"),
            TvltKstMan(nullptr).KestrelLocale.LanguageCodes.ToVector());
  // No dialog came up that the test had not scripted.
  EXPECT_EQ(dialogs.Unexpected, 0);
}

// An edit is written back at once, in the format the file came in.
TEST_F(Inspector, EditsAreWrittenBackKeepingTheFormat) {
  // Each row covers one on-disk format. The header flag only matters together with binary.
  const struct {
    const char* name;
    bool binary, header, linked;
  } files[] = {{"Text.dfm", false, false, false},
               {"Binary.dfm", true, false, false},
               {"Resource.dfm", true, true, false},
               // A form reached through a link: the file it points to is edited, the link stays.
               {"Linked.dfm", true, false, true}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    // Every file starts as the same fixture written in the row's format.
    std::string path = Write(f.name, f.binary, f.header);
    // The real file is moved to path.real, and path becomes a symbolic link to it.
    if (f.linked) {
      const std::string target = path + ".real";
      std::filesystem::rename(path, target);
      std::filesystem::create_symlink(target, path);
    }
    Open(path);
    TObjectInspector& oi = *inspector;
    std::string error;
    // The lower-case input is stored as the list's own spelling, "Refresh".
    ASSERT_TRUE(oi.SetValueText("ExtraInfo.StartupCommand", "refresh", &error)) << error;
    ASSERT_TRUE(oi.SelectComponent("Manager"));
    // ServiceFolder is not in the fixture, so this edit adds a new line to the file.
    ASSERT_TRUE(oi.SetValueText("ServiceFolder", "%rootdxpath%", &error)) << error;
    // The ".log" suffix is added to the variable, giving '%HostAppName%.log' in the file.
    ASSERT_TRUE(oi.SetValueText("Log.DumpFile", "%HostAppName%", &error)) << error;
    ASSERT_TRUE(oi.SelectComponent("FileInfo"));
    // "$1F0" is hexadecimal for 496, which the Machine editor shows by name.
    ASSERT_TRUE(oi.SetValueText("AsPEFile.FileHeader.Machine", "$1F0", &error)) << error;
    EXPECT_EQ(oi.ValueText("AsPEFile.FileHeader.Machine"), "IMAGE_MACHINE_POWERPC");

    // Slurp follows the link, so for the linked row this reads the target file.
    const std::string bytes = Slurp(path);
    EXPECT_EQ(DetectFormFormat(bytes), f.binary ? TFormFormat::Binary : TFormFormat::Text);
    if (f.header) {
      // Resource-form files start with a 0xFF byte, which must still be there after saving.
      EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << "the resource header stays";
    } else if (f.binary) {
      // A plain binary form still starts with the TPF0 signature after saving.
      EXPECT_EQ(bytes.substr(0, 4), "TPF0");
    }
    const std::string text = AsText(path);
    // Each expected line includes its indentation (two spaces for the root, four for child
    // objects) and the "\r" of its CRLF ending. The OnInitialize and Left lines must come through
    // unchanged.
    for (const char* line : {"\n  ExtraInfo.StartupCommand = 'Refresh'\r", "\n    ServiceFolder = '%RootDxPath%'\r",
                             "\n    Log.DumpFile = '%HostAppName%.log'\r", "\n    AsPEFile.FileHeader.Machine = 496\r",
                             "\n  OnInitialize = kstWeatherInitialize\r", "\n    Left = 96\r"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Nothing else changed.
    std::string expected = Fixture();
    // Builds the expected text from the fixture using only the three edits. ServiceFolder is
    // inserted just before Log.DumpFile, and Machine goes from 332 (0x14C) to 496 (0x1F0). If a
    // from string is missing, find returns npos and replace throws std::out_of_range.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"StartupCommand = 'OpenStation'", "StartupCommand = 'Refresh'"},
             {"Log.DumpFile = '%HostApp%.log'", "ServiceFolder = '%RootDxPath%'\r\n    Log.DumpFile = '%HostAppName%.log'"},
             {"Machine = 332", "Machine = 496"}})
      expected.replace(expected.find(from), from.size(), to);
    // Comparing the whole text shows that no other property was reordered, reformatted or lost.
    EXPECT_EQ(text, expected);

    // Opened again, the file shows what was written.
    Open(path);
    // The value read back comes from the file, not from the previous inspector's memory.
    EXPECT_EQ(inspector->ValueText("ExtraInfo.StartupCommand"), "Refresh");
    // The dialogs live for the whole loop, so this count covers all rows before this one too.
    EXPECT_EQ(dialogs.Messages().size(), 0u);
    // The write went through the link and left it as a link, and the other rows did not gain one.
    EXPECT_EQ(std::filesystem::is_symlink(path), f.linked);
  }
}

TEST_F(Inspector, StringsEditorAndLanguagesThroughTheInspector) {
  const std::string path = Write("WeatherPin.dfm", false);
  Open(path);
  // The hook replaces the modal run of the strings editor: it fills the memo and ends with mrOk,
  // so the new lines are kept.
  TStgEditorForm::ExecHook = [](TStgEditorForm& f) {
    f.Memo()->setPlainText("App.Group=Weather Tools\nHooker=Yes");
    return int(TStgEditorForm::mrOk);
  };
  std::string error;
  // EditValue runs the property's dialog editor, which is the hook above.
  ASSERT_TRUE(inspector->EditValue("ExtraInfo.StrPairs", &error)) << error;
  // The file is updated as soon as the dialog closes, and the last list item is followed by the
  // closing parenthesis.
  EXPECT_NE(Slurp(path).find("'Hooker=Yes')"), std::string::npos);

  ASSERT_TRUE(inspector->SelectComponent("Manager"));
  // Index 3 is used below, so both lists must have at least four entries.
  const TStringList names = TvltKstMan(nullptr).KestrelLocale.LanguageNames;
  const TStringList codes = TvltKstMan(nullptr).KestrelLocale.LanguageCodes;
  // The name typed in upper case is matched against the list. Setting it also sets the code at the
  // same index.
  ASSERT_TRUE(inspector->SetValueText("KestrelLocale.LanguageName", UpperCase(names[3]), &error)) << error;
  EXPECT_EQ(inspector->ValueText("KestrelLocale.LanguageCode"), codes[3]);
  // Both properties are written to the file, not only the one that was edited.
  EXPECT_NE(Slurp(path).find("KestrelLocale.LanguageCode = '" + codes[3] + "'"), std::string::npos);
  EXPECT_NE(Slurp(path).find("KestrelLocale.LanguageName = '" + names[3] + "'"), std::string::npos);
}

// Refused input never reaches the file, and the inspector shows again what the file holds.
TEST_F(Inspector, BadInputIsRefusedAndTheFileStaysAsItWas) {
  // Each case names a component, a property path, the input, an optional step that alters the file
  // after it is opened, part of the expected error, and the text shown afterwards.
  struct Case {
    const char* what;
    const char* component;
    const char* path;
    const char* value;
    std::function<void(const std::string& file)> before;
    const char* message;
    const char* shownAfter;
  };
  const std::vector<Case> cases = {
      {"outside the list", "kstWeather", "ExtraInfo.StartupCommand", "SetCity", nullptr,
       "is not a command without parameters", "OpenStation"},
      {"not an enumeration value", "kstWeather", "ExtraInfo.Allocation", "paSometimes", nullptr,
       "Invalid property value", "paTransient"},
      {"malformed number", "FileInfo", "AsPEFile.FileHeader.Machine", "14Ch", nullptr,
       "is not a valid integer value", "IMAGE_MACHINE_I386"},
      {"out of range", "kstWeather", "MaxInstances", "70000", nullptr, "between 0 and 65535", "1"},
      {"bad component name", "Manager", "Name", "1st Manager", nullptr, "not a valid component name",
       "Manager"},
      {"duplicate component name", "Manager", "Name", "fileinfo", nullptr, "already exists", "Manager"},
      {"changed on disk", "kstWeather", "DeepName", "Rain Station",
       [](const std::string& file) {
         // The replacement has the same length (8 bytes), so the file size stays the same and only
         // the contents differ from what the inspector loaded.
         std::string bytes = Slurp(file);
         bytes.replace(bytes.find("Ana Lima"), 8, "Bo Chen!");
         ASSERT_TRUE(WriteFileAtomic(file, bytes));
       },
       "has changed on disk", "Weather Station"},
      {"read-only", "kstWeather", "DeepName", "Rain Station",
       [](const std::string& file) { ::chmod(file.c_str(), 0444); }, "is read-only", "Weather Station"},
  };
  // Every case runs once on a text copy and once on a binary copy.
  for (const bool binary : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " (binary)" : " (text)"));
      // The prefix gives each format and case its own file, so a case never sees an earlier case's
      // changes.
      const std::string path = Write(std::string(binary ? "b-" : "t-") + c.what + ".dfm", binary);
      Open(path);
      ASSERT_TRUE(inspector->SelectComponent(c.component));
      // This runs after Open, so the inspector's loaded copy is older than the file on disk.
      if (c.before) c.before(path);
      // The snapshot is taken after the change, so it is what the refused edit must leave
      // untouched.
      const std::string bytes = Slurp(path);
      std::string error;
      // Messages pile up across cases, so the count is taken before the edit to expect exactly one
      // more.
      const std::size_t shown = dialogs.Messages().size();
      // Queues the OK answer for the message box that reports the refusal.
      dialogs.AnswerMessage(IDOK);
      EXPECT_FALSE(inspector->SetValueText(c.path, c.value, &error));
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      ASSERT_EQ(dialogs.Messages().size(), shown + 1) << "the refusal is shown";
      // The message shown is the same text that is returned in error.
      EXPECT_EQ(dialogs.Messages().back(), error);
      EXPECT_EQ(Slurp(path), bytes) << "the file is untouched";
      // Selecting again rebuilds the view from the document, so the shown value must be the
      // file's, not the refused input.
      ASSERT_TRUE(inspector->SelectComponent(c.component));
      EXPECT_EQ(inspector->ValueText(c.path), c.shownAfter);
      ::chmod(path.c_str(), 0644);
    }
  }
  EXPECT_EQ(dialogs.Unexpected, 0);
}

// The in-place editors of the property tree: a drop-down list, a line, a dialog button.
TEST_F(Inspector, InPlaceEditorsOfTheTree) {
  const std::string path = Write("WeatherPin.dfm", false);
  Open(path);
  QTreeWidget* tree = inspector->PropertyTree();
  // Finds the first item with exactly this name anywhere in the tree, makes it current and returns
  // the widget in column 1. The in-place editor is only asserted for the current item.
  auto editorOf = [&](const char* name) -> QWidget* {
    QTreeWidgetItem* item = tree->findItems(name, Qt::MatchRecursive | Qt::MatchExactly).value(0);
    if (!item) return nullptr;
    tree->setCurrentItem(item);
    return tree->itemWidget(item, 1);
  };
  // Three rounds of event processing let queued signals run, along with work those signals queue
  // in turn.
  auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };

  QWidget* w = editorOf("StartupCommand");
  ASSERT_NE(w, nullptr);
  auto* cbo = w->findChild<QComboBox*>("cboValue");
  ASSERT_NE(cbo, nullptr);
  // Only the two commands without parameters are offered.
  ASSERT_EQ(cbo->count(), 2);
  EXPECT_EQ(cbo->itemText(1), "Refresh");
  EXPECT_EQ(cbo->currentText(), "OpenStation");
  // Emitting activated acts as if the user picked "Refresh" from the list.
  emit cbo->activated(1);
  settle();
  EXPECT_NE(Slurp(path).find("ExtraInfo.StartupCommand = 'Refresh'"), std::string::npos);

  w = editorOf("DeepName");
  ASSERT_NE(w, nullptr);
  auto* edit = w->findChild<QLineEdit*>("ediValue");
  ASSERT_NE(edit, nullptr);
  edit->setText("Rain Station");
  // The typed text is committed only when Return is signalled.
  emit edit->returnPressed();
  settle();
  EXPECT_NE(Slurp(path).find("DeepName = 'Rain Station'"), std::string::npos);

  TStgEditorForm::ExecHook = [](TStgEditorForm& f) {
    f.Memo()->setPlainText("Hooker=Yes");
    return int(TStgEditorForm::mrOk);
  };
  w = editorOf("StrPairs");
  ASSERT_NE(w, nullptr);
  // The button beside the value opens the dialog editor, which the hook answers.
  auto* dots = w->findChild<QToolButton*>("btnEditValue");
  ASSERT_NE(dots, nullptr);
  dots->click();
  settle();
  // The list is written as a Strings block, with each item on its own indented line.
  EXPECT_NE(Slurp(path).find("ExtraInfo.StrPairs.Strings = (\r\n    'Hooker=Yes')"), std::string::npos);

  ASSERT_TRUE(inspector->SelectComponent("FileInfo"));
  w = editorOf("Machine");
  ASSERT_NE(w, nullptr);
  edit = w->findChild<QLineEdit*>("ediValue");
  const std::string before = Slurp(path);
  // The answer is queued before the edit because the refusal message comes up while events are
  // processed.
  dialogs.AnswerMessage(IDOK);
  edit->setText("zz");
  emit edit->returnPressed();
  settle();
  // This is the only message of the test, so it must be the refusal.
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages()[0].find("'zz' is not a valid integer value"), std::string::npos);
  EXPECT_EQ(Slurp(path), before);
  EXPECT_EQ(inspector->ValueText("AsPEFile.FileHeader.Machine"), "IMAGE_MACHINE_I386");

  std::string error;
  // Renaming through the Name property updates the component list, the selected object and the
  // object line in the file.
  ASSERT_TRUE(inspector->SetValueText("Name", "PluginInfo", &error)) << error;
  EXPECT_EQ(inspector->ComponentList()->currentText(), "PluginInfo: TvltFileInfo");
  EXPECT_EQ(inspector->Selected()->Name, "PluginInfo");
  EXPECT_NE(Slurp(path).find("object PluginInfo: TvltFileInfo"), std::string::npos);
  EXPECT_EQ(dialogs.Unexpected, 0);
}

TEST_F(Inspector, FilesThatAreNoFormsAreNotOpened) {
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } files[] = {{"notes.txt", "just some notes\r\n", "is not a form file"},
               {"broken.dfm", "object Foo: TFoo\r\n  Caption = 'open\r\n", "cannot be read"},
               {"cut.dfm", std::string("TPF0\x07TkstFoo", 12), "cannot be read"}};
  for (const auto& f : files) {
    ASSERT_TRUE(WriteFileAtomic(dir / f.name, f.bytes));
    // A fresh inspector for each file, so one failure cannot affect the next.
    TObjectInspector oi;
    std::string error;
    EXPECT_FALSE(oi.OpenForm(dir / f.name, error)) << f.name;
    EXPECT_NE(error.find(f.message), std::string::npos) << error;
    // Every error names the file it is about.
    EXPECT_NE(error.find(f.name), std::string::npos) << error;
  }
  TObjectInspector oi;
  std::string error;
  EXPECT_FALSE(oi.OpenForm(dir / "missing.dfm", error));
  EXPECT_NE(error.find("missing.dfm"), std::string::npos);
  // A pipe is refused at once instead of holding the IDE until something writes to it.
  const std::string pipe = dir / "pipe.dfm";
  // mkfifo makes a named pipe, and opening one for reading would wait until a writer appeared.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_FALSE(oi.OpenForm(pipe, error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
}

// The IDE window with the inspector docked on a plugin module, and the strings editor, as a
// person sees them.
TEST_F(Inspector, Screenshots) {
  const std::string path = Write("WeatherPin.dfm", false);
  // The main window hosts the docked inspector, and resize fixes the shot size.
  TIdeMainForm form;
  form.resize(1100, 720);
  std::string error;
  ASSERT_TRUE(form.OpenForm(path, error)) << error;
  form.ObjectInspector()->SelectComponent("FileInfo");
  auto* tree = form.ObjectInspector()->PropertyTree();
  // Expands the nested groups so they are visible in the shot. Names that are not found give null
  // from value(0) and are skipped.
  for (const char* open : {"AsPEFile", "FileHeader", "OptionalHeader", "VersionInfo"})
    if (auto* item = tree->findItems(open, Qt::MatchRecursive | Qt::MatchExactly).value(0)) item->setExpanded(true);
  QCoreApplication::processEvents();
  Shoot(form, "object-inspector.png");
  form.ObjectInspector()->SelectComponent("kstWeather");
  tree = form.ObjectInspector()->PropertyTree();
  // Only top-level items are searched here, because the search is not recursive.
  if (auto* item = tree->findItems("ExtraInfo", Qt::MatchExactly).value(0)) item->setExpanded(true);
  // Making StartupCommand current brings up its in-place drop-down for the shot.
  tree->setCurrentItem(tree->findItems("StartupCommand", Qt::MatchRecursive | Qt::MatchExactly).value(0));
  QCoreApplication::processEvents();
  Shoot(form, "object-inspector-module.png");

  TStgEditorForm stg;
  // Sets the same title and kind of lines that the StrPairs editor gives the form.
  stg.setWindowTitle(" Editing StrPairs:TStrings");
  stg.SetLines(TStringList{"App.Group=Weather Tools", "Hooker=No", "LoadFromMenu=Yes"});
  Shoot(stg, "strings-editor.png");
  // Closes the form before the window goes out of scope.
  form.ObjectInspector()->CloseForm();
}

}  // namespace
}  // namespace kst::test
