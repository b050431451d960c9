// The bundled installation, generated as the wizard generates it: each model's text files
// through the model processor and the global placeholders with the tables a generation
// run fills (for the switch combinations that change what a model writes, and for every
// bundled template), the model's form rewritten into the new plugin's form, the custom
// class folders processed per class. Then every Pascal source must parse with Free
// Pascal's own parser, every form must convert to binary, and nothing of the model
// language may be left over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <QImage>
#include <QWidget>

#include "EngineTestUtil.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstStreaming.h"
#include "KstStrings.h"
#include "KstTestApp.h"
#include "KstVars.h"
#include "KstWizModel.h"
#include "KstW_GenTemplate.h"
#include "KstW_Generator.h"
#include "vltModelProcessor.h"

using namespace kst;
using kst::test::RunCommand;
using kst::test::ShellQuote;
using kst::test::Slurp;
using kst::test::TempDir;

namespace {

const std::string kRoot = KST_ROOT_DIR;
const std::string kModels = kRoot + "/Wizard/Dx/Models/";
const std::string kClasses = kRoot + "/Wizard/Dx/Classes/";
const std::string kMisc = kRoot + "/Wizard/dc/[Misc]/";
const std::string kTemplates = kRoot + "/Wizard/dc/Templates/";

// ---- what the pages hand to a generation run ------------------------------------------

struct Param {
  std::string Name;
  int Type = 0;  // the parameter type numbering, 0..16
  bool Receiver = false;
};
struct Command {
  std::string Name, Event, Caption, Hint;
  bool NullInAll = false, CheckPamType = true, CheckPamCount = true;
  std::string PredefinedEvent;  // set for a model's built-in command
  std::vector<Param> Params;
};
struct CustomClass {
  std::string ObjName, SysClass;
};
struct Settings {
  std::string Radix = "MyPlugin", BinExt = "kst";
  std::string DeepName = "My Plugin", Version = "1.0", Author = "Kestrel Tests";
  std::string Copyright = "Copyright (C) Kestrel Tests";
  std::string Description = "First line of the description.\r\n\r\nLast line.";
  int MaxInstances = 0;
  int Allocation = 0;
  std::string StrPairs;
  bool DualMode = false, SafeBlocks = false, ExceptionsInSMR = false, ZeeZee = false;
  bool IgnoreUnexpected = false;
  std::vector<std::string> Messages;
  std::vector<Command> Commands;
  std::vector<CustomClass> Classes;
  bool CreateHost = false;
  std::string HostProj;
  TStringList CustomDirs;  // the Custom Directives section handed to the model's page
};

// ---- the model plugins, loaded once per test program as the catalog loads them ------------

struct LoadedModel {
  TvltKstMan Manager{nullptr};
  TvltKst* Plugin = nullptr;
  TvltWizModel* Component = nullptr;
};

LoadedModel& Model(const std::string& name) {
  TestApp();
  static std::map<std::string, std::unique_ptr<LoadedModel>> models;
  auto& m = models[name];
  if (!m) {
    m = std::make_unique<LoadedModel>();
    const TKstMethodResult r =
        m->Manager.LoadPlugin(false, kModels + name + "/ooPinProj.ooP", m->Plugin);
    EXPECT_TRUE(r.Success) << name << ": " << r.Message;
    if (m->Plugin)
      for (int i = 0; i < m->Plugin->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TvltWizModel*>(m->Plugin->Components(i))) {
          m->Component = c;
          break;
        }
  }
  return *m;
}


// ---- one generation run, through the wizard's generation core -----------------------------

TGenFields ToFields(const Settings& s, const std::string& out) {
  TGenFields f;
  f.Radix = s.Radix;
  f.BinExt = s.BinExt;
  f.PluginClass = "kst" + s.Radix;
  f.UnitName = s.Radix + "_Pin";
  f.DeepName = s.DeepName;
  f.Version = s.Version;
  f.Author = s.Author;
  f.Copyright = s.Copyright;
  f.Description = s.Description;
  f.MaxInstances = s.MaxInstances;
  f.StrPairs = s.StrPairs;
  f.Allocation = s.Allocation;
  f.DualMode = s.DualMode;
  f.SafeBlocks = s.SafeBlocks;
  f.ExceptionsInSMR = s.ExceptionsInSMR;
  f.ZeeZee = s.ZeeZee;
  f.Messages = s.Messages;
  f.IgnoreUnexpected = s.IgnoreUnexpected;
  for (const Command& c : s.Commands) {
    TGenCommand g;
    g.Name = c.Name;
    g.Event = c.Event;
    g.Caption = c.Caption;
    g.Hint = c.Hint;
    g.NullInAll = c.NullInAll;
    g.CheckPamType = c.CheckPamType;
    g.CheckPamCount = c.CheckPamCount;
    g.PredefinedEvent = c.PredefinedEvent;
    for (const Param& p : c.Params) g.Params.push_back({p.Name, p.Type, p.Receiver});
    f.Commands.push_back(g);
  }
  for (const CustomClass& c : s.Classes) {
    TGenClass g;
    g.ObjName = c.ObjName;
    g.SysClassName = c.SysClass;
    TIniFile info(kClasses + c.SysClass + "/INFO/[Class].ini");
    g.BaseUnit = info.ReadString("Main", "BaseUnit", "UNDEFINED");
    g.HoldsPluginAlias = info.ReadString("Main", "HoldsPluginAlias", "") == "1";
    f.CustomClasses.push_back(g);
  }
  f.CreateHost = s.CreateHost;
  f.HostProj = s.CreateHost ? s.HostProj : std::string();
  f.OutputDir = out;
  f.CustomDirs.Assign(s.CustomDirs);
  return f;
}

class Generation {
 public:
  Generation(std::string modelName, TGenFields fields, std::string outDir)
      : modelName_(std::move(modelName)), fields_(std::move(fields)), out_(std::move(outDir)) {}
  Generation(std::string modelName, const Settings& s, std::string outDir)
      : Generation(modelName, ToFields(s, outDir), outDir) {}

