/*
 * Builds the step page for the plugin's descriptive entries: four single-line edits and a wrapping
 * description memo, placed in rows kRow apart. The entries travel together as one TAuthoringData
 * value. Data reads the controls and SetData writes them. Okay, MakeTemplate, ApplyTemplate and
 * ApplyModel pass that value to Okay_Authoring, the template section functions and ModelDefaults.
 * Every entry point runs its body inside KstGuard with a Step number. The template and model
 * methods first set Result to smrUnexpectedError and set smrOk only as their last step.
 */
#include "KstW_pagAuthoring.h"

#include <QShowEvent>

#include "KstGuard.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagAuthoring";
const char* const kHint =
    "Describe the plugin: who wrote it, its copyright, version, deep name and description.\r\n"
    "All fields are optional.";

// Labels start at x 12 and are 112 wide, so they end at 124. Fields at 128 leave a 4-pixel gap.
// Rows start at y 16 and are 28 apart.
constexpr int kLabelX = 12, kLabelW = 112, kFieldX = 128, kRow = 28, kMargin = 16;
}  // namespace

TpagAuthoring::TpagAuthoring(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagAuthoring");
  SetCaption("Authoring");
  setToolTip(kHint);
  // This is only the starting size. Layout stretches the wide fields and the memo whenever the
  // page is resized.
  resize(640, 300);

  labAuthor = MakeLabel(this, "labAuthor", "Author  ", kLabelX, 16, kLabelW);
  ediAuthor = MakeEdit(this, "ediAuthor", "The programmer or company that wrote the plugin.", kFieldX, 16, 300);
  labCopyright = MakeLabel(this, "labCopyright", "Copyright  ", kLabelX, 16 + kRow, kLabelW);
  ediCopyright = MakeEdit(this, "ediCopyright", "The copyright notes of the plugin.", kFieldX, 16 + kRow, 300);
  labVersion = MakeLabel(this, "labVersion", "Version  ", kLabelX, 16 + 2 * kRow, kLabelW);
  // The version edit keeps its fixed width of 140, because Layout does not widen it.
  ediVersion = MakeEdit(this, "ediVersion", "The plugin's version: a free text mixing characters and numbers.",
                        kFieldX, 16 + 2 * kRow, 140);
  labDeepName = MakeLabel(this, "labDeepName", "DeepName  ", kLabelX, 16 + 3 * kRow, kLabelW);
  ediDeepName = MakeEdit(this, "ediDeepName", "A more descriptive name for the plugin than its object name.",
                         kFieldX, 16 + 3 * kRow, 300);
  labDescription = MakeLabel(this, "labDescription", "Description  ", kLabelX, 16 + 4 * kRow, kLabelW);
  mmoDescription = MakeMemo(this, "mmoDescription", "The plugin's long description.", kFieldX, 16 + 4 * kRow,
                            496, 140);
  // Unlike the MakeMemo default, the description wraps at the memo's width.
  mmoDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  OnFormCreate();
}

void TpagAuthoring::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) { Step = 10; });
}

bool TpagAuthoring::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagAuthoring::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  // Only shows caused by the program run OnFormShow. A spontaneous show from the window system
  // does not refresh the advice.
  if (!e->spontaneous()) OnFormShow();
}

void TpagAuthoring::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagAuthoring::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  Layout();
}

void TpagAuthoring::Layout() {
  // Fields stretch to the page's right margin but never go below 200 pixels. For example, a
  // 640-wide page gives 640 - 128 - 16 = 496, which is the memo's starting width.
  const int w = std::max(200, width() - kFieldX - kMargin);
  for (QLineEdit* e : {ediAuthor, ediCopyright, ediDeepName}) e->resize(w, e->height());
  // The memo fills the height down to the margin, with a floor of 42 pixels. With a height of 300
  // and the memo at y 128 (16 + 4 * 28), that gives 300 - 128 - 16 = 156.
  mmoDescription->resize(w, std::max(42, height() - mmoDescription->y() - kMargin));
}

TAuthoringData TpagAuthoring::Data() const {
  // This is aggregate initialisation, so the values must stay in the order of TAuthoringData's
  // members.
  return {EditText(ediAuthor), EditText(ediCopyright), EditText(ediVersion), EditText(ediDeepName),
          MemoText(mmoDescription)};
}

void TpagAuthoring::SetData(const TAuthoringData& Data) {
  SetEditText(ediAuthor, Data.Author);
  SetEditText(ediCopyright, Data.Copyright);
  SetEditText(ediVersion, Data.Version);
  SetEditText(ediDeepName, Data.DeepName);
  SetMemoLines(mmoDescription, Data.Description);
}

bool TpagAuthoring::Okay() {
  bool ok = false;
  // OkayAdvice is reset before the guarded body runs. If the body fails, the page is left with
  // UndefinedAdvice and returns false.
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    std::string advice, focus;
    ok = Okay_Authoring(Data(), advice, focus);
    OkayAdvice = advice;
  });
  return ok;
}

void TpagAuthoring::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagAuthoring::ApplyTemplate(const TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    TAuthoringData entries;
    // The entries start default-constructed, so any field that ReadSection does not fill empties
    // its control in SetData.
    ReadSection(Values, entries);
    Step = 20;
    SetData(entries);
    Result = smrOk;
  });
}

void TpagAuthoring::ApplyModel(TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    const TvltPluginInfo* info = CurrentPluginInfo();
    // The throw ends the body before smrOk is set, so Result stays smrUnexpectedError.
    if (!info) throw std::runtime_error("no model is applied");
    TAuthoringData entries;
    // ModelDefaults fills a fresh TAuthoringData. Any field it does not set stays at its default
    // and overwrites what the page showed.
    ModelDefaults(*info, entries);
    Step = 20;
    SetData(entries);
    Result = smrOk;
  });
}

}  // namespace kst
