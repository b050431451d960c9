/*
 * Builds the step page that edits the plugin's commands: the command list, the selected command's
 * fields with a bitmap preview, and its parameter list. The page owns the commands in cmds_, one
 * entry per row of lbxCommands in the same order. It tracks the selection in cmdIndex_ and
 * pamIndex_, with -1 meaning none, and every field handler writes into the entry that CurrentCmd
 * or CurrentPam returns. lbxCommands_OnClick refills the command fields and ends in
 * lbxParams_OnClick, so selecting by code means SelectCommand or SelectParam followed by these
 * calls.
 */
#include "KstW_pagCommands.h"

#include <QCloseEvent>
#include <QImage>
#include <QPixmap>
#include <QShowEvent>
#include <QSignalBlocker>

#include "KstColors.h"
#include "KstDialogs.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstWizModel.h"
#include "KstW_CmdBitmap.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_PamTypes.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagCommands";
const char* const kHint = "Set up any commands you wish the plugin to provide.";

constexpr int kListX = 16, kListW = 150, kListH = 214;
constexpr int kLabelX = 190, kLabelW = 60, kFieldX = 254, kFieldW = 186;
constexpr int kPamX = 470, kPamW = 154, kPamLabelW = 44, kPamFieldX = 518, kPamFieldW = 106;
// This is the side of the square preview label. Previews are fitted into kPreviewSide - 4 so they
// stay inside its box frame.
constexpr int kPreviewSide = 48;

// The image a bitmap's bytes hold, or a null image.
QImage BitmapImage(const TvltImage& bitmap) {
  // An empty Data skips decoding and gives a null image, which every caller treats as no bitmap.
  // Non-empty bytes are decoded as BMP only.
  if (bitmap.Data.empty()) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(bitmap.Data.data()),
                          static_cast<int>(bitmap.Data.size()), "BMP");
}

// Loads a bitmap that both the reader and Qt accept; the reason otherwise.
bool LoadShownBitmap(const std::string& path, TvltImage& bitmap, std::string& problem) {
  // The bitmap must pass both LoadCommandBitmap's own check and Qt's BMP decoding. When Qt cannot
  // decode what the reader accepted, the bitmap is reset to empty, so a caller never keeps bytes
  // it cannot show, and problem names the path.
  if (!LoadCommandBitmap(path, bitmap, problem)) return false;
  if (BitmapImage(bitmap).isNull()) {
    bitmap = TvltImage{};
    problem = "Not a valid bitmap: \"" + path + "\"";
    return false;
  }
  return true;
}
}  // namespace