  void Run() {
    LoadedModel& model = Model(modelName_);
    ASSERT_NE(model.Component, nullptr) << modelName_;
    TGenContext ctx;
    ctx.ModelName = modelName_;
    ctx.ModelRoot = kModels;
    ctx.ModelSrcDir = kModels + modelName_ + "/";
    ctx.Component = model.Component;
    ctx.TemplateName = "Template";
    ctx.TemplateFolder = "/templates/Test~Template";
    ctx.MiscDir = kMisc;
    ctx.ClassesDir = kClasses;
    TKstGenerator gen(fields_, ctx);
    TKstMethodResult r = smrUnexpectedError;
    EXPECT_TRUE(gen.Build(r)) << modelName_ << ": " << r.Message;
    for (const TGenFailure& f : gen.Plan.Failures) ADD_FAILURE() << f.File << ": " << f.Reason;
    // Every model text balances its constructs.
    for (const TGenItem& i : gen.Plan.Items) {
      if (!i.Processed) continue;
      std::string text;
      if (ReadFileBytes(i.Source, text))
        for (const std::string& w : TvltModelProcessor::BalanceWarnings(text)) ADD_FAILURE() << i.Source << ": " << w;
    }
    std::string error;
    ASSERT_TRUE(CheckPlan(gen.Plan, out_, error)) << error;
    ASSERT_TRUE(WritePlan(gen.Plan, out_));
    for (const TGenItem& i : gen.Plan.Items) Written[i.Target] = i.Source;
    for (const std::string& l : gen.Plan.LeftOut) Dropped.push_back(ExtractFileName(l));
  }

  std::map<std::string, std::string> Written;  // output file name -> its source
  std::vector<std::string> Dropped;            // model files left out (by rule or hook)

 private:
  std::string modelName_;
  TGenFields fields_;
  std::string out_;
};

// ---- the checks --------------------------------------------------------------------------

// A placeholder word the generation should have replaced: "oo" and a capital or "_" at the
// start of a word ("" when there is none).
std::string LeftoverPlaceholder(const std::string& t) {
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i] != 'o' || t[i + 1] != 'o' || (i > 0 && word(t[i - 1]))) continue;
    if (!std::isupper(static_cast<unsigned char>(t[i + 2])) && t[i + 2] != '_') continue;
    std::size_t e = i + 2;
    while (e < t.size() && word(t[e])) ++e;
    return t.substr(i, e - i);
  }
  return {};
}

