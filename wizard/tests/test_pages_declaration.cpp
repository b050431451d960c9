// The Declaration and Authoring pages as a developer uses them: typed entries, refusals
// with the offending field focused, and their template sections and model values.
#include <gtest/gtest.h>

#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_PageKit.h"
#include "KstW_pagAuthoring.h"
#include "KstW_pagDeclaration.h"
#include "PagesTestKit.h"

using namespace kst;

namespace {

std::string Text(const QLineEdit* e) { return StdStr(e->text()); }

// Gathers the five derived name fields and the preview memo in one fixed order, so one expectation
// checks them all; six empty strings mean every derived field was cleared.
std::vector<std::string> Derived(const TpagDeclaration& p) {
  return {Text(p.ediClassName), Text(p.ediTClassName), Text(p.ediUnitName), Text(p.ediProjName),
          Text(p.ediBinName), MemoText(p.mmoPreview)};
}

}  // namespace

TEST(KstWPagDeclaration, TypingDerivesEveryNameAndThePreview) {
  TpagDeclaration page;
  Type(page.ediRadix, "MyPlugin");
  Type(page.ediBinExt, "kstx");  // the field takes three characters typed
  EXPECT_EQ(Text(page.ediBinExt), "kst");
  // Traced from radix "MyPlugin" and extension "kst": the class name is "kst" plus the radix, the
  // type name adds a leading "T", the unit adds "_Pin", the project adds ".dpr", and the binary
  // name is the radix, a dot and the extension.
  EXPECT_EQ(Derived(page), (std::vector<std::string>{
                               "kstMyPlugin", "TkstMyPlugin", "MyPlugin_Pin", "MyPlugin.dpr", "MyPlugin.kst",
                               "type\r\n  TkstMyPlugin = class(TvltKst)\r\n    ...\r\n  end;"}));
  // Every derived field must be read-only and grayed, leaving radix and extension as the only
  // entries; the object name in the failure message tells which field broke the rule.
  for (QLineEdit* e : {page.ediClassName, page.ediTClassName, page.ediUnitName, page.ediProjName, page.ediBinName})
    EXPECT_TRUE(e->isReadOnly() && IsGrayed(e)) << StdStr(e->objectName());

  page.ediBinExt->clear();
  // With the radix still "MyPlugin", an empty extension is enough to empty the binary name.
  EXPECT_EQ(Text(page.ediBinName), "");
  // A longer extension set by the program stays whole and can be shortened by typing.
  page.ediBinExt->setText("kstx");
  EXPECT_EQ(Text(page.ediBinName), "MyPlugin.kstx");
  // setText is not held to the three-character typing limit, so the shortening is driven through a
  // real Backspace key event with the cursor after the fourth character.
  page.ediBinExt->setCursorPosition(4);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(page.ediBinExt, &back);
  EXPECT_EQ(Text(page.ediBinExt), "kst");
  // Editing the extension leaves names that do not use it untouched.
  EXPECT_EQ(Text(page.ediUnitName), "MyPlugin_Pin");
  page.ediBinExt->setText("kst");
  page.ediRadix->clear();  // the extension stays, every derived field empties
  EXPECT_EQ(Derived(page), std::vector<std::string>(6));
}

TEST(KstWPagDeclaration, OkayRefusesWithAdviceAndFocusesTheField) {
  TpagDeclaration page;
  // The page is shown so that focusWidget can report which field Okay focused.
  page.show();
  struct TCase {
    const char* radix;
    const char* ext;
    bool ok;
    const char* advice;
    const char* focus;
    const char* radixAfter;
  };
  const TCase cases[] = {
      {"   ", "kst", false, "Name Radix cannot be blank.", "ediRadix", "   "},
      {"My Plugin", "kst", false, "Name Radix is not a valid Pascal identifier: 'My Plugin'", "ediRadix",
       "My Plugin"},
      {"Begin", "kst", false, "Cannot use a Delphi reserved word as Name Radix: 'Begin'", "ediRadix", "Begin"},
      {" MyPlugin ", "", false, "Binary Extension cannot be blank.", "ediBinExt", "MyPlugin"},
      {"MyPlugin", "1ab", false, "Binary Extension is not a valid Pascal identifier: '1ab'", "ediBinExt",
       "MyPlugin"},
      {"  MyPlugin ", " kst", true, "", nullptr, "MyPlugin"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("radix '") + c.radix + "', extension '" + c.ext + "'");
    page.ediRadix->setText(c.radix);
    page.ediBinExt->setText(c.ext);
    // Focus is moved to the page before each check, so a focused field proves that this Okay call
    // focused it.
    page.setFocus();
    EXPECT_EQ(page.Okay(), c.ok);
    EXPECT_EQ(page.OkayAdvice, c.advice);
    // A blank or invalid radix is left as typed, but once the radix passes its own checks it is
    // trimmed even when the extension is then refused, as with " MyPlugin " and an empty
    // extension.
    EXPECT_EQ(Text(page.ediRadix), c.radixAfter);
    if (c.focus) {
      ASSERT_NE(page.focusWidget(), nullptr);
      EXPECT_EQ(StdStr(page.focusWidget()->objectName()), c.focus);
    }
  }
  // Accepted: the trimmed entries stand in the fields and the names follow them.
  EXPECT_EQ(Text(page.ediBinExt), "kst");
  EXPECT_EQ(Text(page.ediBinName), "MyPlugin.kst");
}

