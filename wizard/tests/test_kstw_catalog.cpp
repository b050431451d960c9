// The catalog's core without its window: folders made on disk, compiled test models loaded
// for real through a plugin manager, Template.ini read and rewritten.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "KstEngine.h"
#include "KstFiles.h"
#include "KstTestApp.h"
#include "KstWTestCatalog.h"
#include "KstW_Catalog.h"
#include "KstWizModel.h"

using namespace kst;
using kst::test::ScopedEnv;
using kst::test::Slurp;
using kst::test::TCatalogRoot;
using kst::test::TempDir;

namespace {

namespace fs = std::filesystem;

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = Slurp(e.path().string());
  return files;
}

class Catalog : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();  // the models with a custom-directives page create a widget
    catalog.Manager = &man;
  }
  void TearDown() override {
    catalog.CleanUp_Memory();
    EXPECT_EQ(man.PluginCount(), 0) << "every model plugin is unloaded with its record";
  }
  void Refresh() {
    TKstMethodResult r = smrUnexpectedError;
    catalog.Refresh(r);
    ASSERT_TRUE(r.Success) << r.Message;
  }
  TTemplateInfo* Template(const std::string& key) { return catalog.FindTemplate(key); }

  TempDir tmp;
  TCatalogRoot root{tmp.path};
  ScopedEnv env{"KESTREL_ROOT", tmp.str()};
  TvltKstMan man{nullptr};
  TKstWCatalog catalog;
};

}  // namespace

TEST(CatalogText, TemplateFolderNamesGiveTheirTreePath) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"A~B", {"A", "B"}},
      {"A ~ B", {"A", "B"}},
      {"Basic ~ Tools ~ Simple tool", {"Basic", "Tools", "Simple tool"}},
      {"A~", {"A"}},  // a "~" at the very end adds no part
      {"A~~B", {"A", "", "B"}},
      {" ~B", {"", "B"}},
  };
  for (const auto& [name, parts] : cases) EXPECT_EQ(TemplatePathParts(name), parts) << name;
}

TEST(CatalogText, PackingKeepsLinesOnOneIniLine) {
  struct TCase {
    std::string text, packed, unpacked;
  };
  const std::vector<TCase> cases = {
      {"a\r\nb\r\n", "a|b", "a\r\nb"},  // an empty last line is dropped
      {"a\r\nb\r\n\r\n", "a|b", "a\r\nb"},
      {"one", "one", "one"},
      {"", "", ""},
      {"a|b", "a|b", "a\r\nb"},  // a "|" of the text comes back as a line break
      {"x\r\n\r\ny", "x||y", "x\r\n\r\ny"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackList(c.text), c.packed) << c.text;
    EXPECT_EQ(UnPackList(c.packed), c.unpacked) << c.packed;
  }
  EXPECT_EQ(UnPackList("a|b|"), "a\r\nb");
  EXPECT_EQ(IncludeSlash("/x/y"), "/x/y/");
  EXPECT_EQ(IncludeSlash("/x/y/"), "/x/y/");
}

TEST_F(Catalog, MissingRootsGiveAnEmptyCatalog) {
  fs::remove_all(tmp.path / "Wizard");
  Refresh();
  EXPECT_TRUE(catalog.Templates.empty());
  EXPECT_TRUE(catalog.Models.empty());
}

