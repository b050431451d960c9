/*
 * Keeps the plugin's list of custom class objects (classes_, mirrored into lbxClasses) beside the
 * system classes loaded from the wizard's folder (sysClasses_, mirrored into lbxSysClasses).
 * Picking a system class enables "+", which adds an object named from that class's prefix,
 * computes its derived fields, re-sorts the list and selects the new entry. Renaming the selected
 * object recomputes its derived fields and re-sorts the same way. clsIndex_ and sysIndex_ track
 * the current rows, and refills are done with signals blocked so they do not re-enter the click
 * handlers. Okay checks the entries and, on failure, selects the offending one; templates are
 * written and read through WriteSection and ReadSection.
 */
#include "KstW_pagCustomClasses.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShowEvent>
#include <QSignalBlocker>

#include "KstGuard.h"
#include "KstLog.h"
#include "KstModule.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"
#include "KstW_SysClasses.h"

namespace kst {

namespace {
// Unit name passed to every KstGuard call so logged failures name this page.
const char* const kUnit = "KstW_pagCustomClasses";
const char* const kHint =
    "Any custom class added will cause the wizard to turn on code within selected Model to compile, so how "
    "such classes will behave depends on Model's code.\r\n"
    "Select a System Class to enabled the <Add> button.";

// The list height also places the buttons and count label below it: the buttons sit at y = 214 +
// 20 = 234 and the label at 262.
constexpr int kListX = 16, kListW = 156, kListH = 214;
constexpr int kFieldX = 188, kFieldW = 212, kSysX = 416, kSysW = 208;
}  // namespace

TpagCustomClasses::TpagCustomClasses(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagCustomClasses");
  SetCaption("Custom Classes");
  setToolTip(kHint);
  resize(640, 300);

  lbxClasses = new QListWidget(this);
  lbxClasses->setObjectName("lbxClasses");
  lbxClasses->setGeometry(kListX, 16, kListW, kListH);
  lbxClasses->setSelectionMode(QAbstractItemView::SingleSelection);
  lbxClasses->setToolTip("The custom class objects of the plugin.");
  labCClsCount = MakeLabel(this, "labCClsCount", "0  Custom Classes", kListX, kListH + 48, kListW, false);
  // Right-aligned under the list: "+" spans x 110 to 140 and "-" spans 142 to 172, the list's
  // right edge (16 + 156).
  btnAddCCls = MakeButton(this, "btnAddCCls", "+", "Adds an object of the selected system class.",
                          kListX + kListW - 62, kListH + 20, 30);
  // Stays disabled until a system class is selected (see lbxSysClasses_OnClick).
  btnAddCCls->setEnabled(false);
  btnDelCCls = MakeButton(this, "btnDelCCls", "-", "Deletes the selected custom class.", kListX + kListW - 30,
                          kListH + 20, 30);

  // Holds references to the member pointers, so the loop below assigns the real label and edit
  // fields.
  struct TRow {
    QLabel*& label;
    QLineEdit*& edit;
    const char* labName;
    const char* ediName;
    const char* caption;
    const char* hint;
  };
  const TRow rows[] = {
      {labObjName, ediObjName, "labObjName", "ediObjName", "  Object Name", "The object's name."},
      {labObjClass, ediObjClass, "labObjClass", "ediObjClass", "  Class Name", "The object's class."},
      {labUnitName, ediUnitName, "labUnitName", "ediUnitName", "  Unit Name", "The unit that declares the class."},
      {labSysClass, ediSysClass, "labSysClass", "ediSysClass", "  System Class", "The system class it is made of."},
  };
  // Rows land at y 10, 56, 102 and 148, which puts the preview label at 194.
  int y = 10;
  for (const TRow& r : rows) {
    r.label = MakeLabel(this, r.labName, r.caption, kFieldX, y, kFieldW, false);
    r.edit = MakeEdit(this, r.ediName, r.hint, kFieldX, y + 20, kFieldW);
    y += 46;
  }
  // These fields show derived values only; no handler is connected to their changes, and
  // ClickFocus keeps Tab from landing in them.
  for (QLineEdit* e : {ediObjClass, ediUnitName, ediSysClass}) {
    SetGrayed(e, true);
    e->setFocusPolicy(Qt::ClickFocus);
  }
  labPreview = MakeLabel(this, "labPreview", "  Preview", kFieldX, y, kFieldW, false);
  mmoPreview = MakeMemo(this, "mmoPreview", "How the class will be declared.", kFieldX, y + 20, kFieldW, 62);
  SetGrayed(mmoPreview, true);
  mmoPreview->setFocusPolicy(Qt::ClickFocus);
  {
    QFont f("Courier New");
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(font().pointSize());
    mmoPreview->setFont(f);
  }

  labSysClasses = MakeLabel(this, "labSysClasses", "  System Classes", kSysX, 10, kSysW, false);
  lbxSysClasses = new QListWidget(this);
  lbxSysClasses->setObjectName("lbxSysClasses");
  lbxSysClasses->setGeometry(kSysX, 30, kSysW, kListH - 14);
  lbxSysClasses->setSelectionMode(QAbstractItemView::SingleSelection);
  lbxSysClasses->setToolTip("The system classes installed with the wizard.");
  labSClsCount = MakeLabel(this, "labSClsCount", "0  System Classes", kSysX, kListH + 20, kSysW, false);

  // currentRowChanged also fires on programmatic setCurrentRow, which is why refills elsewhere use
  // QSignalBlocker.
  connect(lbxClasses, &QListWidget::currentRowChanged, this, &TpagCustomClasses::lbxClasses_OnClick);
  connect(lbxSysClasses, &QListWidget::currentRowChanged, this, &TpagCustomClasses::lbxSysClasses_OnClick);
  connect(ediObjName, &QLineEdit::textChanged, this, &TpagCustomClasses::ediObjName_OnChange);
  connect(btnAddCCls, &QPushButton::clicked, this, &TpagCustomClasses::btnAddCCls_OnClick);
  connect(btnDelCCls, &QPushButton::clicked, this, &TpagCustomClasses::btnDelCCls_OnClick);
  OnFormCreate();
}

TpagCustomClasses::~TpagCustomClasses() = default;

void TpagCustomClasses::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Load_SysClasses();
    Step = 20;
    // Nothing is current yet; the two handlers then set the enabled states for the empty
    // selection.
    clsIndex_ = sysIndex_ = -1;
    lbxSysClasses_OnClick();
    lbxClasses_OnClick();
    Update_Count();
  });
}

