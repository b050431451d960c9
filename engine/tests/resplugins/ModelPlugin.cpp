// A model's compiled plugin for the widget tests: its module holds a TvltWizModel (read
// from its form), provides a custom-directives page and redirects some model files.
#include <QCheckBox>
#include <QVBoxLayout>

#include <stdexcept>

#include "KstFiles.h"
#include "KstModule.h"
#include "KstWizModel.h"

namespace {

using namespace kst;

// One directive, "ddUseLog", shown as a check box.
class TfrmSampleDirs : public TfrmCustomDirectivesBase {
 public:
  TfrmSampleDirs() {
    setObjectName("frmSampleDirs");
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

class TooPinClass : public TvltKst {
  KST_CLASS(TooPinClass)
 public:
  explicit TooPinClass(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TooPinClass() override { delete page_; }

  void ooPinClassInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
    auto* model = dynamic_cast<TvltWizModel*>(FindComponent("WizModel"));
    if (!model) {
      Result.Message = "no model component";
      return;
    }
    page_ = new TfrmSampleDirs;
    model->CustomDirsPage = page_;
    Result = smrOk;
  }
  void ooPinClassFinalize(TvltKst*, TKstMethodResult& Result) {
    delete page_;
    page_ = nullptr;
    Result = smrOk;
  }
  // Template sources (.tpl) become units; the logo is never written; a file named
  // Boom.txt makes the hook fail.
  void ooPinClassModelFile(TvltWizModel*, const std::string& Source, std::string& Target,
                           bool& Process, bool& Include, TKstMethodResult& Result) {
    const std::string name = ExtractFileName(Source);
    if (name == "Boom.txt") throw std::runtime_error("the hook went boom");
    if (name == "logo.png") Include = false;
    if (ExtractFileExt(name) == ".tpl") {
      Target = ChangeFileExt(Target, ".pas");
      Process = true;
    }
    Result = smrOk;
  }

 private:
  TfrmSampleDirs* page_ = nullptr;
};

}  // namespace

const TClassInfo& TooPinClass::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TooPinClass>("TooPinClass", &TvltKst::StaticClassInfo())
          .Method("ooPinClassInitialize", &TooPinClass::ooPinClassInitialize)
          .Method("ooPinClassFinalize", &TooPinClass::ooPinClassFinalize)
          .Method("ooPinClassModelFile", &TooPinClass::ooPinClassModelFile)
          .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TooPinClass(nullptr); }
