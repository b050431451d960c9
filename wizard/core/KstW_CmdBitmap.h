// A command's bitmap: a ".bmp" file whose path the developer types (folder variables
// expanded by the caller). The file is read whole and kept as bytes with its size, so that
// a template, the window and generation all see the same image. What cannot serve as a
// command's bitmap is refused with a text naming the file and the reason.
#pragma once

#include <string>
#include <string_view>

#include "KstFileInfo.h"

namespace kst {

// A command bitmap is a button glyph: anything beyond these limits is refused.
inline constexpr long long MaxBitmapFileSize = 4 << 20;
inline constexpr int MaxBitmapSide = 1024;

// Whether the path ends in ".bmp", in any case.
bool HasBmpExt(std::string_view Path);

// Reads the bitmap at Path (already expanded) into Bitmap. False, with Bitmap emptied and
// the reason in Problem, when the path is not a ".bmp" file, does not exist, cannot be
// read, is no bitmap or is too large.
bool LoadCommandBitmap(const std::string& Path, TvltImage& Bitmap, std::string& Problem);

}  // namespace kst
