/*
 * Builds and runs the strings editor dialog: a plain-text memo, OK and Cancel buttons, a menu bar
 * whose actions all come from one helper lambda, and a line counter shown as an action in that
 * bar. Text goes in through SetLines, which joins the list with "\n", reapplies the stored
 * alignment and clears the undo history. Text comes out through GetLines, which hands the memo
 * text to TStringList::SetText. Every text change recounts the lines through GetLines, so the
 * counter counts exactly what OK would store. Execute calls ExecHook when one is set, otherwise
 * centres the form and shows it modally; Ctrl+Enter in the memo ends it with mrOk.
 */
#include "KstStgEditor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <stdexcept>

#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstQtText.h"

namespace kst::ide {

// Empty until a test sets it, so Execute shows the real dialog.
std::function<int(TStgEditorForm&)> TStgEditorForm::ExecHook;

namespace {
const char* const TextFilter = "Text Files (*.txt);;All Files (*.*)";
}

TStgEditorForm::TStgEditorForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StgEditorForm");
  // A resizable window with a maximise button, no help or minimise buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(460, 320);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 0, 6, 6);
  auto* bar = new QMenuBar(this);
  bar->setObjectName("MainMenu");
  // As the layout's menu bar it sits at the very top of the form, outside the 6-pixel content
  // margins.
  layout->setMenuBar(bar);

