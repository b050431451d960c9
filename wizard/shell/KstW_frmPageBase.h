// TfrmPageBase: the base of the wizard's step pages and the contract between the step
// navigator, the template catalog and the pages. A page validates its entries (Okay),
// writes them into its section of a template (MakeTemplate), reads them back from one
// (ApplyTemplate), and, where the step takes model values, sets them from the applied
// model (ApplyModel).
#pragma once

#include <QWidget>

#include <string>

#include "KstMethodResult.h"
#include "KstStrings.h"

namespace kst {

class TvltWizModel;

inline constexpr unsigned PageColor = 14800861;  // the pages' and the main pane's colour

class TfrmPageBase : public QWidget {
  Q_OBJECT
 public:
  // Created with no owner and without caption bar or border: a page only ever lives in
  // the main pane's page panel.
  explicit TfrmPageBase(QWidget* parent = nullptr);
  ~TfrmPageBase() override;

  // The reason why the last Okay refused; empty when it accepted.
  std::string OkayAdvice;

  // The page's caption: the step's name, shown by the navigator.
  std::string Caption() const;
  void SetCaption(std::string_view caption);

  // Validates the page's entries. A page sets OkayAdvice to "Undefined Error" on entry,
  // to the reason when it refuses (and returns false), and clears it when it accepts.
  // An exception inside counts as a refusal: the page's own guard catches it.
  virtual bool Okay() = 0;
  // Writes the page's entries into Values as Name=Value lines, in the order the
  // template's section keeps them.
  virtual void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) = 0;
  // Sets the page's entries from the Name=Value lines of its template section; an empty
  // section keeps or restores the page's defaults.
  virtual void ApplyTemplate(const TStringList& Values, TvltWizModel* Model,
                             TKstMethodResult& Result) = 0;
  // Sets the page's entries from the model's own values. Only the steps that take model
  // values implement it; on the others it raises "Abstract Error", and the catalog never
  // calls it there.
  virtual void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result);

  // Shows OkayAdvice in the advice memo in the warning colour, when there is one.
  void ShowOkayAdvice();
};

}  // namespace kst
