// What the wizard's windows need from a form designer that Qt does not give as such:
// Windows colour numbers, a control's own Visible flag, memo texts with CR LF lines, and
// the Align property (a control glued to one side of its parent, or filling what is left),
// kept up to date when the parent is resized or a control is shown or hidden.
#pragma once

#include "KstColors.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTreeWidgetItem>

#include <string>
#include <string_view>

class QComboBox;
class QPlainTextEdit;
class QWidget;

namespace kst {

// The background colour a control paints (Color); SetColor makes it paint it.
void SetColor(QWidget* w, const QColor& color);
QColor ColorOf(const QWidget* w);
// The colour of a control's text (Font.Color).
void SetFontColor(QWidget* w, const QColor& color);

// The control's own Visible flag: whether it shows once its parent shows. For a window,
// whether it is shown.
bool VisibleFlag(const QWidget* w);

// A frameless window without caption bar, as a form that only ever lives inside a host
// panel is created when it has no parent yet.
void MakeCaptionless(QWidget* w);

// A memo's text: lines end in CR LF, LF or CR when set; read back joined by CR LF.
void SetMemoText(QPlainTextEdit* memo, std::string_view text);
std::string MemoText(const QPlainTextEdit* memo);

// A drop-down list with Sorted set: its items stay in the order the tool set's lists sort
// (ignoring case; equal texts in the order they came) however they are added, each with
// its data, and the chosen item stays chosen.
void SetSorted(QComboBox* list);

// A node of a tree sorted by text (the view's sorting enabled): ordered as the tool set's
// lists sort rather than by character codes, so "alpha" comes before "Beta".
class TTreeNode : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Glues w to a side of its parent (or lets it fill the rest of it). The parent's aligned
// children are placed in the order top, bottom, left, right, client; among controls aligned
// to the same side, the one nearer to that side comes first. Hidden controls take no room.
// The arrangement follows w when it moves to another parent, and is redone whenever the
// parent is resized or an aligned control is shown, hidden or resized.
void SetAlign(QWidget* w, TAlign align);
TAlign AlignOf(const QWidget* w);
// Places the aligned children of parent now.
void Realign(QWidget* parent);

// Watches an aligned control and its parent. It is a child of the control, so it lives
// and dies with it; it never becomes a child of a parent that belongs to someone else.
class TAlignHook : public QObject {
  Q_OBJECT
 public:
  explicit TAlignHook(QWidget* control);
  ~TAlignHook() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchParent();
  QWidget* control_;
  QPointer<QWidget> parent_;
};

}  // namespace kst