  memo_ = new QTextEdit(this);
  memo_->setObjectName("Memo");
  // Rich text is refused, so pasted formatting is dropped and toPlainText in GetLines sees only
  // the characters.
  memo_->setAcceptRichText(false);
  memo_->setLineWrapMode(QTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  memo_->setFont(mono);
  // The form sees the memo's key presses before the memo does; eventFilter uses this for
  // Ctrl+Enter.
  memo_->installEventFilter(this);
  layout->addWidget(memo_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("btnCancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Each button ends exec() with its TModalResult value, which Execute returns.
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  // Names each action so Item() can find it, sets a shortcut only when one is given, and uses the
  // window context so the keys work while the memo has focus.
  auto add = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                    auto&& fn) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  QMenu* file = bar->addMenu("&File");
  file->setObjectName("mnuFile");
  add(file, "mnuLoad", "&Load...", {}, [this] { mnuLoad_OnClick(); });
  add(file, "mnuSaveAs", "&Save As...", {}, [this] { mnuSaveAs_OnClick(); });
  file->addSeparator();
  // The File menu's Cancel ends with mrAbort, a result apart from the Cancel button's mrCancel.
  add(file, "mnuCancel", "&Cancel", {}, [this] { done(mrAbort); });

  QMenu* edit = bar->addMenu("&Edit");
  edit->setObjectName("mnuEdit");
  add(edit, "mnuUndo", "&Undo", QKeySequence("Ctrl+Z"), [this] { memo_->undo(); });
  edit->addSeparator();
  add(edit, "mnuClear", "&Clear", QKeySequence("Ctrl+Del"), [this] {
    memo_->selectAll();
    memo_->textCursor().removeSelectedText();
  });
  add(edit, "mnuCut", "Cu&t", QKeySequence("Ctrl+X"), [this] { memo_->cut(); });
  add(edit, "mnuCopy", "&Copy", QKeySequence("Ctrl+C"), [this] { memo_->copy(); });
  add(edit, "mnuPaste", "&Paste", QKeySequence("Ctrl+V"), [this] { memo_->paste(); });
  // Delete shows the same key as Clear; the key itself goes to Clear, the first item that
  // holds it.
  add(edit, "mnuDelete", "&Delete\tCtrl+Del", {}, [this] { memo_->textCursor().removeSelectedText(); });
  edit->addSeparator();
  add(edit, "mnuSelectAll", "Se&lect All", {}, [this] { memo_->selectAll(); });

  QMenu* align = bar->addMenu("&Align");
  align->setObjectName("mnuAlign");
  add(align, "mnuLeft", "&Left", {}, [this] { SetAlignment(taLeftJustify); });
  add(align, "mnuRight", "&Right", {}, [this] { SetAlignment(taRightJustify); });
  add(align, "mnuCenter", "&Center", {}, [this] { SetAlignment(taCenter); });

  // A bare text action with no handler, used only as the counter's caption in the bar.
  lineCounter_ = bar->addAction(QString());
  lineCounter_->setObjectName("mnuLines");
  connect(memo_, &QTextEdit::textChanged, this, [this] { Update_LineCount(); });
  // Gives the counter its caption before the first text change.
  Update_LineCount();
}

TStgEditorForm::~TStgEditorForm() = default;

QAction* TStgEditorForm::Item(const char* objectName) const { return findChild<QAction*>(objectName); }

void TStgEditorForm::SetLines(const TStringList& lines) {
  std::string text;
  // Breaks go only between lines: {"a","b"} becomes "a\nb", so no trailing empty line is added.
  for (int i = 0; i < lines.Count(); ++i) text += (i ? "\n" : "") + lines[i];
  memo_->setPlainText(QStr(text));
  // setPlainText replaces every block, so the stored alignment is applied again to the new ones.
  SetAlignment(alignment_);
  // Undo cannot go back past the text that was loaded.
  memo_->document()->clearUndoRedoStacks();
}

void TStgEditorForm::GetLines(TStringList& lines) const {
  lines.SetText(StdStr(memo_->toPlainText()));
}

int TStgEditorForm::LineCount() const {
  TStringList lines;
  GetLines(lines);
  return lines.Count();
}

QString TStgEditorForm::LineCounterCaption() const {
  return QString(" LINES: %1 ").arg(LineCount());
}

void TStgEditorForm::Update_LineCount() { lineCounter_->setText(LineCounterCaption()); }

void TStgEditorForm::SetAlignment(TStgAlignment alignment) {
  alignment_ = alignment;
  const Qt::Alignment a = alignment == taRightJustify ? Qt::AlignRight
                          : alignment == taCenter     ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
  // The document's default option holds the alignment for its layout, and per-block formats are
  // merged in below.
  QTextOption option = memo_->document()->defaultTextOption();
  option.setAlignment(a);
  memo_->document()->setDefaultTextOption(option);
  // Blocks that exist already take it too, and new ones inherit it from their neighbour.
  QTextCursor c(memo_->document());
  c.select(QTextCursor::Document);
  QTextBlockFormat f;
  f.setAlignment(a);
  c.mergeBlockFormat(f);
}

int TStgEditorForm::Execute() {
  // The hook's return value becomes the result, and the form is never shown.
  if (ExecHook) return ExecHook(*this);
  // Centred on the screen, over whatever the Object Inspector is docked in.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  return exec();
}

bool TStgEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Both Return and the keypad's Enter count, but only with Ctrl held down.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
      done(mrOk);
      // Consuming the key keeps the memo from inserting a line break.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TStgEditorForm::mnuLoad_OnClick() {
  std::string file;
  // A cancelled file dialog leaves the memo untouched.
  if (!Dialogs().OpenFile(this, "Load", {}, TextFilter, file)) return;
  std::string bytes, error;
  // Checked first, so a missing file gets its own message instead of a read error.
  if (!FileExists(file)) {
    Dialogs().MessageBox(this, "File \"" + file + "\" not found.", "Load", MB_OK | MB_ICONERROR);
    return;
  }
  if (!ReadInputFile(file, bytes, &error)) {
    Dialogs().MessageBox(this, error, "Load", MB_OK | MB_ICONERROR);
    return;
  }
  // Replaces the whole memo text, keeps the current alignment and clears undo.
  SetLines(TStringList(bytes));
}

void TStgEditorForm::mnuSaveAs_OnClick() {
  std::string file;
  if (!Dialogs().SaveFile(this, "Save As", {}, TextFilter, file)) return;
  // The extension is added only when none is typed: "notes" becomes "notes.txt", while "notes.md"
  // stays as it is.
  if (ExtractFileExt(file).empty()) file += ".txt";
  TStringList lines;
  GetLines(lines);
  try {
    lines.SaveToFile(file);
  } catch (const std::exception& e) {
    Dialogs().MessageBox(this, e.what(), "Save As", MB_OK | MB_ICONERROR);
  }
}

}  // namespace kst::ide
