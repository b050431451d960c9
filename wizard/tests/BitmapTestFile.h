// Bitmap files for the tests, written byte by byte: a 24-bit ".bmp" of any size, its pixel
// rows left out when only the header matters.
#pragma once

#include <string>

namespace kst::test {

inline void Put16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::size_t at, unsigned v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A 24-bit bitmap file of w x h pixels, all one colour (the pixel rows are only written
// for small sizes: a large header is enough to be refused).
inline std::string BmpFile(int w, int h, bool pixels = true) {
  const int row = (w * 3 + 3) / 4 * 4;
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 2, static_cast<unsigned>(54 + (pixels ? row * h : 0)));
  Put32(s, 10, 54);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<unsigned>(w));
  Put32(s, 22, static_cast<unsigned>(h));
  Put16(s, 26, 1);
  Put16(s, 28, 24);
  Put32(s, 34, static_cast<unsigned>(pixels ? row * h : 0));
  if (pixels)
    for (int y = 0; y < h; ++y) {
      std::string r(static_cast<std::size_t>(row), '\0');
      for (int x = 0; x < w; ++x) {
        r[static_cast<std::size_t>(x * 3)] = '\x40';
        r[static_cast<std::size_t>(x * 3 + 1)] = '\x80';
        r[static_cast<std::size_t>(x * 3 + 2)] = '\xC0';
      }
      s += r;
    }
  return s;
}

}  // namespace kst::test
