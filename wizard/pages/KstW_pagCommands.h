// TpagCommands, step 5: the commands the new plugin offers, each with its handler's name,
// caption, hint, an optional ".bmp" bitmap, three checking options and typed parameters.
// Commands the model's own plugin implements at the same place under the same handler
// name are marked built-in: the generator writes no handler for them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagCommands : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagCommands(QWidget* parent = nullptr);
  ~TpagCommands() override;

  QListWidget* lbxCommands;
  QPushButton* btnAddCmd;
  QPushButton* btnDelCmd;
  QLabel* labCmdCount;  // "0  Commands"
  QLabel* labCmdName;
  QLineEdit* ediCmdName;
  QLabel* labCmdEvent;
  QLineEdit* ediCmdEvent;
  QLabel* labPreEvent;  // "(from Model)", shown for a built-in command
  QLabel* labCmdCaption;
  QLineEdit* ediCmdCaption;
  QLabel* labCmdHint;
  QPlainTextEdit* mmoCmdHint;
  QLabel* labCmdBitmap;
  QLineEdit* ediCmdBitmap;
  QLabel* imgCmdBitmap;  // the bitmap's preview
  QPushButton* btnBrowseBmp;
  QPushButton* btnApplyBmp;
  QPushButton* btnClearBitmap;
  QCheckBox* cbxNullInAll;
  QCheckBox* cbxCheckPamType;
  QCheckBox* cbxCheckPamCount;
  QLabel* labBuiltInCmd;  // " Model's built-in command"
  QListWidget* lbxParams;
  QPushButton* btnAddPam;
  QPushButton* btnDelPam;
  QLabel* labPamCount;  // "0  Parameters"
  QLabel* labPamName;
  QLineEdit* ediPamName;
  QLabel* labPamType;
  QComboBox* cboPamType;
  QCheckBox* cbxPamIsReceiver;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  // The commands as step data, in list order.
  TCommandsData Data() const;
  // The entry of the selected command and its index (null and -1 when none), and likewise
  // for the selected parameter of that command.
  TCmdEntry* CurrentCmd() const;
  int CurrentCmdIndex() const { return cmdIndex_; }
  TPamEntry* CurrentPam() const;
  int CurrentPamIndex() const { return pamIndex_; }

  void CleanUp();
  std::string BuildNewCmdName() const;
  std::string BuildNewPamName() const;
  void Update_Count();
  void Clear_Command_Bitmap();

  void lbxCommands_OnClick();
  void lbxParams_OnClick();
  void btnAddCmd_OnClick();
  void btnDelCmd_OnClick();
  void btnAddPam_OnClick();
  void btnDelPam_OnClick();
  void ediCmdName_OnChange();
  void ediPamName_OnChange();
  void cboPamType_OnClick();
  void btnApplyBitmap_OnClick();
  void btnBrowseBmp_OnClick();
  void btnClearBitmap_OnClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void OnFormCreate();
  void OnFormShow();
  void OnFormClose();
  // Fills both lists from commands, selecting nothing.
  void SetCommands(std::vector<TCmdEntry> commands);
  void SelectCommand(int row);
  void SelectParam(int row);
  void ShowPreview(const TvltImage* bitmap);
  void ShowItemBitmap(int row);
  void FillParams();

  std::vector<std::unique_ptr<TCmdEntry>> cmds_;  // one per item of lbxCommands, in order
  int cmdIndex_ = -1;
  int pamIndex_ = -1;
};

}  // namespace kst
