#include "Renovator_Records.h"

#include <algorithm>

namespace kst {

namespace {

constexpr const char* kChangeTexts[kChangeKindCount] = {
    "Property \"About\" updated",
    "Package Name(s) added/updated",
    "\"Compile with packages\" turned on",
    "Directive ($E) as the first one",
    "\"StdCall\" calling convention dismissed",
    "Property \"ErrorMessages\" suppressed",
    "Event type \"TEventOnBeforeLoad\" changed",
    "Event type \"TEventOnAfterUnload\" changed",
    "IEV %Delphi5Dir% renamed to %DelphiDir%",
    "IEV %HostAppPath% renamed to %HostAppDir%",
    "Unit \"vltKstruPin\" suppressed",
    "Code using \"LoadPlugin\" method must be reviewed",
    "Property \"AllowMixedCompileTypes\" suppressed",
    "Property \"KestrelLocale\" changed",
    "Manager when dropped is \"inline\" in DFM",
    "OldCreateOrder must be False",
    "Manager event \"OnAfterLoad\" renamed",
    "Manager event \"OnAfterUnload\" renamed",
    "Manager event \"OnBeforeLoad\" renamed",
    "Manager event \"OnBeforeUnload\" renamed",
};

constexpr const char* kEngineVersions[kEngineVersionCount] = {
    "?.?.??", "1.0.00", "1.0.01", "1.0.02", "1.0.03", "1.0.04", "1.0.05",
    "1.0.06", "1.0.07", "1.0.08", "2.0.00", "2.0.01", "2.0.02", "2.0.03",
    "2.0.04", "2.0.05", "2.0.06", "2.1.00", "2.1.01", "2.2.00",
};

}  // namespace

const char* ChangeText(TChange c) {
  const auto i = static_cast<int>(c);
  return i >= 0 && i < kChangeKindCount ? kChangeTexts[i] : "";
}

const char* EngineVersionText(int ordinal) {
  return ordinal >= 0 && ordinal < kEngineVersionCount ? kEngineVersions[ordinal] : kEngineVersions[0];
}

int EngineVersionOrdinal(std::string_view version) {
  const std::string_view head = version.substr(0, std::min<std::size_t>(6, version.size()));
  for (int i = 1; i < kEngineVersionCount; ++i)
    if (head == kEngineVersions[i]) return i;
  return 0;
}

void AddChangeToFile(TUpgradeFile& file, TChange change) {
  if (std::find(file.changes.begin(), file.changes.end(), change) == file.changes.end())
    file.changes.push_back(change);
}

// ---- TTextLines ------------------------------------------------------------------------

void TTextLines::SetText(std::string_view text) {
  lines_.clear();
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t q = p;
    while (q < text.size() && text[q] != '\r' && text[q] != '\n') ++q;
    Line line{std::string(text.substr(p, q - p)), {}};
    if (q < text.size()) {
      const std::size_t n = (text[q] == '\r' && q + 1 < text.size() && text[q + 1] == '\n') ? 2 : 1;
      line.eol = std::string(text.substr(q, n));
      q += n;
    }
    lines_.push_back(std::move(line));
    p = q;
  }
  newEol_ = !lines_.empty() && !lines_.front().eol.empty() ? lines_.front().eol : "\r\n";
}

std::string TTextLines::Text() const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.s.size() + l.eol.size();
  std::string r;
  r.reserve(n);
  for (const auto& l : lines_) {
    r += l.s;
    r += l.eol;
  }
  return r;
}

void TTextLines::Insert(int i, std::string s) {
  const auto at = static_cast<std::size_t>(std::clamp(i, 0, Count()));
  Line line{std::move(s), newEol_};
  if (at == lines_.size() && at > 0 && lines_.back().eol.empty()) {
    // Appending to a file without a final break: the old last line gets one, the new
    // last line goes without, as the file did.
    lines_.back().eol = newEol_;
    line.eol.clear();
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void TTextLines::Delete(int i) {
  const auto at = static_cast<std::size_t>(i);
  if (at >= lines_.size()) return;
  // Deleting the last line of a file without a final break leaves the new last line
  // without one too.
  if (at + 1 == lines_.size() && at > 0 && lines_[at].eol.empty()) lines_[at - 1].eol.clear();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void TTextLines::Exchange(int i, int j) {
  std::swap(lines_.at(static_cast<std::size_t>(i)).s, lines_.at(static_cast<std::size_t>(j)).s);
}

}  // namespace kst
