// TfrmCustomDirectivesBase: the base of a model's custom-directives page. A model plugin
// derives its page from it, creates it and hands it to the wizard through its model
// component (TvltWizModel::CustomDirsPage); the wizard hosts it in its Custom Directives
// step and calls the four operations below.
#pragma once

#include <QWidget>

#include "KstMethodResult.h"
#include "KstStrings.h"

namespace kst {

class TfrmCustomDirectivesBase : public QWidget {
  Q_OBJECT
 public:
  // A page without caption bar or border: it only ever lives inside a wizard page.
  explicit TfrmCustomDirectivesBase(QWidget* parent = nullptr);
  ~TfrmCustomDirectivesBase() override;

  // The operations, in this order. Each sets Result (smrOk when it succeeds).
  // Writes the page's values as Name=Value lines into Values (for the template).
  virtual void MakeTemplate(TStringList& Values, TKstMethodResult& Result) = 0;
  // Sets the page's values from Name=Value lines (a template section, possibly empty:
  // the page then keeps or resets to its defaults).
  virtual void ApplyTemplate(const TStringList& Values, TKstMethodResult& Result) = 0;
  // Sets the page's values to the model's defaults.
  virtual void ApplyModel(TKstMethodResult& Result) = 0;
  // Writes the directive settings as Name=Value lines into Directives, for generation.
  virtual void GetDirectives(TStringList& Directives, TKstMethodResult& Result) = 0;
};

}  // namespace kst