TpagCommands::TpagCommands(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagCommands");
  SetCaption("Commands");
  setToolTip(kHint);
  resize(640, 300);

  lbxCommands = new QListWidget(this);
  lbxCommands->setObjectName("lbxCommands");
  lbxCommands->setGeometry(kListX, 16, kListW, kListH);
  lbxCommands->setSelectionMode(QAbstractItemView::SingleSelection);
  lbxCommands->setIconSize(QSize(16, 16));
  lbxCommands->setToolTip("The commands of the plugin, in order.");
  // The count label sits below the add and delete buttons. Update_Count rewrites it.
  labCmdCount = MakeLabel(this, "labCmdCount", "0  Commands", kListX, kListH + 48, kListW, false);
  // The two 30-wide buttons end flush with the list's right edge at x 166, starting at 104 and
  // 136.
  btnAddCmd = MakeButton(this, "btnAddCmd", "+", "Adds a command.", kListX + kListW - 62, kListH + 20, 30);
  btnDelCmd = MakeButton(this, "btnDelCmd", "-", "Deletes the selected command.", kListX + kListW - 30,
                         kListH + 20, 30);

  labCmdName = MakeLabel(this, "labCmdName", "Name  ", kLabelX, 16, kLabelW);
  ediCmdName = MakeEdit(this, "ediCmdName", "The command's name.", kFieldX, 16, kFieldW);
  labCmdEvent = MakeLabel(this, "labCmdEvent", "Event  ", kLabelX, 42, kLabelW);
  ediCmdEvent = MakeEdit(this, "ediCmdEvent", "The name of the command's event handler.", kFieldX, 42, kFieldW - 70);
  // This label stays hidden until a command with a PredefinedEvent is selected.
  labPreEvent = MakeLabel(this, "labPreEvent", "(from Model)", kFieldX + kFieldW - 66, 42, 70, false);
  labPreEvent->setVisible(false);
  labCmdCaption = MakeLabel(this, "labCmdCaption", "Caption  ", kLabelX, 68, kLabelW);
  ediCmdCaption = MakeEdit(this, "ediCmdCaption", "The command's caption.", kFieldX, 68, kFieldW);
  labCmdHint = MakeLabel(this, "labCmdHint", "Hint  ", kLabelX, 94, kLabelW);
  mmoCmdHint = MakeMemo(this, "mmoCmdHint", "The command's hint.", kFieldX, 94, kFieldW, 42);
  labCmdBitmap = MakeLabel(this, "labCmdBitmap", "Bitmap  ", kLabelX, 142, kLabelW);
  ediCmdBitmap = MakeEdit(this, "ediCmdBitmap",
                          "The command's bitmap, a \".bmp\" file; folder variables such as %TemplateFolder% "
                          "may be used.",
                          kFieldX, 142, kFieldW);
  imgCmdBitmap = new QLabel(this);
  imgCmdBitmap->setObjectName("imgCmdBitmap");
  // The preview square spans x 200 to 248, ending just before the fields at 254.
  imgCmdBitmap->setGeometry(kLabelX + kLabelW - kPreviewSide - 2, 170, kPreviewSide, kPreviewSide);
  imgCmdBitmap->setFrameStyle(QFrame::Box | QFrame::Plain);
  imgCmdBitmap->setAlignment(Qt::AlignCenter);
  btnBrowseBmp = MakeButton(this, "btnBrowseBmp", "Browse", "Chooses a bitmap file.", kFieldX, 170, 58);
  btnApplyBmp = MakeButton(this, "btnApplyBmp", "Apply", "Loads the bitmap named above.", kFieldX + 62, 170, 58);
  btnClearBitmap = MakeButton(this, "btnClearBitmap", "Clear", "Removes the command's bitmap.", kFieldX + 124, 170,
                              58);
  cbxNullInAll = MakeCheckBox(this, "cbxNullInAll", "Allow Null in All Params",
                              "Every parameter may be passed as null.", kFieldX, 200, kFieldW);
  cbxCheckPamType = MakeCheckBox(this, "cbxCheckPamType", "Check Parameter Type",
                                 "The engine checks the type of each parameter passed.", kFieldX, 222, kFieldW);
  cbxCheckPamCount = MakeCheckBox(this, "cbxCheckPamCount", "Check Parameter Count",
                                  "The engine checks the number of parameters passed.", kFieldX, 244, kFieldW);
  labBuiltInCmd = MakeLabel(this, "labBuiltInCmd", " Model's built-in command", kFieldX, 270, kFieldW, false);
  labBuiltInCmd->setVisible(false);
  {
    QFont f = labBuiltInCmd->font();
    f.setBold(true);
    labBuiltInCmd->setFont(f);
  }

  lbxParams = new QListWidget(this);
  lbxParams->setObjectName("lbxParams");
  lbxParams->setGeometry(kPamX, 16, kPamW, 120);
  lbxParams->setSelectionMode(QAbstractItemView::SingleSelection);
  lbxParams->setToolTip("The command's parameters, in order.");
  labPamCount = MakeLabel(this, "labPamCount", "0  Parameters", kPamX, 140, 90, false);
  btnAddPam = MakeButton(this, "btnAddPam", "+", "Adds a parameter to the command.", kPamX + kPamW - 62, 140, 30);
  btnDelPam = MakeButton(this, "btnDelPam", "-", "Deletes the selected parameter.", kPamX + kPamW - 30, 140, 30);
  labPamName = MakeLabel(this, "labPamName", "Name  ", kPamX, 172, kPamLabelW);
  ediPamName = MakeEdit(this, "ediPamName", "The parameter's name.", kPamFieldX, 172, kPamFieldW);
  labPamType = MakeLabel(this, "labPamType", "Type  ", kPamX, 198, kPamLabelW);
  cboPamType = new QComboBox(this);
  cboPamType->setObjectName("cboPamType");
  cboPamType->setGeometry(kPamFieldX, 198, kPamFieldW, 21);
  cboPamType->setToolTip("The parameter's type.");
  // The combo rows follow PamTypes in order, so a row index equals the PamType value itself.
  // lbxParams_OnClick and cboPamType_OnClick rely on this.
  for (const TPamTypeInfo& t : PamTypes) cboPamType->addItem(QStr(std::string(" ") + t.Caption));
  cboPamType->setMaxVisibleItems(PamTypeCount);
  // An index of -1 shows no type until a parameter is selected.
  cboPamType->setCurrentIndex(-1);
  cbxPamIsReceiver = MakeCheckBox(this, "cbxPamIsReceiver", "Is Receiver",
                                  "The parameter points to a receiver of the sender's, of the given type.",
                                  kPamFieldX, 224, kPamFieldW);

  // currentRowChanged carries the new row, but both slots take no argument and read currentRow
  // themselves.
  connect(lbxCommands, &QListWidget::currentRowChanged, this, &TpagCommands::lbxCommands_OnClick);
  connect(lbxParams, &QListWidget::currentRowChanged, this, &TpagCommands::lbxParams_OnClick);
  connect(btnAddCmd, &QPushButton::clicked, this, &TpagCommands::btnAddCmd_OnClick);
  connect(btnDelCmd, &QPushButton::clicked, this, &TpagCommands::btnDelCmd_OnClick);
  connect(btnAddPam, &QPushButton::clicked, this, &TpagCommands::btnAddPam_OnClick);
  connect(btnDelPam, &QPushButton::clicked, this, &TpagCommands::btnDelPam_OnClick);
  connect(btnApplyBmp, &QPushButton::clicked, this, &TpagCommands::btnApplyBitmap_OnClick);
  connect(btnBrowseBmp, &QPushButton::clicked, this, &TpagCommands::btnBrowseBmp_OnClick);
  connect(btnClearBitmap, &QPushButton::clicked, this, &TpagCommands::btnClearBitmap_OnClick);
  connect(ediCmdName, &QLineEdit::textChanged, this, &TpagCommands::ediCmdName_OnChange);
  connect(ediPamName, &QLineEdit::textChanged, this, &TpagCommands::ediPamName_OnChange);
  connect(cboPamType, &QComboBox::currentIndexChanged, this, &TpagCommands::cboPamType_OnClick);
  // The plain field handlers copy a field into the current entry.
  auto field = [this](const char* method, auto apply) {
    // Builds a guarded slot that passes the signal's arguments to apply only while a command is
    // selected. The method string is given to KstGuard as the handler's name.
    return [this, method, apply](auto&&... args) {
      KstGuard(kstKstW, kUnit, method, nullptr, [&](TKstStep& Step) {
        Step = 10;
        // args is empty for the memo's textChanged, which sends nothing. For the other signals it
        // is one QString or one bool.
        if (TCmdEntry* c = CurrentCmd()) apply(*c, args...);
      });
    };
  };
  connect(ediCmdEvent, &QLineEdit::textChanged, this,
          field("ediCmdEvent_OnChange", [](TCmdEntry& c, const QString& t) { c.Event = StdStr(t); }));
  connect(ediCmdCaption, &QLineEdit::textChanged, this,
          field("ediCmdCaption_OnChange", [](TCmdEntry& c, const QString& t) { c.Caption = StdStr(t); }));
  connect(ediCmdBitmap, &QLineEdit::textChanged, this,
          field("ediCmdBitmap_OnChange", [](TCmdEntry& c, const QString& t) { c.BitmapName = StdStr(t); }));
  connect(mmoCmdHint, &QPlainTextEdit::textChanged, this,
          field("mmoCmdHint_OnChange", [this](TCmdEntry& c) { c.Hint = MemoText(mmoCmdHint); }));
  connect(cbxNullInAll, &QCheckBox::toggled, this,
          field("cbxNullInAll_OnClick", [](TCmdEntry& c, bool on) { c.NullInAll = on; }));
  connect(cbxCheckPamType, &QCheckBox::toggled, this,
          field("cbxCheckPamType_OnClick", [](TCmdEntry& c, bool on) { c.CheckPamType = on; }));
  connect(cbxCheckPamCount, &QCheckBox::toggled, this,
          field("cbxCheckPamCount_OnClick", [](TCmdEntry& c, bool on) { c.CheckPamCount = on; }));
  // This handler is written out instead of going through field, because it targets the current
  // parameter, not the command.
  connect(cbxPamIsReceiver, &QCheckBox::toggled, this, [this](bool on) {
    KstGuard(kstKstW, kUnit, "cbxPamIsReceiver_OnClick", nullptr, [&](TKstStep& Step) {
      Step = 10;
      if (TPamEntry* p = CurrentPam()) p->PamIsReceiver = on;
    });
  });
  OnFormCreate();
}

