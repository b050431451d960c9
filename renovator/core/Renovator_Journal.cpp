#include "Renovator_Journal.h"

#include "KstFiles.h"
#include "KstStrings.h"

namespace kst {

namespace {

constexpr const char* kHeader = "# Kestrel renovator journal: files rewritten by \"renovator apply\"";

// Paths are written one a line; the few bytes that would break a line are escaped.
std::string Escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\\') r += "\\\\";
    else if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else r += c;
  }
  return r;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return false;
    if (s[i] == '\\') out += '\\';
    else if (s[i] == 'n') out += '\n';
    else if (s[i] == 'r') out += '\r';
    else return false;
  }
  return true;
}

}  // namespace

std::string JournalPath(const std::string& rootFolder) {
  return IncludeTrailingPathDelimiter(rootFolder) + kJournalName;
}

bool LoadJournal(const std::string& rootFolder, std::vector<TAppliedFile>& files, std::string& err) {
  files.clear();
  const std::string path = JournalPath(rootFolder);
  if (!FileExists(path)) {
    err = "no journal of applied changes in " + IncludeTrailingPathDelimiter(rootFolder) + " (" + kJournalName +
          " is missing): run \"renovator apply\" on this folder first";
    return false;
  }
  std::string bytes;
  if (!ReadFileBytes(path, bytes, &err)) return false;
  const std::string root = IncludeTrailingPathDelimiter(rootFolder);
  std::size_t p = 0;
  int lineNo = 0;
  while (p < bytes.size()) {
    auto q = bytes.find('\n', p);
    if (q == std::string::npos) q = bytes.size();
    std::string line = bytes.substr(p, q - p);
    p = q + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // <kind> <fingerprint> <path>
    const auto s1 = line.find(' ');
    const auto s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
    int kind = 0;
    TAppliedFile f;
    if (s2 == std::string::npos || !TryStrToInt(line.substr(0, s1), kind) || kind < 1 || kind > 5 ||
        s2 - s1 - 1 != 16 || !Unescape(line.substr(s2 + 1), f.path) || f.path.empty()) {
      err = path + ": line " + std::to_string(lineNo) + " is not a journal entry";
      files.clear();
      return false;
    }
    f.kind = static_cast<TFileKind>(kind);
    f.writtenHash = line.substr(s1 + 1, 16);
    if (f.path[0] != '/') f.path = root + f.path;
    files.push_back(std::move(f));
  }
  return true;
}

bool SaveJournal(const std::string& rootFolder, const std::vector<TAppliedFile>& files, std::string& err) {
  const std::string path = JournalPath(rootFolder);
  const std::string root = IncludeTrailingPathDelimiter(rootFolder);
  std::string text = std::string(kHeader) + "\n";
  int entries = 0;
  for (const auto& f : files) {
    if (f.done) continue;
    // Files under the root are kept relative to it, so the folder can move as a whole.
    const std::string name = f.path.compare(0, root.size(), root) == 0 ? f.path.substr(root.size()) : f.path;
    text += std::to_string(static_cast<int>(f.kind)) + " " + f.writtenHash + " " + Escape(name) + "\n";
    ++entries;
  }
  if (entries == 0) {
    if (FileExists(path) && !DeleteFileEx(path, &err)) return false;
    return true;
  }
  return WriteFileAtomic(path, text, &err);
}

}  // namespace kst
