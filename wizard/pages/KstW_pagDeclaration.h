// TpagDeclaration, step 1: the new plugin's radix and binary extension, and, read-only,
// every name the project derives from them with a preview of the class declaration.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagDeclaration : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagDeclaration(QWidget* parent = nullptr);

  QLabel* labRadix;
  QLineEdit* ediRadix;
  QLabel* labBinExt;
  QLineEdit* ediBinExt;  // at most 3 characters
  QLabel* labDLLMode;
  QFrame* bevNames;
  QLabel* labClassName;
  QLineEdit* ediClassName;
  QLabel* labTClassName;
  QLineEdit* ediTClassName;
  QLabel* labUnitName;
  QLineEdit* ediUnitName;
  QLabel* labProjName;
  QLineEdit* ediProjName;
  QLabel* labBinName;
  QLineEdit* ediBinName;
  QLabel* labPreview;
  QPlainTextEdit* mmoPreview;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  // The page's entries as step data, and back.
  TDeclarationData Data() const;
  void SetData(const TDeclarationData& Data);

  // Recomputes the derived names and the preview from the radix and the extension.
  void ediX_OnChange();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnFormCreate();
  void OnFormShow();
  void Layout();
};

}  // namespace kst
