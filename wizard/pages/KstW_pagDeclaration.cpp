/*
 * Builds the Declaration step: two editable fields, radix and binary extension, and below a
 * separator five grayed fields for the names derived from them, beside a monospaced preview. A
 * text change in either editable field runs ediX_OnChange, which takes all derived names and the
 * preview from one DeriveNames call and writes them out. Okay runs Okay_Declaration on a copy of
 * the entries, writes the tidied copy back, and on failure focuses the control the check names.
 * Templates carry the two entries through WriteSection and ReadSection, and ApplyModel fills them
 * from the current plugin info through ModelDefaults; all three write the page through SetData.
 */
#include "KstW_pagDeclaration.h"

#include <QShowEvent>

#include "KstGuard.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagDeclaration";
const char* const kHint =
    "Define the elements which will compose the name of the plugin object and project.\r\n"
    "Grayed fields are set automatically.";

// The label column runs from x 12 to 124, leaving 4 px before the fields at 128; the fields end at
// 128 + 170 = 298, before the preview label at 314 and the preview at 388.
constexpr int kLabelX = 12, kLabelW = 112, kFieldX = 128, kFieldW = 170;
constexpr int kPreviewLabelX = 314, kPreviewLabelW = 70, kPreviewX = 388;
// The five derived rows sit at y 88, 116, 144, 172 and 200.
constexpr int kNamesTop = 88, kRow = 28;
}  // namespace

TpagDeclaration::TpagDeclaration(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagDeclaration");
  SetCaption("Declaration");
  setToolTip(kHint);
  resize(640, 300);

  labRadix = MakeLabel(this, "labRadix", "Radix  ", kLabelX, 16, kLabelW);
  ediRadix = MakeEdit(this, "ediRadix",
                      "The plugin's basic identifier (e.g. MyPlugin): every name of the new project "
                      "is built from it.",
                      kFieldX, 16, kFieldW);
  labBinExt = MakeLabel(this, "labBinExt", "Binary Extension  ", kLabelX, 44, kLabelW);
  ediBinExt = MakeEdit(this, "ediBinExt", "The extension of the compiled plugin, without the dot (e.g. kst).",
                       kFieldX, 44, 48);
  // Together with the header's note, this keeps the extension to at most three characters.
  SetMaxLength(ediBinExt, 3);
  labDLLMode = MakeLabel(this, "labDLLMode", "(for DLLMode)", kFieldX + 56, 44, 120, false);

  bevNames = new QFrame(this);
  bevNames->setObjectName("bevNames");
  bevNames->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevNames->setGeometry(kLabelX, 74, 616, 4);

  // The references bind to the page's own member pointers, so one loop can create and store all
  // five label and edit pairs.
  struct TRow {
    QLabel*& label;
    QLineEdit*& edit;
    const char* labName;
    const char* ediName;
    const char* caption;
    const char* hint;
  };
  const TRow rows[] = {
      {labClassName, ediClassName, "labClassName", "ediClassName", "Class Name  ",
       "The plugin's class name without the leading T."},
      {labTClassName, ediTClassName, "labTClassName", "ediTClassName", "TClass Name  ",
       "The plugin's class name as declared."},
      {labUnitName, ediUnitName, "labUnitName", "ediUnitName", "Unit Name  ",
       "The unit that declares the plugin object."},
      {labProjName, ediProjName, "labProjName", "ediProjName", "Project Name  ", "The project file."},
      {labBinName, ediBinName, "labBinName", "ediBinName", "Binary Name  ", "The compiled plugin file."},
  };
  int y = kNamesTop;
  for (const TRow& r : rows) {
    r.label = MakeLabel(this, r.labName, r.caption, kLabelX, y, kLabelW);
    r.edit = MakeEdit(this, r.ediName, r.hint, kFieldX, y, kFieldW);
    // Grayed and click-focus only: tabbing passes over these fields, which ediX_OnChange
    // overwrites on every change of the radix or the extension.
    SetGrayed(r.edit, true);
    r.edit->setFocusPolicy(Qt::ClickFocus);
    y += kRow;
  }
  labPreview = MakeLabel(this, "labPreview", "Preview  ", kPreviewLabelX, kNamesTop, kPreviewLabelW);
  // The height is 4 * 28 + 21 = 133 px, so the preview runs from y 88 to 221.
  mmoPreview = MakeMemo(this, "mmoPreview", "How the plugin object will be declared.", kPreviewX, kNamesTop,
                        236, 4 * kRow + 21);
  SetGrayed(mmoPreview, true);
  mmoPreview->setFocusPolicy(Qt::ClickFocus);
  {
    // The Monospace style hint picks a fixed-pitch font where Courier New is missing, and the
    // page's point size keeps the preview in step with the other text.
    QFont f("Courier New");
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(font().pointSize());
    mmoPreview->setFont(f);
  }

  connect(ediRadix, &QLineEdit::textChanged, this, &TpagDeclaration::ediX_OnChange);
  connect(ediBinExt, &QLineEdit::textChanged, this, &TpagDeclaration::ediX_OnChange);
  OnFormCreate();
}

