// The Commands page as a developer uses it: commands and parameters added, named and
// deleted, the event name following the name, parameter types and receivers, bitmaps from
// real files (refused ones with their advice), refusals selecting what they name, and the
// template section and the model's built-in commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>

#include "BitmapTestFile.h"
#include "EngineTestUtil.h"
#include "KstColors.h"
#include "KstDialogs.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_PageKit.h"
#include "KstW_pagCommands.h"
#include "PagesTestKit.h"

using namespace kst;
using kst::test::BmpFile;
using kst::test::TempDir;

namespace {

std::string Text(const QLineEdit* e) { return StdStr(e->text()); }

std::vector<std::string> Items(const QListWidget* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->count(); ++i) out.push_back(StdStr(l->item(i)->text()));
  return out;
}

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The page shown in an active window, so that the name field can hold the focus.
void ShowActive(QWidget& page) {
  page.show();
  page.activateWindow();
  QApplication::setActiveWindow(&page);
  QCoreApplication::processEvents();
}

}  // namespace

// Each add appends a default CommandN and selects it. The count label reads "0  Commands", "1
// Command" or "2  Parameters", with two spaces and a plural except for one. Name and parameter
// controls stay disabled until something is selected.
TEST(KstWPagCommands, CommandsAndParametersAreAddedNamedAndDeleted) {
  TpagCommands page;
  EXPECT_EQ(StdStr(page.labCmdCount->text()), "0  Commands");
  EXPECT_EQ(StdStr(page.labPamCount->text()), "0  Parameters");
  EXPECT_FALSE(page.ediCmdName->isEnabled());
  EXPECT_FALSE(page.btnAddPam->isEnabled());
  // The type combo is expected to hold 17 entries, with index 12 reading " Currency" including its
  // leading space; later steps rely on that index.
  EXPECT_EQ(page.cboPamType->count(), 17);
  EXPECT_EQ(StdStr(page.cboPamType->itemText(12)), " Currency");

  page.btnAddCmd->click();
  EXPECT_EQ(Items(page.lbxCommands), (std::vector<std::string>{"Command1"}));
  EXPECT_EQ(StdStr(page.labCmdCount->text()), "1  Command");
  EXPECT_EQ(Text(page.ediCmdEvent), "Command1");
  EXPECT_EQ(page.CurrentCmd()->Event, "Command1");
  page.btnAddCmd->click();
  // setText is not typing, so only the list entry follows the trimmed name. The next add then gets
  // the default Command2, freed by this rename, although this command's event is still Command2.
  page.ediCmdName->setText(" command3 ");  // trimmed into the list; the event stays
  EXPECT_EQ(Items(page.lbxCommands), (std::vector<std::string>{"Command1", "command3"}));
  EXPECT_EQ(page.CurrentCmd()->Event, "Command2");
  page.btnAddCmd->click();
  EXPECT_EQ(Items(page.lbxCommands), (std::vector<std::string>{"Command1", "command3", "Command2"}));
  // The newly added command becomes current, here at row 2.
  EXPECT_EQ(page.CurrentCmdIndex(), 2);

  // Parameters of the selected command.
  page.btnAddPam->click();
  page.btnAddPam->click();
  EXPECT_EQ(Items(page.lbxParams), (std::vector<std::string>{"Param1", "Param2"}));
  EXPECT_EQ(StdStr(page.labPamCount->text()), "2  Parameters");
  EXPECT_EQ(page.cboPamType->currentIndex(), 0);
  EXPECT_TRUE(page.cbxPamIsReceiver->isEnabled());
  page.cbxPamIsReceiver->setChecked(true);
  EXPECT_TRUE(page.CurrentPam()->PamIsReceiver);
  // Choosing Currency disables the receiver box and clears the mark both on screen and in the
  // parameter's own PamIsReceiver.
  page.cboPamType->setCurrentIndex(12);  // Currency cannot be a receiver
  EXPECT_EQ(page.CurrentPam()->PamType, 12);
  EXPECT_FALSE(page.cbxPamIsReceiver->isEnabled());
  EXPECT_FALSE(page.cbxPamIsReceiver->isChecked());
  EXPECT_FALSE(page.CurrentPam()->PamIsReceiver);
  page.ediPamName->setText(" Amount ");
  EXPECT_EQ(Items(page.lbxParams), (std::vector<std::string>{"Param1", "Amount"}));
  // Deleting row 0 of two leaves "Amount" selected at index 0, and its type 12 is shown again.
  page.lbxParams->setCurrentRow(0);
  page.btnDelPam->click();
  EXPECT_EQ(Items(page.lbxParams), (std::vector<std::string>{"Amount"}));
  EXPECT_EQ(page.CurrentPamIndex(), 0);
  EXPECT_EQ(page.cboPamType->currentIndex(), 12);

  // Another command shows its own (empty) parameters; coming back shows these again.
  page.lbxCommands->setCurrentRow(0);
  // Command1 has no parameters, so the parameter editors, the type combo among them, are disabled.
  EXPECT_EQ(page.lbxParams->count(), 0);
  EXPECT_FALSE(page.cboPamType->isEnabled());
  page.lbxCommands->setCurrentRow(2);
  EXPECT_EQ(Items(page.lbxParams), (std::vector<std::string>{"Amount"}));

  // Deleting the first of three selects the new first; deleting the last empties it all.
  page.lbxCommands->setCurrentRow(0);
  // After deleting row 0 the new first row is selected and its name is loaded into the editor.
  page.btnDelCmd->click();
  EXPECT_EQ(Items(page.lbxCommands), (std::vector<std::string>{"command3", "Command2"}));
  EXPECT_EQ(page.lbxCommands->currentRow(), 0);
  EXPECT_EQ(Text(page.ediCmdName), "command3");
  // Each delete removes the current command, so two more clicks empty the list. With nothing
  // selected CurrentCmd is null, the fields are blank and disabled, and Delete is disabled.
  page.btnDelCmd->click();
  page.btnDelCmd->click();
  EXPECT_EQ(page.lbxCommands->count(), 0);
  EXPECT_EQ(page.CurrentCmd(), nullptr);
  EXPECT_EQ(Text(page.ediCmdName) + Text(page.ediCmdEvent), "");
  EXPECT_FALSE(page.ediCmdName->isEnabled());
  EXPECT_FALSE(page.btnDelCmd->isEnabled());
  EXPECT_EQ(StdStr(page.labCmdCount->text()), "0  Commands");
}

