// A model's compiled plugin for the wizard's tests. Its module holds a TvltWizModel read
// from its form. What a test needs to vary is read when the plugin initialises, from
// "Support.ini" in the model's own folder (beside the library):
//
//   [PageSupport]
//   SupportsMessages=0        any flag of the model component, 0 or 1
//   [Load]
//   Fail=why                  OnInitialize fails with this message
//
// Built with KSTW_TEST_CUSTOM_DIRS, the plugin provides a custom-directives page.
#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstModule.h"
#include "KstWizModel.h"

namespace {

using namespace kst;

#ifdef KSTW_TEST_CUSTOM_DIRS
// One directive, shown as a check box.
class TfrmTestDirs : public TfrmCustomDirectivesBase {
 public:
  TfrmTestDirs() {
    setObjectName("frmTestDirs");
    cbxUseLog = new QCheckBox("Use log", this);
    cbxUseLog->setObjectName("cbxUseLog");
    (new QVBoxLayout(this))->addWidget(cbxUseLog);
  }
  void MakeTemplate(TStringList& Values, TKstMethodResult& Result) override {
    Values.Add(std::string("UseLog=") + (cbxUseLog->isChecked() ? "1" : "0"));
    Result = smrOk;
  }
  void ApplyTemplate(const TStringList& Values, TKstMethodResult& Result) override {
    cbxUseLog->setChecked(Values.Values("UseLog") == "1");
    Result = smrOk;
  }
  void ApplyModel(TKstMethodResult& Result) override {
    cbxUseLog->setChecked(true);
    Result = smrOk;
  }
  void GetDirectives(TStringList& Directives, TKstMethodResult& Result) override {
    Directives.Add(std::string("ddUseLog=") + (cbxUseLog->isChecked() ? "1" : "0"));
    Result = smrOk;
  }
  QCheckBox* cbxUseLog;
};
#endif

class TooPinClass : public TvltKst {
  KST_CLASS(TooPinClass)
 public:
  explicit TooPinClass(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TooPinClass() override { delete page_.data(); }

  void ooPinClassInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
    const TIniFile settings(ExtractFilePath(LibraryPath()) + "Support.ini");
    if (const std::string why = settings.ReadString("Load", "Fail"); !why.empty()) {
      Result.Message = why;
      return;
    }
    if (auto* model = dynamic_cast<TvltWizModel*>(FindComponent("WizModel"))) {
      TvltPageSupport& s = model->PageSupport;
      const struct {
        const char* key;
        bool& flag;
      } flags[] = {{"SupportsDualMode", s.SupportsDualMode},
                   {"SupportsMessages", s.SupportsMessages},
                   {"SupportsCommands", s.SupportsCommands},
                   {"SupportsCustomClasses", s.SupportsCustomClasses},
                   {"SupportsMultiInstance", s.SupportsMultiInstance},
                   {"SupportsSafeBlocks", s.SupportsSafeBlocks}};
      for (const auto& f : flags) f.flag = settings.ReadBool("PageSupport", f.key, f.flag);
#ifdef KSTW_TEST_CUSTOM_DIRS
      page_ = new TfrmTestDirs;
      model->CustomDirsPage = page_;
#endif
    }
    Result = smrOk;
  }
  void ooPinClassFinalize(TvltKst*, TKstMethodResult& Result) {
    delete page_.data();
    Result = smrOk;
  }

 private:
  // The page may be hosted by the wizard meanwhile; whoever frees it first, the other
  // sees it gone.
  QPointer<TfrmCustomDirectivesBase> page_;
};

}  // namespace

const TClassInfo& TooPinClass::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TooPinClass>("TooPinClass", &TvltKst::StaticClassInfo())
          .Method("ooPinClassInitialize", &TooPinClass::ooPinClassInitialize)
          .Method("ooPinClassFinalize", &TooPinClass::ooPinClassFinalize)
          .Build();
  return info;
}

#ifndef KSTW_TEST_NOT_A_PLUGIN
extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TooPinClass(nullptr); }
#endif
