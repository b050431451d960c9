// The desktop's own pictures, drawn in code so that they scale cleanly and need no files:
// the window buttons, the header and task images, the icon of a tool without one, and the
// Kestrel mark used when the host program carries no icon of its own.
#pragma once

#include <QPixmap>

namespace kst {

enum class TSysImage { Minimize, Maximize, Restore, Close };

QPixmap SysButtonImage(TSysImage kind, int size = 20);
QPixmap HeaderImage(bool open, int size = 16);
QPixmap TaskImage(bool busy, int size = 16);
QPixmap DefaultToolIcon(int size = 32);
QPixmap KestrelMark(int size = 32);

}  // namespace kst
