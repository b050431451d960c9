// TfrmDiff: the changes Apply would write, as a unified diff, file by file or all at once.
// The texts are the scan's records (the file as loaded against the file as Apply would
// write it), so what the viewer shows is exactly what Apply writes; nothing is read again.
// The diffs are made when the viewer is given the files and kept as text, so the viewer
// stays valid after the scan's records are freed.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "Renovator_Upgrader.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace kst {

class TfrmDiff : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmDiff(QWidget* parent = nullptr);

  QComboBox* cboFiles = nullptr;  // "All files", then each file by its path under the root
  QLabel* labNote = nullptr;      // what the shown diff is, and how many lines it changes
  QPlainTextEdit* mmoDiff = nullptr;

  // Shows the pending files of a scan and selects one of them (all when none is given).
  void ShowFiles(const std::vector<TRenovator::TPendingFile>& files, const TUpgradeFile* select = nullptr);
  // The diff of the file at that index of the list, or of all files (-1), as patch reads it.
  std::string DiffText(int index) const;
  int FileCount() const { return static_cast<int>(files_.size()); }

 private:
  struct TFileDiff {
    std::string relativePath;
    bool binaryForm = false;
    std::string diff;
  };
  void ShowSelected();
  std::vector<TFileDiff> files_;
};

}  // namespace kst