// Typing needs keyboard focus, hence the active window and the hard ASSERT before any key goes in.
TEST(KstWPagCommands, TheEventNameFollowsTheNameWhileItIsStillTheName) {
  TpagCommands page;
  ShowActive(page);
  page.btnAddCmd->click();
  page.ediCmdName->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(page.ediCmdName->hasFocus());
  // Moves the cursor to the end without selecting, so the typed letters append instead of
  // replacing the name.
  page.ediCmdName->end(false);
  Type(page.ediCmdName, "Open");
  EXPECT_EQ(Text(page.ediCmdEvent), "Command1Open");
  EXPECT_EQ(page.CurrentCmd()->Event, "Command1Open");
  // A real Backspace key press. The name loses a letter but the event keeps "Command1Open": the
  // event grows with typing and never shrinks.
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(page.ediCmdName, &back);
  EXPECT_EQ(Text(page.ediCmdName), "Command1Ope");
  EXPECT_EQ(Text(page.ediCmdEvent), "Command1Open");  // never shortened
  // Once the event differs from the name it stops following. Typing "n" makes the name
  // "Command1Open", yet the event remains "DoIt".
  page.ediCmdEvent->setText("DoIt");
  page.ediCmdName->setFocus();
  Type(page.ediCmdName, "n");
  EXPECT_EQ(Text(page.ediCmdName), "Command1Open");
  EXPECT_EQ(page.CurrentCmd()->Event, "DoIt");
  // An emptied event name takes the name again.
  page.ediCmdEvent->clear();
  page.ediCmdName->setFocus();
  // After the event was cleared, one typed letter copies the whole name, "Command1OpenX", into it.
  Type(page.ediCmdName, "X");
  EXPECT_EQ(Text(page.ediCmdEvent), "Command1OpenX");
}

