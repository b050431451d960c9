// The desktop's outlook bar: a column of headers of which one is open at a time; the
// open header shows its tool buttons (large icon above the caption), sorted by caption.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kst {

class TOutlookBar;
class TOutlookHeader;

// A tool button on the bar. "Transparent" is the look of a tool that is not running.
class TOutlookButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TOutlookButton(TOutlookHeader* header);
  TOutlookHeader* Header() const { return header_; }
  void SetTransparent(bool on);
  bool Transparent() const { return transparent_; }
  void SetColor(const QColor& c);
  QColor Color() const { return color_; }

 private:
  void Restyle();
  TOutlookHeader* header_;
  bool transparent_ = true;
  QColor color_;
};

// One header of the bar and the page of buttons it opens.
class TOutlookHeader : public QObject {
  Q_OBJECT
 public:
  TOutlookHeader(TOutlookBar* bar, const QString& caption);
  ~TOutlookHeader() override;

  QString Caption() const;
  void SetCaption(const QString& caption);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);  // 0 closed look, 1 open look
  bool AutoSort = true;
  void SetColors(const QColor& color, const QColor& gradientFrom, const QColor& gradientTo);

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TOutlookButton* Button(int i) const { return buttons_.value(i); }
  // Adds a button (kept in caption order when AutoSort is on); the header owns it.
  void AddButton(TOutlookButton* button);
  void RemoveButton(TOutlookButton* button);

  QToolButton* HeaderButton() const { return headerButton_; }
  QScrollArea* Page() const { return page_; }
  TOutlookBar* Bar() const { return bar_; }

 private:
  void Relayout();
  void Restyle();
  TOutlookBar* bar_;
  QToolButton* headerButton_;
  QScrollArea* page_;
  QWidget* pageContent_;
  QVBoxLayout* pageLayout_;
  QList<TOutlookButton*> buttons_;
  int imageIndex_ = 0;
  QColor color_, from_, to_;
};

class TOutlookBar : public QWidget {
  Q_OBJECT
 public:
  explicit TOutlookBar(QWidget* parent = nullptr);
  ~TOutlookBar() override;

  int HeaderCount() const { return static_cast<int>(headers_.size()); }
  TOutlookHeader* Header(int i) const { return headers_.value(i); }
  int IndexOf(const TOutlookHeader* h) const;
  TOutlookHeader* AddHeader(const QString& caption);
  void MoveHeader(TOutlookHeader* h, int newIndex);
  void DeleteHeader(TOutlookHeader* h);

  int ActiveIndex() const { return active_; }
  TOutlookHeader* ActiveHeader() const { return headers_.value(active_); }
  void SetActiveIndex(int index);  // emits Changed(old, new) when it changes

  // Images of the headers: index 0 closed, 1 open (16 x 16).
  void SetHeaderImages(const QIcon& closed, const QIcon& open);
  QIcon HeaderImage(int index) const { return index == 1 ? open_ : closed_; }
  void SetBorderless(bool on);

 signals:
  void Changed(int oldIndex, int newIndex);

 private:
  friend class TOutlookHeader;
  void Relayout();
  QVBoxLayout* layout_;
  QList<TOutlookHeader*> headers_;
  int active_ = -1;
  QIcon closed_, open_;
};

}  // namespace kst