TpagCommands::~TpagCommands() = default;

void TpagCommands::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Starts with no selection. lbxCommands_OnClick then disables and empties every command and
    // parameter field.
    cmdIndex_ = pamIndex_ = -1;
    Step = 20;
    lbxCommands_OnClick();
  });
}

bool TpagCommands::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagCommands::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  if (!e->spontaneous()) OnFormShow();
}

void TpagCommands::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagCommands::closeEvent(QCloseEvent* e) {
  // CleanUp runs before the base class handles the close, so closing the page empties both lists
  // and cmds_.
  OnFormClose();
  TfrmPageBase::closeEvent(e);
}

void TpagCommands::OnFormClose() {
  KstGuard(kstKstW, kUnit, "OnFormClose", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CleanUp();
  });
}

TCmdEntry* TpagCommands::CurrentCmd() const {
  // The index is checked against cmds_, not against the list widget, so an index left over after a
  // deletion yields null instead of an entry past the end.
  return cmdIndex_ >= 0 && cmdIndex_ < static_cast<int>(cmds_.size()) ? cmds_[static_cast<std::size_t>(cmdIndex_)].get()
                                                                      : nullptr;
}

TPamEntry* TpagCommands::CurrentPam() const {
  TCmdEntry* c = CurrentCmd();
  // pamIndex_ is checked against the current command's Params. Without a current command there is
  // never a current parameter.
  if (!c || pamIndex_ < 0 || pamIndex_ >= static_cast<int>(c->Params.size())) return nullptr;
  // The result points into the Params vector. Adding or erasing parameters invalidates it, so
  // handlers fetch it again after such a change.
  return &c->Params[static_cast<std::size_t>(pamIndex_)];
}