bool TpagCustomClasses::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagCustomClasses::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  // Only non-spontaneous shows, such as an explicit show() call, refresh the advice; window-system
  // shows are ignored.
  if (!e->spontaneous()) OnFormShow();
}

void TpagCustomClasses::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagCustomClasses::closeEvent(QCloseEvent* e) {
  OnFormClose();
  TfrmPageBase::closeEvent(e);
}

void TpagCustomClasses::OnFormClose() {
  KstGuard(kstKstW, kUnit, "OnFormClose", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CleanUp();
  });
}

void TpagCustomClasses::Load_SysClasses() {
  KstGuard(kstKstW, kUnit, "Load_SysClasses", nullptr, [&](TKstStep& Step) {
    Step = 10;
    std::vector<std::string> problems;
    // The callback runs QCoreApplication::processEvents whenever the loader calls it; descriptions
    // it cannot read are reported into problems.
    sysClasses_ = LoadSysClasses(SysClassesFolder(), [] { QCoreApplication::processEvents(); }, &problems);
    Step = 20;
    // A class whose description is damaged is listed with the defaults; the log says why.
    for (const std::string& p : problems)
      if (kstKstW) kstKstW->LogIt("Custom Classes: class description not read: " + p, lkData);
    // Blocked so clearing and refilling the list does not run lbxSysClasses_OnClick.
    const QSignalBlocker quiet(lbxSysClasses);
    lbxSysClasses->clear();
    for (const TSysClassEntry& e : sysClasses_) lbxSysClasses->addItem(QStr(e.ClassName));
  });
}

void TpagCustomClasses::CleanUp() {
  KstGuard(kstKstW, kUnit, "CleanUp", nullptr, [&](TKstStep& Step) {
    Step = 10;
    clsIndex_ = sysIndex_ = -1;
    FillClasses(-1);
    classes_.clear();
    const QSignalBlocker quiet(lbxSysClasses);
    lbxSysClasses->clear();
    sysClasses_.clear();
  });
}

TCClsEntry* TpagCustomClasses::CurrentClass() const {
  // Returns a mutable pointer from a const method so handlers can edit the entry in place; null
  // when clsIndex_ is out of range.
  return clsIndex_ >= 0 && clsIndex_ < static_cast<int>(classes_.size())
             ? const_cast<TCClsEntry*>(&classes_[static_cast<std::size_t>(clsIndex_)])
             : nullptr;
}

const TSysClassEntry* TpagCustomClasses::CurrentSysClass() const {
  return sysIndex_ >= 0 && sysIndex_ < static_cast<int>(sysClasses_.size()) ? &sysClasses_[static_cast<std::size_t>(sysIndex_)]
                                                                            : nullptr;
}

