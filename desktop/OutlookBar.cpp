#include "OutlookBar.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kst {

// ---- button --------------------------------------------------------------------------

TOutlookButton::TOutlookButton(TOutlookHeader* header) : QToolButton(nullptr), header_(header) {
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(32, 32));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  Restyle();
}

void TOutlookButton::SetTransparent(bool on) {
  transparent_ = on;
  Restyle();
}

void TOutlookButton::SetColor(const QColor& c) {
  color_ = c;
  Restyle();
}

void TOutlookButton::Restyle() {
  // A running tool's button is filled with the button colour; an idle one shows the
  // header's page through it and is only outlined while the mouse is over it.
  const QString fill = transparent_ || !color_.isValid() ? QStringLiteral("transparent") : color_.name();
  setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: 1px solid transparent;"
                               " border-radius: 4px; padding: 3px; }"
                               "QToolButton:hover { border: 1px solid rgba(255,255,255,160); }"
                               "QToolButton:pressed { background: rgba(0,0,0,60); }")
                    .arg(fill));
}

// ---- header --------------------------------------------------------------------------

TOutlookHeader::TOutlookHeader(TOutlookBar* bar, const QString& caption) : QObject(bar), bar_(bar) {
  headerButton_ = new QToolButton(bar);
  headerButton_->setObjectName(QStringLiteral("OutlookHeader"));
  headerButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  headerButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  headerButton_->setMinimumHeight(22);
  headerButton_->setFocusPolicy(Qt::NoFocus);
  headerButton_->setText(caption);
  connect(headerButton_, &QToolButton::clicked, this, [this] { bar_->SetActiveIndex(bar_->IndexOf(this)); });

  page_ = new QScrollArea(bar);
  page_->setFrameShape(QFrame::NoFrame);
  page_->setWidgetResizable(true);
  page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pageContent_ = new QWidget;
  pageLayout_ = new QVBoxLayout(pageContent_);
  pageLayout_->setContentsMargins(4, 6, 4, 6);
  pageLayout_->setSpacing(6);
  pageLayout_->addStretch(1);
  page_->setWidget(pageContent_);
  page_->hide();
  SetImageIndex(0);
}

TOutlookHeader::~TOutlookHeader() {
  delete headerButton_;
  delete page_;  // owns the buttons through its content widget
}

QString TOutlookHeader::Caption() const { return headerButton_->text(); }

void TOutlookHeader::SetCaption(const QString& caption) {
  headerButton_->setText(caption);
}

void TOutlookHeader::SetImageIndex(int index) {
  imageIndex_ = index;
  headerButton_->setIcon(bar_->HeaderImage(index));
}

void TOutlookHeader::SetColors(const QColor& color, const QColor& gradientFrom, const QColor& gradientTo) {
  color_ = color;
  from_ = gradientFrom;
  to_ = gradientTo;
  Restyle();
}

void TOutlookHeader::Restyle() {
  headerButton_->setStyleSheet(
      QStringLiteral("QToolButton { color: white; font-weight: bold; text-align: left; padding: 2px 6px;"
                     " border: 0; border-bottom: 1px solid rgba(0,0,0,90);"
                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }"
                     "QToolButton:hover { color: #ffffc0; }")
          .arg(from_.isValid() ? from_.name() : QStringLiteral("#a37775"),
               to_.isValid() ? to_.name() : QStringLiteral("#38234a")));
  pageContent_->setStyleSheet(
      QStringLiteral("background: %1;").arg(color_.isValid() ? color_.name() : QStringLiteral("#593767")));
}

void TOutlookHeader::AddButton(TOutlookButton* button) {
  int at = static_cast<int>(buttons_.size());
  if (AutoSort) {
    const auto it = std::upper_bound(buttons_.begin(), buttons_.end(), button,
                                     [](const TOutlookButton* a, const TOutlookButton* b) {
                                       return a->text().compare(b->text(), Qt::CaseInsensitive) < 0;
                                     });
    at = static_cast<int>(it - buttons_.begin());
  }
  buttons_.insert(at, button);
  button->setParent(pageContent_);
  pageLayout_->insertWidget(at, button, 0, Qt::AlignHCenter);
  button->show();
}

void TOutlookHeader::RemoveButton(TOutlookButton* button) {
  if (buttons_.removeOne(button)) pageLayout_->removeWidget(button);
}

// ---- bar -----------------------------------------------------------------------------

TOutlookBar::TOutlookBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OutlookBar"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  setAttribute(Qt::WA_StyledBackground, true);
  SetBorderless(false);
}

TOutlookBar::~TOutlookBar() {
  // Headers are QObject children and go with the bar; their widgets go with them.
  qDeleteAll(headers_);
  headers_.clear();
}

int TOutlookBar::IndexOf(const TOutlookHeader* h) const {
  for (int i = 0; i < headers_.size(); ++i)
    if (headers_[i] == h) return i;
  return -1;
}

TOutlookHeader* TOutlookBar::AddHeader(const QString& caption) {
  auto* h = new TOutlookHeader(this, caption);
  headers_.append(h);
  Relayout();
  return h;
}

void TOutlookBar::MoveHeader(TOutlookHeader* h, int newIndex) {
  const int old = IndexOf(h);
  if (old < 0) return;
  newIndex = std::clamp(newIndex, 0, static_cast<int>(headers_.size()) - 1);
  if (old == newIndex) return;
  TOutlookHeader* activeHeader = ActiveHeader();
  headers_.move(old, newIndex);
  active_ = IndexOf(activeHeader);
  Relayout();
}

void TOutlookBar::DeleteHeader(TOutlookHeader* h) {
  const int i = IndexOf(h);
  if (i < 0) return;
  TOutlookHeader* activeHeader = ActiveHeader();
  headers_.removeAt(i);
  delete h;
  active_ = activeHeader == h ? -1 : IndexOf(activeHeader);
  Relayout();
}

void TOutlookBar::SetActiveIndex(int index) {
  if (index < -1 || index >= headers_.size()) index = -1;
  if (index == active_) return;
  const int old = active_;
  active_ = index;
  Relayout();
  emit Changed(old, index);
}

void TOutlookBar::SetHeaderImages(const QIcon& closed, const QIcon& open) {
  closed_ = closed;
  open_ = open;
  for (auto* h : headers_) h->SetImageIndex(h->ImageIndex());
}

void TOutlookBar::SetBorderless(bool on) {
  setStyleSheet(on ? QStringLiteral("kst--TOutlookBar { border: 0; }")
                   : QStringLiteral("kst--TOutlookBar { border: 1px solid #303030; }"));
}

void TOutlookBar::Relayout() {
  while (layout_->count() > 0) delete layout_->takeAt(0);
  for (int i = 0; i < headers_.size(); ++i) {
    TOutlookHeader* h = headers_[i];
    layout_->addWidget(h->HeaderButton());
    h->HeaderButton()->show();
    if (i == active_) {
      layout_->addWidget(h->Page(), 1);
      h->Page()->show();
    } else {
      h->Page()->hide();
    }
  }
  if (active_ < 0) layout_->addStretch(1);
}

}  // namespace kst
