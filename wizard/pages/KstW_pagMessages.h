// TpagMessages, step 4: the message IDs the new plugin answers, decimal or hexadecimal,
// normalised to one digit width and kept sorted; optionally the plugin ignores every other
// message.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagMessages : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagMessages(QWidget* parent = nullptr);

  QListWidget* lbxMessages;
  QLabel* labMsgCount;  // "0  Messages"
  QPushButton* btnAdd;
  QPushButton* btnDel;
  QLabel* labMsgBase;
  QLineEdit* ediMsgBase;
  QLabel* labMsgID;
  QLineEdit* ediMsgID;
  QPushButton* btnReplace;
  QCheckBox* cbxHexa;
  QCheckBox* cbxIgnore;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  TMessagesData Data() const;
  // The IDs as the list shows them, in order.
  std::vector<std::string> Items() const;

  void Update_Count();
  // The next free ID above the base, in the display form.
  std::string BuildNewMsgID() const;
  void ediMsgBase_OnChange();
  void lbxMessages_OnClick();
  void btnAdd_OnClick();
  void btnDel_OnClick();
  void btnReplace_OnClick();
  // Rewrites the IDs in the current display form and sorts them, keeping the selection.
  void cbxHexa_OnClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetItems(const std::vector<std::string>& items, int selected);
  void OnFormCreate();
  void OnFormShow();
  void Layout();
};

}  // namespace kst
