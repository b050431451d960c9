// Multi-line values in one Template.ini line: a memo's text is stored with every CR LF
// turned into "|" and read back the other way. Trailing "|" are dropped both ways, so
// trailing empty lines do not survive the round trip.
#pragma once

#include <string>
#include <string_view>

namespace kst {

// Every CR LF becomes "|"; then all trailing "|" are removed.
std::string PackList(std::string_view Text);
// All trailing "|" are removed; then every "|" becomes CR LF.
std::string UnPackList(std::string_view Packed);

}  // namespace kst
