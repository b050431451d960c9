// The four description pages as the navigator meets them: registered in the step table,
// built as their form resources describe them, carrying their advice as their hint, and
// walked with Next and Back in the docked wizard, refusals showing their advice in red.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>
#include <memory>

#include "KstColors.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_PageKit.h"
#include "KstW_pagAuthoring.h"
#include "KstW_pagBehavior.h"
#include "KstW_pagDeclaration.h"
#include "KstW_pagMessages.h"
#include "PagesTestKit.h"

using namespace kst;

namespace {

const char* const kDfms[] = {"",
                             "KstW_pagDeclaration.dfm",
                             "KstW_pagAuthoring.dfm",
                             "KstW_pagBehavior.dfm",
                             "KstW_pagMessages.dfm",
                             "KstW_pagCommands.dfm",
                             "KstW_pagCustomClasses.dfm",
                             "KstW_pagGeneralDirs.dfm",
                             "KstW_pagCustomDirs.dfm",
                             "KstW_pagOutput.dfm"};

std::string Screenshots() {
  const std::string dir = std::string(KST_BINARY_DIR) + "/screenshots";
  QDir().mkpath(QStr(dir));
  return dir;
}

bool IsFalse(const TFormProperty* p) { return p && p->Value.Type == TValueType::vaFalse; }
bool IsTrue(const TFormProperty* p) { return p && p->Value.Type == TValueType::vaTrue; }

}  // namespace

TEST(KstWPages, StepsOneToFourCreateTheirPagesNamedAsTheSteps) {
  const char* const classes[] = {"", "kst::TpagDeclaration", "kst::TpagAuthoring", "kst::TpagBehavior",
                                 "kst::TpagMessages"};
  for (int step = 1; step <= 4; ++step) {
    ASSERT_NE(PageClasses[step], nullptr) << step;
    std::unique_ptr<TfrmPageBase> page(PageClasses[step]());
    EXPECT_STREQ(page->metaObject()->className(), classes[step]);
    EXPECT_EQ(page->Caption(), StepNames[step]);
  }
  // The hints the navigator shows as advice.
  std::unique_ptr<TfrmPageBase> decl(PageClasses[1]());
  EXPECT_EQ(StdStr(decl->toolTip()),
            "Define the elements which will compose the name of the plugin object and project.\r\n"
            "Grayed fields are set automatically.");
  std::unique_ptr<TfrmPageBase> msgs(PageClasses[4]());
  EXPECT_EQ(StdStr(msgs->toolTip()), "Here you can predefine all message codes the plugin will respond to.");
}

// Every control of a page's form resource exists under its name with its caption, hint,
// enabled, read-only, length, tag and checked state, and the page with its caption and hint.
TEST(KstWPages, TheFormResourcesDescribeTheBuiltPages) {
  for (int step = 1; step <= 9; ++step) {
    const std::string path = std::string(KST_SOURCE_DIR) + "/wizard/pages/" + kDfms[step];
    SCOPED_TRACE(path);
    std::string text;
    ASSERT_TRUE(ReadFileBytes(path, text));
    TFormObject root;
    TFormError error;
    ASSERT_TRUE(ParseFormText(text, root, error)) << error.ToString();
    std::unique_ptr<TfrmPageBase> page(PageClasses[step]());
    EXPECT_EQ(root.Name, StdStr(page->objectName()));
    EXPECT_EQ(root.ClassName, std::string(page->metaObject()->className()).substr(5));
    EXPECT_EQ(root.FindProperty("Caption")->Value.AsString(), page->Caption());
    EXPECT_EQ(root.FindProperty("Hint")->Value.AsString(), StdStr(page->toolTip()));
    int checked = 0;
    std::function<void(const TFormObject&)> walk = [&](const TFormObject& o) {
      for (const TFormObject& c : o.Children) {
        SCOPED_TRACE(c.Name);
        walk(c);
        QWidget* w = page->findChild<QWidget*>(QStr(c.Name));
        ASSERT_NE(w, nullptr);
        ++checked;
        if (const TFormProperty* p = c.FindProperty("Caption")) {
          const QString shown = w->inherits("QAbstractButton") ? static_cast<QAbstractButton*>(w)->text()
                                                              : static_cast<QLabel*>(w)->text();
          EXPECT_EQ(StdStr(shown), p->Value.AsString());
        }
        const TFormProperty* hint = c.FindProperty("Hint");
        EXPECT_EQ(StdStr(w->toolTip()), hint ? hint->Value.AsString() : "");
        EXPECT_EQ(w->isEnabled(), !IsFalse(c.FindProperty("Enabled")));
        EXPECT_EQ(w->isHidden(), IsFalse(c.FindProperty("Visible")));
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
          EXPECT_EQ(e->isReadOnly(), IsTrue(c.FindProperty("ReadOnly")));
          const TFormProperty* len = c.FindProperty("MaxLength");
          EXPECT_EQ(MaxLengthOf(e), len ? len->Value.Int : 0);
        }
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
          EXPECT_EQ(m->isReadOnly(), IsTrue(c.FindProperty("ReadOnly")));
        }
        if (auto* r = qobject_cast<QRadioButton*>(w)) {
          EXPECT_EQ(TagOf(r), c.FindProperty("Tag")->Value.Int);
          EXPECT_EQ(r->isChecked(), IsTrue(c.FindProperty("Checked")));
        }
      }
    };
    walk(root);
    // The custom directives page shows the model's page and has no controls of its own.
    EXPECT_GE(checked, step <= 4 ? 10 : step == 8 ? 0 : 8);
  }
}

