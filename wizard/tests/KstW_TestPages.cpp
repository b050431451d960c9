// Step pages for a test build of the wizard's library, so that the navigator and the
// catalog can be driven through all ten steps before the real pages take the table over.
// Each page holds one value and a few lines of notes:
//
//   Value=<the edit's text>       Okay refuses an empty value; "boom" makes MakeTemplate fail
//   Notes=<the memo, packed>
//
// A template value "explode" makes ApplyTemplate fail. The pages are put into the step
// table when the test calls KstWTest_InstallPages, after the library is loaded, whatever
// else the library registers.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

#include "KstModule.h"
#include "KstQtText.h"
#include "KstW_Catalog.h"
#include "KstW_Controls.h"
#include "KstW_frmSteps.h"
#include "KstWizModel.h"

namespace {

using namespace kst;

class TpagTest : public TfrmPageBase {
 public:
  explicit TpagTest(int step) : Step(step) {
    setObjectName(QStr("pagTest" + std::to_string(step)));
    // The custom-directives page's own caption is a placeholder that the navigator replaces.
    SetCaption(step == 8 ? "?" : StepNames[static_cast<std::size_t>(step)]);
    setToolTip(QStr(std::string("Advice for ") + StepNames[static_cast<std::size_t>(step)]));
    ediValue = new QLineEdit(this);
    ediValue->setObjectName("ediValue");
    mmoNotes = new QPlainTextEdit(this);
    mmoNotes->setObjectName("mmoNotes");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ediValue);
    layout->addWidget(mmoNotes);
  }

  bool Okay() override {
    OkayAdvice = "Undefined Error";
    if (StdStr(ediValue->text()).empty()) {
      OkayAdvice = std::string("The page ") + StepNames[static_cast<std::size_t>(Step)] + " needs a value.";
      return false;
    }
    OkayAdvice.clear();
    return true;
  }
  void MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) override {
    const std::string value = StdStr(ediValue->text());
    Values.Add("Value=" + value);
    if (value == "boom") throw std::runtime_error("the page cannot write itself");
    Values.Add("Notes=" + PackList(MemoText(mmoNotes)));
    Result = smrOk;
  }
  void ApplyTemplate(const TStringList& Values, TvltWizModel*, TKstMethodResult& Result) override {
    const std::string value = Values.Values("Value");
    if (value == "explode") throw std::runtime_error("the template's value explodes");
    ediValue->setText(QStr(value));
    SetMemoText(mmoNotes, UnPackList(Values.Values("Notes")));
    Result = smrOk;
  }
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override {
    const auto* module = Model ? dynamic_cast<const TvltKst*>(Model->Owner()) : nullptr;
    ediValue->setText(QStr("from " + (module ? module->DeepName : std::string("?"))));
    Result = smrOk;
  }

  const int Step;
  QLineEdit* ediValue;
  QPlainTextEdit* mmoNotes;
};

template <std::size_t... I>
void Install(std::index_sequence<I...>) {
  ((PageClasses[I + 1] = []() -> TfrmPageBase* { return new TpagTest(static_cast<int>(I + 1)); }), ...);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void KstWTest_InstallPages() {
  Install(std::make_index_sequence<StepCount>{});
}
