/*
 * Builds the viewer window: a file combo, a note line and a read-only fixed-width text view whose
 * lines are coloured by TDiffHighlighter. ShowFiles turns each pending file's old and new texts
 * into a unified diff once, keeps it as text in files_, fills the combo with an "All files" entry
 * followed by the paths, and selects the requested file. Each change of the combo's index runs
 * ShowSelected. ShowSelected takes the matching diff from DiffText (combo index minus one, so -1
 * means all), counts its added and removed lines for the note, and shows the text.
 */
#include "Renovator_frmDiff.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

#include "KstQtText.h"
#include "Renovator_Diff.h"

namespace kst {

namespace {

// Removed lines red, added lines green, hunk headers blue, file headers bold.
class TDiffHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  // Each line of the text is one block and is formatted as a whole. The first matching test wins,
  // so the "--- " and "+++ " headers are tested before the single '-' and '+' and are not coloured
  // as removed or added lines.
  void highlightBlock(const QString& text) override {
    QTextCharFormat f;
    if (text.startsWith("--- ") || text.startsWith("+++ ") || text.startsWith("Form stored in binary")) {
      f.setFontWeight(QFont::Bold);
    } else if (text.startsWith("@@")) {
      f.setForeground(QColor(0x1F, 0x4E, 0xA8));
    } else if (text.startsWith('-')) {
      f.setForeground(QColor(0xA8, 0x10, 0x10));
      f.setBackground(QColor(0xFF, 0xEC, 0xEC));
    } else if (text.startsWith('+')) {
      f.setForeground(QColor(0x10, 0x70, 0x20));
      f.setBackground(QColor(0xE8, 0xFA, 0xE8));
    } else {
      // Context lines, which start with a space, and any other line keep the default format.
      return;
    }
    setFormat(0, static_cast<int>(text.size()), f);
  }
};

// The diff as the viewer shows it: line ends of the files' own (CR LF) shown as plain
// line breaks.
QString Shown(const std::string& diff) {
  QString s = QStr(diff);
  s.replace("\r\n", "\n");
  // For example, "a\r\nb\r\n" is shown as "a\nb": dropping the last line break keeps the view from
  // ending in an empty line.
  if (s.endsWith('\n')) s.chop(1);
  return s;
}

}  // namespace

// Qt::Window makes the viewer a top-level window of its own even when it has a parent.
TfrmDiff::TfrmDiff(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("frmDiff");
  setWindowTitle("Project Upgrader - changes to apply");
  resize(820, 600);

  auto* top = new QHBoxLayout;
  auto* lab = new QLabel("File:", this);
  cboFiles = new QComboBox(this);
  cboFiles->setObjectName("cboFiles");
  cboFiles->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cboFiles->setToolTip(" Shows the changes to one file, or to all files ");
  top->addWidget(lab);
  top->addWidget(cboFiles, 1);

  labNote = new QLabel(this);
  labNote->setObjectName("labNote");

  mmoDiff = new QPlainTextEdit(this);
  mmoDiff->setObjectName("mmoDiff");
  mmoDiff->setReadOnly(true);
  mmoDiff->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoDiff->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The highlighter takes the document as its parent, so it lives as long as the text view's
  // document.
  new TDiffHighlighter(mmoDiff->document());

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(labNote);
  layout->addWidget(mmoDiff, 1);

  connect(cboFiles, &QComboBox::currentIndexChanged, this, [this] { ShowSelected(); });
}

void TfrmDiff::ShowFiles(const std::vector<TRenovator::TPendingFile>& files, const TUpgradeFile* select) {
  files_.clear();
  int selected = -1;
  for (const auto& p : files) {
    const TUpgradeFile& f = *p.file;
    // A file without both texts is skipped, so it is neither listed nor counted in "All files".
    if (!f.oldText || !f.newText) continue;
    // The file to select is matched by pointer, and its index is its place in files_, which does
    // not count the skipped files.
    if (p.file == select) selected = static_cast<int>(files_.size());
    files_.push_back({p.relativePath, p.binaryForm,
                      UnifiedDiff(*f.oldText, *f.newText, "a/" + p.relativePath, "b/" + p.relativePath)});
  }
  // Blocking signals keeps clear, addItem and setCurrentIndex from each running ShowSelected; it
  // runs once, explicitly, at the end.
  const QSignalBlocker block(cboFiles);
  cboFiles->clear();
  cboFiles->addItem(files_.size() == 1 ? "All files (1 file)" : QString("All files (%1 files)").arg(files_.size()));
  for (const auto& f : files_) cboFiles->addItem(QPath(f.relativePath));
  // A selected value of -1 (no file given, or the given one is not listed) becomes combo index 0,
  // "All files"; files_ index 2 becomes combo index 3.
  cboFiles->setCurrentIndex(selected + 1);
  ShowSelected();
}

std::string TfrmDiff::DiffText(int index) const {
  auto one = [](const TFileDiff& f) {
    std::string s;
    // The header line for a binary form starts with the text that the highlighter shows in bold.
    if (f.binaryForm) s = "Form stored in binary, shown as its text before and after: " + f.relativePath + "\n";
    return s + f.diff;
  };
  // A negative index joins the diffs of all files in list order; an index past the end gives an
  // empty text.
  if (index >= 0) return index < FileCount() ? one(files_[static_cast<std::size_t>(index)]) : std::string();
  std::string all;
  for (const auto& f : files_) all += one(f);
  return all;
}

void TfrmDiff::ShowSelected() {
  const int index = cboFiles->currentIndex() - 1;
  const std::string diff = DiffText(index);
  int added = 0, removed = 0;
  for (std::string_view line : SplitLinesKeepingEnds(diff)) {
    // File headers are skipped so that "--- a/x" is not counted as a removed line. For example, a
    // hunk with two '-' lines and one '+' line gives "2 lines removed, 1 line added".
    if (line.starts_with("+++ ") || line.starts_with("--- ")) continue;
    if (line.starts_with('+')) ++added;
    else if (line.starts_with('-')) ++removed;
  }
  const QString what = index < 0 ? QString("All files") : QPath(files_[static_cast<std::size_t>(index)].relativePath);
  labNote->setText(files_.empty() ? QString("No file needs changes.")
                                  : QString("%1: %2 line%3 removed, %4 line%5 added. Nothing is written until Apply.")
                                        .arg(what)
                                        .arg(removed)
                                        .arg(removed == 1 ? "" : "s")
                                        .arg(added)
                                        .arg(added == 1 ? "" : "s"));
  mmoDiff->setPlainText(Shown(diff));
}

}  // namespace kst
