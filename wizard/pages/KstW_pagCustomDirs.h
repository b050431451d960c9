// TpagCustomDirs, step 8: hosts the custom-directives page that the applied model's plugin
// provides, and passes the template operations on to it. It has no controls of its own;
// a model without such a page gives this step nothing to do.
#pragma once

#include <QPointer>

#include "KstCustomDirectives.h"
#include "KstW_frmPageBase.h"

namespace kst {

class TpagCustomDirs : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagCustomDirs(QWidget* parent = nullptr);
  // The hosted page belongs to the model's plugin: it is handed back, never freed here.
  ~TpagCustomDirs() override;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  // The model's page shown inside this one, or null.
  TfrmCustomDirectivesBase* Hosted() const { return hosted_.data(); }
  void CleanUp();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnFormShow();
  // Gives the hosted page back to nobody, hidden, so that it goes with its plugin only.
  void Release();

  QPointer<TfrmCustomDirectivesBase> hosted_;
};

}  // namespace kst