TCommandsData TpagCommands::Data() const {
  TCommandsData d;
  // Copies every entry in list order, so the template and Okay_Commands see the commands as the
  // list shows them.
  for (const auto& c : cmds_) d.Commands.push_back(*c);
  return d;
}

void TpagCommands::CleanUp() {
  KstGuard(kstKstW, kUnit, "CleanUp", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // The indices are reset first, so no handler that runs during the cleanup can reach an entry
    // about to be freed.
    cmdIndex_ = pamIndex_ = -1;
    {
      // Both lists' signals are blocked while clearing. Otherwise clearing would run
      // lbxCommands_OnClick and lbxParams_OnClick while cmds_ still holds its entries.
      const QSignalBlocker quiet(lbxCommands), quietPams(lbxParams);
      lbxParams->clear();
      lbxCommands->clear();
    }
    Step = 20;
    // cmds_ is emptied only after the widget rows are gone, which keeps row i and cmds_[i]
    // describing the same command whenever a handler can run.
    cmds_.clear();
  });
}

std::string TpagCommands::BuildNewCmdName() const {
  std::vector<std::string> items;
  // Collects the names as the list shows them and passes them with the base "Command" to
  // BuildNewName.
  for (int i = 0; i < lbxCommands->count(); ++i) items.push_back(StdStr(lbxCommands->item(i)->text()));
  return BuildNewName("Command", items);
}

std::string TpagCommands::BuildNewPamName() const {
  std::vector<std::string> items;
  // Reads only the current command's parameter list, since FillParams rebuilds lbxParams per
  // command.
  for (int i = 0; i < lbxParams->count(); ++i) items.push_back(StdStr(lbxParams->item(i)->text()));
  return BuildNewName("Param", items);
}

void TpagCommands::Update_Count() {
  KstGuard(kstKstW, kUnit, "Update_Count", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int n = lbxCommands->count(), p = lbxParams->count();
    // The counts come from the list widgets. For example, 1 gives "1  Command" and 3 gives "3
    // Commands"; parameters follow the same rule.
    labCmdCount->setText(QStr(Format("%d  Command%s", {n, n == 1 ? "" : "s"})));
    labPamCount->setText(QStr(Format("%d  Parameter%s", {p, p == 1 ? "" : "s"})));
  });
}

