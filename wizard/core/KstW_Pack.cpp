/*
 * Converts memo text to and from its one-line form: "a\r\nb\r\n\r\n" packs to "a|b", and a lone CR
 * or LF passes unchanged.
 */
#include "KstW_Pack.h"

#include "KstStrings.h"

namespace kst {

namespace {
std::string DropTrailingBars(std::string s) {
  while (!s.empty() && s.back() == '|') s.pop_back();
  return s;
}
}  // namespace

std::string PackList(std::string_view Text) { return DropTrailingBars(StringReplaceAll(Text, "\r\n", "|")); }

std::string UnPackList(std::string_view Packed) {
  return StringReplaceAll(DropTrailingBars(std::string(Packed)), "|", "\r\n");
}

}  // namespace kst
