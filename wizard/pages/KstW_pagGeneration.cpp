/*
 * Runs the last wizard step: Generate gathers every page's answers, turns them into generation
 * fields, drives the generator and writes its file plan to the output folder, then lists each
 * written or failed file in the memo. Progress comes back through SayAndLog and Advance, which the
 * generator's OnTask and OnAdvance callbacks call; both pump the event loop so the label and gauge
 * repaint during the run. CollectInput and ShowStep are replaceable hooks, and the constructor
 * installs defaults that read the step navigator and the template catalog. Fields keeps the last
 * validated run's answers, which the open button uses to find the generated files; that button is
 * enabled only after a fully successful run.
 */
#include "KstW_pagGeneration.h"

#include <QApplication>
#include <QDesktopServices>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>

#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstGuard.h"
#include "KstIdeOpener.h"
#include "KstIniFile.h"
#include "KstVars.h"
#include "KstW_Controls.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"
#include "KstW_frmSteps.h"
#include "KstW_frmTemplates.h"
#include "KstWizModel.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagGeneration";
const char* const kHint = "Final step: press <Generate> to start the process itself.";
constexpr int kMargin = 16;

// Nothing is logged when no logger exists; kind is cast straight to TLogKind, so callers pass the
// lk values as plain ints.
void LogLine(const std::string& text, int kind) {
  if (kstKstW) kstKstW->LogIt(text, static_cast<TLogKind>(kind));
}

// Restores the cursor and tells the host it is idle again, whatever way a run ends.
struct TRunCleanup {
  TpagGeneration* page;
  bool busy;
  // Runs on every exit from btnGenerate_OnClick, including the early returns inside the guarded
  // lambda. It re-enables the buttons the run disabled and pops the override cursor pushed just
  // before it was built. Next stays disabled because this is the final step.
  ~TRunCleanup() {
    page->btnGenerate->setEnabled(true);
    if (frmSteps) {
      frmSteps->btnHome->setEnabled(true);
      frmSteps->btnBack->setEnabled(true);
      frmSteps->btnNext->setEnabled(false);
    }
    // The handler always builds this with busy set, matching the successful HostTrySetBusy that
    // came before it.
    if (busy) HostSetIdle();
    QApplication::restoreOverrideCursor();
  }
};
}  // namespace

TpagGeneration::TpagGeneration(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagGeneration");
  SetCaption("Generation");
  setToolTip(kHint);
  resize(640, 300);

  // These positions and widths are starting values only; Layout stretches the widths to the page
  // on every resize.
  labTask = MakeLabel(this, "labTask", "", kMargin, 16, 480);
  labTask->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  labTask->setFrameShape(QFrame::Panel);
  labTask->setFrameShadow(QFrame::Sunken);
  bevBorder = new QFrame(this);
  bevBorder->setObjectName("bevBorder");
  bevBorder->setFrameShape(QFrame::Box);
  bevBorder->setFrameShadow(QFrame::Sunken);
  bevBorder->setGeometry(kMargin, 44, 480, 26);
  // The gauge is a child of the bevel frame, so hiding bevBorder hides the gauge as well.
  Gauge = new QProgressBar(bevBorder);
  Gauge->setObjectName("Gauge");
  Gauge->setRange(0, 100);
  Gauge->setGeometry(3, 3, 474, 20);
  btnGenerate = MakeButton(this, "btnGenerate", " Generate ", " Starts up the process itself. ", kMargin, 82, 110);
  btnOpenProjects = MakeButton(this, "btnOpenProjects", " Open in IDE", " Opens up generated project(s) on Delphi IDE. ",
                               kMargin + 120, 82, 110);
  imgBell = new QLabel(this);
  imgBell->setObjectName("imgBell");
  imgBell->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  imgBell->setGeometry(kMargin + 250, 78, 36, 36);
  labCreated = MakeLabel(this, "labCreated", "Kestrel successfully created  !!", kMargin + 290, 82, 220);
  QFont bold = labCreated->font();
  bold.setBold(true);
  labCreated->setFont(bold);
  mmoFiles = MakeMemo(this, "mmoFiles", "The files the last run wrote.", kMargin, 124, 480, 150);
  mmoFiles->setReadOnly(true);

  connect(btnGenerate, &QPushButton::clicked, this, &TpagGeneration::btnGenerate_OnClick);
  connect(btnOpenProjects, &QPushButton::clicked, this, &TpagGeneration::btnOpenProjects_OnClick);
  // Default hooks; tests or other hosts may replace them after construction, and the click handler
  // checks that each is set before calling it.
  CollectInput = [this](TGenRunInput& in, int& step, std::string& advice) { return DefaultCollect(in, step, advice); };
  // Without a navigator, a refusal simply does not switch pages.
  ShowStep = [](int step) {
    if (!frmSteps) return;
    frmSteps->CurrentStep = step;
    frmSteps->Show_Step();
  };
  OnFormCreate();
}

