#include "KstW_MainPane.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "KstW_Controls.h"
#include "KstW_frmPageBase.h"

namespace kst {

namespace {
const unsigned kCream = 0xF0FBFF;         // the strip behind the advice memo
const unsigned kStripOutline = 0xC2AEB8;  // a shade darker than the pane
}  // namespace

TAdviceStrip::TAdviceStrip(QWidget* parent) : QWidget(parent) {}

void TAdviceStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int m = TMainPane::StripMargin;
  const QRectF box = QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
  p.setPen(QPen(TColorToQColor(kStripOutline), 1));
  p.setBrush(TColorToQColor(kCream));
  p.drawRoundedRect(box, 12, 12);
}

void TAdviceStrip::resizeEvent(QResizeEvent*) {
  if (auto* memo = findChild<QPlainTextEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
    const int inset = TMainPane::StripMargin + TMainPane::StripPadding;
    memo->setGeometry(inset, inset, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
  }
  // A new width may wrap the advice into more or fewer lines.
  if (auto* pane = qobject_cast<TMainPane*>(parentWidget())) pane->Fit_Advice();
}

TMainPane::TMainPane(QWidget* parent) : QWidget(parent) {
  setObjectName("MainPane");
  MakeCaptionless(this);
  setWindowTitle("MainPane");
  SetColor(this, TColorToQColor(PageColor));
  resize(640, 420);

  panAdvice = new TAdviceStrip(this);
  panAdvice->setObjectName("panAdvice");

  mmoAdvice = new QPlainTextEdit(panAdvice);
  mmoAdvice->setObjectName("mmoAdvice");
  mmoAdvice->setReadOnly(true);
  mmoAdvice->setFrameShape(QFrame::NoFrame);
  mmoAdvice->setToolTip("Advice");
  mmoAdvice->setFocusPolicy(Qt::NoFocus);
  mmoAdvice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mmoAdvice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont f = mmoAdvice->font();
  f.setFamily("Verdana");
  f.setBold(true);
  mmoAdvice->setFont(f);
  {
    QPalette pal = mmoAdvice->palette();
    pal.setColor(QPalette::Base, TColorToQColor(kCream));
    mmoAdvice->setPalette(pal);
  }
  SetFontColor(mmoAdvice, TColorToQColor(0x672C4A));
  SetMemoText(mmoAdvice, "?\r\n?\r\n?\r\n?");

  panAdvice->resize(width(), AdviceStripHeight(AdviceLines));
  SetAlign(panAdvice, alTop);
  connect(mmoAdvice, &QPlainTextEdit::textChanged, this, &TMainPane::Fit_Advice);

  panPage = new QFrame(this);
  panPage->setObjectName("panPage");
  panPage->setFrameShape(QFrame::NoFrame);
  SetAlign(panPage, alClient);
}

TMainPane::~TMainPane() = default;

int TMainPane::AdviceStripHeight(int lines) const {
  const QFontMetrics fm(mmoAdvice->font());
  const int memoHeight = lines * fm.lineSpacing() +
                         2 * static_cast<int>(mmoAdvice->document()->documentMargin()) +
                         2 * mmoAdvice->frameWidth() + fm.lineSpacing() / 2;
  return memoHeight + 2 * (StripMargin + StripPadding);
}

void TMainPane::Fit_Advice() {
  if (!panAdvice || !mmoAdvice) return;  // still being built
  // The memo's width follows the strip's; its lines are counted with the same layout and
  // wrapping the memo uses, so the count matches what the memo shows.
  const int memoWidth = panAdvice->width() - 2 * (StripMargin + StripPadding) - 2 * mmoAdvice->frameWidth();
  const qreal lineWidth = memoWidth - 2 * mmoAdvice->document()->documentMargin();
  if (lineWidth <= 0) return;
  QTextOption option;
  option.setWrapMode(mmoAdvice->wordWrapMode());
  int lines = 0;
  for (QTextBlock b = mmoAdvice->document()->begin(); b.isValid(); b = b.next()) {
    QTextLayout layout(b.text(), mmoAdvice->font());
    layout.setTextOption(option);
    layout.beginLayout();
    int blockLines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(lineWidth);
      ++blockLines;
    }
    layout.endLayout();
    lines += std::max(1, blockLines);
  }
  // Past half the pane the advice scrolls rather than push the page away.
  const int most = std::max(AdviceStripHeight(AdviceLines), height() / 2);
  const int wanted = std::min(AdviceStripHeight(std::max(AdviceLines, lines)), most);
  mmoAdvice->setVerticalScrollBarPolicy(wanted == most && AdviceStripHeight(lines) > most
                                            ? Qt::ScrollBarAsNeeded
                                            : Qt::ScrollBarAlwaysOff);
  if (panAdvice->height() != wanted) panAdvice->resize(panAdvice->width(), wanted);
}

void TMainPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fit_Advice();  // the most the strip may take is half the pane
}

}  // namespace kst