// A developer walks the four pages in the docked wizard: each page shows its advice, a
// refusal keeps the page and shows why in red, and what was typed stays on the pages.
TEST(KstWPages, NextAndBackWalkThePagesAndRefusalsShowTheirAdvice) {
  TDockedWizard wizard;
  wizard.Applied.Info.FileName = "/models/Basic/Sample.kst";
  wizard.Applied.Model.PageSupport.SupportsMessages = true;
  const std::string dir = Screenshots();
  auto advice = [&] { return wizard.AdviceText(); };
  auto adviceColor = [] { return QColorToTColor(MainPane->mmoAdvice->palette().color(QPalette::Text)); };

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 1);
  auto* decl = qobject_cast<TpagDeclaration*>(frmSteps->CurrentPage.data());
  ASSERT_NE(decl, nullptr);
  EXPECT_EQ(advice(), StdStr(decl->toolTip()));
  EXPECT_EQ(StdStr(frmSteps->labStep->text()), "Step 1 of 10:   Declaration");

  Type(decl->ediRadix, "My Plugin");
  Type(decl->ediBinExt, "kst");
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 1);
  EXPECT_EQ(advice(), "Name Radix is not a valid Pascal identifier: 'My Plugin'");
  EXPECT_EQ(adviceColor(), 0x0000FFu);
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_declaration_refused.png")));

  decl->ediRadix->setText("MyPlugin");
  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 2);
  auto* auth = qobject_cast<TpagAuthoring*>(frmSteps->CurrentPage.data());
  ASSERT_NE(auth, nullptr);
  Type(auth->ediAuthor, "Jane Doe");
  auth->ediCopyright->setText("(c) 2026 Jane Doe");
  auth->ediVersion->setText("1.0.3");
  auth->ediDeepName->setText("My plugin, the deep name");
  SetMemoText(auth->mmoDescription, "A plugin that answers a few messages\r\nand two commands.");
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_authoring.png")));

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 3);
  auto* beh = qobject_cast<TpagBehavior*>(frmSteps->CurrentPage.data());
  ASSERT_NE(beh, nullptr);
  // The template was empty and the model allows one instance only: locked to 1.
  EXPECT_EQ(StdStr(beh->ediMaxInstances->text()), "1");
  EXPECT_TRUE(beh->ediMaxInstances->isReadOnly());
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_behavior_locked.png")));
  wizard.Applied.Model.PageSupport.SupportsMultiInstance = true;
  TKstMethodResult r = smrUnexpectedError;
  beh->ApplyTemplate(TStringList{"MaxInstances=-1", "ExtraInfo.Allocation=1",
                                 "ExtraInfo.StrPairs=App.Group=Project Tools|LoadFromMenu=1"},
                     &wizard.Applied.Model, r);
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 3);
  EXPECT_EQ(advice(), "MaxInstances must hold an unsigned integer value.");
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_behavior_refused.png")));
  // Back is refused as well from a page beyond the first.
  frmSteps->btnBack_OnClick();
  EXPECT_EQ(frmSteps->CurrentStep, 3);
  beh->ediMaxInstances->setText("1");

  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 4);
  auto* msgs = qobject_cast<TpagMessages*>(frmSteps->CurrentPage.data());
  ASSERT_NE(msgs, nullptr);
  EXPECT_TRUE(msgs->isEnabled());
  EXPECT_EQ(advice(), "Here you can predefine all message codes the plugin will respond to.");
  msgs->ediMsgBase->setText("$D000");
  msgs->cbxHexa->setChecked(true);
  for (int i = 0; i < 3; ++i) msgs->btnAdd->click();
  msgs->cbxIgnore->setChecked(true);
  msgs->lbxMessages->setCurrentRow(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_messages.png")));

  // Back to the first page: everything typed is still there.
  for (int i = 0; i < 3; ++i) frmSteps->btnBack_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 1);
  EXPECT_EQ(StdStr(decl->ediTClassName->text()), "TkstMyPlugin");
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_declaration.png")));
  frmSteps->btnNext_OnClick();
  frmSteps->btnNext_OnClick();
  EXPECT_EQ(StdStr(beh->labSingleMulti->text()), " SingleInstance");
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard.Host->grab().save(QStr(dir + "/page_behavior.png")));

  // A model without messages: the page is disabled and the advice says so.
  wizard.Applied.Model.PageSupport.SupportsMessages = false;
  frmSteps->btnNext_OnClick();
  ASSERT_EQ(frmSteps->CurrentStep, 4);
  EXPECT_FALSE(msgs->isEnabled());
  EXPECT_EQ(advice(), "The current Model does NOT provide any support for this page.");
}