TEST(KstWPagDeclaration, TemplateAndModelFillTheFields) {
  TAppliedModel applied;
  applied.Info.FileName = "/root/Wizard/Dx/Models/Basic/Sample.kst";
  TpagDeclaration page;
  page.ediRadix->setText(" MyPlugin");
  page.ediBinExt->setText("exe");
  TStringList lines;
  TKstMethodResult r = smrUnexpectedError;
  // MakeTemplate writes the raw field text, which is why the leading blank survives in "Radix=
  // MyPlugin".
  page.MakeTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"Radix= MyPlugin", "BinExt=exe"}));

  TpagDeclaration other;
  r = smrUnexpectedError;
  other.ApplyTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Text(other.ediRadix), " MyPlugin");
  EXPECT_EQ(Text(other.ediBinExt), "exe");
  // ApplyTemplate derives names from the untrimmed radix, so the blank shows up inside "Tkst
  // MyPlugin".
  EXPECT_EQ(Text(other.ediTClassName), "Tkst MyPlugin");

  r = smrUnexpectedError;
  // ApplyModel takes the radix from the base name of the model file, "Sample", and the extension
  // from its suffix, "kst".
  other.ApplyModel(&applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Text(other.ediRadix), "Sample");
  EXPECT_EQ(Text(other.ediBinExt), "kst");
  EXPECT_EQ(Text(other.ediBinName), "Sample.kst");

  // An empty section empties the fields.
  other.ApplyTemplate(TStringList(), &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Text(other.ediRadix) + Text(other.ediBinExt) + Text(other.ediClassName), "");
}

TEST(KstWPagDeclaration, WithoutAnAppliedModelApplyModelFailsAndChangesNothing) {
  TpagDeclaration page;
  page.ediRadix->setText("Mine");
  TKstMethodResult r = smrOk;
  // With no model, r reports failure and the typed radix is kept.
  page.ApplyModel(nullptr, r);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(Text(page.ediRadix), "Mine");
}

TEST(KstWPagAuthoring, EveryFieldGoesIntoTheTemplateAndComesBack) {
  TAppliedModel applied;
  TpagAuthoring page;
  EXPECT_TRUE(page.Okay());  // every field is optional
  EXPECT_EQ(page.OkayAdvice, "");
  page.ediAuthor->setText("Jane Doe");
  page.ediCopyright->setText("(c) 2026 Jane");
  page.ediVersion->setText("2.1 beta");
  page.ediDeepName->setText("Jane's deep plugin");
  // This memo has an empty middle line and two trailing empty lines.
  SetMemoText(page.mmoDescription, "First\r\n\r\nThird\r\n\r\n");
  TStringList lines;
  TKstMethodResult r = smrUnexpectedError;
  page.MakeTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  // Memo lines are joined with "|", so the empty middle line becomes "||" and the trailing empty
  // lines are dropped.
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"Author=Jane Doe", "Copyright=(c) 2026 Jane",
                                                        "Version=2.1 beta", "DeepName=Jane's deep plugin",
                                                        "Description=First||Third"}));
  TpagAuthoring other;
  other.ApplyTemplate(lines, &applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Text(other.ediDeepName), "Jane's deep plugin");
  EXPECT_EQ(MemoText(other.mmoDescription), "First\r\n\r\nThird");  // trailing empty lines are lost

  // A section without any key empties all five fields.
  other.ApplyTemplate(TStringList(), &applied.Model, r);
  // Data() reads all five fields at once, so one concatenation shows that every field is empty.
  const TAuthoringData d = other.Data();
  EXPECT_EQ(d.Author + d.Copyright + d.Version + d.DeepName + d.Description, "");

  applied.Info.Author = "Model author";
  applied.Info.Version = "1.0";
  // A "|" in the model's description splits it into memo lines, the reverse of the joining in the
  // template.
  applied.Info.Description = "Model|description";
  other.ApplyModel(&applied.Model, r);
  EXPECT_EQ(r, smrOk);
  EXPECT_EQ(Text(other.ediAuthor), "Model author");
  EXPECT_EQ(Text(other.ediVersion), "1.0");
  EXPECT_EQ(MemoText(other.mmoDescription), "Model\r\ndescription");
}
