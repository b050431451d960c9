// TpagGeneralDirs, step 7: the conditional directives every model understands: how the
// plugin is compiled (a library for a host, or an executable a host can also load) and
// whether its methods run in safe blocks. What the model does not support is disabled.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagGeneralDirs : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagGeneralDirs(QWidget* parent = nullptr);

  QLabel* glbCompileMode;
  QRadioButton* radDLLMode;
  QLineEdit* ediDLLModeBinExt;  // a copy of the Declaration's extension
  QRadioButton* radDualMode;
  QLineEdit* ediDualModeBinExt;  // "exe"
  QLabel* glbSafeBlocks;
  QCheckBox* cbxSafeBlocks;
  QCheckBox* cbxExceptionsInSMR;
  QCheckBox* cbxZeeZee;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;

  TGeneralDirsData Data() const;
  // The two safe-block options are enabled only while safe blocks are on, and unchecked
  // whenever they go off.
  void cbxSafeBlocks_OnClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void OnFormShow();
};

}  // namespace kst
