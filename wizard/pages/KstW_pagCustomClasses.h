// TpagCustomClasses, step 6: objects of the installation's system classes that the new
// plugin declares. Each custom class names an object; its class name, unit and declaration
// follow from that name and the Declaration's radix. The system class catalog is read
// once, when the page is made.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "KstW_StepData.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagCustomClasses : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagCustomClasses(QWidget* parent = nullptr);
  ~TpagCustomClasses() override;

  QListWidget* lbxClasses;
  QPushButton* btnAddCCls;
  QPushButton* btnDelCCls;
  QLabel* labCClsCount;  // "0  Custom Classes"
  QLabel* labObjName;
  QLineEdit* ediObjName;
  QLabel* labObjClass;
  QLineEdit* ediObjClass;
  QLabel* labUnitName;
  QLineEdit* ediUnitName;
  QLabel* labSysClass;
  QLineEdit* ediSysClass;
  QLabel* labPreview;
  QPlainTextEdit* mmoPreview;
  QLabel* labSysClasses;
  QListWidget* lbxSysClasses;
  QLabel* labSClsCount;  // "0  System Classes"

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;

  // The custom classes as step data, in list order.
  TCustomClassesData Data() const;
  // The system class catalog, sorted.
  const std::vector<TSysClassEntry>& SysClasses() const { return sysClasses_; }
  TCClsEntry* CurrentClass() const;
  int CurrentClassIndex() const { return clsIndex_; }
  const TSysClassEntry* CurrentSysClass() const;

  void Load_SysClasses();
  void CleanUp();
  std::string BuildNewClsName() const;
  void Update_Count();
  void lbxSysClasses_OnClick();
  void lbxClasses_OnClick();
  void ediObjName_OnChange();
  void btnAddCCls_OnClick();
  void btnDelCCls_OnClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void OnFormCreate();
  void OnFormShow();
  void OnFormClose();
  // Rebuilds the list from classes_ and selects row (none for -1), without its handler.
  void FillClasses(int row);
  void ShowDerived(const TCClsEntry& c);
  // Sorts the classes and gives the row of the first named Name (ignoring case).
  int SortAndFind(const std::string& Name);

  std::vector<TSysClassEntry> sysClasses_;  // loaded once; the classes point into it
  std::vector<TCClsEntry> classes_;         // one per item of lbxClasses, in order
  int clsIndex_ = -1;
  int sysIndex_ = -1;
};

}  // namespace kst