void TpagCommands::ShowPreview(const TvltImage* bitmap) {
  // A null or undecodable bitmap clears the preview.
  const QImage image = bitmap ? BitmapImage(*bitmap) : QImage();
  if (image.isNull()) {
    imgCmdBitmap->setPixmap(QPixmap());
    return;
  }
  QPixmap pix = QPixmap::fromImage(image);
  // An image wider or taller than 44 pixels is scaled down with its aspect ratio kept; for
  // example, 64x32 becomes 44x22. Smaller images show at their own size.
  if (pix.width() > kPreviewSide - 4 || pix.height() > kPreviewSide - 4)
    pix = pix.scaled(kPreviewSide - 4, kPreviewSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  imgCmdBitmap->setPixmap(pix);
}

void TpagCommands::ShowItemBitmap(int row) {
  // Rows missing from either the list or cmds_ are ignored. The icon comes from the stored Bitmap
  // only, never from the BitmapName file.
  if (row < 0 || row >= lbxCommands->count() || row >= static_cast<int>(cmds_.size())) return;
  const QImage image = BitmapImage(cmds_[static_cast<std::size_t>(row)]->Bitmap);
  lbxCommands->item(row)->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

// Clears the preview, and clears the current command's stored bitmap and list icon. The command's
// BitmapName and the bitmap edit are left untouched.
void TpagCommands::Clear_Command_Bitmap() {
  KstGuard(kstKstW, kUnit, "Clear_Command_Bitmap", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowPreview(nullptr);
    Step = 20;
    if (TCmdEntry* c = CurrentCmd()) {
      c->Bitmap = TvltImage{};
      ShowItemBitmap(cmdIndex_);
    }
  });
}

void TpagCommands::SelectCommand(int row) {
  // Blocks currentRowChanged so that selecting does not refill the fields; callers run
  // lbxCommands_OnClick themselves when they want that. An out-of-range row selects nothing.
  const QSignalBlocker quiet(lbxCommands);
  lbxCommands->setCurrentRow(row >= 0 && row < lbxCommands->count() ? row : -1);
}

void TpagCommands::SelectParam(int row) {
  const QSignalBlocker quiet(lbxParams);
  lbxParams->setCurrentRow(row >= 0 && row < lbxParams->count() ? row : -1);
}

void TpagCommands::FillParams() {
  // The list is rebuilt from the current command's Params each time, with signals blocked, so it
  // never shows rows of another command. The caller then chooses the selected row.
  const QSignalBlocker quiet(lbxParams);
  lbxParams->clear();
  if (const TCmdEntry* c = CurrentCmd())
    for (const TPamEntry& p : c->Params) lbxParams->addItem(QStr(p.Name));
}

void TpagCommands::SetCommands(std::vector<TCmdEntry> commands) {
  // CleanUp first empties both lists and cmds_. Each entry then gets its row, its unique_ptr and
  // its icon in step, keeping rows and cmds_ in the same order.
  CleanUp();
  const QSignalBlocker quiet(lbxCommands);
  for (TCmdEntry& c : commands) {
    lbxCommands->addItem(QStr(c.Name));
    cmds_.push_back(std::make_unique<TCmdEntry>(std::move(c)));
    ShowItemBitmap(lbxCommands->count() - 1);
  }
  // Leaves no row selected with signals still blocked. The caller chooses a row and calls
  // lbxCommands_OnClick.
  lbxCommands->setCurrentRow(-1);
}

void TpagCommands::lbxCommands_OnClick() {
  KstGuard(kstKstW, kUnit, "lbxCommands_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int row = lbxCommands->currentRow();
    // The row must also exist in cmds_, so a list row with no entry behind it counts as no
    // selection.
    const bool selected = row >= 0 && row < static_cast<int>(cmds_.size());
    // cbxPamIsReceiver is enabled or disabled here as well, but lbxParams_OnClick at the end sets
    // its final state.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ediCmdName, ediCmdEvent, ediCmdCaption, ediCmdBitmap, mmoCmdHint, btnDelCmd, btnAddPam, btnApplyBmp,
             btnBrowseBmp, btnClearBitmap, cbxNullInAll, cbxCheckPamType, cbxCheckPamCount, cbxPamIsReceiver})
      w->setEnabled(selected);
    // The editors are filled as one change: their handlers would copy them back.
    const QSignalBlocker q1(ediCmdName), q2(ediCmdEvent), q3(ediCmdCaption), q4(ediCmdBitmap), q5(mmoCmdHint),
        q6(cbxNullInAll), q7(cbxCheckPamType), q8(cbxCheckPamCount);
    if (!selected) {
      Step = 20;
      cmdIndex_ = -1;
      labBuiltInCmd->setVisible(false);
      labPreEvent->setVisible(false);
      SetGrayed(ediCmdEvent, false);
      SetFontColor(labCmdEvent, TColorToQColor(CaptionColor));
      ediCmdName->clear();
      ediCmdEvent->clear();
      ediCmdCaption->clear();
      SetMemoText(mmoCmdHint, "");
      ediCmdBitmap->clear();
      // This runs after cmdIndex_ becomes -1, so it only clears the preview and touches no entry.
      Clear_Command_Bitmap();
      cbxNullInAll->setChecked(false);
      cbxCheckPamType->setChecked(false);
      cbxCheckPamCount->setChecked(false);
      FillParams();
      SelectParam(-1);
    } else {
      Step = 30;
      // The name edit's signals are blocked, so filling it does not run ediCmdName_OnChange on the
      // entry.
      ediCmdName->setText(lbxCommands->item(row)->text());
      cmdIndex_ = row;
      TCmdEntry& c = *cmds_[static_cast<std::size_t>(row)];
      // Runs on every selection, with the applied model's plugin info (possibly null) and the row.
      // It runs before the entry's BuiltIn and PredefinedEvent are read below for the label and
      // the event lock.
      DetectBuiltIn(CurrentPluginInfo(), row, c);
      Step = 40;
      const bool predefined = !c.PredefinedEvent.empty();
      labBuiltInCmd->setVisible(c.BuiltIn);
      labPreEvent->setVisible(predefined);
      // A predefined event makes the event edit read-only and grey, and its caption
      // GrayedTextColor. A command without one gets both back to normal.
      SetGrayed(ediCmdEvent, predefined);
      SetFontColor(labCmdEvent, TColorToQColor(predefined ? GrayedTextColor : CaptionColor));
      Step = 50;
      ediCmdEvent->setText(QStr(c.Event));
      ediCmdCaption->setText(QStr(c.Caption));
      SetMemoText(mmoCmdHint, c.Hint);
      ediCmdBitmap->setText(QStr(c.BitmapName));
      Step = 60;
      // A stored bitmap with a positive size wins over the file name and is previewed directly.
      if (c.Bitmap.Width > 0 && c.Bitmap.Height > 0) {
        ShowPreview(&c.Bitmap);
      } else {
        // The named file shows without becoming the command's bitmap until it is applied.
        TvltImage file;
        std::string problem;
        // The entry holds no sized bitmap on this path. A missing or unreadable file therefore
        // only resets the preview and icon, and no advice is shown on selection.
        if (!c.BitmapName.empty() && LoadShownBitmap(PageExpandEx(c.BitmapName), file, problem))
          ShowPreview(&file);
        else
          Clear_Command_Bitmap();
      }
      Step = 70;
      cbxNullInAll->setChecked(c.NullInAll);
      cbxCheckPamType->setChecked(c.CheckPamType);
      cbxCheckPamCount->setChecked(c.CheckPamCount);
      FillParams();
      // The first parameter, if there is one, becomes current. A command with no parameters
      // selects none.
      SelectParam(c.Params.empty() ? -1 : 0);
    }
    Step = 80;
    // Both branches end here, so the parameter fields and the two count labels always match the
    // command just shown.
    lbxParams_OnClick();
  });
}

