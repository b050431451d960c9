/*
 * Edits the folder that receives the generated projects and the optional host project. Data and
 * SetData move the three answers between the widgets and a TOutputData, which Okay checks through
 * Okay_Output and the template methods write or read as a section. The folder may contain
 * variables: Browse expands them only to start the dialog there, while the field keeps whatever is
 * typed or chosen.
 */
#include "KstW_pagOutput.h"

#include <QShowEvent>

#include "KstDialogs.h"
#include "KstGuard.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_Okay.h"
#include "KstW_PageKit.h"
#include "KstW_Pin.h"

namespace kst {

namespace {
const char* const kUnit = "KstW_pagOutput";
const char* const kHint =
    "Choose the folder that will receive the generated project(s); folder variables such as %RootPath% may be "
    "used.\r\nOptionally, a host application project is generated as well.";
constexpr int kX = 16;
}  // namespace

TpagOutput::TpagOutput(QWidget* parent) : TfrmPageBase(parent) {
  setObjectName("pagOutput");
  SetCaption("Output");
  setToolTip(kHint);
  resize(640, 300);

  // These positions and widths are starting values only; Layout stretches the folder field and the
  // bevel to the page.
  labFolder = MakeLabel(this, "labFolder", "Output Directory:", kX, 12, 200, false);
  ediFolder = MakeEdit(this, "ediFolder", "The folder that receives the generated project(s).", kX, 34, 520);
  btnBrowse = MakeButton(this, "btnBrowse", "Browse", "Chooses the output folder.", kX + 528, 34, 80);
  cbxCreateHost = MakeCheckBox(this, "cbxCreateHost", "Create Host application",
                               "A host application project that loads the plugin is generated as well.", kX, 72, 300);
  glbHostApp = MakeLabel(this, "glbHostApp", "Host Application", kX, 104, 200, false);
  {
    QFont f = glbHostApp->font();
    f.setBold(true);
    glbHostApp->setFont(f);
  }
  bevHostApp = new QFrame(this);
  bevHostApp->setObjectName("bevHostApp");
  bevHostApp->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevHostApp->setGeometry(kX, 126, 608, 4);
  labHostProj = MakeLabel(this, "labHostProj", "Project Name  ", kX, 136, 100);
  ediHostProj = MakeEdit(this, "ediHostProj", "The host project's name, an identifier (e.g. MyHost).", kX + 104, 136,
                         200);
  connect(btnBrowse, &QPushButton::clicked, this, &TpagOutput::btnBrowse_OnClick);
}

bool TpagOutput::event(QEvent* e) {
  // The page's own hint is the advice the navigator shows, not a tool tip over the page.
  if (e->type() == QEvent::ToolTip) return true;
  return TfrmPageBase::event(e);
}

void TpagOutput::showEvent(QShowEvent* e) {
  TfrmPageBase::showEvent(e);
  // Only shows sent by the application refresh the advice; shows coming from the window system do
  // not.
  if (!e->spontaneous()) OnFormShow();
}

void TpagOutput::OnFormShow() {
  KstGuard(kstKstW, kUnit, "OnFormShow", nullptr, [&](TKstStep& Step) {
    Step = 10;
    ShowOkayAdvice();
  });
}

void TpagOutput::resizeEvent(QResizeEvent* e) {
  TfrmPageBase::resizeEvent(e);
  Layout();
}

void TpagOutput::Layout() {
  // The folder field takes the width left by the margins and the Browse button. Example: at width
  // 640, w is 640-32-88 = 520, Browse moves to x 544 and the bevel spans 608. The field is never
  // narrower than 200.
  const int w = std::max(200, width() - 2 * kX - 88);
  ediFolder->resize(w, ediFolder->height());
  btnBrowse->move(kX + w + 8, btnBrowse->y());
  bevHostApp->resize(std::max(0, width() - 2 * kX), bevHostApp->height());
}

TOutputData TpagOutput::Data() const { return {EditText(ediFolder), EditText(ediHostProj), cbxCreateHost->isChecked()}; }

void TpagOutput::SetData(const TOutputData& Data) {
  SetEditText(ediFolder, Data.Folder);
  SetEditText(ediHostProj, Data.HostProj);
  cbxCreateHost->setChecked(Data.CreateHost);
}

void TpagOutput::btnBrowse_OnClick() {
  KstGuard(kstKstW, kUnit, "btnBrowse_OnClick", nullptr, [&](TKstStep& Step) {
    Step = 10;
    std::string chosen;
    // Cancelling the dialog leaves the field unchanged; the dialog opens at the folder with its
    // variables expanded.
    if (!Dialogs().SelectFolder(window(), "Output Directory", PageExpandEx(EditText(ediFolder)), chosen)) return;
    Step = 20;
    ediFolder->setText(QStr(chosen));
  });
}

bool TpagOutput::Okay() {
  bool ok = false;
  OkayAdvice = UndefinedAdvice;
  KstGuard(kstKstW, kUnit, "Okay", nullptr, [&](TKstStep& Step) {
    Step = 10;
    TOutputData entries = Data();
    std::string advice, focus;
    // entries is passed by reference, so the check may tidy it, and the expander lets it resolve
    // folder variables.
    const bool verdict = Okay_Output(entries, PageExpandEx, advice, focus);
    Step = 20;
    // What the check tidied (the trimmed folder, the trimmed host name) shows at once.
    SetEditText(ediFolder, entries.Folder);
    SetEditText(ediHostProj, entries.HostProj);
    if (!verdict) FocusIfPossible(findChild<QWidget*>(QStr(focus)));
    OkayAdvice = advice;
    ok = verdict;
  });
  return ok;
}

void TpagOutput::MakeTemplate(TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "MakeTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    WriteSection(Data(), Values);
    Result = smrOk;
  });
}

// The model is ignored, so every model reads the same three answers from the section.
void TpagOutput::ApplyTemplate(const TStringList& Values, TvltWizModel*, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(kstKstW, kUnit, "ApplyTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    TOutputData entries;
    ReadSection(Values, entries);
    Step = 20;
    SetData(entries);
    Result = smrOk;
  });
}

}  // namespace kst
