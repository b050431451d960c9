// TMainPane: the upgrader's pane, docked into a desktop host's main panel. It is the
// window over the upgrader core (Renovator_Upgrader.h), the same core the command line
// drives: the root folder and its two switches, Scan (which turns into Pause while a scan
// runs), Apply, Revert, Clean Up, the counter grid, the progress bar, the activity and
// message lines, the report, and a viewer of the changes Apply would write.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <string>

#include "Renovator_Upgrader.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kst {

class TvltKst;
class TfrmDiff;

class TMainPane : public QWidget, public IRenovatorView, public IRenovatorLog {
  Q_OBJECT
 public:
  // plugin: the module that logs for the pane (none in a pane made alone).
  explicit TMainPane(QWidget* parent = nullptr, TvltKst* plugin = nullptr);
  ~TMainPane() override;

  QLineEdit* ediRootFolder = nullptr;
  QPushButton* btnBrowse = nullptr;
  QCheckBox* cbxSubdirs = nullptr;
  QCheckBox* cbxChgLoadPluginMustBeReviewed = nullptr;
  QPushButton* btnScan = nullptr;  // the pause button while a scan runs
  QPushButton* btnApply = nullptr;
  QPushButton* btnRevert = nullptr;
  QPushButton* btnCleanUp = nullptr;
  QPushButton* btnDiff = nullptr;
  QProgressBar* Gauge = nullptr;
  QLabel* labDoing = nullptr;
  QLabel* labMsg = nullptr;
  QPlainTextEdit* mmoReport = nullptr;

  TRenovator& Renovator() { return renovator_; }
  // The viewer of the pending changes, while it is open.
  TfrmDiff* DiffViewer() const;

  // The operations behind the controls.
  void btnBrowse_OnClick();
  void btnScan_OnClick();
  void btnPause_OnClick();
  void btnApply_OnClick();
  void btnRevert_OnClick();
  void btnCleanUp_OnClick();
  // Opens the viewer on the file whose line is selected in the report, or on all files.
  void btnDiff_OnClick();
  void CleanUp_Controls();
  void CleanUp_Memory();

  // The file of the report line the cursor stands on (its name line or one of its change
  // lines); null when the line belongs to no file of the last scan.
  const TUpgradeFile* SelectedReportFile() const;

  // The name of the grid label of a counter: "lab" + column digit + row digit.
  static QString CounterLabelName(int col, int row);

  // IRenovatorView
  void ShowDoing(const std::string& text) override;
  void ShowMsg(const std::string& text) override;
  void AddLine(const std::string& line) override;
  void ClearReport() override;
  void BeginReportUpdate() override;
  void EndReportUpdate() override;
  void ShowCounterLabel(int col, int row, const std::string& text) override;
  void SetProgressMax(int max) override;
  void SetProgress(int position) override;
  void ProcessMessages() override;
  bool TrySetBusy(bool showBusyMessage) override;
  void SetIdle() override;
  void TaskStarted(TRenovatorTask task) override;
  void TaskEnded(TRenovatorTask task) override;
  void ShowError(const std::string& message) override;

  // IRenovatorLog: through the plugin module's log.
  void LogIt(const std::string& text, int kind) override;
  std::string YesNo(bool value) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetScanButton(bool pause);
  void UpdateButtons();
  template <class Fn>
  void Guarded(const char* method, Fn&& fn);

  TvltKst* plugin_;
  TRenovator renovator_;
  QPointer<TfrmDiff> frmDiff_;
  bool pauseMode_ = false;
  // Set from a command's click until its task has ended. The host lets messages run while
  // it is asked for its busy flag, before the task has disabled any button: a second click
  // then must start nothing.
  bool starting_ = false;
  struct TStarting {
    bool& flag;
    explicit TStarting(bool& f) : flag(f) { flag = true; }
    ~TStarting() { flag = false; }
  };
  bool diffAvailable_ = false;  // the last scan found files to change
  int reportUpdates_ = 0;
  QStringList pendingLines_;  // report lines held while the report is being built
  std::chrono::steady_clock::time_point lastPump_{};
};

}  // namespace kst
