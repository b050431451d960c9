/*
 * Converts message IDs between their typed text and their value, and builds the display form
 * (sign, optional "$", zero-padded digits) that the list keeps. ReadMsgID is the one reader the
 * other routines use. A text that does not read as an ID is skipped by the duplicate search,
 * dropped by normalising and counted as 0 when picking a new ID. Magnitudes are handled unsigned
 * so that the most negative 32-bit value can be shown.
 */
#include "KstW_MsgIDs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "KstStrings.h"

namespace kst {

namespace {

std::string RemoveFirstMinus(std::string_view Text) {
  std::string s(Text);
  if (const auto p = s.find('-'); p != std::string::npos) s.erase(p, 1);
  return s;
}

unsigned long long Magnitude(long long v) {
  // Negating in unsigned arithmetic keeps the most negative value from overflowing: -2147483648
  // gives 2147483648.
  return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

std::string PadZeros(std::string digits, int Width) {
  if (static_cast<int>(digits.size()) < Width)
    digits.insert(0, static_cast<std::size_t>(Width) - digits.size(), '0');
  return digits;
}

// The magnitude in the display form, without a sign.
std::string MagnitudeText(unsigned long long m, int Width, bool Hexa) {
  if (!Hexa) return PadZeros(std::to_string(m), Width);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // The do-while writes at least one digit, so 0 gives "$0" before padding; 0x1F at width 4 gives
  // "$001F".
  do {
    digits.insert(digits.begin(), kDigits[m % 16]);
    m /= 16;
  } while (m);
  return "$" + PadZeros(std::move(digits), Width);
}

}  // namespace

bool ReadMsgID(std::string_view Text, long long& Value) {
  // The sign comes from the original text and the first "-" is removed before parsing: "--5"
  // parses "-5" as -5, and times -1 that gives 5.
  const long long sign = !Text.empty() && Text.front() == '-' ? -1 : 1;
  int v = 0;
  if (!TryStrToInt(RemoveFirstMinus(Text), v)) return false;
  Value = sign * static_cast<long long>(v);
  return true;
}

int MsgDigitWidth(std::string_view Base) {
  int w = static_cast<int>(Base.size());
  if (Base.find('-') != std::string_view::npos) --w;
  if (Base.find('$') != std::string_view::npos) --w;
  return std::max(w, 0);
}

std::string MsgIDText(long long Value, int Width, bool Hexa) {
  return (Value < 0 ? "-" : "") + MagnitudeText(Magnitude(Value), Width, Hexa);
}

std::string BuildNewMsgID(std::string_view Base, const std::vector<std::string>& Items, bool Hexa) {
  const bool negative = !Base.empty() && Base.front() == '-';
  const std::size_t at = negative ? 1 : 0;
  const bool hex = Base.size() > at && Base[at] == '$';
  int width = static_cast<int>(Base.size()) - (negative ? 1 : 0) - (hex ? 1 : 0);
  const long long base = StrToIntDef(RemoveFirstMinus(Base), 0);

  // IDs are 32-bit: a negative one reaches down to -2^31, a positive one up to 2^31 - 1.
  const long long sign = base < 0 || negative ? -1 : 1;
  const unsigned long long limit = sign < 0 ? 0x80000000ULL : 0x7FFFFFFFULL;
  // Example: Base "$D000" with no items is not negative, has width 4 and base 53248, so n becomes
  // 53249 and the result with Hexa is "$D001"; with "$D001" already listed the loop goes on to
  // "$D002".
  unsigned long long n = Magnitude(base);
  if (Items.empty()) {
    ++n;
  } else {
    std::vector<long long> taken;
    for (const std::string& item : Items) {
      long long v = 0;
      // An unreadable item is recorded as 0, a value the loop never produces, since n is at least
      // 1 after its first increment.
      taken.push_back(ReadMsgID(item, v) ? v : 0);
    }
    do {
      ++n;
    } while (n <= limit &&
             std::find(taken.begin(), taken.end(), sign * static_cast<long long>(n)) != taken.end());
  }
  // Reached when counting passes the 32-bit end: a base of "2147483647" leaves no positive ID, so
  // the result is empty.
  if (n > limit) return std::string();
  return (negative ? "-" : "") + MagnitudeText(n, std::max(width, 0), Hexa);
}

int NormaliseMsgIDs(std::vector<std::string>& Items, int Selected, std::string_view Base, bool Hexa) {
  if (Items.empty()) return Selected;
  const int width = MsgDigitWidth(Base);

  struct TEntry {
    std::string Text;
    long long Value;
    bool Selected;
  };
  // Example: Items "16", "-$3", "x", "$5", Selected 2, Base "000", decimal. "x" is dropped, "005"
  // inherits the selection at index 2, the sort gives "-003", "005", "016", and 1 is returned.
  std::vector<TEntry> kept;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    long long v = 0;
    if (!ReadMsgID(Items[i], v)) continue;
    // The sign shown follows the value, so that an ID keeps its value whatever its
    // spelling ("--5" is 5, "$FFFFFFFF" is -1).
    kept.push_back({MsgIDText(v, width, Hexa), v, static_cast<int>(i) == Selected});
  }

  // A selected item that was dropped hands its selection to the one now at its index.
  if (std::none_of(kept.begin(), kept.end(), [](const TEntry& e) { return e.Selected; }) &&
      Selected >= 0 && Selected < static_cast<int>(kept.size()))
    kept[static_cast<std::size_t>(Selected)].Selected = true;

  // A stable sort keeps equal values in their listed order, so of two duplicates
  // FindDuplicateMsgID still reports the later one.
  std::stable_sort(kept.begin(), kept.end(), [](const TEntry& a, const TEntry& b) {
    const bool na = a.Value < 0, nb = b.Value < 0;
    if (na != nb) return na;
    return na ? Magnitude(a.Value) < Magnitude(b.Value) : a.Value < b.Value;
  });

  int result = -1;
  Items.clear();
  for (const TEntry& e : kept) {
    if (e.Selected) result = static_cast<int>(Items.size());
    Items.push_back(e.Text);
  }
  return result;
}

int FindDuplicateMsgID(const std::vector<std::string>& Items) {
  std::vector<long long> seen;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    long long v = 0;
    if (!ReadMsgID(Items[i], v)) continue;
    if (std::find(seen.begin(), seen.end(), v) != seen.end()) return static_cast<int>(i);
    seen.push_back(v);
  }
  return -1;
}

}  // namespace kst
