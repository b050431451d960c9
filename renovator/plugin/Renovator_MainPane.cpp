/*
 * Hosts the upgrader in a Qt pane: it builds the root-folder field, two switches, command buttons,
 * a counter grid, a progress bar, status labels and a report, and turns each click into a call on
 * the TRenovator it owns. That core is built with the pane as both of its arguments, so its
 * progress, report lines, counters, errors, log lines and the TaskStarted/TaskEnded pair all come
 * back to the methods below. TaskStarted and TaskEnded disable and re-enable the controls around
 * every task. During a scan the Scan button acts as Pause, and pauseMode_ decides which handler a
 * click reaches. Report lines can be held back between BeginReportUpdate and EndReportUpdate and
 * appended in one call.
 */
#include "Renovator_MainPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <filesystem>

#include "KstDialogs.h"
#include "KstEngine.h"
#include "KstFiles.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstStrings.h"
#include "KstVars.h"
#include "Renovator_Pin.h"
#include "Renovator_frmDiff.h"

namespace kst {

namespace {

const char* const kScanHint = " Scans for files and collects necessary changes to be applied ";
const char* const kPauseHint = " Pauses the scan in progress, allowing user to abort or resume the task. ";
// Header c goes to grid column c + 1, because column 0 holds the row names; the array size ties
// the count to TRenovator::kColumns.
const char* const kColumnNames[TRenovator::kColumns] = {"Folders", "Files", ".DPR", ".CFG", ".DOF", ".PAS", ".DFM"};
// Row r goes to grid row r + 1, because row 0 holds the column headers.
const char* const kRowNames[TRenovator::kRows] = {" Scanned ", " Found ", " Applied "};
const char* const kCaption = "Project Upgrader";

// The pane's colours: a light steel background, the report in a white well, the command
// buttons as the widget set's colour buttons draw them.
const QColor kPaneColor(0xD4, 0xDC, 0xE6);
// Base colour of every command button; ColorButton's hover shade is this colour made 120% lighter.
const QColor kButtonColor(0x36, 0x5F, 0x8C);

// The style sheet sets each state's colours itself, including a greyed look for disabled, so the
// pane's palette does not reach these buttons.
QPushButton* ColorButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setMinimumWidth(86);
  b->setStyleSheet(QString("QPushButton { background: %1; color: white; border: 1px solid #21405f;"
                           " border-radius: 3px; padding: 4px 10px; font-weight: bold; }"
                           "QPushButton:hover { background: %2; }"
                           "QPushButton:pressed { background: #21405f; }"
                           "QPushButton:disabled { background: #9aa8b8; color: #e4e8ee; border-color: #8896a6; }")
                       .arg(kButtonColor.name(), kButtonColor.lighter(120).name()));
  return b;
}

}  // namespace

