// TfrmSteps: the step navigator, a strip at the bottom of the main pane with the buttons
// Home, Back and Next and a caption naming the current step. Steps run 0 (Home, no page)
// to 10; each step's page is created on its first visit, loaded from the applied template
// and hosted in the main pane's page panel. The navigator also writes the advice memo.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <string>

#include "KstW_frmPageBase.h"

namespace kst {

inline constexpr int StepCount = 10;

// The step tables, indexed 1..10 (index 0, Home, has no page).
extern const std::array<const char*, StepCount + 1> StepNames;
// Whether a step's page takes the model's own values (step 10 does not apply).
extern const std::array<bool, StepCount + 1> ModelAppliance;
// The page of each step is made by a function of its page unit; an entry stays null
// until that page exists in the library, and the step then shows no page.
using TPageClass = TfrmPageBase* (*)();
extern std::array<TPageClass, StepCount + 1> PageClasses;

// The advice memo's text colours by kind: 0 normal, 1 warning.
extern const std::array<unsigned, 2> AdviceColors;

class TfrmSteps : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSteps(QWidget* parent = nullptr);
  ~TfrmSteps() override;

  QFrame* bevSteps;  // the raised bevel behind the buttons
  QPushButton* btnHome;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QLabel* labStep;

  bool FirstShow = true;
  int CurrentStep = 0;  // 0 (Home) .. 10
  std::array<QPointer<TfrmPageBase>, StepCount + 1> Pages;  // 1..10; null until first shown
  QPointer<TfrmPageBase> CurrentPage;                        // the shown step's page, else null

  // Replaces the advice memo's text and colours it by Kind (0 normal, 1 warning).
  void Advice(std::string_view Text, int Kind);
  void Show_Page();
  void Show_Step();
  void Step_Zero();

 public slots:
  void btnHome_OnClick();
  void btnBack_OnClick();
  void btnNext_OnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFormCreate();
  void OnFormShow();
  void OnFormClose();
  void Layout();
  // The buttons after a step change: Home and Back from step 1 on, Next up to step 9.
  void Set_Buttons();
};

}  // namespace kst