void TpagDeclaration::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) { Step = 10; });
}

bool TpagDeclaration::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagDeclaration::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  if (!e->spontaneous()) OnFormShow();
}

void TpagDeclaration::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagDeclaration::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  Layout();
}

void TpagDeclaration::Layout() {
  // The separator keeps a 12 px margin on each side, and the preview stretches to 16 px from the
  // right edge but never below 160 px; at the starting width of 640 this gives 616 and 640 - 388 -
  // 16 = 236, the sizes the constructor set.
  bevNames->resize(std::max(0, width() - 2 * kLabelX), bevNames->height());
  mmoPreview->resize(std::max(160, width() - kPreviewX - 16), mmoPreview->height());
}

TDeclarationData TpagDeclaration::Data() const { return {EditText(ediRadix), EditText(ediBinExt)}; }

void TpagDeclaration::SetData(const TDeclarationData& Data) {
  SetEditText(ediRadix, Data.Radix);
  SetEditText(ediBinExt, Data.BinExt);
}

void TpagDeclaration::ediX_OnChange() {
  KstGuard(kstKstW, kUnit, "ediX_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Every derived name comes from this one call, so the five fields and the preview always
    // describe the same entries.
    const TDeclarationNames n = DeriveNames(EditText(ediRadix), EditText(ediBinExt));
    Step = 20;
    SetEditText(ediClassName, n.ClassName);
    SetEditText(ediTClassName, n.TClassName);
    SetEditText(ediUnitName, n.UnitName);
    SetEditText(ediProjName, n.ProjName);
    SetEditText(ediBinName, n.BinName);
    Step = 30;
    SetMemoText(mmoPreview, n.Preview);
  });
}

bool TpagDeclaration::Okay() {
  bool ok = false;
  // If the guarded body stops early, the advice stays UndefinedAdvice and ok stays false.
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TDeclarationData entries = Data();
    std::string advice, focus;
    const bool verdict = Okay_Declaration(entries, advice, focus);
    Step = 20;
    // What the check tidied (the trimmed radix, and on success the extension) shows at
    // once, and the derived names follow.
    SetData(entries);
    Step = 30;
    // The check names the failing control by its object name, for example "ediRadix", and
    // findChild looks it up among this page's children.
    if (!verdict) FocusIfPossible(findChild<QWidget*>(QStr(focus)));
    OkayAdvice = advice;
    ok = verdict;
  });
  return ok;
}

void TpagDeclaration::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagDeclaration::ApplyTemplate(const TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    TDeclarationData entries;
    ReadSection(Values, entries);
    Step = 20;
    // The entries read from the template replace both fields, and the derived names are recomputed
    // from them.
    SetData(entries);
    Result = smrOk;
  });
}

void TpagDeclaration::ApplyModel(TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    const TvltPluginInfo* info = CurrentPluginInfo();
    // Without applied plugin info the throw skips the smrOk assignment, so Result stays
    // smrUnexpectedError.
    if (!info) throw std::runtime_error("no model is applied");
    TDeclarationData entries = Data();
    // The model's defaults are applied over the current entries, so ModelDefaults sees what the
    // user has already typed.
    ModelDefaults(*info, entries);
    Step = 20;
    SetData(entries);
    Result = smrOk;
  });
}

}  // namespace kst
