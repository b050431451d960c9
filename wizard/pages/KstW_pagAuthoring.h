// TpagAuthoring, step 2: the descriptive properties of the new plugin module (author,
// copyright, version, deep name and a description of several lines). All optional.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagAuthoring : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagAuthoring(QWidget* parent = nullptr);

  QLabel* labAuthor;
  QLineEdit* ediAuthor;
  QLabel* labCopyright;
  QLineEdit* ediCopyright;
  QLabel* labVersion;
  QLineEdit* ediVersion;
  QLabel* labDeepName;
  QLineEdit* ediDeepName;
  QLabel* labDescription;
  QPlainTextEdit* mmoDescription;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  TAuthoringData Data() const;
  void SetData(const TAuthoringData& Data);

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