// Every source parses, every form converts, nothing of the model language is left.
void CheckOutput(const std::string& label, const Generation& g, const std::string& dir) {
  std::string sources;
  for (const auto& [name, source] : g.Written) {
    const std::string path = dir + "/" + name;
    const std::string ext = LowerCase(ExtractFileExt(name));
    const std::string bytes = Slurp(path);
    if (ext == ".ico") continue;
    for (const char* construct : {"{#", "{REMOVE_ME}", "{$IFDEF dd", "{$IFNDEF dd", "{$ifdef dd",
                                  "{$DEFINE dd", "ddTrue", "ddFalse"})
      EXPECT_EQ(bytes.find(construct), std::string::npos)
          << label << ": " << name << " still holds " << construct << " (from " << source << ")";
    const std::string word = LeftoverPlaceholder(bytes);
    if (!word.empty())
      ADD_FAILURE() << label << ": " << name << " still holds the placeholder '" << word << "'";
    EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << label << ": " << name << " starts with a byte order mark";
    if (ext == ".pas" || ext == ".dpr") sources += " " + ShellQuote(path);
    if (ext == ".dfm") {
      std::string binary, error;
      EXPECT_TRUE(ObjectTextToBinary(bytes, binary, error))
          << label << ": " << name << " does not convert to binary: " << error << "\n" << bytes;
    }
  }
  const std::string checker = KST_PASSCHECK;
  if (checker.empty() || !FileExists(checker)) {
    std::printf("[ note ] %s: Free Pascal's parser is not available; sources not parsed\n",
                label.c_str());
    return;
  }
  ASSERT_FALSE(sources.empty()) << label;
  const auto run = RunCommand(ShellQuote(checker) + sources + " 2>&1");
  EXPECT_EQ(run.status, 0) << label << ":\n" << run.out;
}

Command Cmd(std::string name, std::vector<Param> params = {}) {
  Command c;
  c.Name = name;
  c.Event = name;
  c.Caption = name + " caption";
  c.Hint = "Hint of " + name + "\r\nover two lines";
  c.Params = std::move(params);
  return c;
}

Settings AllOn() {
  Settings s;
  s.MaxInstances = 1;
  s.Allocation = 2;
  s.StrPairs = "App.Group=Tests\r\nHooker=No";
  s.DualMode = s.SafeBlocks = s.ExceptionsInSMR = s.ZeeZee = true;
  s.IgnoreUnexpected = true;
  s.Messages = {"$D001", "$D002", "$D00A"};
  Command builtIn = Cmd("Describe");
  builtIn.Event = builtIn.PredefinedEvent = "cmdDescribe_OnCommand";
  s.Commands = {builtIn,
                Cmd("OpenFile", {{"FileName", 4, false}, {"ReadOnly", 1, false}}),
                Cmd("Count", {{"Text", 11, false}, {"Total", 0, true}, {"Letter", 2, true},
                              {"Amount", 12, false}, {"Big", 16, false}}),
                Cmd("Reset")};
  s.Classes = {{"captions", "StringTable"}, {"relay1", "CommandRelay"}, {"store1", "ObjectStore"}};
  s.CreateHost = true;
  s.HostProj = "ooPinProjHost";
  s.CustomDirs.SetText("IniSettings=1\r\nSettingsSection=It's\r\nTraceCalls=1\r\nTraceLogKind=4");
  return s;
}

struct Case {
  const char* Name;
  const char* Model;
  Settings (*Make)();
};

const Case kCases[] = {
    {"AllOn", "Basic", AllOn},
    {"AllOff", "Basic",
     [] {
       Settings s;
       s.CustomDirs.SetText("IniSettings=0\r\nTraceCalls=0");
       return s;
     }},
    {"NoCommands", "Basic",
     [] {
       Settings s = AllOn();
       s.Commands.clear();
       s.DualMode = false;
       s.MaxInstances = 0;
       return s;
     }},
    {"CommandsWithoutParameters", "Basic",
     [] {
       Settings s;
       s.Commands = {Cmd("Start"), Cmd("Stop")};
       s.SafeBlocks = s.ZeeZee = true;
       return s;
     }},
    {"HostWithoutExtras", "Basic",
     [] {
       Settings s;
       s.CreateHost = true;
       s.HostProj = "TestHost";
       s.Messages = {"100"};
       return s;
     }},
    {"MinimalPlain", "Minimal", [] { return Settings{}; }},
    {"MinimalAsked", "Minimal", AllOn},
};

