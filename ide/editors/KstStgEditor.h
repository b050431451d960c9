// TStgEditorForm: the strings editor that string-list properties open from the Object
// Inspector. A memo without word wrap, OK and Cancel, a menu to load, save, edit and align
// the text, and a line counter in the menu bar that follows every change.
#pragma once

#include <QDialog>

#include <functional>

#include "KstStrings.h"

class QAction;
class QMenuBar;
class QPushButton;
class QTextEdit;

namespace kst::ide {

// The alignments of a memo, in the order of their identifiers.
enum TStgAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TStgEditorForm : public QDialog {
  Q_OBJECT
 public:
  // The results the form ends with.
  enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };

  explicit TStgEditorForm(QWidget* parent = nullptr);
  ~TStgEditorForm() override;

  void SetLines(const TStringList& lines);
  void GetLines(TStringList& lines) const;
  void SetAlignment(TStgAlignment alignment);
  TStgAlignment Alignment() const { return alignment_; }
  // The number of lines the memo holds (a line break at the very end starts none).
  int LineCount() const;
  // The line counter's caption, " LINES: n ".
  QString LineCounterCaption() const;

  // Shows the form modally and returns its result. Tests replace the way it is shown
  // (ExecHook), so that no test waits on a modal window.
  int Execute();
  static std::function<int(TStgEditorForm&)> ExecHook;

  QTextEdit* Memo() const { return memo_; }
  QAction* Item(const char* objectName) const;

  // The File menu's operations, also reached from its items.
  void mnuLoad_OnClick();
  void mnuSaveAs_OnClick();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Update_LineCount();

  QTextEdit* memo_ = nullptr;
  QAction* lineCounter_ = nullptr;
  TStgAlignment alignment_ = taLeftJustify;
};

}  // namespace kst::ide
