// Colours written as Windows colour integers (blue in the high byte, red in the low), as
// the tools' designs give them, and their Qt counterparts.
#pragma once

#include <QColor>

namespace kst {

inline QColor TColorToQColor(unsigned bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline unsigned QColorToTColor(const QColor& color) {
  return static_cast<unsigned>(color.red()) | (static_cast<unsigned>(color.green()) << 8) |
         (static_cast<unsigned>(color.blue()) << 16);
}

}  // namespace kst
