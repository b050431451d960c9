/*
 * Loads a command's bitmap from a .bmp file into a TvltImage, refusing a file whose extension,
 * existence, size, signature, header format or pixel dimensions fail, and putting the reason in
 * Problem. The file size is checked before the bytes are read, so an oversized file is never
 * loaded.
 */
#include "KstW_CmdBitmap.h"

#include <filesystem>
#include <system_error>

#include "KstFiles.h"
#include "KstStrings.h"

namespace kst {

// The extension is lowercased, so "a.BMP" passes.
bool HasBmpExt(std::string_view Path) { return LowerCase(ExtractFileExt(Path)) == ".bmp"; }

bool LoadCommandBitmap(const std::string& Path, TvltImage& Bitmap, std::string& Problem) {
  // Both outputs are reset first, so a refused load leaves Bitmap empty.
  Bitmap = TvltImage{};
  Problem.clear();
  auto refuse = [&](std::string why) {
    Problem = std::move(why);
    return false;
  };
  if (!HasBmpExt(Path)) return refuse("The bitmap must be a \".bmp\" file: \"" + Path + "\"");
  if (!FileExists(Path)) return refuse("Bitmap file not found: \"" + Path + "\"");
  std::error_code ec;
  const auto size = std::filesystem::file_size(Path, ec);
  if (ec) return refuse("Bitmap file cannot be read: \"" + Path + "\": " + ec.message());
  if (size > static_cast<std::uintmax_t>(MaxBitmapFileSize))
    return refuse("Bitmap file is too large: \"" + Path + "\" (" + std::to_string(size) + " bytes, at most " +
                  std::to_string(MaxBitmapFileSize) + ")");
  std::string bytes, err;
  if (!ReadFileBytes(Path, bytes, &err)) return refuse("Bitmap file cannot be read: " + err);
  TvltImage image;
  // The "BM" signature is checked before the header is parsed, and the parsed format must also be
  // BMP.
  if (bytes.substr(0, 2) != "BM" || !ReadImageHeader(bytes, image.Format, image.Width, image.Height) ||
      image.Format != "BMP")
    return refuse("Not a valid bitmap: \"" + Path + "\"");
  if (image.Width > MaxBitmapSide || image.Height > MaxBitmapSide)
    return refuse("Bitmap is too large: \"" + Path + "\" (" + std::to_string(image.Width) + " x " +
                  std::to_string(image.Height) + " pixels, at most " + std::to_string(MaxBitmapSide) + " x " +
                  std::to_string(MaxBitmapSide) + ")");
  image.Name = ExtractFileName(Path);
  image.Data = std::move(bytes);
  Bitmap = std::move(image);
  return true;
}

}  // namespace kst
