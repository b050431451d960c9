#include "KstW_frmSteps.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QShowEvent>

#include <stdexcept>

#include "KstGuard.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_MainPane.h"
#include "KstW_Pin.h"
#include "KstW_frmTemplates.h"

namespace kst {

const std::array<const char*, StepCount + 1> StepNames = {
    "",         "Declaration",    "Authoring",          "Behavior",          "Messages", "Commands",
    "Custom Classes", "General Directives", "Custom Directives", "Output", "Generation"};

const std::array<bool, StepCount + 1> ModelAppliance = {false, true,  true,  true,  true, true,
                                                         false, false, true,  false, false};

std::array<TPageClass, StepCount + 1> PageClasses = {};

const std::array<unsigned, 2> AdviceColors = {0x672C4A, 0x0000FF};

namespace {

const char* const kUnit = "KstW_frmSteps";

const std::string kWelcome =
    "Welcome to the Kestrel Wizard (KstW).\r\n\r\nYou must open the Templates tree and chose one.\r\n"
    "Once a valid Template is selected, the <Next> button will be enabled.";
const std::string kTemplateChosen =
    "You have selected a Template.\r\nNow, press the <Next> button to proceed with the rest of the "
    "process.";
const std::string kNoTemplate =
    "There still is no Template selected.\r\nThe <Next> button will only be enabled upon a template "
    "selection.";

constexpr int kHeight = 44;        // the strip's height
constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 28;

}  // namespace

TfrmSteps::TfrmSteps(QWidget* parent) : QWidget(parent) {
  setObjectName("frmSteps");
  MakeCaptionless(this);
  setWindowTitle("frmSteps");
  resize(640, kHeight);

  bevSteps = new QFrame(this);
  bevSteps->setObjectName("bevSteps");
  bevSteps->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bevSteps->setLineWidth(1);

  labStep = new QLabel("Current Page", this);
  labStep->setObjectName("labStep");
  QFont bold = labStep->font();
  bold.setBold(true);
  labStep->setFont(bold);
  labStep->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

  auto makeButton = [this](const char* name, const char* caption, bool enabled) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    b->setEnabled(enabled);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
  };
  btnHome = makeButton("btnHome", " Home ", true);
  btnBack = makeButton("btnBack", " «   Back ", false);
  btnNext = makeButton("btnNext", " Next   » ", false);
  connect(btnHome, &QPushButton::clicked, this, &TfrmSteps::btnHome_OnClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmSteps::btnBack_OnClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmSteps::btnNext_OnClick);

  // The navigator sits at the bottom of whatever holds it (the main pane, once docked).
  SetAlign(this, alBottom);
  OnFormCreate();
  Layout();
}

TfrmSteps::~TfrmSteps() = default;

void TfrmSteps::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    FirstShow = true;
    Step = 20;
    CurrentStep = 0;
  });
}

void TfrmSteps::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window restored by the window system shows again without becoming visible anew.
  if (!event->spontaneous()) OnFormShow();
}

void TfrmSteps::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (FirstShow)
      btnHome_OnClick();
    else
      Show_Page();
    Step = 20;
    bevSteps->resize(std::max(0, width() - 4), bevSteps->height());
  });
}

void TfrmSteps::closeEvent(QCloseEvent* event) {
  OnFormClose();
  QWidget::closeEvent(event);
}

void TfrmSteps::OnFormClose() {
  KstGuard(kstKstW, kUnit, "OnFormClose", nullptr, [&](TKstStep& Step) {
    Step = 10;
    for (int i = 1; i <= StepCount; ++i) {
      if (!Pages[i] || i == CurrentStep) continue;
      Pages[i]->close();
      delete Pages[i].data();
      Pages[i] = nullptr;
    }
  });
}

void TfrmSteps::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TfrmSteps::Layout() {
  const int w = width(), h = height();
  bevSteps->setGeometry(2, 2, std::max(0, w - 4), std::max(0, h - 4));
  const int y = (h - kButtonHeight) / 2;
  int x = w - 10 - kButtonWidth;
  btnNext->setGeometry(x, y, kButtonWidth, kButtonHeight);
  x -= kButtonWidth + 6;
  btnBack->setGeometry(x, y, kButtonWidth, kButtonHeight);
  x -= kButtonWidth + 6;
  btnHome->setGeometry(x, y, kButtonWidth, kButtonHeight);
  labStep->setGeometry(12, 4, std::max(0, x - 12 - 12), h - 8);
}

void TfrmSteps::Advice(std::string_view Text, int Kind) {
  KstGuard(kstKstW, kUnit, "Advice", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!MainPane) throw std::runtime_error("the main pane does not exist");
    SetMemoText(MainPane->mmoAdvice, Text);
    Step = 20;
    SetFontColor(MainPane->mmoAdvice, TColorToQColor(AdviceColors.at(static_cast<std::size_t>(Kind))));
  });
}