// Cases are named in test listings by their name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class ModelCombination : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ModelCombination, GeneratesAProjectThatParsesAndWhoseFormsConvert) {
  const Case& c = GetParam();
  TempDir out;
  const Settings s = c.Make();
  Generation g(c.Model, s, out.str());
  g.Run();
  if (HasFailure()) return;
  CheckOutput(c.Name, g, out.str());
  // A model author can keep what each case generated, to read it.
  if (const char* keep = std::getenv("KST_CONTENT_KEEP")) {
    const std::filesystem::path to = std::filesystem::path(keep) / c.Name;
    std::filesystem::create_directories(to);
    std::filesystem::copy(out.path, to, std::filesystem::copy_options::overwrite_existing |
                                             std::filesystem::copy_options::recursive);
  }

  // A hint's line break reaches the form as a line break, and ZeeZee marks count on even
  // when the first command is the model's own and makes no handler.
  const std::string form = Slurp(out.str() + "/MyPlugin_Pin.dfm");
  EXPECT_EQ(form.find("''#13#10''"), std::string::npos) << form;
  if (s.ZeeZee && std::string(c.Model) == "Basic" && !s.Commands.empty()) {
    const std::string unit = Slurp(out.str() + "/MyPlugin_Pin.pas");
    std::set<std::string> marks;
    for (auto at = unit.find("zz:="); at != std::string::npos; at = unit.find("zz:=", at + 1))
      marks.insert(unit.substr(at, 8));
    EXPECT_GT(marks.size(), 1u) << unit;
  }

  // Which files the run wrote follows the answers.
  const auto wrote = [&](const std::string& n) { return g.Written.count(n) > 0; };
  EXPECT_TRUE(wrote("MyPlugin.dpr"));
  EXPECT_TRUE(wrote("MyPlugin_Pin.pas"));
  EXPECT_TRUE(wrote("MyPlugin_Pin.dfm"));
  EXPECT_TRUE(wrote("MakeRes.bat"));
  EXPECT_TRUE(wrote("ReadMe.txt"));
  EXPECT_FALSE(wrote("ooPinProj.ooP"));
  if (std::string(c.Model) == "Basic") {
    EXPECT_TRUE(wrote("MyPlugin.dv"));
    EXPECT_TRUE(wrote("MyPlugin.ico"));
    EXPECT_NE(std::find(g.Dropped.begin(), g.Dropped.end(), "ModelNotes.txt"), g.Dropped.end());
    const std::string host = s.HostProj == "ooPinProjHost" ? "MyPluginHost" : s.HostProj;
    EXPECT_EQ(wrote(host + ".dpr"), s.CreateHost);
    EXPECT_EQ(wrote(host + "_frmMain.pas"), s.CreateHost);
    EXPECT_EQ(wrote(host + "_frmMain.dfm"), s.CreateHost);
    for (const CustomClass& cc : s.Classes) EXPECT_TRUE(wrote("MyPlugin_" + cc.ObjName + ".pas"));
  }
}

INSTANTIATE_TEST_SUITE_P(Bundled, ModelCombination, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// ---- the compiled models, as the catalog reads and loads them --------------------------------

namespace {

struct ModelExpectation {
  const char* Name;
  bool AllFlags;  // every support flag on (else every one off)
  bool DirsPage;
  const char* DeepName;
  int Commands;
};

const ModelExpectation kModelExpectations[] = {
    {"Basic", true, true, "Basic Model Plugin", 1},
    {"Minimal", false, false, "Minimal Model Plugin", 0},
};

}  // namespace

TEST(BundledModels, CompiledPluginsHoldWhatTheirFormsSayAndLoad) {
  for (const ModelExpectation& e : kModelExpectations) {
    SCOPED_TRACE(e.Name);
    const std::string dir = kModels + e.Name + "/";
    for (const char* f : {"ooPinProj.ooP", "ooPinProj.dpr", "ooPinProj_Pin.pas", "ooPinProj_Pin.dfm"})
      EXPECT_TRUE(FileExists(dir + f)) << f;

    // Read without loading: a plugin whose TooPinClass form holds the model component and
    // whose module values are those of the model's form file.
    TvltCustomFileInfo info;
    info.Options = {io_AsPlugin};
    info.FileName = dir + "ooPinProj.ooP";
    const TKstMethodResult r = info.Analyse();
    ASSERT_TRUE(r.Success) << r.Message;
    EXPECT_TRUE(info.IsPlugin);
    const TvltBorDfm* form = info.AsBorFile.FindClass("TooPinClass");
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->Text.find(": TvltWizModel"), std::string::npos);
    EXPECT_EQ(info.PluginInfo.DeepName, e.DeepName);
    EXPECT_EQ(static_cast<int>(info.PluginInfo.Commands.size()), e.Commands);

    // Loaded: the model component with its flags, page and hook.
    LoadedModel& m = Model(e.Name);
    ASSERT_NE(m.Component, nullptr);
    const TvltPageSupport& ps = m.Component->PageSupport;
    for (bool flag : {ps.SupportsDualMode, ps.SupportsMessages, ps.SupportsCommands,
                      ps.SupportsCustomClasses, ps.SupportsMultiInstance, ps.SupportsSafeBlocks})
      EXPECT_EQ(flag, e.AllFlags);
    EXPECT_EQ(m.Component->CustomDirsPage != nullptr, e.DirsPage);
  }
}