TpagGeneration::~TpagGeneration() = default;

void TpagGeneration::OnFormCreate() {
  KstGuard(kstKstW, kUnit, "OnFormCreate", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Decided once, at creation, from the running program's lowercased file name;
    // Open_FileOrProject uses it to choose between the IDE's opener and the desktop.
    InsideIDE = LowerCase(ExtractFileName(ProgramPath())) == "delphi32.exe" ||
                LowerCase(ExtractFileName(ProgramPath())) == "kstide";
    Step = 20;
    // Starting state: only the task label, the Generate button and the disabled open button
    // remain; a run shows the rest.
    Gauge->setValue(0);
    bevBorder->hide();
    labTask->setText("");
    btnOpenProjects->setEnabled(false);
    imgBell->hide();
    labCreated->hide();
    mmoFiles->hide();
  });
}

bool TpagGeneration::event(QEvent* e) {
  // The hint set as tool tip is advice for the navigator, so tool tip events on the page are
  // swallowed.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagGeneration::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  // Only shows sent by the application, such as the navigator switching to this page, refresh the
  // advice; shows coming from the window system do not.
  if (!e->spontaneous()) OnFormShow();
}

void TpagGeneration::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagGeneration::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  Layout();
}

void TpagGeneration::Layout() {
  // Example: at width 640, w is 608 and the gauge gets 602, which keeps it inside the frame's
  // 3-pixel inset. Pages narrower than 332 keep w at 300. The memo fills the remaining height: a
  // height of 300 with the memo at y 124 gives 160, and never less than 40.
  const int w = std::max(300, width() - 2 * kMargin);
  labTask->resize(w, 21);
  bevBorder->resize(w, 26);
  Gauge->resize(w - 6, 20);
  mmoFiles->resize(w, std::max(40, height() - mmoFiles->y() - kMargin));
}

bool TpagGeneration::Okay() {
  // This page has nothing to validate, so it always passes with empty advice.
  OkayAdvice.clear();
  return true;
}

// This page stores no answers of its own, so the template and model hooks succeed without touching
// anything.
void TpagGeneration::MakeTemplate(TStringList&, TvltWizModel*, TKstMethodResult& Result) { Result = smrOk; }
void TpagGeneration::ApplyTemplate(const TStringList&, TvltWizModel*, TKstMethodResult& Result) { Result = smrOk; }
void TpagGeneration::ApplyModel(TvltWizModel*, TKstMethodResult& Result) { Result = smrOk; }

// The event loop is pumped first so that pending paints happen during the long synchronous run. A
// positive Position jumps the gauge there; zero or less nudges it by one, capped at the maximum.
// So at 99, Advance(0) gives 100, and at 100 the gauge stays put.
void TpagGeneration::Advance(int Position) {
  QCoreApplication::processEvents();
  if (Position > 0) Gauge->setValue(Position);
  else if (Gauge->value() < Gauge->maximum()) Gauge->setValue(Gauge->value() + 1);
}

void TpagGeneration::SayAndLog(const std::string& Task) {
  LogLine("Task:  " + Task, lkTrace);
  labTask->setText(QString::fromStdString(" " + Task + " "));
  // repaint draws the label at once rather than waiting for the next pass of the event loop.
  labTask->repaint();
  QCoreApplication::processEvents();
}

void TpagGeneration::Error(const std::string& Text) {
  Dialogs().MessageBox(this, Text, "Error", MB_OK | MB_ICONERROR);
}