void TfrmSteps::Set_Buttons() {
  btnHome->setEnabled(CurrentStep > 0);
  btnBack->setEnabled(CurrentStep > 0);
  btnNext->setEnabled(CurrentStep < StepCount);
}

void TfrmSteps::btnHome_OnClick() {
  KstGuard(kstKstW, kUnit, "btnHome_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CurrentStep = 0;
    btnHome->setEnabled(false);
    btnBack->setEnabled(false);
    btnNext->setEnabled(false);
    Step = 20;
    if (frmTemplates) frmTemplates->CheckFor_PageAppliance();
    Step = 30;
    Show_Page();
  });
}

void TfrmSteps::btnNext_OnClick() {
  KstGuard(kstKstW, kUnit, "btnNext_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (CurrentPage && !CurrentPage->Okay()) {
      CurrentPage->ShowOkayAdvice();
      return;
    }
    Step = 20;
    if (CurrentStep >= StepCount) return;  // Next is disabled on the last step
    ++CurrentStep;
    Step = 30;
    Set_Buttons();
    Step = 40;
    if (frmTemplates) frmTemplates->CheckFor_PageAppliance();
    Show_Page();
  });
}

void TfrmSteps::btnBack_OnClick() {
  KstGuard(kstKstW, kUnit, "btnBack_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // From step 1 the developer can always go back Home, whatever the page holds.
    if (CurrentStep > 1 && CurrentPage && !CurrentPage->Okay()) {
      CurrentPage->ShowOkayAdvice();
      return;
    }
    Step = 20;
    if (CurrentStep <= 0) return;  // Back is disabled on Home
    --CurrentStep;
    Step = 30;
    Set_Buttons();
    Step = 40;
    if (frmTemplates) frmTemplates->CheckFor_PageAppliance();
    Show_Page();
  });
}

void TfrmSteps::Show_Page() {
  KstGuard(kstKstW, kUnit, "Show_Page", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CurrentPage = nullptr;
    const int step = CurrentStep;
    if (step >= 1 && step <= StepCount) {
      Step = 20;
      if (!Pages[step] && PageClasses[step]) {
        TfrmPageBase* page = PageClasses[step]();
        Pages[step] = page;
        if (step == 8) page->SetCaption(StepNames[8]);
        // A page is loaded from the template on its first visit only; later template
        // changes reach it through the catalog. A failing load is logged on its own
        // and the page is shown regardless.
        KstGuard(kstKstW, kUnit, "Show_Page", nullptr, [&](TKstStep& Inner) {
          Inner = Step = 30;
          TStringList values;
          TvltWizModel* model = nullptr;
          if (frmTemplates) {
            frmTemplates->Template_Values(StepNames[step], values);
            model = frmTemplates->CurrentModel ? frmTemplates->CurrentModel->Component : nullptr;
          }
          TKstMethodResult r = smrUnexpectedError;
          page->ApplyTemplate(values, model, r);
        });
      }
      Step = 40;
      CurrentPage = Pages[step];
      if (CurrentPage) {
        if (!MainPane) throw std::runtime_error("the main pane does not exist");
        SetAlign(CurrentPage, alClient);
        CurrentPage->setParent(MainPane->panPage);
      }
      Step = 50;
      if (frmTemplates) frmTemplates->CheckForSupport();
      Step = 60;
      if (CurrentPage) CurrentPage->show();
    }
    Step = 70;
    for (int i = 1; i <= StepCount; ++i)
      if (Pages[i] && Pages[i] != CurrentPage) Pages[i]->hide();
    Step = 80;
    if (step == 0) Step_Zero();
    Step = 90;
    Show_Step();
  });
}

void TfrmSteps::Show_Step() {
  KstGuard(kstKstW, kUnit, "Show_Step", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const int step = CurrentStep;
    std::string caption;
    if (step == 0) {
      caption = "Home";
    } else if (step >= 1 && step <= StepCount) {
      // A step whose page is not in the library yet is named by its step name.
      const std::string page = Pages[step] ? Pages[step]->Caption() : StepNames[step];
      caption = Format("Step %d of %d:   %s", {step, StepCount, page});
    } else {
      caption = Format("STEP OUT OF RANGE:  %d of %d", {step, StepCount});
    }
    Step = 20;
    labStep->setText(QStr(caption));
  });
}

void TfrmSteps::Step_Zero() {
  KstGuard(kstKstW, kUnit, "Step_Zero", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (FirstShow) {
      FirstShow = false;
      Advice(kWelcome, 0);
      return;
    }
    Step = 20;
    const bool applied = frmTemplates && frmTemplates->CurrentTemplate;
    Advice(applied ? kTemplateChosen : kNoTemplate, 0);
    Step = 30;
    btnNext->setEnabled(applied);
  });
}

}  // namespace kst