// The pane serves as both arguments of renovator_. The plugin's version replaces the core's only
// when the plugin exists and its version is non-empty.
TMainPane::TMainPane(QWidget* parent, TvltKst* plugin) : QWidget(parent), plugin_(plugin), renovator_(*this, *this) {
  setObjectName("MainPane");
  setWindowTitle("MainPane");
  // It only ever lives inside a host panel: no caption bar, no border.
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPaneColor);
    setPalette(pal);
  }
  resize(720, 520);
  renovator_.packages = TPackageNames{};
  if (plugin_ && !plugin_->Version.empty()) renovator_.version = plugin_->Version;

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  // Root folder and switches.
  auto* labRoot = new QLabel("Root folder:", this);
  labRoot->setObjectName("labRootFolder");
  // The default keeps %RootPath% unexpanded; Browse expands a copy only to open the dialog, and
  // Scan receives the text as typed.
  ediRootFolder = new QLineEdit("%RootPath%\\Dpr\\", this);
  ediRootFolder->setObjectName("ediRootFolder");
  ediRootFolder->setToolTip(" The folder whose projects are upgraded; path variables such as %RootPath% are kept ");
  btnBrowse = new QPushButton(" Browse ", this);
  btnBrowse->setObjectName("btnBrowse");
  cbxSubdirs = new QCheckBox("Recurse SubDirectories", this);
  cbxSubdirs->setObjectName("cbxSubdirs");
  cbxSubdirs->setChecked(true);
  cbxChgLoadPluginMustBeReviewed = new QCheckBox("Add crucial warning to lines using LoadPlugin ", this);
  cbxChgLoadPluginMustBeReviewed->setObjectName("cbxChgLoadPluginMustBeReviewed");
  cbxChgLoadPluginMustBeReviewed->setChecked(true);

  // Commands.
  btnScan = ColorButton("btnScan", " Scan ", kScanHint, this);
  btnApply = ColorButton("btnApply", " Apply ", " Applies all necessary changes to files previously collected ", this);
  btnRevert = ColorButton("btnRevert", " Revert ", " Reverts the last appliance of changes made to files ", this);
  btnCleanUp = ColorButton("btnCleanUp", " Clean Up ",
                           " Accepts all changes applied to files by deleting their respective backups ", this);
  btnDiff = ColorButton("btnDiff", " Diff ",
                        " Shows the changes Apply would write to the file selected in the report, or to all files ",
                        this);

  // Counter grid.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  for (int c = 0; c < TRenovator::kColumns; ++c) {
    auto* h = new QLabel(kColumnNames[c], this);
    h->setObjectName(QString("labCol%1").arg(c));
    h->setFont(fixed);
    h->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(h, 0, c + 1);
  }
  for (int r = 0; r < TRenovator::kRows; ++r) {
    auto* rowLabel = new QLabel(kRowNames[r], this);
    rowLabel->setObjectName(QString("labRow%1").arg(r));
    rowLabel->setFont(fixed);
    grid->addWidget(rowLabel, r + 1, 0);
    for (int c = 0; c < TRenovator::kColumns; ++c) {
      auto* l = new QLabel("-", this);
      // CounterLabelName gives each cell a name that ShowCounterLabel later finds with findChild,
      // e.g. column 3, row 1 becomes "lab31".
      l->setObjectName(CounterLabelName(c, r));
      l->setFont(fixed);
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Wide enough for seven digits in the fixed font.
      l->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance("0000000"));
      l->setFrameShape(QFrame::StyledPanel);
      l->setAutoFillBackground(true);
      QPalette pal = l->palette();
      pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF9));
      l->setPalette(pal);
      // Folders are scanned, never found or applied.
      if (c == TRenovator::colFolders && r != TRenovator::rowScanned) l->hide();
      grid->addWidget(l, r + 1, c + 1);
    }
  }
  // The stretch goes to the empty column after the last counter, so the counters keep their width
  // and stay packed to the left.
  grid->setColumnStretch(TRenovator::kColumns + 1, 1);

  Gauge = new QProgressBar(this);
  Gauge->setObjectName("Gauge");
  // A range of 0 to 0 would show a busy animation; raising the maximum to 1 right after leaves an
  // empty bar at 0 instead.
  Gauge->setRange(0, 0);
  Gauge->setValue(0);
  Gauge->setTextVisible(true);
  Gauge->setMaximum(1);
  labDoing = new QLabel("idle", this);
  labDoing->setObjectName("labDoing");
  labDoing->setMinimumWidth(110);
  {
    QFont b = labDoing->font();
    b.setBold(true);
    labDoing->setFont(b);
  }
  labMsg = new QLabel(this);
  labMsg->setObjectName("labMsg");
  // Plain text, so a message that contains markup characters is shown as typed.
  labMsg->setTextFormat(Qt::PlainText);

  mmoReport = new QPlainTextEdit(this);
  mmoReport->setObjectName("mmoReport");
  mmoReport->setReadOnly(true);
  mmoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoReport->setFont(fixed);
  mmoReport->setToolTip(" The report; select a file's line and press Diff to see its changes ");

  // Layout, top to bottom.
  auto* rootRow = new QHBoxLayout;
  rootRow->addWidget(labRoot);
  rootRow->addWidget(ediRootFolder, 1);
  rootRow->addWidget(btnBrowse);
  auto* switches = new QHBoxLayout;
  switches->addWidget(cbxSubdirs);
  switches->addSpacing(16);
  switches->addWidget(cbxChgLoadPluginMustBeReviewed);
  switches->addStretch(1);
  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {btnScan, btnApply, btnRevert, btnCleanUp}) commands->addWidget(b);
  commands->addSpacing(16);
  commands->addWidget(btnDiff);
  commands->addStretch(1);
  auto* status = new QHBoxLayout;
  status->addWidget(labDoing);
  status->addWidget(labMsg, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  layout->addLayout(rootRow);
  layout->addLayout(switches);
  layout->addLayout(commands);
  layout->addLayout(grid);
  layout->addWidget(Gauge);
  layout->addLayout(status);
  layout->addWidget(mmoReport, 1);

  connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowse_OnClick(); });
  // One button, two roles: while pauseMode_ is set, a click pauses the scan instead of starting
  // another one.
  connect(btnScan, &QPushButton::clicked, this, [this] {
    if (pauseMode_) btnPause_OnClick();
    else btnScan_OnClick();
  });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApply_OnClick(); });
  connect(btnRevert, &QPushButton::clicked, this, [this] { btnRevert_OnClick(); });
  connect(btnCleanUp, &QPushButton::clicked, this, [this] { btnCleanUp_OnClick(); });
  connect(btnDiff, &QPushButton::clicked, this, [this] { btnDiff_OnClick(); });
  connect(mmoReport, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateButtons(); });
  // A plain-text edit receives mouse events in its viewport, so the filter for double clicks has
  // to sit there.
  mmoReport->viewport()->installEventFilter(this);

  // OnFormCreate
  CleanUp_Controls();
}

