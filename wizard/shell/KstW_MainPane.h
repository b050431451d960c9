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

  TAdviceStrip* panAdvice;
  QPlainTextEdit* mmoAdvice;  // read-only, borderless, bold "Verdana"; "?" lines until the first advice
  QFrame* panPage;            // hosts the page of the current step

  static constexpr int StripMargin = 6;   // around the strip
  static constexpr int StripPadding = 8;  // between the strip's edge and the memo
};

}  // namespace kst
