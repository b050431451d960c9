/*
 * Builds the General Directives step: a radio pair for DLL or dual compile mode, each with a
 * grayed extension field, and a safe-blocks check box that governs two dependent options.
 * Unchecking safe blocks clears and disables the dependents, and the constructor runs that handler
 * once so the starting state agrees with the box. The DLL-mode extension copies the Declaration's
 * binary extension whenever the page is shown by the program and whenever a template is applied.
 * ApplyTemplate reads the saved options, passes them through LimitToModel with the model's support
 * flags, and enables only the controls the model supports; Okay checks the current options with
 * Okay_GeneralDirs.
 */
#include "KstW_pagGeneralDirs.h"

#include <QButtonGroup>
#include <QShowEvent>
#include <QSignalBlocker>

#include "KstGuard.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagGeneralDirs";
const char* const kHint =
    "Choose how the plugin is compiled and whether its methods run inside safe blocks.\r\n"
    "Options the current Model does not support are disabled.";
// kX indents the options, and kExtX is the extension column, right of the 120 px radios, since 24
// + 120 = 144, which is less than 150.
constexpr int kX = 24, kExtX = 150;
}  // namespace

TpagGeneralDirs::TpagGeneralDirs(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagGeneralDirs");
  SetCaption("General Directives");
  setToolTip(kHint);
  resize(640, 300);

  glbCompileMode = MakeLabel(this, "glbCompileMode", "Compile Mode", 16, 12, 200, false);
  radDLLMode = MakeRadio(this, "radDLLMode", "DLLMode", 0, kX, 38, 120);
  radDLLMode->setToolTip("The plugin is a library loaded by a host application.");
  radDLLMode->setChecked(true);
  ediDLLModeBinExt = MakeEdit(this, "ediDLLModeBinExt", "The binary extension in DLLMode (from the Declaration).",
                              kExtX, 38, 48);
  radDualMode = MakeRadio(this, "radDualMode", "dualMode", 1, kX, 64, 120);
  radDualMode->setToolTip("The plugin is compiled as a stand-alone executable that a host can also load.");
  ediDualModeBinExt = MakeEdit(this, "ediDualModeBinExt", "The binary extension in dualMode.", kExtX, 64, 48);
  // Nothing else in this file changes the dual-mode extension.
  ediDualModeBinExt->setText("exe");
  for (QLineEdit* e : {ediDLLModeBinExt, ediDualModeBinExt}) {
    SetGrayed(e, true);
    e->setFocusPolicy(Qt::ClickFocus);
  }
  // The group makes the two radios exclusive; as a child of the page it is deleted with the page.
  auto* modes = new QButtonGroup(this);
  modes->addButton(radDLLMode);
  modes->addButton(radDualMode);

  glbSafeBlocks = MakeLabel(this, "glbSafeBlocks", "Safe Blocks", 16, 104, 200, false);
  cbxSafeBlocks = MakeCheckBox(this, "cbxSafeBlocks", "Use safe blocks",
                               "Every method of the plugin runs its body inside a safe block.", kX, 130, 300);
  // The extra 20 px of indent sets both dependents under the safe-blocks box.
  cbxExceptionsInSMR = MakeCheckBox(this, "cbxExceptionsInSMR", "Add exceptions to methods's result ",
                                    "Upon an exception, its message is added to the method's result.", kX + 20, 156,
                                    300);
  cbxZeeZee = MakeCheckBox(this, "cbxZeeZee", "Include ZeeZee codes ",
                           "Code markers tell where an exception came from.", kX + 20, 182, 300);
  for (QLabel* g : {glbCompileMode, glbSafeBlocks}) {
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
  }
  connect(cbxSafeBlocks, &QCheckBox::toggled, this, &TpagGeneralDirs::cbxSafeBlocks_OnClick);
  // The handler is called once by hand so the dependents match the box's starting state before any
  // click.
  cbxSafeBlocks_OnClick();
}

bool TpagGeneralDirs::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagGeneralDirs::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  if (!e->spontaneous()) OnFormShow();
}

void TpagGeneralDirs::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // The extension is read again on each show, because the Declaration step may have changed it
    // since.
    SetEditText(ediDLLModeBinExt, DeclarationEntries().BinExt);
    Step = 20;
    ShowOkayAdvice();
  });
}

TGeneralDirsData TpagGeneralDirs::Data() const {
  // The values go in the order DualMode, SafeBlocks, ExceptionsInSMR, ZeeZee; only the dual radio
  // is stored, because DLL mode is its opposite.
  return {radDualMode->isChecked(), cbxSafeBlocks->isChecked(), cbxExceptionsInSMR->isChecked(),
          cbxZeeZee->isChecked()};
}

void TpagGeneralDirs::cbxSafeBlocks_OnClick() {
  KstGuard(kstKstW, kUnit, "cbxSafeBlocks_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const bool on = cbxSafeBlocks->isChecked();
    // The dependents are cleared before they are disabled, so a disabled option is not left
    // checked; checking the box again only re-enables them and leaves them unchecked.
    if (!on) {
      cbxExceptionsInSMR->setChecked(false);
      cbxZeeZee->setChecked(false);
    }
    cbxExceptionsInSMR->setEnabled(on);
    cbxZeeZee->setEnabled(on);
  });
}

bool TpagGeneralDirs::Okay() {
  OkayAdvice = UndefinedAdvice;
  std::string advice, focus;
  const bool ok = Okay_GeneralDirs(Data(), advice, focus);
  OkayAdvice = advice;
  return ok;
}

void TpagGeneralDirs::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagGeneralDirs::ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    SetEditText(ediDLLModeBinExt, DeclarationEntries().BinExt);
    Step = 20;
    // Without a model both flags are false, so LimitToModel and the controls below see neither
    // option as supported.
    const bool dual = Model && Model->PageSupport.SupportsDualMode;
    const bool safe = Model && Model->PageSupport.SupportsSafeBlocks;
    TGeneralDirsData d;
    ReadSection(Values, d);
    LimitToModel(dual, safe, d);
    Step = 30;
    radDualMode->setEnabled(dual);
    radDualMode->setChecked(d.DualMode);
    // Both radios are set explicitly, so the saved mode shows even when the dual radio is
    // disabled.
    radDLLMode->setChecked(!d.DualMode);
    Step = 40;
    // The dependent options follow the model's support here, not the box: the click
    // invariant holds again from the next click on it.
    const QSignalBlocker quiet(cbxSafeBlocks);
    // With the box's signals blocked, cbxSafeBlocks_OnClick does not run, so each dependent takes
    // its value from d and its enabled state from the model: if d has SafeBlocks false and ZeeZee
    // true on a model with safe blocks, ZeeZee stays checked and enabled until the box is next
    // toggled.
    cbxSafeBlocks->setEnabled(safe);
    cbxSafeBlocks->setChecked(d.SafeBlocks);
    cbxExceptionsInSMR->setEnabled(safe);
    cbxExceptionsInSMR->setChecked(d.ExceptionsInSMR);
    cbxZeeZee->setEnabled(safe);
    cbxZeeZee->setChecked(d.ZeeZee);
    Result = smrOk;
  });
}

}  // namespace kst
