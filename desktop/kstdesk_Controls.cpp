// The small controls of the desktop window: panels, pane shapes and clickable pictures.
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "kstdesk_Internal.h"

namespace kst {

namespace desk {

QFont DeskFont(int pixelSize, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void SetTextColor(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

QLabel* MakeLabel(const char* name, QWidget* parent, const QFont& font, const QColor& color) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(font);
  SetTextColor(l, color);
  l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  return l;
}



}  // namespace desk

using namespace desk;

// ---- small controls ---------------------------------------------------------------------

TDeskPanel::TDeskPanel(const char* name, QWidget* parent) : QFrame(parent) {
  setObjectName(QString::fromLatin1(name));
  setFrameShape(QFrame::NoFrame);
  SetColor(kPaneColor);
}

void TDeskPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

// The colour is the palette's window colour, where a docked tool reads it to match it.
void TDeskPanel::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  update();
}

QColor TDeskPanel::Color() const { return palette().color(QPalette::Window); }

void TDeskPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor color = Color();
  p.fillRect(rect(), color);
  p.setPen(color.darker(135));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!caption_.isEmpty()) {
    p.setPen(QColor(96, 80, 110));
    p.setFont(DeskFont(13));
    p.drawText(rect(), Qt::AlignCenter, caption_);
  }
}

void TDeskPanel::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  emit Entered();
}

TDeskShape::TDeskShape(const char* name, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(name));
}

void TDeskShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(112, 84, 136));
  g.setColorAt(1, QColor(86, 62, 106));
  p.setBrush(g);
  p.setPen(QPen(QColor(168, 138, 190), 1.2));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 14, 14);
}

TDeskImage::TDeskImage(const char* name, QWidget* parent) : QLabel(parent) {
  setObjectName(QString::fromLatin1(name));
  setAlignment(Qt::AlignCenter);
}

QPixmap TDeskImage::Picture() const { return pixmap(); }

void TDeskImage::SetPicture(const QPixmap& picture) {
  if (picture.isNull()) {
    clear();
    return;
  }
  setPixmap(picture.size() == size() ? picture
                                     : picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TDeskImage::mousePressEvent(QMouseEvent* event) {
  if (!Clickable || event->button() != Qt::LeftButton) {
    event->ignore();  // the window behind it answers (it may be dragged from here)
    return;
  }
  pressed_ = true;
  event->accept();
}

void TDeskImage::mouseReleaseEvent(QMouseEvent* event) {
  if (!Clickable || !pressed_) {
    event->ignore();
    return;
  }
  pressed_ = false;
  if (rect().contains(event->position().toPoint())) emit Clicked(this);
}

}  // namespace kst