TEST(KstWPagCommands, BitmapsAreTakenFromBmpFilesOnlyAndRefusalsSayWhy) {
  TempDir dir;
  // KESTREL_ROOT points at the temp folder; the cases below expect "%RootPath%" to resolve to it.
  test::ScopedEnv root("KESTREL_ROOT", dir.str());
  Write(dir / "bmp/open.bmp", BmpFile(16, 16));
  Write(dir / "bmp/SAVE.BMP", BmpFile(8, 8));
  Write(dir / "bmp/picture.png", BmpFile(16, 16));
  Write(dir / "bmp/text.bmp", "no bitmap at all");
  // A 4000 by 4 file, which the cases expect to be refused as too large.
  Write(dir / "bmp/wide.bmp", BmpFile(4000, 4, false));
  Write(dir / "tpl/logo.bmp", BmpFile(24, 24));
  TDockedWizard wizard;
  // CurrentTemplate points at this local object and is reset to nullptr at the end of the test,
  // before the object goes out of scope.
  TTemplateInfo applied;  // the template whose folder "%TemplateFolder%" names
  applied.Folder = dir / "tpl";
  wizard.Applied.Catalog->CurrentTemplate = &applied;
  TpagCommands page;
  page.btnAddCmd->click();
  struct TCase {
    std::string typed;
    bool taken;
    std::string adviceStart;
  };
  // Each case gives the typed text, whether the bitmap is taken, and the start of the advice.
  // Upper-case ".BMP" is taken. "%TemplateFolder%logo.bmp" joins with no slash and resolves into
  // tpl. An empty entry is refused as not a ".bmp", with empty quotes.
  const std::vector<TCase> cases = {
      {"%RootPath%/bmp/open.bmp", true, "Set up any commands"},
      {dir / "bmp/SAVE.BMP", true, "Set up any commands"},
      {"%TemplateFolder%logo.bmp", true, "Set up any commands"},
      {dir / "bmp/picture.png", false, "The bitmap must be a \".bmp\" file: \"" + (dir / "bmp/picture.png")},
      {"%RootPath%/bmp/missing.bmp", false, "Bitmap file not found: \"" + (dir / "bmp/missing.bmp")},
      {dir / "bmp/text.bmp", false, "Not a valid bitmap: \""},
      {dir / "bmp/wide.bmp", false, "Bitmap is too large: \""},
      {"", false, "The bitmap must be a \".bmp\" file: \"\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    page.ediCmdBitmap->setText(QStr(c.typed));
    page.btnApplyBmp->click();
    // BitmapName keeps the typed text even when the file is refused; only the bitmap data, preview
    // and list icon depend on acceptance.
    EXPECT_EQ(page.CurrentCmd()->BitmapName, c.typed);
    EXPECT_EQ(!page.CurrentCmd()->Bitmap.Data.empty(), c.taken);
    EXPECT_EQ(!page.imgCmdBitmap->pixmap().isNull(), c.taken);
    EXPECT_EQ(!page.lbxCommands->item(0)->icon().isNull(), c.taken);  // shown in the list too
    // rfind with position 0 can only match at the start, so this checks that the advice begins
    // with the expected text.
    EXPECT_EQ(wizard.AdviceText().rfind(c.adviceStart, 0), 0u) << wizard.AdviceText();
  }

  // Browsing: a file that is no ".bmp" changes nothing; a bitmap is applied at once.
  TKstScriptedDialogs dialogs;
  // Applying open.bmp first gives the browse dialog a starting folder, and it leaves a 16-wide
  // bitmap that the refused pick must not replace.
  page.ediCmdBitmap->setText(QStr(dir / "bmp/open.bmp"));
  page.btnApplyBmp->click();
  dialogs.AnswerFile(dir / "bmp/picture.png");
  page.btnBrowseBmp->click();
  EXPECT_EQ(Text(page.ediCmdBitmap), dir / "bmp/open.bmp");
  EXPECT_EQ(page.CurrentCmd()->Bitmap.Width, 16);
  dialogs.AnswerFile(dir / "bmp/SAVE.BMP");
  page.btnBrowseBmp->click();
  EXPECT_EQ(page.CurrentCmd()->BitmapName, dir / "bmp/SAVE.BMP");
  EXPECT_EQ(page.CurrentCmd()->Bitmap.Width, 8);
  // Exactly two dialogs were shown: the first is expected to record the bmp folder, and no
  // unscripted dialog appeared.
  ASSERT_EQ(dialogs.Calls.size(), 2u);
  EXPECT_EQ(dialogs.Calls[0].Caption, dir / "bmp");  // starts in the current bitmap's folder
  EXPECT_EQ(dialogs.Unexpected, 0);

  // Selection shows a named file without taking it; Clear forgets both.
  page.btnAddCmd->click();
  // The text is set on the new command at row 1. Leaving that row and coming back shows a preview
  // from the name, but no bitmap data is stored until Apply.
  page.ediCmdBitmap->setText("%RootPath%/bmp/open.bmp");
  page.lbxCommands->setCurrentRow(0);
  page.lbxCommands->setCurrentRow(1);
  EXPECT_FALSE(page.imgCmdBitmap->pixmap().isNull());
  EXPECT_TRUE(page.CurrentCmd()->Bitmap.Data.empty());
  page.lbxCommands->setCurrentRow(0);
  // Clear acts on row 0, which holds SAVE.BMP, and resets both its name and its data.
  page.btnClearBitmap->click();
  EXPECT_EQ(page.CurrentCmd()->BitmapName, "");
  EXPECT_TRUE(page.CurrentCmd()->Bitmap.Data.empty());
  EXPECT_TRUE(page.imgCmdBitmap->pixmap().isNull());
  wizard.Applied.Catalog->CurrentTemplate = nullptr;
}

// ShowActive is needed so that focusWidget can report where a refusal puts the focus.
TEST(KstWPagCommands, RefusalsSelectTheCommandAndParameterTheyName) {
  TpagCommands page;
  ShowActive(page);
  page.btnAddCmd->click();
  page.btnAddCmd->click();
  page.btnAddPam->click();
  page.btnAddPam->click();
  // "2nd" is invalid for parameter index 1 of command index 1. Selecting row 0 first shows that
  // Okay moves the selection to the offending command and parameter itself, numbering both from
  // zero in its advice.
  page.ediPamName->setText("2nd");
  page.lbxCommands->setCurrentRow(0);
  EXPECT_FALSE(page.Okay());
  EXPECT_EQ(page.OkayAdvice,
            "Parameter #1 name \"2nd\" (of Command #1 name \"Command2\") is not a valid Pascal identifier.");
  EXPECT_EQ(page.lbxCommands->currentRow(), 1);
  EXPECT_EQ(page.lbxParams->currentRow(), 1);
  EXPECT_EQ(page.focusWidget(), page.ediPamName);
  page.ediPamName->setText("Second");

  struct TCase {
    const char* name;
    const char* event;
    const char* advice;
  };
  const TCase cases[] = {
      {"Begin", "Go", "Cannot use a Delphi reserved word as the Command name: \"Begin\""},
      {"TForm", "Go", "Command #0 name \"TForm\" points to a reserved identifier.\""},
      {"Go Now", "Go", "Command #0 name \"Go Now\" is not a valid Pascal identifier."},
      {"Go", "2go", "Command #0 event name \"2go\" is not a valid Pascal identifier."},
      {"Go", "Go", ""},
  };
  for (const TCase& c : cases) {
    // Both commands get the same name. Row 1's event stays Command2 because the name is not typed.
    // The advice always names Command #0, so the first failing command is reported, and the final
    // "Go" case still expects acceptance with duplicate names.
    page.lbxCommands->setCurrentRow(1);
    page.ediCmdName->setText(c.name);  // not typed: the event stays
    page.lbxCommands->setCurrentRow(0);
    page.ediCmdName->setText(c.name);
    page.ediCmdEvent->setText(c.event);
    // Row 1 is selected before each check so that a refusal is seen to move the selection back to
    // row 0.
    page.lbxCommands->setCurrentRow(1);
    EXPECT_EQ(page.Okay(), *c.advice == '\0') << c.name;
    EXPECT_EQ(page.OkayAdvice, c.advice);
    if (*c.advice) {
      EXPECT_EQ(page.lbxCommands->currentRow(), 0) << c.name;
      EXPECT_EQ(page.focusWidget(), page.ediCmdName) << c.name;
    }
  }
}

TEST(KstWPagCommands, TemplateAndModelFillTheLists) {
  TempDir dir;
  test::ScopedEnv root("KESTREL_ROOT", dir.str());
  Write(dir / "open.bmp", BmpFile(16, 16));
  TAppliedModel applied;
  applied.Model.PageSupport.SupportsCommands = true;
  TpagCommands page;
  // r starts as an error, so smrOk afterwards shows that ApplyTemplate set it.
  TKstMethodResult r = smrUnexpectedError;
  // Hints store line breaks as '|', which the memo shows as CRLF and MakeTemplate writes back.
  // PamType "x" is not a number and falls back to index 0. gone.bmp does not exist, so that
  // command keeps its name but gets no bitmap.
  page.ApplyTemplate(TStringList{"Names=Open|Close|Paint", "Cmds.0.BitmapName=%RootPath%/open.bmp",
                                 "Cmds.0.Event=DoOpen", "Cmds.0.Hint=Opens|a file", "Cmds.0.CheckPamType=1",
                                 "Cmds.0.Pams.Names=FileName", "Cmds.0.Pams.0.PamType=x",
                                 "Cmds.0.Pams.0.PamIsReceiver=1", "Cmds.1.BitmapName=%RootPath%/gone.bmp",
                                 "Cmds.1.Event=Close", "Cmds.2.Event=Paint"},
                     &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Items(page.lbxCommands), (std::vector<std::string>{"Open", "Close", "Paint"}));
  EXPECT_EQ(page.lbxCommands->currentRow(), 0);
  EXPECT_EQ(Text(page.ediCmdEvent), "DoOpen");
  EXPECT_EQ(MemoText(page.mmoCmdHint), "Opens\r\na file");
  EXPECT_TRUE(page.cbxCheckPamType->isChecked());
  EXPECT_EQ(page.CurrentCmd()->Bitmap.Width, 16);
  EXPECT_EQ(page.cboPamType->currentIndex(), 0);  // not a number: Integer
  EXPECT_TRUE(page.cbxPamIsReceiver->isChecked());
  page.lbxCommands->setCurrentRow(1);
  EXPECT_TRUE(page.CurrentCmd()->Bitmap.Data.empty());  // a missing file leaves none
  EXPECT_EQ(Text(page.ediCmdBitmap), "%RootPath%/gone.bmp");

  TStringList lines;
  page.MakeTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(lines.Values("Names"), "Open|Close|Paint");
  EXPECT_EQ(lines.Values("Cmds.0.Pams.0.PamIsReceiver"), "1");
  EXPECT_EQ(lines.Values("Cmds.0.Hint"), "Opens|a file");
  // A command without parameters writes no Pams.Names line.
  EXPECT_FALSE(lines.HasName("Cmds.1.Pams.Names"));

  // The model's own commands: built-in while at their place under the model's handler.
  TvltCommand about;
  about.Name = "About";
  about.Event = "kst About";
  about.Caption = "About...";
  // Type index 7 given here is the index the combo is expected to show when this parameter is
  // selected.
  about.Params = {{"Owner", 7, "ptObject"}};
  applied.Info.Commands = {about};
  // ApplyModel replaces the template's three commands with the model's one, with no row selected.
  page.ApplyModel(&applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Items(page.lbxCommands), (std::vector<std::string>{"About"}));
  EXPECT_EQ(page.lbxCommands->currentRow(), -1);
  EXPECT_TRUE(page.Okay()) << page.OkayAdvice;  // the model's handler name is not checked
  page.lbxCommands->setCurrentRow(0);
  // A built-in command shows its marker and pre-event labels and locks the event field read-only
  // and grayed; an ordinary command added beside it unlocks the field again.
  EXPECT_TRUE(page.labBuiltInCmd->isVisibleTo(&page));
  EXPECT_TRUE(page.labPreEvent->isVisibleTo(&page));
  EXPECT_TRUE(page.ediCmdEvent->isReadOnly() && IsGrayed(page.ediCmdEvent));
  EXPECT_EQ(QColorToTColor(page.labCmdEvent->palette().color(QPalette::WindowText)), GrayedTextColor);
  EXPECT_EQ(page.cboPamType->currentIndex(), 7);
  page.btnAddCmd->click();  // an ordinary command beside it
  EXPECT_FALSE(page.labBuiltInCmd->isVisibleTo(&page));
  EXPECT_FALSE(page.ediCmdEvent->isReadOnly());

  // A model without commands empties the page.
  applied.Model.PageSupport.SupportsCommands = false;
  // r is reset to smrOk so the failure below can only come from ApplyTemplate refusing a model
  // without commands.
  r = smrOk;
  page.ApplyTemplate(TStringList{"Names=Open"}, &applied.Model, r);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(page.lbxCommands->count(), 0);
  lines.Clear();
  page.MakeTemplate(lines, &applied.Model, r);
  // With commands unsupported MakeTemplate writes no lines at all.
  EXPECT_EQ(lines.Count(), 0);
}