void TpagCommands::lbxParams_OnClick() {
  KstGuard(kstKstW, kUnit, "lbxParams_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // The counts are refreshed on every parameter change and, through lbxCommands_OnClick, on
    // every command change.
    Update_Count();
    const int row = lbxParams->currentRow();
    TCmdEntry* c = CurrentCmd();
    const bool selected = c && row >= 0 && row < static_cast<int>(c->Params.size());
    btnDelPam->setEnabled(selected);
    cboPamType->setEnabled(selected);
    cbxPamIsReceiver->setEnabled(selected);
    ediPamName->setEnabled(selected);
    Step = 20;
    const QSignalBlocker q1(ediPamName), q2(cboPamType), q3(cbxPamIsReceiver);
    if (selected) {
      pamIndex_ = row;
      const TPamEntry& p = c->Params[static_cast<std::size_t>(row)];
      ediPamName->setText(lbxParams->item(row)->text());
      // An unknown PamType shows as row 0 without changing the entry, because the combo's signals
      // are blocked.
      cboPamType->setCurrentIndex(IsPamType(p.PamType) ? p.PamType : 0);
      // The entry's PamIsReceiver stays as stored even when its type forbids receivers; only the
      // box shows it unchecked and disabled.
      const bool allowed = PamTypeAllowsReceiver(p.PamType);
      cbxPamIsReceiver->setEnabled(allowed);
      cbxPamIsReceiver->setChecked(allowed && p.PamIsReceiver);
    } else {
      pamIndex_ = -1;
      ediPamName->clear();
      cboPamType->setCurrentIndex(-1);
      cbxPamIsReceiver->setChecked(false);
    }
  });
}

void TpagCommands::btnAddCmd_OnClick() {
  KstGuard(kstKstW, kUnit, "btnAddCmd_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TCmdEntry c;
    c.Name = BuildNewCmdName();
    // The event starts as the trimmed name, so ediCmdName_OnChange keeps it in step while the new
    // name is typed.
    c.Event = Trim(c.Name);
    Step = 20;
    cmds_.push_back(std::make_unique<TCmdEntry>(std::move(c)));
    {
      const QSignalBlocker quiet(lbxCommands);
      lbxCommands->addItem(QStr(cmds_.back()->Name));
    }
    // cmdIndex_ is set before the selection, so Clear_Command_Bitmap acts on the new, still
    // bitmap-less entry. lbxCommands_OnClick then loads that entry into the fields.
    cmdIndex_ = lbxCommands->count() - 1;
    Step = 30;
    SelectCommand(cmdIndex_);
    Clear_Command_Bitmap();
    lbxCommands_OnClick();
  });
}