TEST_F(Catalog, TheScanFindsGroupsAndTemplatesAndIgnoresOtherFolders) {
  root.Model("Dirs");
  root.Model(".Hidden");
  root.Template("Basic ~ Tools ~ Simple tool", "Simple tool", "Dirs");
  root.Template("A~X", "X", "Dirs");
  root.Template("a ~Y", "Y", "Dirs");
  root.Template("Plain", "Plain", "Dirs");
  root.Template(".Old~Z", "Z", "Dirs");
  TCatalogRoot::Write(root.Templates() / "File~Not a folder", "");
  Refresh();

  ASSERT_EQ(catalog.Models.size(), 1u);
  EXPECT_EQ(catalog.Models[0]->Name, "Dirs");
  EXPECT_EQ(catalog.Models[0]->Root, root.Models().string() + "/");
  std::map<std::string, std::string> found;  // key -> group path + name
  for (const auto& t : catalog.Templates) found[t->Key] = t->GroupPath + "|" + t->Name;
  EXPECT_EQ(found, (std::map<std::string, std::string>{{"Basic ~ Tools ~ Simple tool", "Basic\\Tools\\|Simple tool"},
                                                       {"A~X", "A\\|X"},
                                                       {"a ~Y", "a\\|Y"}}));
  const TTemplateInfo* t = Template("Basic ~ Tools ~ Simple tool");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Groups, (std::vector<std::string>{"Basic", "Tools"}));
  EXPECT_EQ(t->Folder, (root.Templates() / "Basic ~ Tools ~ Simple tool").string());
  EXPECT_EQ(t->IniPath, t->Folder + "/Template.ini");
  EXPECT_EQ(t->ModelName, "Dirs");
  EXPECT_EQ(t->Model, catalog.Models[0].get());
  EXPECT_TRUE(t->Valid);
  EXPECT_EQ(t->Msg, "Ok");
}

