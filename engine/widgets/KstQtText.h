// Bytes and Qt strings. The tool set keeps every text as bytes; Qt shows QStrings. Texts
// that are valid UTF-8 are shown as such, anything else (a single-byte code page from a
// project written on Windows) byte for byte as Latin-1, so nothing is lost on display.
// Paths go through the file system's own encoding, so that they round-trip exactly.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kst {

QString QStr(std::string_view bytes);
std::string StdStr(const QString& text);  // UTF-8
QString QPath(const std::string& path);
std::string StdPath(const QString& path);

}  // namespace kst
