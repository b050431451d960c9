// The model component and the custom-directives page base, through a real model plugin
// (ooPinProj.ooP built by the project): streamed from the model's form, found across the
// library boundary, its hook and page driven as the wizard drives them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointer>

#include "KstFileInfo.h"
#include "KstManager.h"
#include "KstStreaming.h"
#include "KstTestApp.h"
#include "KstWizModel.h"

using namespace kst;

namespace {

const std::string kModel =
    std::string(KST_BINARY_DIR) + "/tests/resplugins/Models/Sample/ooPinProj.ooP";

// The first component of the module that is a TvltWizModel, as the catalog looks for it.
TvltWizModel* FindModel(TvltKst* module) {
  for (int i = 0; i < module->ComponentCount(); ++i)
    if (auto* m = dynamic_cast<TvltWizModel*>(module->Components(i))) return m;
  return nullptr;
}

class WizModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    const TKstMethodResult r = man.LoadPlugin(false, kModel, plugin);
    ASSERT_TRUE(r.Success) << r.Message;
    model = FindModel(plugin);
    ASSERT_NE(model, nullptr);
  }
  TvltKstMan man{nullptr};
  TvltKst* plugin = nullptr;
  TvltWizModel* model = nullptr;
};

}  // namespace

TEST(WizModel, SupportFlagsInTheirOrderAndStreamedAsTheFormHoldsThem) {
  std::vector<std::string> names;
  for (const TPropInfo* p : TvltPageSupport::StaticClassInfo().AllProps()) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"SupportsDualMode", "SupportsMessages",
                                             "SupportsCommands", "SupportsCustomClasses",
                                             "SupportsCustomDirectives", "SupportsMultiInstance",
                                             "SupportsSafeBlocks"}));

  // Written back, only the flags that are set, in that order, as qualified names.
  TComponent owner(nullptr);
  auto* m = new TvltWizModel(&owner);
  m->Name = "WizModel";
  m->PageSupport.SupportsSafeBlocks = true;
  m->PageSupport.SupportsDualMode = true;
  EXPECT_EQ(ComponentToText(*m),
            "object WizModel: TvltWizModel\r\n"
            "  PageSupport.SupportsDualMode = True\r\n"
            "  PageSupport.SupportsSafeBlocks = True\r\n"
            "end\r\n");
  TvltWizModel back(nullptr);
  std::string error;
  ASSERT_TRUE(ReadComponentFromBytes(ComponentToText(*m), back, TReadOptions{}, error)) << error;
  EXPECT_TRUE(back.PageSupport.SupportsDualMode);
  EXPECT_TRUE(back.PageSupport.SupportsSafeBlocks);
  EXPECT_FALSE(back.PageSupport.SupportsMessages);
  EXPECT_EQ(back.CustomDirsPage, nullptr);
  EXPECT_FALSE(back.OnModelFile.Assigned());
}

TEST_F(WizModelTest, TheLoadedModelsComponentCarriesItsFlagsPageAndHook) {
  EXPECT_EQ(model->Name, "WizModel");
  const TvltPageSupport& ps = model->PageSupport;
  EXPECT_FALSE(ps.SupportsDualMode);
  EXPECT_TRUE(ps.SupportsMessages);
  EXPECT_TRUE(ps.SupportsCommands);
  EXPECT_FALSE(ps.SupportsCustomClasses);
  EXPECT_FALSE(ps.SupportsMultiInstance);
  EXPECT_TRUE(ps.SupportsSafeBlocks);
  EXPECT_TRUE(model->OnModelFile.Assigned());
  EXPECT_EQ(model->OnModelFile.MethodName, "ooPinClassModelFile");
  ASSERT_NE(model->CustomDirsPage, nullptr);
}

