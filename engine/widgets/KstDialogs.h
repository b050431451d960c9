// The dialog seam: every message box, folder dialog and file dialog of the tool set goes
// through one interface. The program runs with the Qt implementation; a test installs a
// scripted one (TKstScriptedDialogs) so that no test ever waits on a modal window.
#pragma once

#include <deque>
#include <string>
#include <vector>

class QWidget;

namespace kst {

// Message box flags and answers, with the values a Windows message box uses, so that code
// written against them keeps its meaning.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
// Yes and Abort (a type of the tool set's own: "resume or stop this task?").
inline constexpr unsigned MB_YESABORT = 0x7;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answer a box gives when it is dismissed without a choice (Escape, the close
// button): Cancel where there is one, else No, else OK for a single OK button, else the
// first button (Abort of Abort/Retry/Ignore, Yes of Yes/Abort: the task goes on).
int MessageBoxCloseAnswer(unsigned flags);
// The buttons a box of these flags shows, as answers, in order.
std::vector<int> MessageBoxAnswers(unsigned flags);

class TKstDialogs {
 public:
  virtual ~TKstDialogs();
  // Shows a modal message box; returns the answer (IDOK, IDYES ...).
  virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                         unsigned flags) = 0;
  // Lets the user choose a folder, starting at startFolder. False when cancelled.
  virtual bool SelectFolder(QWidget* owner, const std::string& caption,
                            const std::string& startFolder, std::string& chosen) = 0;
  // Lets the user choose an existing file, starting in startFolder; filter in the Qt form
  // "Bitmaps (*.bmp);;All files (*)". False when cancelled.
  virtual bool OpenFile(QWidget* owner, const std::string& caption,
                        const std::string& startFolder, const std::string& filter,
                        std::string& chosen) = 0;
  // Lets the user name a file to write, starting at startPath. False when cancelled.
  virtual bool SaveFile(QWidget* owner, const std::string& caption, const std::string& startPath,
                        const std::string& filter, std::string& chosen) = 0;
};

// The dialogs in use: the installed ones, else the Qt implementation.
TKstDialogs& Dialogs();
// Installs dialogs (not owned); nullptr goes back to the Qt implementation. Returns the
// ones installed before, or nullptr when the Qt implementation was in use.
TKstDialogs* SetDialogs(TKstDialogs* dialogs);

// Shorthand: a message box with an OK button, captioned with the application's name.
void ShowMessage(const std::string& text);

// The Qt implementation: QMessageBox and QFileDialog (Qt's own dialogs, so that they
// behave the same on every platform and can be driven in tests).
class TKstQtDialogs : public TKstDialogs {
 public:
  int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                 unsigned flags) override;
  bool SelectFolder(QWidget* owner, const std::string& caption, const std::string& startFolder,
                    std::string& chosen) override;
  bool OpenFile(QWidget* owner, const std::string& caption, const std::string& startFolder,
                const std::string& filter, std::string& chosen) override;
  bool SaveFile(QWidget* owner, const std::string& caption, const std::string& startPath,
                const std::string& filter, std::string& chosen) override;
};

// Scripted dialogs for tests: every call is recorded; answers are taken from a queue in
// order. A call with no answer queued (or an answer of the wrong kind) gets the
// dismissal answer (cancel) and is counted in Unexpected, so a test can assert that no
// dialog it did not plan for appeared. Installs itself on construction and restores the
// previous dialogs on destruction.
class TKstScriptedDialogs : public TKstDialogs {
 public:
  enum class TKind { MessageBox, SelectFolder, OpenFile, SaveFile };
  struct TCall {
    TKind Kind;
    std::string Text;     // message text, or the dialog caption
    std::string Caption;  // box caption, or the start folder / path
    unsigned Flags = 0;   // message box flags
    std::string Filter;
  };

  TKstScriptedDialogs();
  ~TKstScriptedDialogs() override;
  TKstScriptedDialogs(const TKstScriptedDialogs&) = delete;
  TKstScriptedDialogs& operator=(const TKstScriptedDialogs&) = delete;

  void AnswerMessage(int answer);                // the next message box returns answer
  void AnswerFolder(const std::string& folder);  // the next folder dialog chooses folder
  void AnswerFile(const std::string& file);      // the next file dialog chooses file
  void AnswerCancel(TKind kind);                 // the next dialog of this kind is cancelled

  std::vector<TCall> Calls;
  int Unexpected = 0;
  // Texts of the message boxes shown, in order.
  std::vector<std::string> Messages() const;

  int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                 unsigned flags) override;
  bool SelectFolder(QWidget* owner, const std::string& caption, const std::string& startFolder,
                    std::string& chosen) override;
  bool OpenFile(QWidget* owner, const std::string& caption, const std::string& startFolder,
                const std::string& filter, std::string& chosen) override;
  bool SaveFile(QWidget* owner, const std::string& caption, const std::string& startPath,
                const std::string& filter, std::string& chosen) override;

 private:
  struct TAnswer {
    TKind Kind;
    bool Cancel = false;
    int Message = 0;
    std::string Path;
  };
  bool Take(TKind kind, TAnswer& answer);
  bool PathAnswer(TKind kind, std::string& chosen);
  std::deque<TAnswer> answers_;
  TKstDialogs* previous_ = nullptr;
};

}  // namespace kst
