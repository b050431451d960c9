// Text helpers shared by the upgrade rules of every file kind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "Renovator_RuleTable.h"

namespace kst::ruletext {

inline bool Contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

template <class Words>
bool ContainsAll(std::string_view hay, const Words& needles) {
  return std::all_of(needles.begin(), needles.end(), [&](std::string_view n) { return Contains(hay, n); });
}

inline bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The line trimmed and lower-cased, the form most rules test.
std::string L(std::string_view line);

std::string WithoutSpaces(std::string_view s);

// Replaces the first occurrence of `from`, found ignoring case.
std::string ReplaceFirstIgnoringCase(const std::string& s, std::string_view from, std::string_view to);

std::size_t LeadingSpaces(std::string_view s);

// Removes the obsolete unit and its separating comma from a line. Returns whether the line
// changed; a line that still names the unit afterwards (a uses clause naming only this
// unit) is left as it was.
bool RemoveObsoleteUnit(std::string& line);

// The folder variables renamed in units and forms alike.
bool Delphi5DirApplies(const TRuleLine& line);
TRewritten Delphi5DirRewrite(TRuleLine& line);
bool HostAppPathApplies(const TRuleLine& line);
TRewritten HostAppPathRewrite(TRuleLine& line);

}  // namespace kst::ruletext
