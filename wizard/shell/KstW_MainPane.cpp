#include "KstW_MainPane.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>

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
  mmoAdvice->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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

  // Four lines of advice fit without scrolling.
  const QFontMetrics fm(f);
  const int memoHeight = 4 * fm.lineSpacing() +
                         2 * static_cast<int>(mmoAdvice->document()->documentMargin()) +
                         2 * mmoAdvice->frameWidth() + fm.lineSpacing() / 2;
  panAdvice->resize(width(), memoHeight + 2 * (StripMargin + StripPadding));
  SetAlign(panAdvice, alTop);

  panPage = new QFrame(this);
  panPage->setObjectName("panPage");
  panPage->setFrameShape(QFrame::NoFrame);
  SetAlign(panPage, alClient);
}

TMainPane::~TMainPane() = default;

}  // namespace kst
