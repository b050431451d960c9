#include "DeskImages.h"

#include <QPainter>
#include <QPainterPath>

namespace kst {

namespace {

QPixmap Blank(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QPixmap SysButtonImage(TSysImage kind, int size) {
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
  const QColor face = kind == TSysImage::Close ? QColor(176, 48, 64) : QColor(104, 78, 128);
  QLinearGradient g(0, 0, 0, size);
  g.setColorAt(0, face.lighter(135));
  g.setColorAt(1, face.darker(115));
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 24, 52), 1));
  p.drawRoundedRect(box, size / 5.0, size / 5.0);

  QPen glyph(QColor(255, 255, 220), size / 10.0 + 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(glyph);
  p.setBrush(Qt::NoBrush);
  const double a = size * 0.28, b = size * 0.72;
  switch (kind) {
    case TSysImage::Minimize:
      p.drawLine(QPointF(a, b), QPointF(b, b));
      break;
    case TSysImage::Maximize:
      p.drawRect(QRectF(a, a, b - a, b - a));
      p.drawLine(QPointF(a, a + 1.5), QPointF(b, a + 1.5));
      break;
    case TSysImage::Restore: {
      const double d = size * 0.14;
      p.drawRect(QRectF(a + d, a, b - a - d, b - a - d));
      p.fillRect(QRectF(a, a + d, b - a - d, b - a - d), face);
      p.drawRect(QRectF(a, a + d, b - a - d, b - a - d));
      break;
    }
    case TSysImage::Close:
      p.drawLine(QPointF(a, a), QPointF(b, b));
      p.drawLine(QPointF(a, b), QPointF(b, a));
      break;
  }
  return pm;
}

QPixmap HeaderImage(bool open, int size) {
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 200));
  QPainterPath tri;
  const double s = size;
  if (open) {  // pointing down: the header's page is shown
    tri.moveTo(s * 0.2, s * 0.32);
    tri.lineTo(s * 0.8, s * 0.32);
    tri.lineTo(s * 0.5, s * 0.74);
  } else {  // pointing right
    tri.moveTo(s * 0.32, s * 0.2);
    tri.lineTo(s * 0.74, s * 0.5);
    tri.lineTo(s * 0.32, s * 0.8);
  }
  tri.closeSubpath();
  p.drawPath(tri);
  return pm;
}

QPixmap TaskImage(bool busy, int size) {
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = busy ? QColor(200, 40, 40) : QColor(40, 160, 70);
  QRadialGradient g(size * 0.38, size * 0.35, size * 0.6);
  g.setColorAt(0, c.lighter(170));
  g.setColorAt(1, c.darker(120));
  p.setBrush(g);
  p.setPen(QPen(c.darker(160), 1));
  p.drawEllipse(QRectF(1.5, 1.5, size - 3.0, size - 3.0));
  if (busy) {  // a small hourglass
    p.setPen(QPen(Qt::white, 1.2));
    const double a = size * 0.33, b = size * 0.67;
    p.drawLine(QPointF(a, a), QPointF(b, a));
    p.drawLine(QPointF(a, b), QPointF(b, b));
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(b, a), QPointF(a, b));
  }
  return pm;
}

QPixmap DefaultToolIcon(int size) {
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  // A jigsaw piece, a part that fits into something bigger: knobs on the top and the
  // right, notches on the left and the bottom.
  QPainterPath body;
  body.addRoundedRect(QRectF(6, 8, 19, 19), 2.5, 2.5);
  QPainterPath knobs;
  knobs.addEllipse(QPointF(15.5, 6.5), 3.6, 3.6);
  knobs.addEllipse(QPointF(26.5, 17.5), 3.6, 3.6);
  QPainterPath notches;
  notches.addEllipse(QPointF(6, 17.5), 3.2, 3.2);
  notches.addEllipse(QPointF(15.5, 27), 3.2, 3.2);
  const QPainterPath piece = body.united(knobs).subtracted(notches);
  QLinearGradient g(0, 2, 0, 30);
  g.setColorAt(0, QColor(255, 236, 150));
  g.setColorAt(1, QColor(222, 150, 48));
  p.setBrush(g);
  p.setPen(QPen(QColor(110, 64, 20), 1.3));
  p.drawPath(piece);
  p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
  p.drawLine(QPointF(8.5, 10.5), QPointF(12, 10.5));
  return pm;
}

QPixmap KestrelMark(int size) {
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  QLinearGradient g(0, 0, 0, 32);
  g.setColorAt(0, QColor(163, 119, 181));
  g.setColorAt(1, QColor(56, 35, 65));
  p.setBrush(g);
  p.setPen(QPen(QColor(30, 18, 36), 1));
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
  // A bird's wing over the K of Kestrel.
  QPen pen(QColor(255, 255, 176), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawLine(QPointF(10, 7), QPointF(10, 25));
  p.drawLine(QPointF(22, 7), QPointF(11.5, 16));
  p.drawLine(QPointF(13.5, 15), QPointF(23, 25));
  return pm;
}

}  // namespace kst
