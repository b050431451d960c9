// The Messages page driven through its buttons and fields: new IDs counted from the base,
// one width and one base for all, sorted, replaced and deleted, and its template section.
#include <gtest/gtest.h>

#include "KstQtText.h"
#include "KstW_pagMessages.h"
#include "PagesTestKit.h"

using namespace kst;

namespace {

using TItems = std::vector<std::string>;
std::string Text(const QLineEdit* e) { return StdStr(e->text()); }

// A page with the given base, view and IDs (normalised as a template would leave them).
void Fill(TpagMessages& page, const char* base, bool hexa, const TItems& items) {
  TvltWizModel model(nullptr);
  model.PageSupport.SupportsMessages = true;
  TStringList lines{std::string("Hexa=") + (hexa ? "1" : "0"), "Ignore=0", std::string("Base=") + base};
  std::string list;
  for (const std::string& s : items) list += s + "|";
  lines.Add("List=" + list);
  TKstMethodResult r = smrUnexpectedError;
  page.ApplyTemplate(lines, &model, r);
  ASSERT_EQ(r, smrOk);
}

}  // namespace

TEST(KstWPagMessages, AddCountsUpFromTheBaseInEitherView) {
  TpagMessages page;
  EXPECT_EQ(StdStr(page.labMsgCount->text()), "0  Messages");
  EXPECT_FALSE(page.btnDel->isEnabled());
  EXPECT_FALSE(page.btnReplace->isEnabled());

  struct TCase {
    const char* base;
    bool hexa;
    TItems items;
    TItems afterTwoAdds;
  };
  const std::vector<TCase> cases = {
      {"$D000", true, {}, {"$D001", "$D002"}},
      {"$D000", false, {}, {"53249", "53250"}},
      {"100", false, {"101", "102"}, {"101", "102", "103", "104"}},
      {"100", false, {"102"}, {"101", "102", "103"}},
      {"-100", false, {}, {"-101", "-102"}},
      {"", false, {}, {"1", "2"}},
      {"", true, {}, {"$1", "$2"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("base '") + c.base + "'");
    Fill(page, c.base, c.hexa, c.items);
    page.btnAdd->click();
    page.btnAdd->click();
    EXPECT_EQ(page.Items(), c.afterTwoAdds);
    // The new ID is selected and shown for editing.
    ASSERT_GE(page.lbxMessages->currentRow(), 0);
    EXPECT_EQ(StdStr(page.lbxMessages->currentItem()->text()), Text(page.ediMsgID));
    EXPECT_TRUE(page.btnDel->isEnabled() && page.btnReplace->isEnabled() && page.ediMsgID->isEnabled());
  }
  EXPECT_EQ(StdStr(page.labMsgCount->text()), "2  Messages");

  // The view switches every ID, keeping the selected one selected.
  Fill(page, "$D000", true, {"$D001", "$D002"});
  page.lbxMessages->setCurrentRow(1);
  page.cbxHexa->setChecked(false);
  EXPECT_EQ(page.Items(), (TItems{"53249", "53250"}));
  EXPECT_EQ(page.lbxMessages->currentRow(), 1);
}

TEST(KstWPagMessages, ReplaceAndDeleteKeepOneSortedList) {
  TpagMessages page;
  Fill(page, "0005", false, {"3", "-2", "1", "-10"});
  EXPECT_EQ(page.Items(), (TItems{"-0002", "-0010", "0001", "0003"}));
  // The template selects its first ID, and the selection follows it into the order.
  EXPECT_EQ(page.lbxMessages->currentRow(), 3);
  EXPECT_EQ(Text(page.ediMsgID), "0003");

  // An ID that does not read as one is not applied.
  page.ediMsgID->setText("abc");
  page.btnReplace->click();
  EXPECT_EQ(page.Items(), (TItems{"-0002", "-0010", "0001", "0003"}));
  // A replaced ID takes its place in the order and stays selected.
  page.lbxMessages->setCurrentRow(1);
  page.ediMsgID->setText(" 7 ");
  page.btnReplace->click();
  EXPECT_EQ(page.Items(), (TItems{"-0002", "0001", "0003", "0007"}));
  EXPECT_EQ(page.lbxMessages->currentRow(), 3);
  EXPECT_EQ(Text(page.ediMsgID), "0007");

  page.btnDel->click();  // deleting the last selects the one before
  EXPECT_EQ(page.Items(), (TItems{"-0002", "0001", "0003"}));
  EXPECT_EQ(page.lbxMessages->currentRow(), 2);
  page.lbxMessages->setCurrentRow(0);
  page.btnDel->click();  // deleting the first selects the new first
  EXPECT_EQ(page.lbxMessages->currentRow(), 0);
  page.btnDel->click();
  page.btnDel->click();
  EXPECT_TRUE(page.Items().empty());
  EXPECT_FALSE(page.btnDel->isEnabled() || page.btnReplace->isEnabled() || page.ediMsgID->isEnabled());
  EXPECT_EQ(Text(page.ediMsgID), "");
  EXPECT_EQ(StdStr(page.labMsgCount->text()), "0  Messages");

  // $10 with an empty base in the decimal view shows as 16; one ID is "1  Message".
  Fill(page, "", false, {"5"});
  page.ediMsgID->setText("$10");
  page.btnReplace->click();
  EXPECT_EQ(page.Items(), (TItems{"16"}));
  EXPECT_EQ(StdStr(page.labMsgCount->text()), "1  Message");

  // The base never keeps blanks around it.
  page.ediMsgBase->setText("  $D000 ");
  EXPECT_EQ(Text(page.ediMsgBase), "$D000");
  EXPECT_TRUE(page.Okay());
  EXPECT_EQ(page.OkayAdvice, "");
}

TEST(KstWPagMessages, TheTemplateSectionAndTheModel) {
  TAppliedModel applied;
  applied.Model.PageSupport.SupportsMessages = true;
  TpagMessages page;
  TKstMethodResult r = smrUnexpectedError;
  // Duplicates in both spellings, a sign, a stray text: normalised on the way in.
  page.ApplyTemplate(TStringList{"Hexa=1", "Ignore=1", "Base= $D000", "List=53250|$D001|junk|-1|$D001|"},
                     &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(page.Items(), (TItems{"-$0001", "$D001", "$D001", "$D002"}));
  EXPECT_TRUE(page.cbxHexa->isChecked());
  EXPECT_TRUE(page.cbxIgnore->isChecked());
  EXPECT_EQ(Text(page.ediMsgBase), "$D000");

  // The same ID twice is not accepted: the second one is selected for a change.
  page.show();
  EXPECT_FALSE(page.Okay());
  EXPECT_EQ(page.OkayAdvice, "Message ID $D001 is listed more than once.");
  EXPECT_EQ(page.lbxMessages->currentRow(), 2);
  EXPECT_EQ(page.focusWidget(), page.lbxMessages);

  TStringList lines;
  page.MakeTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(lines.ToVector(),
            (std::vector<std::string>{"Hexa=1", "Ignore=1", "Base=$D000", "List=-$0001|$D001|$D001|$D002"}));

  // The model's expected messages come as the model lists them, not yet normalised.
  applied.Info.ExpectedMessages = TStringList{"53249", "$D002"};
  page.cbxIgnore->setChecked(false);
  page.ApplyModel(&applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(page.Items(), (TItems{"53249", "$D002"}));
  EXPECT_TRUE(page.cbxIgnore->isChecked());
  EXPECT_EQ(page.lbxMessages->currentRow(), -1);
  EXPECT_EQ(StdStr(page.labMsgCount->text()), "2  Messages");
  EXPECT_EQ(Text(page.ediMsgBase), "$D000");

  // A model without messages empties the list and leaves the template unread.
  applied.Model.PageSupport.SupportsMessages = false;
  page.ApplyTemplate(lines, &applied.Model, r);
  EXPECT_FALSE(r.Success);
  EXPECT_TRUE(page.Items().empty());
  EXPECT_EQ(StdStr(page.labMsgCount->text()), "0  Messages");
}