// Fails as step 1 when no model with a component is applied. Otherwise it starts from the applied
// template's sections, then walks every step that has a page: the first page whose Okay refuses
// ends the collection with its step and advice. A page whose MakeTemplate fails leaves the
// template's section for its step in place.
bool TpagGeneration::DefaultCollect(TGenRunInput& In, int& FailedStep, std::string& Advice) {
  TModelInfo* model = frmTemplates ? frmTemplates->CurrentModel : nullptr;
  TTemplateInfo* templ = frmTemplates ? frmTemplates->CurrentTemplate : nullptr;
  if (!model || !model->Component) {
    FailedStep = 1;
    Advice = "No template is applied.";
    return false;
  }
  // Pages not visited yet hold what the template holds.
  std::string text;
  // Without a template, text stays empty and every section starts blank.
  if (templ) ReadFileBytes(templ->IniPath, text);
  In.Sections = TGenSections::FromText(text);
  // Pages is indexed directly by step number, from 1 to GenStepCount; steps without a page keep
  // the template's section.
  for (int step = 1; step <= GenStepCount; ++step) {
    TfrmPageBase* page = frmSteps ? frmSteps->Pages[step].data() : nullptr;
    if (!page) continue;
    if (!page->Okay()) {
      FailedStep = step;
      Advice = page->OkayAdvice;
      return false;
    }
    TStringList values;
    TKstMethodResult r = smrUnexpectedError;
    page->MakeTemplate(values, model->Component, r);
    if (r.Success) In.Sections.Values[step] = values;
  }
  In.Model.Support = &model->Component->PageSupport;
  In.Model.PluginInfo = model->PluginInfo;
  // frmTemplates is known to be set here, because the model came from it.
  In.Model.ClassesDir = frmTemplates->ExpandEx("%WizardDxPath%/Classes/");
  In.Model.Expand = PageExpandEx;
  In.Context.ModelName = model->Name;
  In.Context.ModelRoot = model->Root;
  // Root is joined to Name with no separator added, so Root is expected to end with one.
  In.Context.ModelSrcDir = model->Root + model->Name + "/";
  In.Context.Component = model->Component;
  if (templ) {
    In.Context.TemplateName = templ->Name;
    In.Context.TemplateFolder = ExcludeTrailingPathDelimiter(templ->Folder);
  }
  In.Context.MiscDir = frmTemplates->ExpandEx("%WizardPath%/dc/[Misc]/");
  In.Context.ClassesDir = In.Model.ClassesDir;
  return true;
}

void TpagGeneration::btnGenerate_OnClick() {
  // 1. The host marks itself busy, else nothing at all happens.
  if (!HostTrySetBusy(true, true)) return;
  // When busy cannot be claimed, neither the cursor nor the cleanup is set up, so there is nothing
  // to undo.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Built after the cursor is pushed, so its destructor pops exactly that cursor.
  TRunCleanup cleanup{this, true};
  bool success = false;
  KstGuard(kstKstW, kUnit, "btnGenerate_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 3;
    labTask->show();
    imgBell->hide();
    labCreated->hide();
    mmoFiles->clear();
    mmoFiles->hide();
    btnGenerate->setEnabled(false);
    btnOpenProjects->setEnabled(false);
    if (frmSteps) {
      frmSteps->btnHome->setEnabled(false);
      frmSteps->btnBack->setEnabled(false);
      frmSteps->btnNext->setEnabled(false);
    }
    Gauge->setValue(0);
    bevBorder->show();
    Advance(2);
    Advance(5);

    Step = 6;
    SayAndLog("Validating data on pages...");
    TGenRunInput in;
    int failed = 0;
    std::string advice;
    // An unset CollectInput counts as a failure with failed left at 0. The message then names no
    // page, and no page is shown.
    bool ok = CollectInput && CollectInput(in, failed, advice);
    TGenFields fields;
    std::vector<std::string> notes;
    // Fields are derived only once collection has succeeded; any notes are logged whether or not
    // this passes.
    if (ok) ok = FieldsFromSections(in.Sections, in.Model, fields, failed, advice, &notes);
    for (const std::string& n : notes) LogLine(n, lkData);
    if (!ok) {
      const char* name = failed >= 1 && failed <= GenStepCount ? GenStepNames[failed] : "";
      Error(Format("Error validating page '%s':\r\n%s", {std::string(name), advice}));
      if (ShowStep && failed >= 1) ShowStep(failed);
      return;
    }
    // Stored only after validation passes, so a refused run leaves the previous run's answers for
    // the open button.
    Fields = fields;
    Advance(10);
    Step = 7;
    SayAndLog("Checking Code Formatting Style...");
    Advance(15);

    Step = 8;
    TKstGenerator gen(fields, in.Context);
    gen.OnTask = [this](const std::string& t) { SayAndLog(t); };
    gen.OnAdvance = [this](int p) { Advance(p); };
    // Task lines are already logged by SayAndLog through OnTask, so they are skipped here to avoid
    // logging them twice.
    gen.OnLog = [](const std::string& t, int kind) {
      if (!StartsText("Task:", t)) LogLine(t, kind);
    };
    TKstMethodResult res = smrUnexpectedError;
    const bool built = gen.Build(res);
    // Only build failures whose messages start with these prefixes get their own box; any other
    // failure shows only through the plan's failures and the memo.
    const bool boxed = StartsText("Error preparing", res.Message) || StartsText("Model source file '", res.Message) ||
                       StartsText("Error converting", res.Message);
    if (!built && boxed) Error(res.Message);

    Step = 24;
    // Every file made is written, whole, even after a failure, as a run of the wizard
    // always has; what failed is shown, and the run is not reported a success.
    std::string error;
    bool written = false;
    // A plan that CheckPlan rejects is not written at all; the rejection is recorded as a failure
    // against the output folder and reported below.
    if (CheckPlan(gen.Plan, fields.OutputDir, error)) {
      written = WritePlan(gen.Plan, fields.OutputDir);
    } else {
      gen.Plan.Failures.push_back({fields.OutputDir, error});
    }
    QStringList lines;
    lines << QString::fromStdString("Output folder: " + fields.OutputDir);
    for (const TGenItem& i : gen.Plan.Items)
      lines << QString::fromStdString(std::string(ActionWord(i.Action)) + "  " + i.Target);
    for (const TGenFailure& f : gen.Plan.Failures)
      lines << QString::fromStdString("FAILED  " + f.File + ": " + f.Reason);
    mmoFiles->setPlainText(lines.join("\n"));
    mmoFiles->show();
    // Any failure, whether from the build, the check or the write, ends the run with the list in a
    // box and no success display; the cleanup still restores the buttons.
    if (!gen.Plan.Failures.empty()) {
      std::string list;
      for (const TGenFailure& f : gen.Plan.Failures) list += "\r\n" + f.File + ": " + f.Reason;
      Error("These files could not be generated:" + list);
      return;
    }
    // A failed build or write with no failure listed ends silently, leaving the gauge and the task
    // label where they stood.
    if (!built || !written) return;
    Step = 27;
    Advance(100);
    Step = 28;
    labTask->hide();
    labCreated->show();
    imgBell->show();
    btnOpenProjects->setEnabled(true);
    success = true;
  });
  (void)success;
}

