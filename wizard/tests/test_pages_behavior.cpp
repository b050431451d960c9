// The Behavior page: the live instance indicator, its refusal, the allocation buttons in
// the template, and the model's lock on MaxInstances.
#include <gtest/gtest.h>

#include "KstColors.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_PageKit.h"
#include "KstW_pagBehavior.h"
#include "PagesTestKit.h"

using namespace kst;

namespace {

std::string Text(const QLineEdit* e) { return StdStr(e->text()); }
std::string Caption(const QLabel* l) { return StdStr(l->text()); }

int CheckedTag(const TpagBehavior& p) {
  int tag = -1, checked = 0;
  for (QRadioButton* r : {p.radUndefined, p.radResident, p.radTransient, p.radMixed})
    if (r->isChecked()) {
      tag = TagOf(r);
      ++checked;
    }
  return checked == 1 ? tag : -2;  // exactly one is ever checked
}

}  // namespace

TEST(KstWPagBehavior, StartsUndefinedAndTheIndicatorFollowsTheField) {
  TpagBehavior page;
  EXPECT_EQ(CheckedTag(page), 0);
  EXPECT_EQ(Text(page.ediMaxInstances), "");
  EXPECT_EQ(Caption(page.labSingleMulti), "(Multi-Instance)");
  const std::pair<const char*, const char*> cases[] = {
      {"1", " SingleInstance"}, {"01", " SingleInstance"}, {"0", " MultiInstance"},
      {"12", " MultiInstance"}, {"abc", " MultiInstance"}, {" 1 ", " SingleInstance"}};
  for (const auto& [text, caption] : cases) {
    page.ediMaxInstances->clear();
    Type(page.ediMaxInstances, text);
    EXPECT_EQ(Caption(page.labSingleMulti), caption) << text;
  }
}

TEST(KstWPagBehavior, OkayAcceptsUnsignedWholeNumbersOnly) {
  TpagBehavior page;
  page.show();
  struct TCase {
    const char* text;
    bool ok;
    const char* after;
  };
  const TCase cases[] = {{"", true, "0"}, {" 3 ", true, "3"}, {"01", true, "01"}, {"-1", false, "-1"},
                         {"abc", false, "abc"}, {"4294967296", false, "4294967296"}};
  for (const TCase& c : cases) {
    page.ediMaxInstances->setText(c.text);
    page.setFocus();
    EXPECT_EQ(page.Okay(), c.ok) << c.text;
    EXPECT_EQ(page.OkayAdvice, c.ok ? "" : "MaxInstances must hold an unsigned integer value.") << c.text;
    EXPECT_EQ(Text(page.ediMaxInstances), c.after) << c.text;
    if (!c.ok) {
      EXPECT_EQ(page.focusWidget(), page.ediMaxInstances) << c.text;
    }
  }
  page.ediMaxInstances->setText("");
  EXPECT_TRUE(page.Okay());
  EXPECT_EQ(Caption(page.labSingleMulti), " MultiInstance");  // the blank became "0"
}

TEST(KstWPagBehavior, TheTemplateSetsTheButtonsTheFieldsAndTheLock) {
  TAppliedModel applied;
  applied.Model.PageSupport.SupportsMultiInstance = true;
  TpagBehavior page;
  const std::pair<const char*, int> allocations[] = {{"2", 2}, {"3", 3}, {"7", 0}, {"-2", 0}, {"x", 0}, {"1", 1}};
  for (const auto& [value, tag] : allocations) {
    TKstMethodResult r = smrUnexpectedError;
    page.ApplyTemplate(TStringList{std::string("ExtraInfo.Allocation=") + value, "MaxInstances=5",
                                   "ExtraInfo.StrPairs=App.Group=Tools|Hooker=1"},
                       &applied.Model, r);
    EXPECT_EQ(r, smrOk);
    EXPECT_EQ(CheckedTag(page), tag) << value;
  }
  EXPECT_EQ(Text(page.ediMaxInstances), "5");
  EXPECT_FALSE(page.ediMaxInstances->isReadOnly());
  EXPECT_FALSE(IsGrayed(page.ediMaxInstances));
  EXPECT_EQ(QColorToTColor(page.labMaxInstances->palette().color(QPalette::WindowText)), 0x734540u);
  EXPECT_EQ(MemoText(page.mmoStrPairs), "App.Group=Tools\r\nHooker=1");

  TStringList lines;
  TKstMethodResult r = smrUnexpectedError;
  page.MakeTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"ExtraInfo.Allocation=1", "MaxInstances=5",
                                                        "ExtraInfo.StrPairs=App.Group=Tools|Hooker=1"}));

  // A model without several instances forces 1, read-only, whatever the template says.
  applied.Model.PageSupport.SupportsMultiInstance = false;
  page.ApplyTemplate(lines, &applied.Model, r);
  EXPECT_EQ(Text(page.ediMaxInstances), "1");
  EXPECT_TRUE(page.ediMaxInstances->isReadOnly());
  EXPECT_TRUE(IsGrayed(page.ediMaxInstances));
  EXPECT_EQ(QColorToTColor(page.labMaxInstances->palette().color(QPalette::WindowText)), 0x808080u);
  EXPECT_EQ(Caption(page.labSingleMulti), " SingleInstance");
}

TEST(KstWPagBehavior, TheModelGivesAllocationStringPairsAndInstances) {
  TAppliedModel applied;
  applied.Info.ExtraInfo.Allocation = 2;
  applied.Info.ExtraInfo.StrPairs = TStringList{"App.Group=Project Tools", "LoadFromMenu=1"};
  applied.Info.MaxInstances = 0;
  TpagBehavior page;
  TKstMethodResult r = smrUnexpectedError;
  applied.Model.PageSupport.SupportsMultiInstance = true;
  page.ApplyModel(&applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(CheckedTag(page), 2);
  EXPECT_EQ(MemoText(page.mmoStrPairs), "App.Group=Project Tools\r\nLoadFromMenu=1");
  EXPECT_EQ(Text(page.ediMaxInstances), "0");
  EXPECT_EQ(Caption(page.labSingleMulti), " MultiInstance");

  applied.Model.PageSupport.SupportsMultiInstance = false;
  applied.Info.ExtraInfo.Allocation = 5;  // not a kind: the buttons stay
  page.ApplyModel(&applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(CheckedTag(page), 2);
  EXPECT_EQ(Text(page.ediMaxInstances), "1");
  EXPECT_TRUE(page.ediMaxInstances->isReadOnly());
}