TCustomClassesData TpagCustomClasses::Data() const { return {classes_}; }

// Rebuilds lbxClasses from classes_ with signals blocked, so callers must run lbxClasses_OnClick
// themselves; an out-of-range row selects nothing.
void TpagCustomClasses::FillClasses(int row) {
  const QSignalBlocker quiet(lbxClasses);
  lbxClasses->clear();
  for (const TCClsEntry& c : classes_) lbxClasses->addItem(QStr(c.ObjName));
  lbxClasses->setCurrentRow(row >= 0 && row < lbxClasses->count() ? row : -1);
}

// Sorts classes_ and returns the index of the first entry whose name matches Name by SameText, or
// -1, so with duplicate names the first one wins.
int TpagCustomClasses::SortAndFind(const std::string& Name) {
  SortClasses(classes_);
  for (std::size_t i = 0; i < classes_.size(); ++i)
    if (SameText(classes_[i].ObjName, Name)) return static_cast<int>(i);
  return -1;
}

// Empty when no system class is current; otherwise the name is built from the class prefix and the
// names already in the list.
std::string TpagCustomClasses::BuildNewClsName() const {
  const TSysClassEntry* sys = CurrentSysClass();
  if (!sys) return {};
  std::vector<std::string> items;
  for (int i = 0; i < lbxClasses->count(); ++i) items.push_back(StdStr(lbxClasses->item(i)->text()));
  return BuildNewName(sys->Prefix, items);
}

void TpagCustomClasses::Update_Count() {
  KstGuard(kstKstW, kUnit, "Update_Count", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int n = lbxClasses->count(), s = lbxSysClasses->count();
    // Example: n = 1 gives "1  Custom Class", n = 3 gives "3  Custom Classes".
    labCClsCount->setText(QStr(Format("%d  Custom Class%s", {n, n == 1 ? "" : "es"})));
    labSClsCount->setText(QStr(Format("%d  System Class%s", {s, s == 1 ? "" : "es"})));
  });
}

void TpagCustomClasses::lbxSysClasses_OnClick() {
  KstGuard(kstKstW, kUnit, "lbxSysClasses_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int row = lbxSysClasses->currentRow();
    // Range-checked against sysClasses_, so a row outside the loaded entries leaves the Add button
    // disabled.
    sysIndex_ = row >= 0 && row < static_cast<int>(sysClasses_.size()) ? row : -1;
    btnAddCCls->setEnabled(sysIndex_ >= 0);
  });
}

void TpagCustomClasses::ShowDerived(const TCClsEntry& c) {
  SetEditText(ediObjClass, c.ClassName);
  SetEditText(ediUnitName, c.UnitName);
  SetMemoText(mmoPreview, c.Preview);
  // A null SysClass is shown as "UNDEFINED".
  SetEditText(ediSysClass, c.SysClass ? c.SysClass->ClassName : std::string("UNDEFINED"));
}

void TpagCustomClasses::lbxClasses_OnClick() {
  KstGuard(kstKstW, kUnit, "lbxClasses_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int row = lbxClasses->currentRow();
    const bool selected = row >= 0 && row < static_cast<int>(classes_.size());
    for (QWidget* w : std::initializer_list<QWidget*>{ediSysClass, ediObjName, ediObjClass, ediUnitName, mmoPreview,
                                                      btnDelCCls})
      w->setEnabled(selected);
    // Selecting a custom class drops any system-class choice; the blocker keeps
    // lbxSysClasses_OnClick from running.
    btnAddCCls->setEnabled(false);
    {
      const QSignalBlocker quiet(lbxSysClasses);
      lbxSysClasses->setCurrentRow(-1);
      lbxSysClasses->clearSelection();
    }
    Step = 20;
    // Blocked so writing the name does not enter ediObjName_OnChange and re-sort the list.
    const QSignalBlocker quiet(ediObjName);
    if (selected) {
      ediObjName->setText(lbxClasses->item(row)->text());
      clsIndex_ = row;
      const TCClsEntry& c = classes_[static_cast<std::size_t>(row)];
      SetEditText(ediObjName, c.ObjName);
      ShowDerived(c);
    } else {
      clsIndex_ = -1;
      ediObjName->clear();
      // A blank entry empties the derived fields; ediSysClass is then cleared because ShowDerived
      // writes "UNDEFINED" for a null system class.
      ShowDerived(TCClsEntry{});
      ediSysClass->clear();
    }
  });
}