void TpagGeneration::Open_FileOrProject(const std::string& FileName) {
  KstGuard(kstKstW, kUnit, "Open_FileOrProject", nullptr, [&](TKstStep& Step) {
    Step = 2;
    // Any name containing ".dpr", in any case, is opened as a project rather than as a unit.
    const bool isProject = LowerCase(FileName).find(".dpr") != std::string::npos;
    Step = 3;
    // A generator is built from the last run's fields with an empty context, only so its
    // Rename_File can map the fixed file name to the generated one.
    TKstGenerator names(Fields, {});
    const std::string target = Fields.OutputDir + "/" + names.Rename_File(FileName, false);
    if (InsideIDE) {
      // Inside the IDE only its action services open anything; without them nothing is.
      Step = 5;
      std::string error;
      bool opened = false;
      // A set IdeOpen hook wins over the opener installed in the library. With neither, nothing is
      // opened or logged; a failed open is logged but not shown.
      if (IdeOpen) opened = IdeOpen(target, isProject);
      else if (IdeOpener().Assigned()) opened = IdeOpenFile(target, isProject, error);
      else return;
      if (!opened) LogLine("The IDE could not open \"" + target + "\"" + (error.empty() ? "" : ": " + error), lkData);
      return;
    }
    Step = 4;
    // Outside the IDE, the desktop opens the file by its association, and the result is not
    // checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(target)));
  });
}

void TpagGeneration::btnOpenProjects_OnClick() {
  // There is no cleanup object here, so the busy state and the cursor are undone by the last two
  // lines; every step in between must return normally.
  if (!HostTrySetBusy(true, true)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Opening files can move focus to other windows, so the window that was active is activated
  // again afterwards.
  QWidget* active = QApplication::activeWindow();
  Open_FileOrProject("ooPinProj.dpr");
  Open_FileOrProject("ooPinProj_Pin.pas");
  // The host project files exist only when the last run created a host.
  if (Fields.CreateHost) {
    Open_FileOrProject("ooHarborApp.dpr");
    Open_FileOrProject("ooHarborApp_frmMain.pas");
  }
  if (active) active->activateWindow();
  HostSetIdle();
  QApplication::restoreOverrideCursor();
}

}  // namespace kst