// Null until the first Diff creates the viewer.
TfrmDiff* TMainPane::DiffViewer() const { return frmDiff_.data(); }

TMainPane::~TMainPane() {
  // The viewer is parented to window(), not to the pane, so the pane deletes it itself when the
  // pane goes; the check covers a viewer that was never made.
  if (frmDiff_) delete frmDiff_.data();
}

// Column first, then row; this must match the names given to the labels in the constructor.
QString TMainPane::CounterLabelName(int col, int row) { return QString("lab%1%2").arg(col).arg(row); }

template <class Fn>
void TMainPane::Guarded(const char* method, Fn&& fn) {
  // An exception thrown in fn is logged as lkException under this unit and method name. Unlike the
  // core's Guarded, nothing is returned to the caller.
  KstGuardTo([this](const std::string& line) { LogIt(line, lkException); }, "Renovator_MainPane", method, nullptr,
             std::forward<Fn>(fn));
}

// ---- controls --------------------------------------------------------------------------

void TMainPane::SetScanButton(bool pause) {
  // The Scan button's click handler reads pauseMode_ to choose between pause and scan.
  pauseMode_ = pause;
  btnScan->setText(pause ? "Pause" : "Scan");
  btnScan->setToolTip(pause ? kPauseHint : kScanHint);
}

// Apply, Revert and Clean Up follow the core's own flags. Diff also needs diffAvailable_, which
// only a scan that found files sets, and no running task.
void TMainPane::UpdateButtons() {
  const bool running = renovator_.Running();
  btnApply->setEnabled(renovator_.CanApply());
  btnRevert->setEnabled(renovator_.CanRevert());
  btnCleanUp->setEnabled(renovator_.CanCleanUp());
  btnDiff->setEnabled(diffAvailable_ && !running);
}

// The report's scroll bars are hidden here; EndReportUpdate and TaskEnded set them back to
// as-needed.
void TMainPane::CleanUp_Controls() {
  Guarded("CleanUp_Controls", [&](TKstStep& step) {
    step = 10;
    renovator_.CleanUp_Controls();  // progress, message line, report, counters and their labels
    step = 20;
    mmoReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetScanButton(false);
    btnScan->setEnabled(true);
    btnApply->setEnabled(false);
    btnRevert->setEnabled(false);
    btnCleanUp->setEnabled(false);
    diffAvailable_ = false;
    btnDiff->setEnabled(false);
  });
}

void TMainPane::CleanUp_Memory() {
  Guarded("CleanUp_Memory", [&](TKstStep& step) {
    step = 10;
    renovator_.CleanUp_Memory();
    diffAvailable_ = false;
    btnDiff->setEnabled(false);
  });
}

// ---- IRenovatorView --------------------------------------------------------------------

void TMainPane::ShowDoing(const std::string& text) {
  // repaint() rather than update(), so the text shows at once even while a task holds the event
  // loop between its ProcessMessages calls.
  labDoing->setText(QStr(text));
  labDoing->repaint();
}

