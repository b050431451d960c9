#include "KstDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "KstQtText.h"

namespace kst {

TKstDialogs::~TKstDialogs() = default;

namespace {

TKstDialogs* g_installed = nullptr;

TKstDialogs& QtDialogs() {
  static TKstQtDialogs qt;
  return qt;
}

}  // namespace

TKstDialogs& Dialogs() { return g_installed ? *g_installed : QtDialogs(); }

TKstDialogs* SetDialogs(TKstDialogs* dialogs) {
  TKstDialogs* before = g_installed;
  g_installed = dialogs;
  return before;
}

void ShowMessage(const std::string& text) {
  Dialogs().MessageBox(nullptr, text, StdStr(QApplication::applicationName()), MB_OK);
}

std::vector<int> MessageBoxAnswers(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_YESABORT: return {IDYES, IDABORT};
    default: return {IDOK};
  }
}

int MessageBoxCloseAnswer(unsigned flags) {
  const std::vector<int> answers = MessageBoxAnswers(flags);
  for (int wanted : {IDCANCEL, IDNO, IDOK})
    for (int a : answers)
      if (a == wanted) return a;
  return answers.front();
}

// ---- Qt ---------------------------------------------------------------------------------

int TKstQtDialogs::MessageBox(QWidget* owner, const std::string& text,
                              const std::string& caption, unsigned flags) {
  QMessageBox box(owner);
  box.setText(QStr(text));
  box.setWindowTitle(QStr(caption));
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct Button {
    int answer;
    QMessageBox::StandardButton qt;
  };
  static const Button kButtons[] = {
      {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel},
      {IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry},
      {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
      {IDNO, QMessageBox::No}};
  const std::vector<int> answers = MessageBoxAnswers(flags);
  std::vector<QPushButton*> buttons;
  for (int a : answers)
    for (const Button& b : kButtons)
      if (b.answer == a) buttons.push_back(box.addButton(b.qt));
  std::size_t def = 0;
  if ((flags & MB_DEFMASK) == MB_DEFBUTTON2) def = 1;
  if ((flags & MB_DEFMASK) == MB_DEFBUTTON3) def = 2;
  if (def < buttons.size()) box.setDefaultButton(buttons[def]);
  const int close = MessageBoxCloseAnswer(flags);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (answers[i] == close) box.setEscapeButton(buttons[i]);

  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] == clicked) return answers[i];
  return close;
}

namespace {

// Qt's own dialog rather than the platform's, so that it behaves alike everywhere and a
// test can find and drive it as the application's modal widget.
bool RunFileDialog(QWidget* owner, const std::string& caption, const std::string& start,
                   const std::string& filter, QFileDialog::FileMode mode,
                   QFileDialog::AcceptMode accept, std::string& chosen) {
  QFileDialog dlg(owner, QStr(caption), QPath(start), QStr(filter));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(mode);
  dlg.setAcceptMode(accept);
  if (mode == QFileDialog::Directory) dlg.setOption(QFileDialog::ShowDirsOnly, true);
  if (dlg.exec() != QDialog::Accepted) return false;
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return false;
  chosen = StdPath(files.front());
  return true;
}

}  // namespace

bool TKstQtDialogs::SelectFolder(QWidget* owner, const std::string& caption,
                                 const std::string& startFolder, std::string& chosen) {
  return RunFileDialog(owner, caption, startFolder, "", QFileDialog::Directory,
                       QFileDialog::AcceptOpen, chosen);
}

bool TKstQtDialogs::OpenFile(QWidget* owner, const std::string& caption,
                             const std::string& startFolder, const std::string& filter,
                             std::string& chosen) {
  return RunFileDialog(owner, caption, startFolder, filter, QFileDialog::ExistingFile,
                       QFileDialog::AcceptOpen, chosen);
}

bool TKstQtDialogs::SaveFile(QWidget* owner, const std::string& caption,
                             const std::string& startPath, const std::string& filter,
                             std::string& chosen) {
  return RunFileDialog(owner, caption, startPath, filter, QFileDialog::AnyFile,
                       QFileDialog::AcceptSave, chosen);
}

// ---- scripted ---------------------------------------------------------------------------

TKstScriptedDialogs::TKstScriptedDialogs() : previous_(SetDialogs(this)) {}

TKstScriptedDialogs::~TKstScriptedDialogs() { SetDialogs(previous_); }

void TKstScriptedDialogs::AnswerMessage(int answer) {
  answers_.push_back({TKind::MessageBox, false, answer, {}});
}
void TKstScriptedDialogs::AnswerFolder(const std::string& folder) {
  answers_.push_back({TKind::SelectFolder, false, 0, folder});
}
void TKstScriptedDialogs::AnswerFile(const std::string& file) {
  // One answer serves either file dialog: a test rarely cares which the code uses.
  answers_.push_back({TKind::OpenFile, false, 0, file});
}
void TKstScriptedDialogs::AnswerCancel(TKind kind) { answers_.push_back({kind, true, 0, {}}); }

std::vector<std::string> TKstScriptedDialogs::Messages() const {
  std::vector<std::string> texts;
  for (const TCall& c : Calls)
    if (c.Kind == TKind::MessageBox) texts.push_back(c.Text);
  return texts;
}

bool TKstScriptedDialogs::Take(TKind kind, TAnswer& answer) {
  const auto fits = [kind](TKind queued) {
    if (queued == kind) return true;
    const auto isFile = [](TKind k) { return k == TKind::OpenFile || k == TKind::SaveFile; };
    return isFile(queued) && isFile(kind);
  };
  if (answers_.empty() || !fits(answers_.front().Kind)) {
    ++Unexpected;
    return false;
  }
  answer = answers_.front();
  answers_.pop_front();
  return true;
}

int TKstScriptedDialogs::MessageBox(QWidget*, const std::string& text,
                                    const std::string& caption, unsigned flags) {
  Calls.push_back({TKind::MessageBox, text, caption, flags, {}});
  TAnswer a;
  if (!Take(TKind::MessageBox, a) || a.Cancel) return MessageBoxCloseAnswer(flags);
  return a.Message;
}

bool TKstScriptedDialogs::PathAnswer(TKind kind, std::string& chosen) {
  TAnswer a;
  if (!Take(kind, a) || a.Cancel) return false;
  chosen = a.Path;
  return true;
}

bool TKstScriptedDialogs::SelectFolder(QWidget*, const std::string& caption,
                                       const std::string& startFolder, std::string& chosen) {
  Calls.push_back({TKind::SelectFolder, caption, startFolder, 0, {}});
  return PathAnswer(TKind::SelectFolder, chosen);
}

bool TKstScriptedDialogs::OpenFile(QWidget*, const std::string& caption,
                                   const std::string& startFolder, const std::string& filter,
                                   std::string& chosen) {
  Calls.push_back({TKind::OpenFile, caption, startFolder, 0, filter});
  return PathAnswer(TKind::OpenFile, chosen);
}

bool TKstScriptedDialogs::SaveFile(QWidget*, const std::string& caption,
                                   const std::string& startPath, const std::string& filter,
                                   std::string& chosen) {
  Calls.push_back({TKind::SaveFile, caption, startPath, 0, filter});
  return PathAnswer(TKind::SaveFile, chosen);
}

}  // namespace kst
