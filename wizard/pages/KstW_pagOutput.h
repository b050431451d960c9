// TpagOutput, step 9: the folder that receives the generated project(s), checked by
// writing a test file into it, and the optional host application project.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagOutput : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagOutput(QWidget* parent = nullptr);

  QLabel* labFolder;
  QLineEdit* ediFolder;
  QPushButton* btnBrowse;
  QCheckBox* cbxCreateHost;
  QLabel* glbHostApp;  // "Host Application"
  QFrame* bevHostApp;
  QLabel* labHostProj;
  QLineEdit* ediHostProj;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;

  TOutputData Data() const;
  void SetData(const TOutputData& Data);
  void btnBrowse_OnClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnFormShow();
  void Layout();
};

}  // namespace kst
