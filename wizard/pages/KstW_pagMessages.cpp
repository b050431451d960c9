/*
 * Edits the list of message IDs the plugin answers. Every change to the list goes through
 * SetItems, which rebuilds the list with its signals blocked. The handlers then call
 * cbxHexa_OnClick, which rewrites and sorts the IDs against the base and the view, and
 * lbxMessages_OnClick, which brings the count, the ID field and the buttons that need a selection
 * into line. Data gathers the page's state for Okay_Messages and WriteSection, while ApplyTemplate
 * and ApplyModel fill the page back in from a section or from the model's defaults.
 */
#include "KstW_pagMessages.h"

#include <QShowEvent>
#include <QSignalBlocker>

#include "KstFileInfo.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_Controls.h"
#include "KstW_MsgIDs.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagMessages";
const char* const kHint = "Here you can predefine all message codes the plugin will respond to.";

// Three columns: the list on the left, right-aligned labels in the middle, and the fields and
// buttons on the right.
constexpr int kListX = 16, kListW = 170, kLabelX = 200, kLabelW = 76, kFieldX = 280, kMargin = 16;
}  // namespace

TpagMessages::TpagMessages(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagMessages");
  SetCaption("Messages");
  setToolTip(kHint);
  resize(640, 300);

  lbxMessages = new QListWidget(this);
  lbxMessages->setObjectName("lbxMessages");
  lbxMessages->setGeometry(kListX, 16, kListW, 236);
  lbxMessages->setSelectionMode(QAbstractItemView::SingleSelection);
  lbxMessages->setToolTip("The message IDs the plugin will respond to.");
  {
    // A monospace font one point larger than the page's makes IDs of the same digit width line up
    // in the list.
    QFont f("Courier New");
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(font().pointSize() + 1);
    lbxMessages->setFont(f);
  }
  labMsgCount = MakeLabel(this, "labMsgCount", "0  Messages", kListX, 258, kListW, false);

  btnAdd = MakeButton(this, "btnAdd", "+", "Adds the next free message ID above the base.", kFieldX, 16, 36);
  btnDel = MakeButton(this, "btnDel", "-", "Deletes the selected message ID.", kFieldX + 42, 16, 36);
  // Delete, the ID field and Replace start disabled; lbxMessages_OnClick enables them only while a
  // row is selected.
  btnDel->setEnabled(false);

  labMsgBase = MakeLabel(this, "labMsgBase", "Msg Base  ", kLabelX, 56, kLabelW);
  ediMsgBase = MakeEdit(this, "ediMsgBase",
                        "New IDs are counted from this base; its number of digits sets the width of all "
                        "IDs (e.g. $D000).",
                        kFieldX, 56, 110);
  labMsgID = MakeLabel(this, "labMsgID", "MsgID  ", kLabelX, 84, kLabelW);
  ediMsgID = MakeEdit(this, "ediMsgID", "The selected message ID; Replace applies a change.", kFieldX, 84, 110);
  ediMsgID->setEnabled(false);
  btnReplace = MakeButton(this, "btnReplace", "Replace", "Replaces the selected ID by the one typed.",
                          kFieldX + 116, 84, 76);
  btnReplace->setEnabled(false);

  cbxHexa = MakeCheckBox(this, "cbxHexa", "Hexa View", "Shows the IDs in hexadecimal.", kFieldX, 120, 200);
  cbxIgnore = MakeCheckBox(this, "cbxIgnore", "Ignore non-expected messages",
                           "The plugin receives only the messages listed here.", kFieldX, 144, 260);

  // SetItems blocks this signal, so code that rebuilds the list calls lbxMessages_OnClick itself
  // afterwards.
  connect(lbxMessages, &QListWidget::currentRowChanged, this, &TpagMessages::lbxMessages_OnClick);
  connect(ediMsgBase, &QLineEdit::textChanged, this, &TpagMessages::ediMsgBase_OnChange);
  connect(cbxHexa, &QCheckBox::toggled, this, &TpagMessages::cbxHexa_OnClick);
  connect(btnAdd, &QPushButton::clicked, this, &TpagMessages::btnAdd_OnClick);
  connect(btnDel, &QPushButton::clicked, this, &TpagMessages::btnDel_OnClick);
  connect(btnReplace, &QPushButton::clicked, this, &TpagMessages::btnReplace_OnClick);
  OnFormCreate();
}

