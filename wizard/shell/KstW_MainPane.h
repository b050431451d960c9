// TMainPane: the frame of the wizard's step pages. Top to bottom: a cream strip with
// curved corners holding the advice memo, the page panel that hosts the current step's
// page, and (once docked) the step navigator at the bottom.
#pragma once

#include <QFrame>
#include <QWidget>

class QPlainTextEdit;

namespace kst {

// The strip behind the advice memo: a cream rounded rectangle on the pane's colour.
class TAdviceStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TAdviceStrip(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

class TMainPane : public QWidget {
  Q_OBJECT
 public:
  explicit TMainPane(QWidget* parent = nullptr);
  ~TMainPane() override;

  TAdviceStrip* panAdvice = nullptr;
  QPlainTextEdit* mmoAdvice = nullptr;  // read-only, borderless, bold "Verdana"; "?" lines until the first advice
  QFrame* panPage = nullptr;  // hosts the page of the current step

  static constexpr int StripMargin = 6;   // around the strip
  static constexpr int StripPadding = 8;  // between the strip's edge and the memo
  static constexpr int AdviceLines = 4;   // the strip's height in lines, at least

  // Fits the strip to the advice as the memo wraps it at its width: four lines at least,
  // half the pane at most; only an advice longer than that scrolls. A pane narrowed by a
  // host (a side pane opening) thus never hides the advice behind a scroll bar.
  void Fit_Advice();
  // The strip's height for an advice of that many lines.
  int AdviceStripHeight(int lines) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kst
