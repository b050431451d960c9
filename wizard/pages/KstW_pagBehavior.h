// TpagBehavior, step 3: how many instances of the new plugin may run (1 makes it
// single-instance), and the development-only parts of its ExtraInfo: the allocation kind
// and the string pairs. A model that does not support several instances locks
// MaxInstances to 1.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QWidget>

#include <array>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagBehavior : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagBehavior(QWidget* parent = nullptr);

  QLabel* labMaxInstances;
  QLineEdit* ediMaxInstances;
  QLabel* labSingleMulti;   // " SingleInstance" / " MultiInstance"
  QLabel* glbAllocation;    // "Allocation "
  QLabel* labAllocNote;     // "(does not affect plugin at all)"
  QWidget* panAllocation;   // holds the four buttons, so that exactly one is checked
  QRadioButton* radUndefined;
  QRadioButton* radResident;
  QRadioButton* radTransient;
  QRadioButton* radMixed;
  QLabel* labStrPairs;
  QPlainTextEdit* mmoStrPairs;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  TBehaviorData Data() const;
  void SetData(const TBehaviorData& Data);

  void ediMaxInstances_OnChange();
  // Makes MaxInstances read-only and "1" when the model does not support several
  // instances, else editable with Given.
  void Apply_MultiInstanceLock(const TvltWizModel* Model, const std::string& Given);

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::array<QRadioButton*, AllocationCount> AllocationButtons() const;
  void OnFormCreate();
  void OnFormShow();
  void Layout();
};

}  // namespace kst