TEST(BundledModels, BasicDirectivesPageRoundTripsItsTemplateAndFeedsGeneration) {
  TfrmCustomDirectivesBase* page = Model("Basic").Component->CustomDirsPage;
  ASSERT_NE(page, nullptr);
  TKstMethodResult r = smrUnexpectedError;
  page->ApplyModel(r);
  ASSERT_TRUE(r.Success);
  TStringList defaults;
  page->GetDirectives(defaults, r);
  EXPECT_EQ(defaults.Text(),
            "dd_IniSettings=1\r\ndd_TraceCalls=0\r\ndv_TraceCalls=0\r\n"
            "oo_SettingsSection=Options\r\noo_TraceLogKind=7\r\n");

  // What MakeTemplate writes, ApplyTemplate restores; a blank section name falls back to
  // the default and quotes are doubled for the Pascal string it lands in.
  TStringList section("IniSettings=0\r\nSettingsSection=Tom's\r\nTraceCalls=1\r\nTraceLogKind=4");
  page->ApplyTemplate(section, r);
  TStringList written;
  page->MakeTemplate(written, r);
  EXPECT_EQ(written.Text(), section.Text());
  TStringList dirs;
  page->GetDirectives(dirs, r);
  EXPECT_EQ(dirs.Values("dd_IniSettings"), "0");
  EXPECT_EQ(dirs.Values("dv_TraceCalls"), "1");
  EXPECT_EQ(dirs.Values("oo_SettingsSection"), "Tom''s");
  EXPECT_EQ(dirs.Values("oo_TraceLogKind"), "4");
  page->ApplyTemplate(TStringList("SettingsSection=  "), r);
  TStringList blank;
  page->GetDirectives(blank, r);
  EXPECT_EQ(blank.Values("oo_SettingsSection"), "Options");

  // The page as the wizard shows it.
  page->ApplyTemplate(section, r);
  page->resize(460, 220);
  const std::string shots = std::string(KST_BINARY_DIR) + "/screenshots";
  ForceDirectories(shots);
  EXPECT_TRUE(page->grab().toImage().save(QString::fromStdString(shots + "/basic_model_directives.png")));
}

TEST(BundledModels, BasicHookKeepsModelNotesOut) {
  TvltWizModel* model = Model("Basic").Component;
  const struct {
    const char* File;
    bool Included;
  } cases[] = {{"ModelNotes.txt", false}, {"modelnotes.TXT", false}, {"ReadMe.txt", true},
               {"ooPinProj.ico", true}};
  for (const auto& c : cases) {
    std::string target = "/out/" + std::string(c.File);
    bool process = true, include = true;
    TKstMethodResult r = smrUnexpectedError;
    EXPECT_TRUE(model->DoModelFile(kModels + "Basic/" + c.File, target, process, include, r));
    EXPECT_TRUE(r.Success) << r.Message;
    EXPECT_EQ(include, c.Included) << c.File;
    EXPECT_EQ(target, "/out/" + std::string(c.File));
  }
}

// ---- the templates ---------------------------------------------------------------------------

namespace {

}  // namespace