void TMainPane::ShowMsg(const std::string& text) {
  labMsg->setText(QStr(text));
  labMsg->repaint();
}

void TMainPane::AddLine(const std::string& line) {
  // While any report update is open, lines wait in pendingLines_ instead of being appended one by
  // one.
  if (reportUpdates_ > 0) {
    pendingLines_.push_back(QStr(line));
    return;
  }
  mmoReport->appendPlainText(QStr(line));
}

void TMainPane::ClearReport() {
  // Pending lines are dropped too, so a later EndReportUpdate cannot bring back text from before
  // the clear.
  pendingLines_.clear();
  mmoReport->clear();
}

void TMainPane::BeginReportUpdate() { ++reportUpdates_; }

void TMainPane::EndReportUpdate() {
  // Updates nest: only the outermost End flushes, and an End with no open update flushes as well.
  // Three pending lines are joined with newlines and appended in a single call, which still gives
  // three report lines.
  if (reportUpdates_ > 0 && --reportUpdates_ > 0) return;
  if (!pendingLines_.isEmpty()) {
    mmoReport->appendPlainText(pendingLines_.join('\n'));
    pendingLines_.clear();
  }
  mmoReport->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TMainPane::ShowCounterLabel(int col, int row, const std::string& text) {
  const QString name = CounterLabelName(col, row);
  if (auto* l = findChild<QLabel*>(name)) {
    l->setText(QStr(text));
    return;
  }
  // A missing label is only logged; the counter is then simply not shown.
  LogIt(Format("Label not found: v[%d][%d] = [%s]", {col, row, StdStr(name)}), lkException);
}

// A maximum of 0 would turn the bar into a busy animation, so an empty task gets 1; e.g.
// SetProgressMax(0) leaves the range at 0 to 1.
void TMainPane::SetProgressMax(int max) { Gauge->setMaximum(std::max(max, 1)); }

// Clamped, so a position past the maximum shows a full bar rather than being refused.
void TMainPane::SetProgress(int position) { Gauge->setValue(std::clamp(position, 0, Gauge->maximum())); }

void TMainPane::ProcessMessages() {
  // A scan asks at every folder entry; the window is kept responsive at a fraction of that
  // cost by letting messages run at most every 20 ms.
  const auto now = std::chrono::steady_clock::now();
  // Calls that come closer than 20 ms apart are dropped; at one call every 5 ms, only about every
  // fourth one runs the event loop.
  if (now - lastPump_ < std::chrono::milliseconds(20)) return;
  lastPump_ = now;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TMainPane::TrySetBusy(bool showBusyMessage) { return HostTrySetBusy(showBusyMessage, true); }

void TMainPane::SetIdle() { HostSetIdle(); }

void TMainPane::TaskStarted(TRenovatorTask task) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Every input is locked for the task. For a scan the Scan button stays enabled, because it has
  // just become Pause.
  for (QWidget* w : std::initializer_list<QWidget*>{ediRootFolder, cbxSubdirs, cbxChgLoadPluginMustBeReviewed,
                                                    btnBrowse, btnApply, btnRevert, btnCleanUp, btnDiff})
    w->setEnabled(false);
  if (task == TRenovatorTask::Scan) {
    diffAvailable_ = false;
    if (frmDiff_) frmDiff_->close();
    SetScanButton(true);
  } else {
    btnScan->setEnabled(false);
  }
  // Reset, so the first ProcessMessages of the new task pumps events at once.
  lastPump_ = {};
}

void TMainPane::TaskEnded(TRenovatorTask task) {
  QApplication::restoreOverrideCursor();
  for (QWidget* w : std::initializer_list<QWidget*>{ediRootFolder, cbxSubdirs, cbxChgLoadPluginMustBeReviewed,
                                                    btnBrowse, btnScan})
    w->setEnabled(true);
  SetScanButton(false);
  // Only a scan changes whether Diff is possible, and only when it found files; after Apply,
  // Revert or Clean Up the earlier value stands.
  if (task == TRenovatorTask::Scan) diffAvailable_ = renovator_.FoundFiles() > 0;
  mmoReport->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mmoReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  UpdateButtons();
}

void TMainPane::ShowError(const std::string& message) {
  // An arrow over the task's wait cursor while the box is open; restoring pops only this override,
  // so the wait cursor returns.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  Dialogs().MessageBox(window(), message, kCaption, MB_OK | MB_ICONERROR);
  QApplication::restoreOverrideCursor();
}

// ---- IRenovatorLog ---------------------------------------------------------------------

void TMainPane::LogIt(const std::string& text, int kind) {
  // Without a plugin, log lines are dropped.
  if (plugin_) plugin_->LogIt(text, static_cast<TLogKind>(kind));
}

// Index 1 is the text for true and index 0 the text for false.
std::string TMainPane::YesNo(bool value) { return LtYesNo[value ? 1 : 0]; }

// ---- operations ------------------------------------------------------------------------

void TMainPane::btnBrowse_OnClick() {
  Guarded("btnBrowse_OnClick", [&](TKstStep& step) {
    step = 10;
    // TEnableAgain turns Browse back on however this lambda ends: after a cancelled dialog, at the
    // end, or while an exception unwinds to Guarded.
    btnBrowse->setEnabled(false);
    struct TEnableAgain {
      QPushButton* b;
      ~TEnableAgain() { b->setEnabled(true); }
    } again{btnBrowse};
    const std::string typed = StdStr(ediRootFolder->text());
    const std::string expanded = TRenovator::ExpandRootFolder(typed);
    step = 20;
    std::string chosen;
    if (!Dialogs().SelectFolder(window(), "Select the root folder", expanded, chosen)) return;
    step = 30;
    std::string folder = chosen;
    const std::string expandedDir = IncludeTrailingPathDelimiter(expanded);
    const std::string chosenDir = IncludeTrailingPathDelimiter(chosen);
    // If the typed text has variables and the chosen folder lies under its expansion (ignoring
    // case), the variables are kept. E.g. typed "%RootPath%\Dpr\", expansion "/home/x/Dpr/",
    // choice "/home/x/Dpr/app/v2": rest "app\v2", joined "%RootPath%\Dpr\\app\v2", and after
    // doubled separators are collapsed and a trailing one added, "%RootPath%\Dpr\app\v2\".
    if (typed.find('%') != std::string::npos && UpperCase(chosenDir).starts_with(UpperCase(expandedDir))) {
      // Keep the path variables: the typed text, then the rest of the chosen path, with the
      // separator the typed text uses.
      const char sep = typed.find('\\') != std::string::npos ? '\\' : '/';
      // If the choice is the expanded folder itself without a trailing delimiter, it is shorter
      // than expandedDir, and min makes the rest empty.
      std::string rest = chosen.substr(std::min(expandedDir.size(), chosen.size()));
      for (char& ch : rest)
        if (ch == '/') ch = sep;
      folder = typed + sep + rest;
      const std::string twice(2, sep);
      for (std::size_t at; (at = folder.find(twice)) != std::string::npos;) folder.erase(at, 1);
      if (folder.back() != sep) folder += sep;
    } else {
      folder = IncludeTrailingPathDelimiter(folder);
    }
    ediRootFolder->setText(QStr(folder));
    step = 40;
    std::error_code ec;
    // Text that still holds variables cannot be checked on disk here, so it is accepted as typed.
    if (folder.find('%') != std::string::npos || std::filesystem::is_directory(folder, ec)) {
      // The last scan was of another folder: its results no longer apply.
      renovator_.ForgetLastScan();
      diffAvailable_ = false;
      UpdateButtons();
    } else {
      Dialogs().MessageBox(window(), "Folder does not exist: '" + folder + "'", kCaption, MB_OK | MB_ICONWARNING);
    }
  });
}

void TMainPane::btnScan_OnClick() {
  // starting_ is checked here and handed to TStarting for this call. A second command click while
  // one is starting, such as one delivered by ProcessMessages during the task, is ignored.
  if (starting_) return;
  const TStarting starting(starting_);
  Guarded("btnScan_OnClick", [&](TKstStep& step) {
    step = 10;
    TScanOptions options;
    options.subdirs = cbxSubdirs->isChecked();
    options.loadPluginMustBeReviewed = cbxChgLoadPluginMustBeReviewed->isChecked();
    step = 20;
    // The core asks for the busy flag, checks the folder, and runs the scan; the pane
    // follows through TaskStarted, the view calls and TaskEnded.
    renovator_.Scan(StdStr(ediRootFolder->text()), options);
  });
}

void TMainPane::btnPause_OnClick() {
  Guarded("btnPause_OnClick", [&](TKstStep& step) {
    step = 10;
    // The dialog is opened from the scan's own ProcessMessages, so the scan waits until the user
    // answers.
    if (!renovator_.Running()) return;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = Dialogs().MessageBox(window(), "  Task paused.  Resume ?  ", kCaption,
                                            MB_YESABORT | MB_ICONQUESTION);
    QApplication::restoreOverrideCursor();
    step = 20;
    // Yes resumes simply by returning. Abort only asks the core to stop at its next check, and the
    // button shows Scan again at once.
    if (answer == IDABORT) {
      renovator_.Abort();
      SetScanButton(false);
    }
  });
}

void TMainPane::btnApply_OnClick() {
  if (starting_) return;
  const TStarting starting(starting_);
  Guarded("btnApply_OnClick", [&](TKstStep& step) {
    step = 10;
    renovator_.Apply();
  });
}

void TMainPane::btnRevert_OnClick() {
  if (starting_) return;
  const TStarting starting(starting_);
  Guarded("btnRevert_OnClick", [&](TKstStep& step) {
    step = 10;
    renovator_.Revert();
  });
}

void TMainPane::btnCleanUp_OnClick() {
  if (starting_) return;
  const TStarting starting(starting_);
  Guarded("btnCleanUp_OnClick", [&](TKstStep& step) {
    step = 10;
    renovator_.CleanUp();
  });
}

const TUpgradeFile* TMainPane::SelectedReportFile() const {
  // A file's lines: "  Name  (n changes)" and under it "    * change". The project's
  // "  FOLDER:   " line above them names the folder.
  QTextBlock b = mmoReport->textCursor().block();
  while (b.isValid() && b.text().startsWith("    * ")) b = b.previous();
  if (!b.isValid()) return nullptr;
  const QString line = b.text();
  const int paren = static_cast<int>(line.lastIndexOf("  ("));
  // A file line starts with exactly two blanks and ends with ")". E.g. "  Unit1.pas  (3 changes)"
  // gives the name "Unit1.pas"; any other line selects nothing.
  if (!line.startsWith("  ") || line.startsWith("   ") || paren < 0 || !line.endsWith(")")) return nullptr;
  const std::string name = StdStr(line.mid(2, paren - 2));
  std::string folder;
  for (QTextBlock up = b.previous(); up.isValid(); up = up.previous())
    if (up.text().startsWith("  FOLDER:   ")) {
      // 12 is the length of "  FOLDER:   ", so the rest of the line is the folder.
      folder = StdStr(up.text().mid(12));
      break;
    }
  if (folder.empty()) return nullptr;
  // A file counts only when both its project's folder and its own name match exactly what the
  // report shows.
  for (const auto& p : renovator_.Projects())
    if (p->folder == folder)
      for (const auto& f : p->files)
        if (f->name == name) return f.get();
  return nullptr;
}

void TMainPane::btnDiff_OnClick() {
  Guarded("btnDiff_OnClick", [&](TKstStep& step) {
    step = 10;
    if (renovator_.Running()) return;
    const TUpgradeFile* selected = SelectedReportFile();
    step = 20;
    // Created once and reused. A null selection lets the viewer show every pending file.
    if (!frmDiff_) frmDiff_ = new TfrmDiff(window());
    frmDiff_->ShowFiles(renovator_.PendingFiles(), selected);
    step = 30;
    frmDiff_->show();
    frmDiff_->raise();
    frmDiff_->activateWindow();
  });
}

bool TMainPane::eventFilter(QObject* watched, QEvent* event) {
  // A double click on a file's lines in the report opens the viewer on that file.
  // The click before it has put the cursor on the line.
  if (watched == mmoReport->viewport() && event->type() == QEvent::MouseButtonDblClick && btnDiff->isEnabled() &&
      SelectedReportFile()) {
    btnDiff_OnClick();
    // Consumed, so the double click does not also select a word in the report.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMainPane::closeEvent(QCloseEvent* event) {
  // OnFormCloseQuery: a running task is stopped at its next safe point first.
  if (renovator_.Running()) {
    renovator_.Abort();
    event->ignore();
    return;
  }
  if (frmDiff_) frmDiff_->close();
  QWidget::closeEvent(event);
}

}  // namespace kst
