#include "OutlookBar.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "KstQtText.h"
#include "KstStrings.h"

namespace kst {

namespace {

// Buttons sort as the tool set's lists do.
bool CaptionLess(const TOutlookButton* a, const TOutlookButton* b) {
  return AnsiCompareText(StdStr(a->Caption()), StdStr(b->Caption())) < 0;
}

QString Rgb(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

// ---- button --------------------------------------------------------------------------

TOutlookButton::TOutlookButton() : QToolButton(nullptr) {
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(32, 32));
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  Restyle();
}

TOutlookButton::~TOutlookButton() {
  if (header_) header_->Forget(this);
}

void TOutlookButton::SetCaption(const QString& caption) {
  setText(caption);
  setToolTip(caption);
}

void TOutlookButton::SetTransparent(bool on) {
  transparent_ = on;
  Restyle();
}

void TOutlookButton::SetColor(const QColor& c) {
  color_ = c;
  Restyle();
}

void TOutlookButton::SetFontColor(const QColor& c) {
  fontColor_ = c;
  Restyle();
}

void TOutlookButton::SetFontFamily(const QString& family) {
  fontFamily_ = family;
  Restyle();
}

void TOutlookButton::SetImageIndex(int index) {
  imageIndex_ = index;
  setIcon(header_ && index >= 0 ? header_->Bar()->LargeImage(index) : QIcon());
}

void TOutlookButton::Restyle() {
  // A running tool's button is filled with its colour; an idle one shows the page through
  // it and is outlined while the mouse is over it.
  const QString fill = transparent_ || !color_.isValid() ? QStringLiteral("transparent") : Rgb(color_);
  const QString family =
      fontFamily_.isEmpty() ? QString() : QStringLiteral("font-family: \"%1\", \"DejaVu Sans\";").arg(fontFamily_);
  setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; %3 border: 1px solid %4;"
                               " border-radius: 5px; padding: 4px 2px; }"
                               "QToolButton:hover { border: 1px solid rgba(255,255,255,170); }"
                               "QToolButton:pressed { background: rgba(0,0,0,70); }")
                    .arg(fill, Rgb(fontColor_), family,
                         transparent_ ? QStringLiteral("transparent") : QStringLiteral("rgba(255,255,255,110)")));
}

// ---- header --------------------------------------------------------------------------

TOutlookHeader::TOutlookHeader(TOutlookBar* bar, const QString& caption) : QObject(bar), bar_(bar) {
  setObjectName(caption);
  headerButton_ = new QToolButton(bar);
  headerButton_->setObjectName(QStringLiteral("OutlookHeader"));
  headerButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  headerButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  headerButton_->setFixedHeight(24);
  headerButton_->setIconSize(QSize(16, 16));
  headerButton_->setFocusPolicy(Qt::NoFocus);
  headerButton_->setCursor(Qt::PointingHandCursor);
  headerButton_->setText(caption);
  connect(headerButton_, &QToolButton::clicked, this, [this] { bar_->SetActiveIndex(bar_->IndexOf(this)); });

  page_ = new QScrollArea(bar);
  page_->setFrameShape(QFrame::NoFrame);
  page_->setWidgetResizable(true);
  page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page_->setFocusPolicy(Qt::NoFocus);
  pageContent_ = new QWidget;
  pageContent_->setObjectName(QStringLiteral("OutlookPage"));
  pageContent_->setAttribute(Qt::WA_StyledBackground, true);
  pageLayout_ = new QVBoxLayout(pageContent_);
  // Buttons start at the top, 4 pixels from the left edge.
  pageLayout_->setContentsMargins(4, 6, 4, 6);
  pageLayout_->setSpacing(4);
  pageLayout_->addStretch(1);
  page_->setWidget(pageContent_);
  page_->hide();
  SetImageIndex(0);
  Restyle();
}

TOutlookHeader::~TOutlookHeader() {
  for (TOutlookButton* b : buttons_) b->header_ = nullptr;
  buttons_.clear();
  delete headerButton_;
  delete page_;  // and the buttons on it
}

QString TOutlookHeader::Caption() const { return headerButton_->text(); }

void TOutlookHeader::SetCaption(const QString& caption) {
  headerButton_->setText(caption);
  setObjectName(caption);
}

