// TpagGeneration, step 10: the Generate button turns the pages' answers into the plugin
// project (and, on request, its host project) in the output folder, showing each task and
// the progress; a second button opens the generated projects. The work itself is the
// generation core's (KstW_Generator.h), the same that kstw drives.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <string>

#include "KstW_GenTemplate.h"
#include "KstW_Generator.h"
#include "KstW_frmPageBase.h"

namespace kst {

// What a run starts from: the nine description steps' sections as their pages write them,
// the applied model and the applied template.
struct TGenRunInput {
  TGenSections Sections;
  TGenModelInfo Model;
  TGenContext Context;
};

class TpagGeneration : public TfrmPageBase {
  Q_OBJECT
 public:
  explicit TpagGeneration(QWidget* parent = nullptr);
  ~TpagGeneration() override;

  QLabel* labTask;
  QFrame* bevBorder;
  QProgressBar* Gauge;
  QPushButton* btnGenerate;
  QPushButton* btnOpenProjects;
  QLabel* imgBell;
  QLabel* labCreated;
  QPlainTextEdit* mmoFiles;  // the files the last run wrote, and what failed

  bool InsideIDE = false;
  TGenFields Fields;  // the last run's answers (Get_Page_Fields)

  // Collects a run's input: every page's Okay in step order, then their sections. False at
  // the first refusal with its step and advice. The default asks the navigator's pages and
  // the catalog; tests and other hosts put their own here.
  std::function<bool(TGenRunInput& Input, int& FailedStep, std::string& Advice)> CollectInput;
  // Shows a step's page (after a refusal). The default asks the navigator.
  std::function<void(int Step)> ShowStep;
  // Opens a generated file inside the IDE (project or unit); used only when running inside
  // it (outside, the desktop's "open" is). Empty: the opener the IDE installs in the widget
  // library (KstIdeOpener.h) while its action services are there.
  std::function<bool(const std::string& Target, bool IsProject)> IdeOpen;

  bool Okay() override;
  void MakeTemplate(TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyTemplate(const TStringList& Values, TvltWizModel* Model, TKstMethodResult& Result) override;
  void ApplyModel(TvltWizModel* Model, TKstMethodResult& Result) override;

  void Advance(int Position);
  void SayAndLog(const std::string& Task);
  void Open_FileOrProject(const std::string& FileName);

 public slots:
  void btnGenerate_OnClick();
  void btnOpenProjects_OnClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnFormCreate();
  void OnFormShow();
  void Layout();
  void Error(const std::string& Text);
  bool DefaultCollect(TGenRunInput& Input, int& FailedStep, std::string& Advice);
};

}  // namespace kst