TEST_F(WizModelTest, TheFileHookMayDropRedirectOrSwitchAFileAndNeverThrows) {
  struct Case {
    const char* source;
    const char* target;
    bool process, include;
    bool okResult;
    const char* wantTarget;
    bool wantProcess, wantInclude;
  } cases[] = {
      {"/m/ooPinProj.dpr", "/out/MyPlugin.dpr", true, true, true, "/out/MyPlugin.dpr", true, true},
      {"/m/logo.png", "/out/logo.png", false, true, true, "/out/logo.png", false, false},
      {"/m/Extra.tpl", "/out/Extra.tpl", false, true, true, "/out/Extra.pas", true, true},
      {"/m/Boom.txt", "/out/Boom.txt", true, true, false, "/out/Boom.txt", true, true},
  };
  for (const Case& c : cases) {
    std::string target = c.target;
    bool process = c.process, include = c.include;
    TKstMethodResult r = smrUnexpectedError;
    EXPECT_TRUE(model->DoModelFile(c.source, target, process, include, r)) << c.source;
    EXPECT_EQ(r.Success, c.okResult) << c.source;
    EXPECT_EQ(target, c.wantTarget) << c.source;
    EXPECT_EQ(process, c.wantProcess) << c.source;
    EXPECT_EQ(include, c.wantInclude) << c.source;
  }
  // The exception became a failed result and a guard line in the manager's log.
  bool logged = false;
  for (const TLogEntry& e : man.Log.Entries())
    if (e.Text == "KST EXCEPTION at TvltWizModel.OnModelFile: the hook went boom" &&
        e.Kind == lkException)
      logged = true;
  EXPECT_TRUE(logged);

  // Without a handler nothing is called and nothing changes.
  TvltWizModel bare(nullptr);
  std::string target = "/out/x";
  bool process = true, include = true;
  TKstMethodResult r = smrUnexpectedError;
  EXPECT_FALSE(bare.DoModelFile("/m/x", target, process, include, r));
  EXPECT_EQ(r, smrUnexpectedError);
}

TEST_F(WizModelTest, TheCustomDirectivesPageWorksThroughItsBaseAndLivesWithThePlugin) {
  QPointer<TfrmCustomDirectivesBase> page = model->CustomDirsPage;
  ASSERT_NE(page, nullptr);
  QWidget host;  // the wizard's Custom Directives page
  page->setParent(&host);
  host.show();
  EXPECT_TRUE(page->isVisible());
  auto* box = page->findChild<QCheckBox*>("cbxUseLog");
  ASSERT_NE(box, nullptr);

  TKstMethodResult r = smrUnexpectedError;
  page->ApplyModel(r);
  EXPECT_TRUE(r.Success);
  EXPECT_TRUE(box->isChecked());
  TStringList directives;
  page->GetDirectives(directives, r);
  EXPECT_EQ(directives.Text(), "ddUseLog=1\r\n");

  TStringList section;
  section.Add("UseLog=0");
  page->ApplyTemplate(section, r);
  EXPECT_FALSE(box->isChecked());
  TStringList made;
  r = smrUnexpectedError;
  page->MakeTemplate(made, r);
  EXPECT_TRUE(r.Success);
  EXPECT_EQ(made.Text(), "UseLog=0\r\n");

  // The plugin frees its page when it is unloaded; the references to it clear themselves.
  page->setParent(nullptr);
  ASSERT_TRUE(man.UnloadPlugin(plugin).Success);
  EXPECT_EQ(page, nullptr);
}

TEST(WizModel, TheReaderFindsTheModelComponentInTheCompiledModelWithoutLoadingIt) {
  TvltFileInfo fi;
  fi.Options = {io_AsPlugin};
  fi.FileName = kModel;
  const TKstMethodResult r = fi.Analyse();
  ASSERT_TRUE(r.Success) << r.Message;
  EXPECT_TRUE(fi.IsPlugin);
  const TvltBorDfm* form = fi.AsBorFile.FindClass("TooPinClass");
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->Text.find(": TvltWizModel"), std::string::npos);
  EXPECT_EQ(fi.PluginInfo.DeepName, "Sample Model");
  EXPECT_EQ(fi.PluginInfo.ModuleName, "ooPinClass");
  EXPECT_EQ(fi.PluginInfo.FileName, kModel);
}
