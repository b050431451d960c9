/*
 * Builds the step page for instance count, allocation and string pairs. It holds an edit whose
 * neighbouring caption is rewritten from SingleMultiCaption on each change, four radios on a panel
 * with tags 0 to 3, and a memo. Data and SetData map the controls to TBehaviorData, using the
 * checked radio's tag as Allocation. ApplyTemplate and ApplyModel both end in
 * Apply_MultiInstanceLock, so the lock is recomputed from the model's PageSupport each time. Okay
 * writes back MaxInstances as Okay_Behavior left it on success, and focuses the named field on
 * failure.
 */
#include "KstW_pagBehavior.h"

#include <QShowEvent>

#include "KstColors.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagBehavior";
const char* const kHint =
    "Define how the plugin behaves: the number of instances it allows and, for development "
    "only, the allocation and string pairs of its ExtraInfo.";

constexpr int kLabelX = 12, kLabelW = 112, kFieldX = 128, kMargin = 16;
// Four radios of this width, side by side, fill the 416-pixel panel exactly.
constexpr int kRadioW = 104;
}  // namespace

TpagBehavior::TpagBehavior(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagBehavior");
  SetCaption("Behavior");
  setToolTip(kHint);
  resize(640, 300);

  labMaxInstances = MakeLabel(this, "labMaxInstances", "MaxInstances  ", kLabelX, 16, kLabelW);
  ediMaxInstances = MakeEdit(this, "ediMaxInstances",
                             "The most instances of the plugin that may run at once: 1 makes it "
                             "single-instance, 0 leaves the number open.",
                             kFieldX, 16, 60);
  // The label sits at x 194, six pixels after the 60-wide edit that ends at 188. It is
  // left-aligned so its changing text grows to the right.
  labSingleMulti = MakeLabel(this, "labSingleMulti", "(Multi-Instance)", kFieldX + 66, 16, 160, false);
  {
    QFont f = labSingleMulti->font();
    f.setBold(true);
    labSingleMulti->setFont(f);
  }

  glbAllocation = MakeLabel(this, "glbAllocation", "Allocation ", kLabelX, 60, kLabelW);
  {
    QFont f = glbAllocation->font();
    f.setBold(true);
    glbAllocation->setFont(f);
  }
  // The note starts at the field column on the same row as the bold Allocation caption. It is
  // drawn in GrayedTextColor.
  labAllocNote = MakeLabel(this, "labAllocNote", "(does not affect plugin at all)", kFieldX, 60, 240, false);
  SetFontColor(labAllocNote, TColorToQColor(GrayedTextColor));
  panAllocation = new QWidget(this);
  panAllocation->setObjectName("panAllocation");
  // The radios' coordinates are relative to this panel, which sits at y 84, below the Allocation
  // caption row.
  panAllocation->setGeometry(kFieldX, 84, 4 * kRadioW, 21);
  radUndefined = MakeRadio(panAllocation, "radUndefined", "paUndefined", 0, 0, 0, kRadioW);
  radResident = MakeRadio(panAllocation, "radResident", "paResident", 1, kRadioW, 0, kRadioW);
  radTransient = MakeRadio(panAllocation, "radTransient", "paTransient", 2, 2 * kRadioW, 0, kRadioW);
  radMixed = MakeRadio(panAllocation, "radMixed", "paMixed", 3, 3 * kRadioW, 0, kRadioW);
  const char* const allocationHint = "How the engine keeps the plugin loaded (informative only).";
  for (QRadioButton* r : AllocationButtons()) r->setToolTip(allocationHint);
  // Because one radio starts checked, Data finds a tag from the start. Its -1 appears only when no
  // radio is checked.
  radUndefined->setChecked(true);

  labStrPairs = MakeLabel(this, "labStrPairs", "StrPairs  ", kLabelX, 124, kLabelW);
  mmoStrPairs = MakeMemo(this, "mmoStrPairs",
                         "String pairs of the plugin's ExtraInfo, one Name=Value pair per line "
                         "(e.g. App.Group=Project Tools).",
                         kFieldX, 124, 496, 140);

  // Only this field has a change handler on this page. Its text set by SetData, the lock or Okay
  // also runs the handler, but only when that text actually differs.
  connect(ediMaxInstances, &QLineEdit::textChanged, this, &TpagBehavior::ediMaxInstances_OnChange);
  OnFormCreate();
}

std::array<QRadioButton*, AllocationCount> TpagBehavior::AllocationButtons() const {
  // The array order matches the tags 0 to 3 given at creation, so index and tag coincide.
  return {radUndefined, radResident, radTransient, radMixed};
}