void TOutlookHeader::SetImageIndex(int index) {
  imageIndex_ = index;
  headerButton_->setIcon(bar_->HeaderImage(index));
}

void TOutlookHeader::SetAutoSort(bool on) {
  autoSort_ = on;
  if (!on) return;
  QList<TOutlookButton*> sorted = buttons_;
  std::stable_sort(sorted.begin(), sorted.end(), CaptionLess);
  for (TOutlookButton* b : sorted) pageLayout_->removeWidget(b);
  buttons_ = sorted;
  for (int i = 0; i < buttons_.size(); ++i) pageLayout_->insertWidget(i, buttons_[i], 0, Qt::AlignLeft);
}

void TOutlookHeader::SetColors(const QColor& color, const QColor& gradientFrom, const QColor& gradientTo) {
  color_ = color;
  from_ = gradientFrom;
  to_ = gradientTo;
  Restyle();
}

void TOutlookHeader::SetTabStop(bool on) {
  headerButton_->setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void TOutlookHeader::Restyle() {
  const QColor from = from_.isValid() ? from_ : QColor(0x70, 0x70, 0x70);
  const QColor to = to_.isValid() ? to_ : QColor(0x30, 0x30, 0x30);
  headerButton_->setStyleSheet(
      QStringLiteral("QToolButton { color: white; font-weight: bold; text-align: left; padding: 2px 6px;"
                     " border: 0; border-top: 1px solid rgba(255,255,255,60);"
                     " border-bottom: 1px solid rgba(0,0,0,110);"
                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }"
                     "QToolButton:hover { color: #ffffc0; }")
          .arg(Rgb(from), Rgb(to)));
  pageContent_->setStyleSheet(QStringLiteral("#OutlookPage { background: %1; }")
                                  .arg(color_.isValid() ? Rgb(color_) : QStringLiteral("#505050")));
}

int TOutlookHeader::IndexOfButton(const TOutlookButton* button) const {
  for (int i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == button) return i;
  return -1;
}

void TOutlookHeader::AddButton(TOutlookButton* button) {
  if (button->header_) button->header_->RemoveButton(button);
  int at = static_cast<int>(buttons_.size());
  if (autoSort_)
    at = static_cast<int>(std::upper_bound(buttons_.begin(), buttons_.end(), button, CaptionLess) -
                          buttons_.begin());
  buttons_.insert(at, button);
  button->header_ = this;
  button->setParent(pageContent_);
  pageLayout_->insertWidget(at, button, 0, Qt::AlignLeft);
  button->SetImageIndex(button->ImageIndex());
  button->show();
}

void TOutlookHeader::RemoveButton(TOutlookButton* button) {
  if (!buttons_.removeOne(button)) return;
  pageLayout_->removeWidget(button);
  button->header_ = nullptr;
  button->setParent(nullptr);
}

void TOutlookHeader::Forget(TOutlookButton* button) {
  buttons_.removeOne(button);
}

// ---- bar -----------------------------------------------------------------------------

TOutlookBar::TOutlookBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OutlookBar"));
  setAttribute(Qt::WA_StyledBackground, true);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(1, 1, 1, 1);
  layout_->setSpacing(0);
  SetBorderless(false);
}

TOutlookBar::~TOutlookBar() {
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
  if (old < 0 || headers_.isEmpty()) return;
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
  const int old = active_;
  headers_.removeAt(i);
  delete h;
  active_ = activeHeader == h ? -1 : IndexOf(activeHeader);
  Relayout();
  if (activeHeader == h) emit Changed(old, -1);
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

void TOutlookBar::SetLargeImages(const QList<QIcon>* images) { largeImages_ = images; }

QIcon TOutlookBar::LargeImage(int index) const {
  return largeImages_ && index >= 0 && index < largeImages_->size() ? largeImages_->at(index) : QIcon();
}

void TOutlookBar::SetBorderless(bool on) {
  borderless_ = on;
  setStyleSheet(on ? QStringLiteral("#OutlookBar { border: 0; }")
                   : QStringLiteral("#OutlookBar { border: 1px solid #202020; }"));
  layout_->setContentsMargins(on ? 0 : 1, on ? 0 : 1, on ? 0 : 1, on ? 0 : 1);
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
