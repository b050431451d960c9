#include "Renovator_RuleText.h"

#include "KstStrings.h"

namespace kst::ruletext {

namespace {

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view kOldUnit = "vltKstruPin";

// Replaces every occurrence of `pattern` (which holds the unit name once) where the unit
// name stands as a whole identifier, so that a longer name such as "vltKstruPinEx" is
// never cut in two.
std::string ReplaceUnitPattern(const std::string& s, std::string_view pattern, std::string_view to) {
  const std::size_t k = pattern.find(kOldUnit);
  std::string r;
  std::size_t p = 0;
  for (;;) {
    const auto q = s.find(pattern, p);
    if (q == std::string::npos) break;
    const std::size_t nameAt = q + k, nameEnd = nameAt + kOldUnit.size();
    const bool whole = (nameAt == 0 || !IsIdentChar(s[nameAt - 1])) &&
                       (nameEnd >= s.size() || !IsIdentChar(s[nameEnd]));
    if (whole) {
      r.append(s, p, q - p);
      r.append(to);
    } else {
      r.append(s, p, q - p + 1);
      p = q + 1;
      continue;
    }
    p = q + pattern.size();
  }
  r.append(s, p, std::string::npos);
  return r;
}

}  // namespace

// The line trimmed and lower-cased, the form most rules test.
std::string L(std::string_view line) { return LowerCase(Trim(line)); }

std::string WithoutSpaces(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

// Replaces the first occurrence of `from`, found ignoring case.
std::string ReplaceFirstIgnoringCase(const std::string& s, std::string_view from, std::string_view to) {
  const auto p = UpperCase(s).find(UpperCase(from));
  if (p == std::string::npos) return s;
  return s.substr(0, p) + std::string(to) + s.substr(p + from.size());
}

std::size_t LeadingSpaces(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

// Removes the obsolete unit and its separating comma from a line. Returns whether the line
// changed; a line that still names the unit afterwards (a uses clause naming only this
// unit) is left as it was.
bool RemoveObsoleteUnit(std::string& line) {
  if (!Contains(L(line), "vltkstrupin")) return false;
  std::string t = line;
  for (std::string_view p : {",  vltKstruPin;", ", vltKstruPin;"}) t = ReplaceUnitPattern(t, p, ";");
  for (std::string_view p : {",  vltKstruPin", ", vltKstruPin", ",vltKstruPin", "vltKstruPin  ,",
                             "vltKstruPin ,", "vltKstruPin,"})
    t = ReplaceUnitPattern(t, p, "");
  if (Contains(LowerCase(t), "vltkstrupin")) return false;
  line = std::move(t);
  return true;
}

// ---- folder variables ------------------------------------------------------------------

bool Delphi5DirApplies(const TRuleLine& line) { return Contains(L(line.text), "%delphi5dir%"); }

TRewritten Delphi5DirRewrite(TRuleLine& line) {
  line.text = StringReplaceAll(line.text, "%Delphi5Dir%", "%DelphiDir%", true);
  return TRewritten::Line;
}

bool HostAppPathApplies(const TRuleLine& line) { return Contains(L(line.text), "%hostapppath%"); }

TRewritten HostAppPathRewrite(TRuleLine& line) {
  line.text = StringReplaceAll(line.text, "%HostAppPath%", "%HostAppDir%", true);
  return TRewritten::Line;
}

}  // namespace kst::ruletext