void TpagMessages::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Each handler runs once, so the count, the buttons and the ID field match the empty list.
    // cbxHexa_OnClick returns at once here because the list is empty.
    lbxMessages_OnClick();
    Step = 20;
    ediMsgBase_OnChange();
    Step = 30;
    cbxHexa_OnClick();
  });
}

bool TpagMessages::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagMessages::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  if (!e->spontaneous()) OnFormShow();
}

void TpagMessages::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagMessages::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  Layout();
}

void TpagMessages::Layout() {
  // The list fills the height left after the top, the count label, a gap and the margin. Example:
  // a height of 300 gives 300-16-21-8-16+4 = 243, with the count label at 16+243+4 = 263; the list
  // is never shorter than 60.
  const int listH = std::max(60, height() - 16 - 21 - 8 - kMargin + 4);
  lbxMessages->resize(lbxMessages->width(), listH);
  labMsgCount->move(labMsgCount->x(), lbxMessages->y() + listH + 4);
}

std::vector<std::string> TpagMessages::Items() const {
  std::vector<std::string> out;
  for (int i = 0; i < lbxMessages->count(); ++i) out.push_back(StdStr(lbxMessages->item(i)->text()));
  return out;
}

TMessagesData TpagMessages::Data() const {
  TMessagesData d;
  d.Hexa = cbxHexa->isChecked();
  d.Ignore = cbxIgnore->isChecked();
  d.Base = EditText(ediMsgBase);
  d.List = Items();
  return d;
}

void TpagMessages::SetItems(const std::vector<std::string>& items, int selected) {
  {
    // The list is rebuilt as one change; the click handler runs once the selection is set.
    const QSignalBlocker quiet(lbxMessages);
    lbxMessages->clear();
    for (const std::string& s : items) lbxMessages->addItem(QStr(s));
    // A selection outside the new list leaves no row selected.
    lbxMessages->setCurrentRow(selected >= 0 && selected < lbxMessages->count() ? selected : -1);
  }
}

void TpagMessages::Update_Count() {
  KstGuard(kstKstW, kUnit, "Update_Count", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int n = lbxMessages->count();
    // For example, one ID reads "1  Message" and three read "3  Messages".
    labMsgCount->setText(QStr(Format("%d  Message%s", {n, n == 1 ? "" : "s"})));
  });
}

std::string TpagMessages::BuildNewMsgID() const {
  // The next free ID depends on the base text, the IDs already listed and the current view.
  return kst::BuildNewMsgID(EditText(ediMsgBase), Items(), cbxHexa->isChecked());
}

void TpagMessages::ediMsgBase_OnChange() {
  KstGuard(kstKstW, kUnit, "ediMsgBase_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const std::string text = EditText(ediMsgBase);
    const std::string trimmed = Trim(text);
    // The comparison ends the cycle: if writing the trimmed text fires textChanged again, the
    // second call finds nothing to trim.
    if (trimmed != text) SetEditText(ediMsgBase, trimmed);
  });
}

void TpagMessages::lbxMessages_OnClick() {
  KstGuard(kstKstW, kUnit, "lbxMessages_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Update_Count();
    Step = 20;
    // An item counts as selected only while the current row is valid.
    QListWidgetItem* item = lbxMessages->currentRow() >= 0 ? lbxMessages->currentItem() : nullptr;
    const bool selected = item != nullptr;
    ediMsgID->setEnabled(selected);
    btnReplace->setEnabled(selected);
    btnDel->setEnabled(selected);
    ediMsgID->setText(selected ? item->text() : QString());
  });
}

void TpagMessages::btnAdd_OnClick() {
  KstGuard(kstKstW, kUnit, "btnAdd_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const std::string S = BuildNewMsgID();
    if (S.empty()) return;  // no free ID is left in the IDs' range
    SetEditText(ediMsgID, S);
    Step = 20;
    std::vector<std::string> items = Items();
    items.push_back(S);
    // The new ID is appended and selected; the normalising below may re-sort it, keeping the
    // selection on it.
    SetItems(items, static_cast<int>(items.size()) - 1);
    Step = 30;
    cbxHexa_OnClick();
    Step = 40;
    lbxMessages_OnClick();
  });
}

