// The compiled plugin of the "Basic" model (ooPinProj.ooP): the working example whose
// annotated Delphi sources lie beside it in the model folder. Its module values come from
// the model's own ooPinProj_Pin.dfm, so the catalog reads from this library exactly what
// the model's form holds: a built-in command, expected messages, the model component with
// every support flag on, a dropped timer and the module's event handlers.
//
// Besides that it gives the wizard two things at run time:
//  - a custom-directives page (TfrmBasicDirectives) whose settings the model's sources use:
//    dd_IniSettings and dd_TraceCalls decide code at generation, dv_TraceCalls is the
//    compiler switch that the generated ooPinProj.dv keeps, oo_SettingsSection and
//    oo_TraceLogKind are values written into the generated unit;
//  - a file hook that keeps the model's own notes (every file whose name starts with
//    "Model") out of generated projects.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "KstFiles.h"
#include "KstModule.h"
#include "KstStrings.h"
#include "KstValues.h"
#include "KstWizModel.h"

namespace {

using namespace kst;

// A timer dropped on the module, as the model's form declares it (tmrIdle).
class TTimer : public TComponent {
  KST_CLASS(TTimer)
 public:
  explicit TTimer(TComponent* AOwner) : TComponent(AOwner) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (OnTimer.Assigned()) OnTimer(this);
    });
  }
  bool Enabled = true;
  int Interval = 1000;
  TNotifyEvent OnTimer;

  void Loaded() override {
    timer_.setInterval(Interval);
    if (Enabled && Interval > 0) timer_.start();
  }

 private:
  QTimer timer_;
};

// The model's own directives, shown on the wizard's Custom Directives step.
class TfrmBasicDirectives : public TfrmCustomDirectivesBase {
 public:
  TfrmBasicDirectives() {
    setObjectName("frmBasicDirectives");
    auto* top = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Directives of the Basic model. Checked options add their code to the generated "
        "unit; the trace switch also stays in the project's .dv file, so it can be turned "
        "off later without the wizard.",
        this);
    intro->setObjectName("labIntro");
    intro->setWordWrap(true);
    top->addWidget(intro);
    cbxIniSettings = new QCheckBox("Keep settings in an INI file beside the plugin", this);
    cbxIniSettings->setObjectName("cbxIniSettings");
    top->addWidget(cbxIniSettings);
    cbxTraceCalls = new QCheckBox("Trace commands and messages in the log", this);
    cbxTraceCalls->setObjectName("cbxTraceCalls");
    top->addWidget(cbxTraceCalls);
    auto* form = new QFormLayout;
    ediSettingsSection = new QLineEdit(this);
    ediSettingsSection->setObjectName("ediSettingsSection");
    form->addRow("Settings section  ", ediSettingsSection);
    cboTraceLogKind = new QComboBox(this);
    cboTraceLogKind->setObjectName("cboTraceLogKind");
    // The log kinds a trace line may carry (the engine's numbering).
    for (const char* kind : {"3  data", "4  exceptions", "7  traces"}) cboTraceLogKind->addItem(kind);
    form->addRow("Trace log kind  ", cboTraceLogKind);
    top->addLayout(form);
    top->addStretch();
    QObject::connect(cbxIniSettings, &QCheckBox::toggled, ediSettingsSection, &QWidget::setEnabled);
    QObject::connect(cbxTraceCalls, &QCheckBox::toggled, cboTraceLogKind, &QWidget::setEnabled);
    Defaults();
  }

  void MakeTemplate(TStringList& Values, TKstMethodResult& Result) override {
    Values.Add(std::string("IniSettings=") + (cbxIniSettings->isChecked() ? "1" : "0"));
    Values.Add("SettingsSection=" + ediSettingsSection->text().toStdString());
    Values.Add(std::string("TraceCalls=") + (cbxTraceCalls->isChecked() ? "1" : "0"));
    Values.Add("TraceLogKind=" + TraceLogKind());
    Result = smrOk;
  }

  // Keys missing from the section keep the model's defaults.
  void ApplyTemplate(const TStringList& Values, TKstMethodResult& Result) override {
    Defaults();
    if (Values.IndexOfName("IniSettings") >= 0)
      cbxIniSettings->setChecked(Values.Values("IniSettings") == "1");
    if (Values.IndexOfName("SettingsSection") >= 0)
      ediSettingsSection->setText(QString::fromStdString(Values.Values("SettingsSection")));
    if (Values.IndexOfName("TraceCalls") >= 0)
      cbxTraceCalls->setChecked(Values.Values("TraceCalls") == "1");
    const std::string kind = Trim(Values.Values("TraceLogKind"));
    for (int i = 0; !kind.empty() && i < cboTraceLogKind->count(); ++i)
      if (cboTraceLogKind->itemText(i).section(' ', 0, 0).toStdString() == kind)
        cboTraceLogKind->setCurrentIndex(i);
    Result = smrOk;
  }

  void ApplyModel(TKstMethodResult& Result) override {
    Defaults();
    Result = smrOk;
  }

  void GetDirectives(TStringList& Directives, TKstMethodResult& Result) override {
    const bool ini = cbxIniSettings->isChecked();
    const bool trace = cbxTraceCalls->isChecked();
    Directives.Add(std::string("dd_IniSettings=") + (ini ? "1" : "0"));
    Directives.Add(std::string("dd_TraceCalls=") + (trace ? "1" : "0"));
    Directives.Add(std::string("dv_TraceCalls=") + (trace ? "1" : "0"));
    // The section name lands inside a Pascal string literal: quotes doubled, and a blank
    // name falls back to the default rather than producing an empty section.
    std::string section = Trim(ediSettingsSection->text().toStdString());
    if (section.empty()) section = "Options";
    Directives.Add("oo_SettingsSection=" + StringReplaceAll(section, "'", "''"));
    Directives.Add("oo_TraceLogKind=" + TraceLogKind());
    Result = smrOk;
  }

 private:
  void Defaults() {
    cbxIniSettings->setChecked(true);
    ediSettingsSection->setText("Options");
    cbxTraceCalls->setChecked(false);
    cboTraceLogKind->setCurrentIndex(2);
    ediSettingsSection->setEnabled(true);
    cboTraceLogKind->setEnabled(false);
  }
  std::string TraceLogKind() const {
    return cboTraceLogKind->currentText().section(' ', 0, 0).toStdString();
  }

  QCheckBox* cbxIniSettings;
  QCheckBox* cbxTraceCalls;
  QLineEdit* ediSettingsSection;
  QComboBox* cboTraceLogKind;
};