void TpagCommands::btnDelCmd_OnClick() {
  KstGuard(kstKstW, kUnit, "btnDelCmd_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int k = lbxCommands->currentRow();
    // Nothing happens unless a row is selected and backed by an entry.
    if (k < 0 || !CurrentCmd()) return;
    // The indices are reset before the removal, so no handler writes into the erased entry.
    cmdIndex_ = pamIndex_ = -1;
    Step = 20;
    {
      const QSignalBlocker quiet(lbxCommands);
      // takeItem hands the item over to the caller, and deleting it frees the row. Blocked signals
      // keep the row shift from calling lbxCommands_OnClick halfway through.
      delete lbxCommands->takeItem(k);
    }
    cmds_.erase(cmds_.begin() + k);
    Step = 30;
    const int n = lbxCommands->count();
    // Selects the row above the deleted one. Deleting row 2 of 5 selects row 1; deleting row 0 of
    // 3 selects the new row 0; deleting the only row selects none.
    SelectCommand(n > 0 ? std::min(std::max(k - 1, 0), n - 1) : -1);
    lbxCommands_OnClick();
  });
}

void TpagCommands::btnAddPam_OnClick() {
  KstGuard(kstKstW, kUnit, "btnAddPam_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TCmdEntry* c = CurrentCmd();
    if (!c) return;
    TPamEntry p;
    p.Name = BuildNewPamName();
    p.PamType = 0;
    // A new parameter is an Integer, which may be a receiver.
    p.PamIsReceiver = cbxPamIsReceiver->isChecked();
    Step = 20;
    c->Params.push_back(p);
    FillParams();
    // The new parameter, at the end of Params, becomes the selected one before its fields are
    // filled.
    SelectParam(static_cast<int>(c->Params.size()) - 1);
    lbxParams_OnClick();
  });
}

void TpagCommands::btnDelPam_OnClick() {
  KstGuard(kstKstW, kUnit, "btnDelPam_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TCmdEntry* c = CurrentCmd();
    const int k = lbxParams->currentRow();
    if (!c || k < 0 || !CurrentPam()) return;
    c->Params.erase(c->Params.begin() + k);
    pamIndex_ = -1;
    Step = 20;
    FillParams();
    const int n = lbxParams->count();
    // Uses the same rule as deleting a command: the row above the deleted one, or none when the
    // list is empty.
    SelectParam(n > 0 ? std::min(std::max(k - 1, 0), n - 1) : -1);
    lbxParams_OnClick();
  });
}

void TpagCommands::ediCmdName_OnChange() {
  KstGuard(kstKstW, kUnit, "ediCmdName_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TCmdEntry* c = CurrentCmd();
    const int row = lbxCommands->currentRow();
    if (!c || row < 0) return;
    // The trimmed name goes to both the list row and the entry. The edit itself keeps the
    // developer's text as typed.
    const std::string name = Trim(EditText(ediCmdName));
    lbxCommands->item(row)->setText(QStr(name));
    c->Name = name;
    Step = 20;
    // While the developer types the name, an event name that is still the name (or the
    // start of it) follows; one edited to something else stays.
    if (ediCmdName->hasFocus()) {
      const std::string event = EditText(ediCmdEvent);
      if (event.empty() || name.compare(0, event.size(), event) == 0) {
        ediCmdEvent->setText(QStr(name));
        c->Event = Trim(name);
      }
    }
  });
}

void TpagCommands::ediPamName_OnChange() {
  KstGuard(kstKstW, kUnit, "ediPamName_OnChange", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TPamEntry* p = CurrentPam();
    const int row = lbxParams->currentRow();
    if (!p || row < 0) return;
    const std::string name = Trim(EditText(ediPamName));
    // The list row and the entry take the trimmed name, just as for commands.
    lbxParams->item(row)->setText(QStr(name));
    p->Name = name;
  });
}

void TpagCommands::cboPamType_OnClick() {
  KstGuard(kstKstW, kUnit, "cboPamType_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TPamEntry* p = CurrentPam();
    const int type = cboPamType->currentIndex();
    // An index of -1 from a cleared combo, or a type that IsPamType rejects, changes nothing.
    if (!p || !IsPamType(type)) return;
    p->PamType = type;
    Step = 20;
    const bool allowed = PamTypeAllowsReceiver(type);
    // Unlike lbxParams_OnClick, choosing a type that forbids receivers also clears the stored
    // flag.
    if (!allowed) p->PamIsReceiver = false;
    const QSignalBlocker quiet(cbxPamIsReceiver);
    cbxPamIsReceiver->setEnabled(allowed);
    cbxPamIsReceiver->setChecked(allowed && p->PamIsReceiver);
  });
}