// Every way a template or a model can be unusable, each with its message; nothing is
// written anywhere, and only the usable models stay loaded.
TEST_F(Catalog, EveryBadTemplateAndModelGetsItsMessage) {
  root.Model("Dirs");
  root.Model("Plain", "TestModelPlain");
  root.Model("Half", "TestModelDirs", {"ooPinProj.ooP", "ooPinProj.dpr"});
  root.Model("NoBinary", "TestModelDirs", {"ooPinProj.dpr", "ooPinProj_Pin.pas", "ooPinProj_Pin.dfm"});
  root.Model("NoProject", "TestModelDirs", {"ooPinProj.ooP", "ooPinProj_Pin.pas", "ooPinProj_Pin.dfm"});
  root.Model("NoForm", "TestModelDirs", {"ooPinProj.ooP", "ooPinProj.dpr", "ooPinProj_Pin.pas"});
  root.Model("Upper", "TestModelPlain", {"OOPINPROJ.OOP", "ooPinProj.DPR", "OOPINPROJ_PIN.pas", "ooPinProj_Pin.DFM"});
  root.Model("Text");
  TCatalogRoot::Write(root.Models() / "Text" / "ooPinProj.ooP", "MZ this is no library\r\n");
  root.Model("Truncated");
  {
    const std::string whole = Slurp(kst::test::TestModelBinary("TestModelDirs"));
    TCatalogRoot::Write(root.Models() / "Truncated" / "ooPinProj.ooP", whole.substr(0, whole.size() / 3));
  }
  root.Model("NotPlugin", "TestModelNotPlugin");
  root.Model("NoComponent", "TestModelNoComponent");
  root.Model("NamedOnly", "TestModelNamedOnly");
  root.Model("LoadFails", "TestModelPlain", kst::test::AllModelFiles(), "[Load]\r\nFail=no licence here\r\n");

  const std::string binary = "'ooPinProj.ooP'";
  const std::map<std::string, std::string> modelMessages = {
      {"Dirs", "Ok"},
      {"Plain", "Ok"},
      {"Upper", "Ok"},
      {"Half", "Plugin object unit file is missing: \"ooPinProj_Pin.pas\""},
      {"NoBinary", "Plugin binary file is missing: \"ooPinProj.ooP\""},
      {"NoProject", "Plugin project file is missing: \"ooPinProj.dpr\""},
      {"NoForm", "Plugin object resource file is missing: \"ooPinProj_Pin.dfm\""},
      {"Text", "Could not obtain info from Model's compiled plugin: " + binary},
      {"Truncated", "Could not obtain info from Model's compiled plugin: " + binary},
      {"NotPlugin", "Could not obtain info from Model's compiled plugin: " + binary},
      {"NoComponent", "Model's compiled plugin must hold a TvltWizModel component: " + binary},
      {"NamedOnly", "Could not locate required TvltWizModel component in model's loaded plugin: " + binary},
  };

  root.Template("G~Good", "Good", "Dirs");
  root.TemplateIni("G~Lower ini", "[Template]\r\nName=Lower ini\r\nModel=Plain\r\n", "template.ini");
  root.Template("G~Model case", "Model case", "DIRS");
  fs::create_directories(root.Templates() / "G~No ini");
  root.TemplateIni("G~Empty", "");
  root.TemplateIni("G~No model key", "[Template]\r\nName=No model key\r\n");
  root.Template("G~Missing model", "Missing model", "Nowhere");
  root.Template("G~Broken model", "Broken model", "Half");
  root.Template("Basic~Simple tool", "simple tool", "Dirs");
  root.TemplateIni("G~No name", "[Template]\r\nModel=Dirs\r\n");
  const std::map<std::string, std::string> templateMessages = {
      {"G~Good", "Ok"},
      {"G~Lower ini", "Ok"},
      {"G~Model case", "Ok"},
      {"G~No ini", "Template's settings file not found."},
      {"G~Empty", "Template's has no model assigned."},
      {"G~No model key", "Template's has no model assigned."},
      {"G~Missing model", "Template's model is not loaded."},
      {"G~Broken model", "Template's model has an error."},
      {"Basic~Simple tool", "Template's internal name (simple tool) does not match folder name."},
      {"G~No name", "Template's internal name () does not match folder name."},
  };

  const auto before = Snapshot(tmp.path / "Wizard" / "dc");
  Refresh();
  EXPECT_EQ(Snapshot(tmp.path / "Wizard" / "dc"), before) << "a scan writes nothing";

  int valid = 0;
  for (const auto& m : catalog.Models) {
    SCOPED_TRACE(m->Name);
    if (m->Name == "LoadFails") {
      EXPECT_EQ(m->Msg.rfind("Model's compiled plugin could not be loaded: " + binary + "\r\nERROR:\r\n", 0), 0u)
          << m->Msg;
      EXPECT_NE(m->Msg.find("no licence here"), std::string::npos) << m->Msg;
      EXPECT_FALSE(m->Valid);
      continue;
    }
    ASSERT_TRUE(modelMessages.count(m->Name));
    EXPECT_EQ(m->Msg, modelMessages.at(m->Name));
    EXPECT_EQ(m->Valid, m->Msg == "Ok");
    EXPECT_EQ(m->Plugin != nullptr, m->Valid);
    EXPECT_EQ(m->Component != nullptr, m->Valid);
    valid += m->Valid;
  }
  EXPECT_EQ(catalog.Models.size(), modelMessages.size() + 1);
  EXPECT_EQ(man.PluginCount(), valid) << "only usable models stay loaded";

  ASSERT_EQ(catalog.Templates.size(), templateMessages.size());
  for (const auto& t : catalog.Templates) {
    SCOPED_TRACE(t->Key);
    EXPECT_EQ(t->Msg, templateMessages.at(t->Key));
    EXPECT_EQ(t->Valid, t->Msg == "Ok");
  }
  EXPECT_EQ(Template("G~Lower ini")->IniPath, (root.Templates() / "G~Lower ini" / "template.ini").string());
  EXPECT_EQ(Template("G~Model case")->Model, catalog.FindModel("Dirs"));
  EXPECT_EQ(Template("G~Broken model")->Model, catalog.FindModel("Half"));

  // The analysis of a usable model stays with its record.
  const TModelInfo* dirs = catalog.FindModel("Dirs");
  ASSERT_NE(dirs->PluginInfo, nullptr);
  EXPECT_EQ(dirs->PluginInfo->DeepName, "Test Model");
  EXPECT_EQ(dirs->PluginInfo->FileName, (root.Models() / "Dirs" / "ooPinProj.ooP").string());
  EXPECT_EQ(Snapshot(tmp.path / "Wizard" / "dc"), before) << "validation writes nothing";
}

// A settings file that exists but cannot be read: the template is unusable, the message
// names the file, and the scan goes on.
TEST_F(Catalog, AnUnreadableSettingsFileMakesItsTemplateUnusable) {
  root.Model("Dirs");
  fs::create_directories(root.Templates() / "G~Unreadable");
  fs::create_symlink("/proc/self/mem", root.Templates() / "G~Unreadable" / "Template.ini");
  root.Template("G~Good", "Good", "Dirs");
  Refresh();
  const TTemplateInfo* t = Template("G~Unreadable");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->Valid);
  EXPECT_NE(t->Msg.find("Template.ini"), std::string::npos) << t->Msg;
  EXPECT_TRUE(Template("G~Good")->Valid);
}