void TpagCustomClasses::ediObjName_OnChange() {
  KstGuard(kstKstW, kUnit, "ediObjName_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TCClsEntry* c = CurrentClass();
    // Ignores the change when nothing is selected.
    if (!c || lbxClasses->currentRow() < 0) return;
    const std::string N = Trim(EditText(ediObjName));
    c->ObjName = N;
    // Class name, unit name and preview are recomputed from the new object name and the
    // declaration radix.
    Calc_Derived_Fields(*c, DeclarationEntries().Radix);
    Step = 20;
    // The list stays sorted; the renamed class stays selected where it lands.
    clsIndex_ = SortAndFind(N);
    FillClasses(clsIndex_);
    Step = 30;
    if (const TCClsEntry* now = CurrentClass()) ShowDerived(*now);
  });
}

void TpagCustomClasses::btnAddCCls_OnClick() {
  KstGuard(kstKstW, kUnit, "btnAddCCls_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const TSysClassEntry* sys = CurrentSysClass();
    // Does nothing without a current system class.
    if (!sys) return;
    TCClsEntry c;
    c.ObjName = BuildNewClsName();
    c.SysClass = sys;
    Calc_Derived_Fields(c, DeclarationEntries().Radix);
    Step = 20;
    const std::string N = c.ObjName;
    classes_.push_back(std::move(c));
    // The new entry is found again by name after sorting, so it stays selected wherever it lands.
    clsIndex_ = SortAndFind(N);
    FillClasses(clsIndex_);
    Step = 30;
    lbxClasses_OnClick();
    Update_Count();
  });
}

void TpagCustomClasses::btnDelCCls_OnClick() {
  KstGuard(kstKstW, kUnit, "btnDelCCls_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int k = lbxClasses->currentRow();
    if (k < 0 || k >= static_cast<int>(classes_.size())) return;
    classes_.erase(classes_.begin() + k);
    clsIndex_ = -1;
    Step = 20;
    const int n = static_cast<int>(classes_.size());
    // Selects the row above the deleted one, clamped to the list: deleting row 0 of 3 selects 0,
    // row 2 of 3 selects 1, and the only row selects nothing.
    FillClasses(n > 0 ? std::min(std::max(k - 1, 0), n - 1) : -1);
    lbxClasses_OnClick();
    Update_Count();
  });
}

bool TpagCustomClasses::Okay() {
  bool ok = false;
  // Set before the guard, so an exception inside it leaves the advice undefined and the result
  // false.
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    std::string advice, focus;
    int index = -1;
    const bool verdict = Okay_CustomClasses(Data(), advice, focus, &index);
    Step = 20;
    // On failure with an index, the failing class is selected, its system class is highlighted
    // with signals blocked, and the widget named in focus gets the focus.
    if (!verdict && index >= 0) {
      FillClasses(index);
      lbxClasses_OnClick();
      if (const TSysClassEntry* sys = classes_[static_cast<std::size_t>(index)].SysClass) {
        const QSignalBlocker quiet(lbxSysClasses);
        for (int i = 0; i < lbxSysClasses->count(); ++i)
          if (SameText(StdStr(lbxSysClasses->item(i)->text()), sys->ClassName)) {
            lbxSysClasses->setCurrentRow(i);
            break;
          }
      }
      // Found by object name, which the constructor sets on every control.
      FocusIfPossible(findChild<QWidget*>(QStr(focus)));
    }
    if (verdict) {
      // Accepted: nothing is current any more, the lists keep what they highlight.
      clsIndex_ = sysIndex_ = -1;
    }
    OkayAdvice = advice;
    ok = verdict;
  });
  return ok;
}

void TpagCustomClasses::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  // Only reset to smrOk once the section is written; if KstGuard catches a failure, the error
  // result stays.
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagCustomClasses::ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    clsIndex_ = -1;
    classes_.clear();
    FillClasses(-1);
    // Without a model that supports custom classes, the list stays empty and the method returns
    // before Result becomes smrOk.
    if (!Model || !Model->PageSupport.SupportsCustomClasses) {
      lbxClasses_OnClick();
      Update_Count();
      return;
    }
    Step = 20;
    TCustomClassesData entries;
    // Entries are resolved against sysClasses_, so the system classes must already be loaded;
    // CleanUp empties them.
    ReadSection(Values, sysClasses_, DeclarationEntries().Radix, entries);
    classes_ = std::move(entries.Classes);  // in the template's order
    Step = 30;
    // The first entry is selected when any were read.
    FillClasses(classes_.empty() ? -1 : 0);
    lbxClasses_OnClick();
    Update_Count();
    Result = smrOk;
  });
}

}  // namespace kst
