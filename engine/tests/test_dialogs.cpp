// The dialog seam: the scripted dialogs tests rely on, and the Qt implementation driven
// for real on the offscreen platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "KstDialogs.h"
#include "KstQtText.h"
#include "KstTestApp.h"

using namespace kst;

namespace {

// Runs action on the application's modal widget as soon as one is shown.
void WhenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action]() {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(w);
    }
  });
  timer->start();
}

QPushButton* ButtonOf(QMessageBox* box, QMessageBox::StandardButton which) {
  return qobject_cast<QPushButton*>(box->button(which));
}

}  // namespace

TEST(Dialogs, ButtonsAndDismissalAnswerFollowTheBoxType) {
  struct Case {
    unsigned flags;
    std::vector<int> answers;
    int close;
  } cases[] = {
      {MB_OK | MB_ICONERROR, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
      {MB_YESABORT | MB_ICONQUESTION, {IDYES, IDABORT}, IDYES},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxAnswers(c.flags), c.answers) << c.flags;
    EXPECT_EQ(MessageBoxCloseAnswer(c.flags), c.close) << c.flags;
  }
}

TEST(Dialogs, ScriptedAnswersInOrderAndCountsWhatWasNotPlanned) {
  TKstScriptedDialogs script;
  EXPECT_EQ(&Dialogs(), &script);
  script.AnswerMessage(IDNO);
  script.AnswerFolder("/tmp/out");
  script.AnswerFile("/tmp/pic.bmp");
  script.AnswerCancel(TKstScriptedDialogs::TKind::OpenFile);

  EXPECT_EQ(Dialogs().MessageBox(nullptr, "Overwrite?", "Kestrel", MB_YESNO), IDNO);
  std::string chosen;
  EXPECT_TRUE(Dialogs().SelectFolder(nullptr, "Output", "/home", chosen));
  EXPECT_EQ(chosen, "/tmp/out");
  EXPECT_TRUE(Dialogs().OpenFile(nullptr, "Bitmap", "/tmp", "Bitmaps (*.bmp)", chosen));
  EXPECT_EQ(chosen, "/tmp/pic.bmp");
  chosen = "unchanged";
  EXPECT_FALSE(Dialogs().OpenFile(nullptr, "Bitmap", "/tmp", "", chosen));
  EXPECT_EQ(chosen, "unchanged");
  EXPECT_EQ(script.Unexpected, 0);

  // Nothing queued: the box is dismissed (Cancel where there is one) and counted.
  EXPECT_EQ(Dialogs().MessageBox(nullptr, "Sure?", "Kestrel", MB_YESNOCANCEL), IDCANCEL);
  // A queued answer of another kind is not taken by the wrong dialog.
  script.AnswerFolder("/x");
  EXPECT_EQ(Dialogs().MessageBox(nullptr, "Busy", "Kestrel", MB_OK), IDOK);
  EXPECT_EQ(script.Unexpected, 2);
  EXPECT_TRUE(Dialogs().SelectFolder(nullptr, "", "", chosen));

  ASSERT_EQ(script.Calls.size(), 7u);
  EXPECT_EQ(script.Calls[0].Text, "Overwrite?");
  EXPECT_EQ(script.Calls[0].Flags, MB_YESNO);
  EXPECT_EQ(script.Calls[1].Caption, "/home");
  EXPECT_EQ(script.Calls[2].Filter, "Bitmaps (*.bmp)");
  EXPECT_EQ(script.Messages(), (std::vector<std::string>{"Overwrite?", "Sure?", "Busy"}));
}

TEST(Dialogs, ScriptedDialogsNestAndRestoreTheDialogsBefore) {
  TKstDialogs* before = &Dialogs();
  {
    TKstScriptedDialogs outer;
    {
      TKstScriptedDialogs inner;
      EXPECT_EQ(&Dialogs(), &inner);
    }
    EXPECT_EQ(&Dialogs(), &outer);
  }
  EXPECT_EQ(&Dialogs(), before);
  EXPECT_NE(dynamic_cast<TKstQtDialogs*>(before), nullptr);
}

TEST(QtDialogs, MessageBoxShowsTextAndReturnsTheButtonClicked) {
  TestApp();
  TKstQtDialogs qt;
  QString seenText, seenTitle;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    seenText = box->text();
    seenTitle = box->windowTitle();
    EXPECT_EQ(box->defaultButton(), ButtonOf(box, QMessageBox::No));
    ButtonOf(box, QMessageBox::No)->click();
  });
  EXPECT_EQ(qt.MessageBox(nullptr, " Kestrel Desktop is busy. ", "Kestrel",
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2),
            IDNO);
  EXPECT_EQ(seenText, " Kestrel Desktop is busy. ");
  EXPECT_EQ(seenTitle, "Kestrel");

  // Closed without a choice: the Cancel answer.
  WhenModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->reject(); });
  EXPECT_EQ(qt.MessageBox(nullptr, "Go on?", "Kestrel", MB_OKCANCEL), IDCANCEL);
}

TEST(QtDialogs, FolderAndFileDialogsStartWhereAskedAndReturnTheChoice) {
  TestApp();
  TKstQtDialogs qt;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QDir(tmp.path()).mkdir("Out");
  const std::string file = StdPath(tmp.path()) + "/menu.bmp";
  { QFile f(QPath(file)); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("BM"); }

  QString startDir;
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    startDir = dlg->directory().absolutePath();
    dlg->selectFile(tmp.path() + "/Out");
    QMetaObject::invokeMethod(dlg, "accept");
  });
  std::string chosen;
  EXPECT_TRUE(qt.SelectFolder(nullptr, "Output Directory", StdPath(tmp.path()), chosen));
  EXPECT_EQ(startDir, tmp.path());
  EXPECT_EQ(chosen, StdPath(tmp.path()) + "/Out");

  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->selectFile(QPath(file));
    QMetaObject::invokeMethod(dlg, "accept");
  });
  EXPECT_TRUE(qt.OpenFile(nullptr, "Bitmap", StdPath(tmp.path()), "Bitmaps (*.bmp)", chosen));
  EXPECT_EQ(chosen, file);

  WhenModal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
  chosen = "kept";
  EXPECT_FALSE(qt.OpenFile(nullptr, "Bitmap", StdPath(tmp.path()), "", chosen));
  EXPECT_EQ(chosen, "kept");
}