void TpagCommands::btnApplyBitmap_OnClick() {
  KstGuard(kstKstW, kUnit, "btnApplyBitmap_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TCmdEntry* c = CurrentCmd();
    if (!c) return;
    // The typed text, not its expansion, becomes BitmapName, so folder variables stay in the
    // template.
    const std::string typed = EditText(ediCmdBitmap);
    TvltImage bitmap;
    std::string problem;
    if (!LoadShownBitmap(PageExpandEx(typed), bitmap, problem)) {
      Step = 20;
      // On failure the command also loses its stored bitmap, while BitmapName keeps the field's
      // text through its change handler. The reason goes to the advice memo as a warning.
      Clear_Command_Bitmap();
      PageAdvice(problem, 1);
      return;
    }
    Step = 30;
    ShowPreview(&bitmap);
    c->BitmapName = typed;
    c->Bitmap = std::move(bitmap);
    ShowItemBitmap(cmdIndex_);
    // On success the page hint replaces any earlier warning as normal advice.
    PageAdvice(kHint, 0);
  });
}

void TpagCommands::btnBrowseBmp_OnClick() {
  KstGuard(kstKstW, kUnit, "btnBrowseBmp_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!CurrentCmd()) return;
    // The dialog starts in the folder of the expanded path now in the field.
    const std::string start = ExtractFileDir(PageExpandEx(EditText(ediCmdBitmap)));
    std::string chosen;
    // A false result from OpenFile ends the handler with nothing changed.
    if (!Dialogs().OpenFile(window(), "Command Bitmap", start, "Bitmaps (*.bmp);;All files (*)", chosen)) return;
    Step = 20;
    if (!HasBmpExt(chosen) || !FileExists(chosen)) {
      // Nothing changes; the developer learns why.
      PageAdvice(HasBmpExt(chosen) ? "Bitmap file not found: \"" + chosen + "\""
                                   : "The bitmap must be a \".bmp\" file: \"" + chosen + "\"",
                 1);
      return;
    }
    // Setting the text runs the field handler, which stores the chosen path as BitmapName. The
    // apply handler then loads that path.
    ediCmdBitmap->setText(QStr(chosen));
    btnApplyBitmap_OnClick();
  });
}

void TpagCommands::btnClearBitmap_OnClick() {
  KstGuard(kstKstW, kUnit, "btnClearBitmap_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Clearing the edit runs its handler, which empties BitmapName when a command is selected.
    ediCmdBitmap->clear();
    Clear_Command_Bitmap();
  });
}

bool TpagCommands::Okay() {
  bool ok = false;
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    std::string advice, focus;
    // cmd and pam stay -1 unless Okay_Commands names an offending command or parameter.
    int cmd = -1, pam = -1;
    const bool verdict = Okay_Commands(Data(), advice, focus, &cmd, &pam);
    Step = 20;
    // On a refusal, the offending command and parameter are selected and shown before focusing, so
    // the named field holds that entry's values. A refusal without a command index focuses
    // nothing.
    if (!verdict && cmd >= 0) {
      SelectCommand(cmd);
      lbxCommands_OnClick();
      if (pam >= 0) {
        SelectParam(pam);
        lbxParams_OnClick();
      }
      FocusIfPossible(findChild<QWidget*>(QStr(focus)));
    }
    OkayAdvice = advice;
    ok = verdict;
  });
  return ok;
}

void TpagCommands::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

void TpagCommands::ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    // This early return skips the line that sets smrOk, so Result stays smrUnexpectedError on this
    // path.
    if (!Model || !Model->PageSupport.SupportsCommands) {
      // A model without commands gets none: the lists empty and the template stays unread.
      CleanUp();
      lbxCommands_OnClick();
      return;
    }
    Step = 20;
    TCommandsData entries;
    ReadSection(Values, entries);
    Step = 30;
    // A bitmap that cannot be loaded leaves the command without one; its name stays.
    for (TCmdEntry& c : entries.Commands) {
      std::string problem;
      // problem is not shown, so a template's unreadable bitmap produces no advice.
      if (!c.BitmapName.empty()) LoadShownBitmap(PageExpandEx(c.BitmapName), c.Bitmap, problem);
    }
    Step = 40;
    const bool any = !entries.Commands.empty();
    SetCommands(std::move(entries.Commands));
    // Selects the first command when there is one; lbxCommands_OnClick then fills its fields.
    SelectCommand(any ? 0 : -1);
    lbxCommands_OnClick();
    Result = smrOk;
  });
}

void TpagCommands::ApplyModel(TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    const TvltPluginInfo* info = CurrentPluginInfo();
    if (!info) throw std::runtime_error("no model is applied");
    TCommandsData entries;
    // Unlike ApplyTemplate, this does not check the model's PageSupport and loads no bitmaps from
    // BitmapName. A named file is previewed only when its command is selected.
    ModelDefaults(*info, entries);
    Step = 20;
    SetCommands(std::move(entries.Commands));
    // SetCommands leaves no row selected, so this disables and empties the command and parameter
    // fields.
    lbxCommands_OnClick();
    Result = smrOk;
  });
}

}  // namespace kst