TEST_F(Catalog, VerdictsAreCachedButAFailedTemplateIsLookedAtAgain) {
  root.Model("Dirs");
  root.Model("Half", "TestModelDirs", {"ooPinProj.ooP", "ooPinProj.dpr"});
  root.Template("G~Good", "Good", "Dirs");
  root.Template("G~Fixed later", "wrong", "Dirs");
  Refresh();
  TTemplateInfo* good = Template("G~Good");
  TTemplateInfo* later = Template("G~Fixed later");
  ASSERT_TRUE(good->Valid);
  ASSERT_FALSE(later->Valid);

  // A model folder deleted after the scan stays usable until the next one.
  fs::remove_all(root.Models() / "Dirs");
  EXPECT_TRUE(catalog.ValidModel(catalog.FindModel("Dirs")));
  EXPECT_TRUE(catalog.ValidTemplate(good));
  // A failed model keeps its first error even once its files are there.
  root.Model("Half");
  EXPECT_FALSE(catalog.ValidModel(catalog.FindModel("Half")));
  EXPECT_EQ(catalog.FindModel("Half")->Msg, "Plugin object unit file is missing: \"ooPinProj_Pin.pas\"");
  // A failed template is checked again on every call.
  root.Model("Dirs");
  root.Template("G~Fixed later", "Fixed later", "Dirs");
  EXPECT_TRUE(catalog.ValidTemplate(later));
  EXPECT_EQ(later->Msg, "Ok");
  fs::remove_all(root.Templates() / "G~Fixed later");
  EXPECT_TRUE(catalog.ValidTemplate(later)) << "a valid template is not checked again";

  // The next scan sees the disk as it is.
  fs::remove_all(root.Templates() / "G~Good");
  Refresh();
  EXPECT_EQ(Template("G~Good"), nullptr);
  EXPECT_TRUE(catalog.FindModel("Half")->Valid);
}

TEST_F(Catalog, TheModelComponentCarriesTheFlagsAndPageOfItsModel) {
  root.Model("Dirs", "TestModelDirs", kst::test::AllModelFiles(),
             "[PageSupport]\r\nSupportsCommands=0\r\nSupportsMultiInstance=1\r\n");
  root.Model("Plain", "TestModelPlain");
  Refresh();
  const TModelInfo* dirs = catalog.FindModel("Dirs");
  const TModelInfo* plain = catalog.FindModel("Plain");
  ASSERT_TRUE(dirs->Valid && plain->Valid);
  EXPECT_TRUE(dirs->Component->PageSupport.SupportsMessages);
  EXPECT_FALSE(dirs->Component->PageSupport.SupportsCommands);
  EXPECT_TRUE(dirs->Component->PageSupport.SupportsMultiInstance);
  EXPECT_NE(dirs->Component->CustomDirsPage, nullptr);
  EXPECT_TRUE(plain->Component->PageSupport.SupportsCommands);
  EXPECT_EQ(plain->Component->CustomDirsPage, nullptr);
  // Two copies of one compiled model are two plugins.
  EXPECT_NE(dirs->Plugin, plain->Plugin);
  EXPECT_EQ(man.PluginCount(), 2);
}

