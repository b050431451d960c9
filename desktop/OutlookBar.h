// The desktop's outlook bar: a column of headers of which one is open at a time; the open
// header shows its page of tool buttons (a large icon above the caption), kept in caption
// order when the header sorts them. Changing the open header emits Changed(old, new).
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QToolButton>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kst {

class TOutlookBar;
class TOutlookHeader;

// A tool button on the bar. "Transparent" is the look of a tool that is not running: the
// header's page shows through; otherwise the button is filled with its colour.
class TOutlookButton : public QToolButton {
  Q_OBJECT
 public:
  TOutlookButton();
  ~TOutlookButton() override;

  TOutlookHeader* Header() const { return header_; }
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);

  void SetTransparent(bool on);
  bool Transparent() const { return transparent_; }
  void SetColor(const QColor& c);
  QColor Color() const { return color_; }
  void SetFontColor(const QColor& c);
  void SetFontFamily(const QString& family);
  // Index into the bar's large image list; -1 shows no image.
  void SetImageIndex(int index);
  int ImageIndex() const { return imageIndex_; }

 private:
  friend class TOutlookHeader;
  void Restyle();
  TOutlookHeader* header_ = nullptr;
  bool transparent_ = true;
  QColor color_;
  QColor fontColor_ = Qt::white;
  QString fontFamily_;
  int imageIndex_ = -1;
};

// One header of the bar and the page of buttons it opens.
class TOutlookHeader : public QObject {
  Q_OBJECT
 public:
  TOutlookHeader(TOutlookBar* bar, const QString& caption);
  ~TOutlookHeader() override;

  QString Caption() const;
  void SetCaption(const QString& caption);
  // 0 closed look, 1 open look (the bar's header images).
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  // Keeps the buttons in caption order (ignoring case) as they are added.
  bool AutoSort() const { return autoSort_; }
  void SetAutoSort(bool on);
  // The page colour and the header's gradient from top to bottom.
  void SetColors(const QColor& color, const QColor& gradientFrom, const QColor& gradientTo);
  QColor Color() const { return color_; }
  QColor GradientFrom() const { return from_; }
  QColor GradientTo() const { return to_; }
  void SetTabStop(bool on);

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TOutlookButton* Button(int i) const { return buttons_.value(i); }
  int IndexOfButton(const TOutlookButton* button) const;
  // Adds a button (in caption order when AutoSort is on); the header owns it from now on.
  void AddButton(TOutlookButton* button);
  // Takes a button off the page; the caller owns it then.
  void RemoveButton(TOutlookButton* button);

  QToolButton* HeaderButton() const { return headerButton_; }
  QScrollArea* Page() const { return page_; }
  TOutlookBar* Bar() const { return bar_; }

 private:
  friend class TOutlookButton;
  void Restyle();
  void Forget(TOutlookButton* button);
  TOutlookBar* bar_;
  QToolButton* headerButton_;
  QScrollArea* page_;
  QWidget* pageContent_;
  QVBoxLayout* pageLayout_;
  QList<TOutlookButton*> buttons_;
  int imageIndex_ = 0;
  bool autoSort_ = true;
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
  // Opens the header of that index (-1: none); emits Changed(old, new) when it changes.
  void SetActiveIndex(int index);

  // The header images: index 0 closed look, 1 open look (16 x 16).
  void SetHeaderImages(const QIcon& closed, const QIcon& open);
  QIcon HeaderImage(int index) const { return index == 1 ? open_ : closed_; }
  // The large images of the buttons (32 x 32), shared by every header.
  void SetLargeImages(const QList<QIcon>* images);
  QIcon LargeImage(int index) const;
  void SetBorderless(bool on);
  bool Borderless() const { return borderless_; }

 signals:
  void Changed(int oldIndex, int newIndex);

 private:
  friend class TOutlookHeader;
  void Relayout();
  QVBoxLayout* layout_;
  QList<TOutlookHeader*> headers_;
  int active_ = -1;
  QIcon closed_, open_;
  const QList<QIcon>* largeImages_ = nullptr;
  bool borderless_ = false;
};

}  // namespace kst