class TooPinClass : public TvltKst {
  KST_CLASS(TooPinClass)
 public:
  explicit TooPinClass(TComponent* AOwner) : TvltKst(AOwner) {}
  ~TooPinClass() override { delete page_; }

  void Pin_OnInitialize(TvltKst*, bool&, TKstMethodResult& Result) {
    auto* model = dynamic_cast<TvltWizModel*>(FindComponent("WizModel"));
    if (!model) {
      Result.Message = "The model component WizModel is missing from the module's form.";
      return;
    }
    // The page is a window: only a process with a widget application gets one. Loaded
    // without one (a command-line reader), the model simply offers no custom directives.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      page_ = new TfrmBasicDirectives;
      model->CustomDirsPage = page_;
    }
    Result = smrOk;
  }

  void Pin_OnFinalize(TvltKst*, TKstMethodResult& Result) {
    delete page_;
    page_ = nullptr;
    Result = smrOk;
  }

  // The model's expected messages only reach it; it takes note of them and succeeds.
  void Pin_OnMessage(TvltKst*, TKstMsgId MsgId, const TKstParams&, TKstMethodResult& Result) {
    LogIt("Message received: " + IntToStr(MsgId), lkTrace);
    Result = smrOk;
  }

  // The built-in command: answers with the plugin's description, or its deep name when
  // the caller passes False.
  void cmdDescribe_OnCommand(TCommand*, const TKstParams& Params, TKstMethodResult& Result) {
    bool verbose = true;
    if (!Params.empty() && !VarIsNull(Params[0])) verbose = Var2Bol(Params[0]);
    Result = smrOk;
    Result.Message = verbose ? Description : DeepName;
  }

  void tmrIdle_OnTimer(TComponent*) { ++ticks_; }

  // Model-only files (ModelNotes.txt and anything else named Model*) stay out of the
  // generated project.
  void WizModel_OnModelFile(TvltWizModel*, const std::string& Source, std::string&, bool&,
                            bool& Include, TKstMethodResult& Result) {
    if (StartsText("Model", ExtractFileName(Source))) Include = false;
    Result = smrOk;
  }

 private:
  TfrmBasicDirectives* page_ = nullptr;
  int ticks_ = 0;
};

}  // namespace

const TClassInfo& TTimer::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TTimer>("TTimer", &TComponent::StaticClassInfo())
                                     .Bool("Enabled", &TTimer::Enabled, true)
                                     .Int("Interval", &TTimer::Interval, 1000)
                                     .Event("OnTimer", &TTimer::OnTimer)
                                     .Build();
  return info;
}
KST_REGISTER_CLASS(TTimer);

const TClassInfo& TooPinClass::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TooPinClass>("TooPinClass", &TvltKst::StaticClassInfo())
          .Method("Pin_OnInitialize", &TooPinClass::Pin_OnInitialize)
          .Method("Pin_OnFinalize", &TooPinClass::Pin_OnFinalize)
          .Method("Pin_OnMessage", &TooPinClass::Pin_OnMessage)
          .Method("cmdDescribe_OnCommand", &TooPinClass::cmdDescribe_OnCommand)
          .Method("tmrIdle_OnTimer", &TooPinClass::tmrIdle_OnTimer)
          .Method("WizModel_OnModelFile", &TooPinClass::WizModel_OnModelFile)
          .Build();
  return info;
}

extern "C" KST_PLUGIN_EXPORT TvltKst* RegisterKestrel() { return new TooPinClass(nullptr); }