// The whole file is written in its fixed layout; sections of pages never opened keep the
// lines the file has; a failing write leaves the old file whole and no stray file behind.
TEST_F(Catalog, TemplateIniIsRewrittenWholeAndAtomically) {
  root.Model("Dirs");
  const std::string old =
      "; written by hand\r\n[Template]\r\nModel=Dirs\r\nName=T\r\n[Commands]\r\nCount=2\r\nCmd1=Run\r\n"
      "[Declaration]\r\nUnitName=Old\r\n[Unknown]\r\nX=1\r\n";
  root.TemplateIni("G~T", old);
  Refresh();
  TTemplateInfo* t = Template("G~T");
  ASSERT_TRUE(t->Valid) << t->Msg;

  const TStringList declaration{"UnitName=New", "Plugin=Weather"};
  const TStringList empty;
  std::vector<TTemplateSection> sections;
  for (const char* name : {"Declaration", "Authoring", "Behavior", "Messages", "Commands", "Custom Classes",
                           "General Directives", "Custom Directives", "Output", "Generation"})
    sections.push_back({name, nullptr});
  sections[0].Lines = &declaration;
  sections[7].Lines = &empty;
  std::string err;
  ASSERT_TRUE(TKstWCatalog::Write_Template(*t, "Dirs", sections, err)) << err;
  const std::string expected =
      "[Template]\r\nName=T\r\nModel=Dirs\r\n"
      "\r\n[Declaration]\r\nUnitName=New\r\nPlugin=Weather\r\n"
      "\r\n[Authoring]\r\n\r\n[Behavior]\r\n\r\n[Messages]\r\n"
      "\r\n[Commands]\r\nCount=2\r\nCmd1=Run\r\n"
      "\r\n[Custom Classes]\r\n\r\n[General Directives]\r\n\r\n[Custom Directives]\r\n"
      "\r\n[Output]\r\n\r\n[Generation]\r\n";
  EXPECT_EQ(Slurp(t->IniPath), expected);
  EXPECT_TRUE(catalog.ValidTemplate(t));

  // A disk that fills up in the middle of the write.
  struct rlimit oldLimit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = oldLimit;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const TStringList longer{"UnitName=" + std::string(500, 'x')};
  sections[0].Lines = &longer;
  const bool saved = TKstWCatalog::Write_Template(*t, "Dirs", sections, err);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Slurp(t->IniPath), expected) << "the old file stays whole";
  EXPECT_EQ(Snapshot(root.Templates() / "G~T").size(), 1u) << "no temporary file is left";
}

TEST_F(Catalog, ChangingATemplatesModelChangesOnlyThatKey) {
  root.Model("Dirs");
  root.Model("Plain", "TestModelPlain");
  root.Model("Half", "TestModelDirs", {"ooPinProj.ooP"});
  const std::string text = "[Template]\r\nName=T\r\nModel=Dirs\r\n\r\n[Output]\r\nFolder = x \r\n";
  root.TemplateIni("G~T", text);
  fs::create_directories(root.Templates() / "G~No ini");
  Refresh();
  TTemplateInfo* t = Template("G~T");
  std::string err;
  ASSERT_TRUE(catalog.Change_Model(*t, "Plain", err)) << err;
  EXPECT_EQ(Slurp(t->IniPath), "[Template]\r\nName=T\r\nModel=Plain\r\n\r\n[Output]\r\nFolder = x \r\n");
  EXPECT_TRUE(t->Valid);
  EXPECT_EQ(t->Model, catalog.FindModel("Plain"));
  ASSERT_TRUE(catalog.Change_Model(*t, "Half", err));
  EXPECT_FALSE(t->Valid);
  EXPECT_EQ(t->Msg, "Template's model has an error.");

  // A template folder without settings gets none made up.
  TTemplateInfo* none = Template("G~No ini");
  ASSERT_TRUE(catalog.Change_Model(*none, "Dirs", err));
  EXPECT_FALSE(fs::exists(root.Templates() / "G~No ini" / "Template.ini"));
  EXPECT_FALSE(none->Valid);
}

TEST_F(Catalog, ExpandExNamesTheAppliedTemplatesFolderAndTheModelsRoot) {
  root.Model("Dirs");
  root.Template("G~T", "T", "Dirs");
  Refresh();
  EXPECT_EQ(catalog.ExpandEx("%TemplateFolder%Out"), "%TemplateFolder%Out") << "no template applied";
  EXPECT_EQ(catalog.ExpandEx("%WizardPath%/x"), tmp.str() + "/Wizard/x");
  catalog.CurrentTemplate = Template("G~T");
  catalog.CurrentModel = catalog.CurrentTemplate->Model;
  EXPECT_EQ(catalog.ExpandEx("%TemplateFolder%Out"), (root.Templates() / "G~T").string() + "/Out");
  EXPECT_EQ(catalog.ExpandEx("%ModelFolder%ooPinProj.dpr"), root.Models().string() + "/ooPinProj.dpr");
  EXPECT_EQ(catalog.ExpandEx("%modelfolder%x"), "%modelfolder%x") << "only this spelling";
}
