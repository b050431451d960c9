#include "KstW_frmPageBase.h"

#include <stdexcept>

#include "KstGuard.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_Pin.h"
#include "KstW_frmSteps.h"

namespace kst {

TfrmPageBase::TfrmPageBase(QWidget* parent) : QWidget(parent) {
  setObjectName("frmPageBase");
  MakeCaptionless(this);
  SetColor(this, TColorToQColor(PageColor));
  QFont f = font();
  f.setFamily("Tahoma");
  setFont(f);
}

TfrmPageBase::~TfrmPageBase() = default;

std::string TfrmPageBase::Caption() const { return StdStr(windowTitle()); }

void TfrmPageBase::SetCaption(std::string_view caption) { setWindowTitle(QStr(caption)); }

void TfrmPageBase::ApplyModel(TvltWizModel*, TKstMethodResult&) {
  throw std::logic_error("Abstract Error");
}

void TfrmPageBase::ShowOkayAdvice() {
  KstGuard(kstKstW, "KstW_frmPageBase", "ShowOkayAdvice", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!OkayAdvice.empty() && frmSteps) frmSteps->Advice(OkayAdvice, 1);
  });
}

}  // namespace kst