void TpagBehavior::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) { Step = 10; });
}

bool TpagBehavior::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagBehavior::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  if (!e->spontaneous()) OnFormShow();
}

void TpagBehavior::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagBehavior::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  Layout();
}

void TpagBehavior::Layout() {
  // The memo fills the page to its margins, at least 200 by 42. On a 640 by 300 page this gives
  // 496 by 160 (300 - 124 - 16).
  mmoStrPairs->resize(std::max(200, width() - kFieldX - kMargin),
                      std::max(42, height() - mmoStrPairs->y() - kMargin));
}

TBehaviorData TpagBehavior::Data() const {
  TBehaviorData d;
  // -1 stands for no radio checked. Since the radios share one panel, at most one tag is found.
  d.Allocation = -1;
  for (QRadioButton* r : AllocationButtons())
    if (r->isChecked()) d.Allocation = TagOf(r);
  d.MaxInstances = EditText(ediMaxInstances);
  d.StrPairs = MemoText(mmoStrPairs);
  return d;
}

void TpagBehavior::SetData(const TBehaviorData& Data) {
  // Only the radio whose tag equals Allocation is checked. An Allocation outside 0 to 3, such as
  // Data's -1, leaves the current choice as it is.
  for (QRadioButton* r : AllocationButtons())
    if (TagOf(r) == Data.Allocation) r->setChecked(true);
  SetEditText(ediMaxInstances, Data.MaxInstances);
  SetMemoLines(mmoStrPairs, Data.StrPairs);
}

void TpagBehavior::ediMaxInstances_OnChange() {
  KstGuard(kstKstW, kUnit, "ediMaxInstances_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // The caption is recomputed from the whole edit text on each change, so it always reflects
    // what the field now shows.
    labSingleMulti->setText(QStr(SingleMultiCaption(EditText(ediMaxInstances))));
  });
}

void TpagBehavior::Apply_MultiInstanceLock(const TvltWizModel* Model, const std::string& Given) {
  // Without a model nothing says several instances are supported.
  const bool multi = Model && Model->PageSupport.SupportsMultiInstance;
  // A locked field is read-only and grey, and its caption turns GrayedTextColor. The text written
  // is what LockedMaxInstances gives for the lock state and the value Given.
  SetGrayed(ediMaxInstances, !multi);
  SetFontColor(labMaxInstances, TColorToQColor(multi ? CaptionColor : GrayedTextColor));
  SetEditText(ediMaxInstances, LockedMaxInstances(multi, Given));
}

bool TpagBehavior::Okay() {
  bool ok = false;
  // OkayAdvice is reset before the guarded body runs. If the body fails, the page is left with
  // UndefinedAdvice and returns false.
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TBehaviorData entries = Data();
    std::string advice, focus;
    // entries is passed so that Okay_Behavior can adjust it. Only its MaxInstances is written
    // back, and only on success.
    const bool verdict = Okay_Behavior(entries, advice, focus);
    Step = 20;
    if (verdict)
      SetEditText(ediMaxInstances, entries.MaxInstances);  // a blank field becomes "0"
    else
      FocusIfPossible(findChild<QWidget*>(QStr(focus)));
    OkayAdvice = advice;
    ok = verdict;
  });
  return ok;
}

void TpagBehavior::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagBehavior::ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    TBehaviorData entries;
    ReadSection(Values, entries);
    Step = 20;
    SetData(entries);
    Step = 30;
    // This runs after SetData, so when the model does not allow several instances the lock
    // overrides the template's MaxInstances.
    Apply_MultiInstanceLock(Model, entries.MaxInstances);
    Result = smrOk;
  });
}

void TpagBehavior::ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    const TvltPluginInfo* info = CurrentPluginInfo();
    if (!info) throw std::runtime_error("no model is applied");
    // Starts from the current entries, so values that ModelDefaults does not set keep what the
    // page shows. Only allocation and string pairs are written back directly; MaxInstances goes
    // through the lock below instead.
    TBehaviorData entries = Data();
    ModelDefaults(*info, entries);
    Step = 20;
    for (QRadioButton* r : AllocationButtons())
      if (TagOf(r) == entries.Allocation) r->setChecked(true);
    SetMemoLines(mmoStrPairs, entries.StrPairs);
    Step = 30;
    Apply_MultiInstanceLock(Model, entries.MaxInstances);
    Result = smrOk;
  });
}

}  // namespace kst
