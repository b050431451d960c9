#include "KstIniFile.h"

#include <stdexcept>

#include "KstFiles.h"

namespace kst {

namespace {

// Section name of a header line ("[name]" with blanks around), or false.
bool HeaderName(std::string_view line, std::string& name) {
  const std::string t = TrimLeft(line);
  if (t.empty() || t[0] != '[') return false;
  const auto close = t.find(']');
  name = Trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

bool ParseIniKeyLine(std::string_view line, std::string& key, std::string& value) {
  const std::string t = TrimLeft(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = TrimRight(std::string_view(t).substr(0, eq));
  if (key.empty()) return false;
  value = Unquote(Trim(std::string_view(t).substr(eq + 1)));
  return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string bytes, err;
  if (FileExists(fileName_)) {
    if (!ReadFileBytes(fileName_, bytes, &err)) throw std::runtime_error(err);
  }
  Parse(bytes);
}

TIniFile TIniFile::FromText(std::string_view text) {
  TIniFile f;
  f.AutoSave = false;
  f.Parse(text);
  return f;
}

void TIniFile::Parse(std::string_view bytes) {
  lines_.clear();
  bom_.clear();
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    bom_ = kUtf8Bom;
    bytes.remove_prefix(kUtf8Bom.size());
  }
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t q = p;
    while (q < bytes.size() && bytes[q] != '\r' && bytes[q] != '\n') ++q;
    Line l{std::string(bytes.substr(p, q - p)), {}};
    if (q < bytes.size()) {
      const std::size_t n = (bytes[q] == '\r' && q + 1 < bytes.size() && bytes[q + 1] == '\n') ? 2 : 1;
      l.eol = std::string(bytes.substr(q, n));
      q += n;
    }
    lines_.push_back(std::move(l));
    p = q;
  }
}

std::string TIniFile::Text() const {
  std::string r = bom_;
  for (const auto& l : lines_) {
    r += l.text;
    r += l.eol;
  }
  return r;
}

int TIniFile::FindSection(std::string_view section) const {
  std::string name;
  const std::string want = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (HeaderName(lines_[i].text, name) && SameText(name, want)) return static_cast<int>(i);
  return -1;
}

int TIniFile::SectionEnd(int header) const {
  std::string name;
  std::size_t i = static_cast<std::size_t>(header) + 1;
  while (i < lines_.size() && !HeaderName(lines_[i].text, name)) ++i;
  return static_cast<int>(i);
}

int TIniFile::FindKey(int header, std::string_view key) const {
  const std::string want = Trim(key);
  const int end = SectionEnd(header);
  std::string k, v;
  for (int i = header + 1; i < end; ++i)
    if (ParseIniKeyLine(lines_[static_cast<std::size_t>(i)].text, k, v) && SameText(k, want)) return i;
  return -1;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  const int h = FindSection(section);
  if (h < 0) return std::string(def);
  const int i = FindKey(h, key);
  if (i < 0) return std::string(def);
  std::string k, v;
  ParseIniKeyLine(lines_[static_cast<std::size_t>(i)].text, k, v);
  return v;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const std::string v = ReadString(section, key);
  return v.empty() ? def : StrToIntDef(v, def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const int h = FindSection(section);
  return h >= 0 && FindKey(h, key) >= 0;
}

void TIniFile::ReadSection(std::string_view section, TStringList& keys) const {
  keys.Clear();
  const int h = FindSection(section);
  if (h < 0) return;
  const int end = SectionEnd(h);
  std::string k, v;
  for (int i = h + 1; i < end; ++i)
    if (ParseIniKeyLine(lines_[static_cast<std::size_t>(i)].text, k, v)) keys.Add(k);
}

void TIniFile::ReadSectionValues(std::string_view section, TStringList& lines) const {
  lines.Clear();
  TStringList keys;
  ReadSection(section, keys);
  // A repeated key reads as its first value, as the profile functions give it.
  for (const auto& k : keys) lines.Add(k.s + "=" + ReadString(section, k.s));
}

void TIniFile::ReadSections(TStringList& names) const {
  names.Clear();
  std::string name;
  for (const auto& l : lines_)
    if (HeaderName(l.text, name) && names.IndexOf(name) < 0) names.Add(name);
}

void TIniFile::AppendLine(std::string text) {
  if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = "\r\n";
  lines_.push_back({std::move(text), "\r\n"});
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sec = Trim(section), k = Trim(key);
  std::string line = k + "=" + std::string(value);
  const int h = FindSection(sec);
  if (h < 0) {
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) AppendLine("");
    AppendLine("[" + sec + "]");
    AppendLine(std::move(line));
    Changed();
    return;
  }
  const int i = FindKey(h, k);
  if (i >= 0) {
    lines_[static_cast<std::size_t>(i)].text = std::move(line);
  } else {
    // After the section's last non-blank line, so blank lines between sections stay.
    int at = SectionEnd(h);
    while (at > h + 1 && Trim(lines_[static_cast<std::size_t>(at - 1)].text).empty()) --at;
    auto& prev = lines_[static_cast<std::size_t>(at - 1)];
    if (prev.eol.empty()) prev.eol = "\r\n";
    lines_.insert(lines_.begin() + at, Line{std::move(line), "\r\n"});
  }
  Changed();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const int h = FindSection(section);
  if (h < 0) return;
  const int i = FindKey(h, key);
  if (i < 0) return;
  lines_.erase(lines_.begin() + i);
  Changed();
}

void TIniFile::EraseSection(std::string_view section) {
  const int h = FindSection(section);
  if (h < 0) return;
  lines_.erase(lines_.begin() + h, lines_.begin() + SectionEnd(h));
  Changed();
}

void TIniFile::Changed() {
  if (AutoSave && !fileName_.empty()) UpdateFile();
}

void TIniFile::UpdateFile() const { SaveAs(fileName_); }

void TIniFile::SaveAs(const std::string& fileName) const {
  std::string err;
  if (!WriteFileAtomic(fileName, Text(), &err)) throw std::runtime_error(err);
}

}  // namespace kst
