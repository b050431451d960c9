/*
 * Hosts the custom-directives page from the applied model's plugin as a child that fills this
 * page, and passes template and model operations on to it; with no model, or a model without such
 * a page, each operation reports smrOk and does nothing. ApplyTemplate is where a page is adopted:
 * a page from another model is released first, then the new one gets the template, is reparented
 * here, sized to this page and shown, and resizeEvent keeps it filling the page. Release hides the
 * hosted page and detaches it without deleting it; it runs from CleanUp on close and from the
 * destructor. hosted_ is a QPointer, so it reads as null once the page is destroyed elsewhere.
 */
#include "KstW_pagCustomDirs.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "KstGuard.h"
#include "KstWizModel.h"
#include "KstW_Okay.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagCustomDirs";
const char* const kHint = "Set the conditional directives that the current Model defines for itself.";
}  // namespace

TpagCustomDirs::TpagCustomDirs(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagCustomDirs");
  // The navigator names the step when it makes the page.
  SetCaption("?");
  setToolTip(kHint);
  resize(640, 300);
}

TpagCustomDirs::~TpagCustomDirs() { Release(); }

bool TpagCustomDirs::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagCustomDirs::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  // Only shows sent by the program refresh the advice, not spontaneous ones from the window
  // system, such as restoring a minimized window.
  if (!e->spontaneous()) OnFormShow();
}

void TpagCustomDirs::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagCustomDirs::closeEvent(QCloseEvent* e) {
  CleanUp();
  TfrmPageBase::closeEvent(e);
}

void TpagCustomDirs::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  // The parent check leaves alone a page that has been given another parent since it was adopted.
  if (hosted_ && hosted_->parentWidget() == this) hosted_->setGeometry(rect());
}

void TpagCustomDirs::CleanUp() {
  KstGuard(kstKstW, kUnit, "CleanUp", nullptr, [&](TKstStep& Step) {
    Step = 10;
    Release();
  });
}

void TpagCustomDirs::Release() {
  // Detaching with setParent(nullptr) keeps Qt's parent-child deletion from destroying the
  // plugin's page along with this one.
  if (hosted_ && hosted_->parentWidget() == this) {
    hosted_->hide();
    hosted_->setParent(nullptr);
  }
  hosted_ = nullptr;
}

bool TpagCustomDirs::Okay() {
  // The step has no checks of its own, so it always passes and only clears any earlier advice.
  OkayAdvice.clear();
  return true;
}

void TpagCustomDirs::MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    if (Model && Model->CustomDirsPage)
      Model->CustomDirsPage->MakeTemplate(Values, Result);
    else
      Result = smrOk;
  });
}

void TpagCustomDirs::ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    TfrmCustomDirectivesBase* page = Model ? Model->CustomDirsPage.data() : nullptr;
    if (hosted_ != page) Release();  // another model's page goes back to its plugin
    if (page) {
      TKstMethodResult own = smrUnexpectedError;
      page->ApplyTemplate(Values, own);
      Step = 20;
      hosted_ = page;
      // Reparenting puts the plugin's page inside this one, and setGeometry(rect()) makes it fill
      // the page until the next resize.
      page->setParent(this);
      page->setGeometry(rect());
      page->show();
    }
    Result = smrOk;
  });
}

void TpagCustomDirs::ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    // No model, or no page in it, leaves nothing to apply, so the step reports smrOk.
    if (Model && Model->CustomDirsPage)
      Model->CustomDirsPage->ApplyModel(Result);
    else
      Result = smrOk;
  });
}

}  // namespace kst