void TpagMessages::btnDel_OnClick() {
  KstGuard(kstKstW, kUnit, "btnDel_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int k = lbxMessages->currentRow();
    if (k < 0 || k >= lbxMessages->count()) return;
    std::vector<std::string> items = Items();
    items.erase(items.begin() + k);
    Step = 20;
    int next = -1;
    // The row above the deleted one is selected next, or row 0 when the first was deleted.
    // Example: deleting row 3 of 5 selects row 2, and deleting row 0 selects the former row 1, now
    // at 0. An emptied list selects nothing.
    if (!items.empty()) next = std::min(std::max(k - 1, 0), static_cast<int>(items.size()) - 1);
    SetItems(items, next);
    Step = 30;
    lbxMessages_OnClick();
  });
}

void TpagMessages::btnReplace_OnClick() {
  KstGuard(kstKstW, kUnit, "btnReplace_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int k = lbxMessages->currentRow();
    if (k < 0 || k >= lbxMessages->count()) return;
    // The typed ID is trimmed before it is checked, and the trimmed form is what gets stored.
    const std::string S = Trim(EditText(ediMsgID));
    long long value = 0;
    if (!ReadMsgID(S, value)) return;  // not an ID: nothing is applied
    Step = 20;
    // The new text is then normalised, which may change its form and move it elsewhere in the
    // sorted order.
    lbxMessages->item(k)->setText(QStr(S));
    cbxHexa_OnClick();
  });
}

void TpagMessages::cbxHexa_OnClick() {
  KstGuard(kstKstW, kUnit, "cbxHexa_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // An empty list has nothing to rewrite; callers that empty it run lbxMessages_OnClick
    // themselves.
    if (lbxMessages->count() == 0) return;
    std::vector<std::string> items = Items();
    const int selected = NormaliseMsgIDs(items, lbxMessages->currentRow(), EditText(ediMsgBase),
                                         cbxHexa->isChecked());
    Step = 20;
    SetItems(items, selected);
    Step = 30;
    // The selected ID may read differently now: its field and the count follow.
    lbxMessages_OnClick();
  });
}

bool TpagMessages::Okay() {
  bool ok = false;
  // If the guarded body stops before it ends, ok stays false and the advice stays undefined.
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const TMessagesData entries = Data();
    std::string advice, focus;
    ok = Okay_Messages(entries, advice, focus);
    Step = 20;
    if (!ok) {
      // The repeated ID is selected, ready to be replaced or deleted.
      lbxMessages->setCurrentRow(FindDuplicateMsgID(entries.List));
      // focus names the widget to focus by its object name, which is why the constructor gives
      // each control one.
      FocusIfPossible(findChild<QWidget*>(QStr(focus)));
    }
    OkayAdvice = advice;
  });
  return ok;
}

void TpagMessages::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    // Only the page's current state is written; the model is not consulted.
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagMessages::ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    if (!Model || !Model->PageSupport.SupportsMessages) {
      // A model without messages gets none: the list empties and the template stays unread.
      SetItems({}, -1);
      lbxMessages_OnClick();
      return;
    }
    Step = 20;
    TMessagesData entries;
    ReadSection(Values, entries);
    const int selected = lbxMessages->currentRow();
    // The current row is kept if the new list still has it; otherwise row 0 is selected, and
    // SetItems turns that into no selection when the list is empty.
    SetItems(entries.List, selected >= 0 && selected < static_cast<int>(entries.List.size()) ? selected : 0);
    Step = 30;
    // Setting the base fires its change handler, which trims it before the view is applied.
    SetEditText(ediMsgBase, entries.Base);
    {
      // Normalised once below, with the base and the view both set.
      const QSignalBlocker quiet(cbxHexa);
      cbxHexa->setChecked(entries.Hexa);
    }
    cbxIgnore->setChecked(entries.Ignore);
    Step = 40;
    lbxMessages_OnClick();
    // Trimming the base runs before cbxHexa_OnClick, which rewrites the IDs against that base.
    ediMsgBase_OnChange();
    cbxHexa_OnClick();
    Result = smrOk;
  });
}

void TpagMessages::ApplyModel(TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    const TvltPluginInfo* info = CurrentPluginInfo();
    // Throwing here leaves Result at smrUnexpectedError, since only the end of the body sets
    // smrOk.
    if (!info) throw std::runtime_error("no model is applied");
    TMessagesData entries = Data();
    // Starting from the current data, only the list and the ignore flag are taken back from the
    // defaults; the base and the view are left as they are.
    ModelDefaults(*info, entries);
    Step = 20;
    // After a model is applied, no ID is selected.
    SetItems(entries.List, -1);
    cbxIgnore->setChecked(entries.Ignore);
    Step = 30;
    lbxMessages_OnClick();
    Result = smrOk;
  });
}

}  // namespace kst