TEST(BundledTemplates, EveryTemplateIsCompleteAndGeneratesAValidProject) {
  const std::vector<std::string> folders = ListDirectory(kTemplates, true, false);
  int nested = 0;
  std::set<std::string> models, groups;
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    if (folder.empty() || folder[0] == '.' || folder.find('~') == std::string::npos) continue;
    TStringList parts(StringReplaceAll(folder, "~", "\r\n"));
    const std::string name = Trim(parts[parts.Count() - 1]);
    if (parts.Count() > 2) ++nested;
    groups.insert(Trim(parts[0]));

    // The layout the catalog writes: [Template] first, then every step in step order.
    const std::string text = Slurp(kTemplates + folder + "/Template.ini");
    EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF") == 0, false);
    TStringList lines(text);
    std::vector<std::string> sections;
    for (int i = 0; i < lines.Count(); ++i)
      if (!lines[i].empty() && lines[i][0] == '[') sections.push_back(lines[i]);
    EXPECT_EQ(sections, (std::vector<std::string>{
                            "[Template]", "[Declaration]", "[Authoring]", "[Behavior]",
                            "[Messages]", "[Commands]", "[Custom Classes]",
                            "[General Directives]", "[Custom Directives]", "[Output]",
                            "[Generation]"}));
    EXPECT_NE(text.find("\r\n"), std::string::npos);

    const TIniFile ini = TIniFile::FromText(text);
    EXPECT_EQ(ini.ReadString("Template", "Name", ""), name);
    const std::string model = ini.ReadString("Template", "Model", "");
    models.insert(model);
    ASSERT_TRUE(DirectoryExists(kModels + model)) << model;
    LoadedModel& m = Model(model);
    ASSERT_NE(m.Component, nullptr);
    const std::string output = StringReplaceAll(ini.ReadString("Output", "Folder", ""),
                                                "%RootPath%", kRoot);
    EXPECT_TRUE(DirectoryExists(output)) << output;

    // The answers as the generator reads a template, checked as the pages check them.
    TGenSections answers = TGenSections::FromText(text);
    TvltCustomFileInfo info;
    info.Options = {io_AsPlugin};
    info.FileName = kModels + model + "/ooPinProj.ooP";
    ASSERT_TRUE(info.Analyse().Success);
    TGenModelInfo mi{&m.Component->PageSupport, &info.PluginInfo, kClasses, {}};
    TGenFields fields;
    int failed = 0;
    std::string advice;
    // The Output page checks that its folder takes a file: the run's own folder is given.
    TempDir out;
    answers.Values[9].SetValue("Folder", out.str());
    ASSERT_TRUE(FieldsFromSections(answers, mi, fields, failed, advice)) << failed << ": " << advice;
    fields.OutputDir = out.str();
    Generation g(model, fields, out.str());
    g.Run();
    if (HasFailure()) continue;
    CheckOutput(folder, g, out.str());
  }
  EXPECT_GE(nested, 1);
  EXPECT_EQ(models, (std::set<std::string>{"Basic", "Minimal"}));
  EXPECT_GE(groups.size(), 2u);
}

// A model stays a valid Object Pascal project itself: its model-language constructs are
// comments and directives to the compiler, and its own .dv switches its features on.
TEST(BundledModels, ModelAndClassSourcesParseAsTheyAre) {
  const std::string checker = KST_PASSCHECK;
  if (checker.empty() || !FileExists(checker)) GTEST_SKIP() << "Free Pascal's parser is not available";
  std::string files;
  for (const std::string& dir : {kModels + "Basic/", kModels + "Minimal/", kClasses + "StringTable/",
                                 kClasses + "ObjectStore/", kClasses + "CommandRelay/"})
    for (const std::string& name : ListDirectory(dir, false, true)) {
      const std::string ext = LowerCase(ExtractFileExt(name));
      if (ext == ".pas" || ext == ".dpr") files += " " + ShellQuote(dir + name);
    }
  ASSERT_FALSE(files.empty());
  const auto run = RunCommand(ShellQuote(checker) + files + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
}

// Model, template and class files are read by user-facing code as Delphi-side files: CR LF
// line ends, no byte order mark.
TEST(BundledFiles, WizardFilesAreCrLfWithoutByteOrderMark) {
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + "/Wizard")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string ext = LowerCase(ExtractFileExt(path));
    if (ext == ".ico" || ext == ".oop") continue;
    const std::string bytes = Slurp(path);
    ++checked;
    EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << path;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
        ADD_FAILURE() << path << ": a line ends in LF alone at byte " << i;
        break;
      }
    EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) << path;
  }
  EXPECT_GT(checked, 0);
}
