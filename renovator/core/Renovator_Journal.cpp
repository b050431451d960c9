#include "Renovator_Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "KstFiles.h"
#include "KstStrings.h"
#include "Renovator_Durable.h"

namespace kst {

namespace {

constexpr const char* kHeader = "# Kestrel renovator journal 2: files rewritten by \"renovator apply\"";
// Journals of the first format: "<kind> <written> <path>", paths with "\\", "\n" and "\r"
// escaped; they are still read, so that what an older upgrader applied can be reverted.
constexpr const char* kHeaderV1 = "# Kestrel renovator journal: files rewritten by \"renovator apply\"";
constexpr const char* kUnknownHash = "-";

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

bool IsHash(const std::string& s) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Why a path taken from a journal line must not be acted on; empty when it may.
std::string PathFault(const std::string& p, bool allowOutside) {
  if (p.empty()) return "names no file";
  if (HasControlBytes(p)) return "holds control characters";
  if (p[0] == '/' && !allowOutside) return "names a file outside the root folder";
  std::size_t start = p[0] == '/' ? 1 : 0;
  for (;;) {
    const auto end = p.find('/', start);
    const std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return "climbs out with \"..\"";
    if (part.empty() || part == ".") return "is not a plain path";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string JournalPath(const std::string& rootFolder) {
  return IncludeTrailingPathDelimiter(rootFolder) + kJournalName;
}

std::string JournalEntryLine(const std::string& rootFolder, const TAppliedFile& f) {
  const std::string root = IncludeTrailingPathDelimiter(rootFolder);
  // Files under the root are kept relative to it, so the folder can move as a whole.
  const std::string name = f.path.compare(0, root.size(), root) == 0 ? f.path.substr(root.size()) : f.path;
  return std::to_string(static_cast<int>(f.kind)) + " " + (f.originalHash.empty() ? kUnknownHash : f.originalHash) +
         " " + f.writtenHash + " " + name;
}

bool LoadJournal(const std::string& rootFolder, TJournal& journal, std::string& err, bool allowOutside) {
  journal = {};
  const std::string path = JournalPath(rootFolder);
  const std::string root = IncludeTrailingPathDelimiter(rootFolder);
  std::string bytes, why;
  switch (ReadPlainFile(path, bytes, why)) {
    case TReadState::Read:
      break;
    case TReadState::Missing:
      err = "no journal of applied changes in " + root + " (" + kJournalName +
            " is missing): run \"renovator apply\" on this folder first";
      return false;
    case TReadState::NotAFile:
      err = path + ": " + why + ", not a journal; refused";
      return false;
    case TReadState::Failed:
      err = path + ": " + why;
      return false;
  }
  std::size_t p = 0;
  int lineNo = 0;
  bool v2 = false, runOpen = false;
  std::map<std::string, std::size_t> byPath;
  auto refuse = [&](const std::string& line, const std::string& reason, bool keep) {
    journal.refused.push_back(path + ": line " + std::to_string(lineNo) + " " + reason + "; refused");
    if (keep) journal.keptLines.push_back(line);
  };
  while (p < bytes.size()) {
    auto q = bytes.find('\n', p);
    const bool whole = q != std::string::npos;
    if (!whole) q = bytes.size();
    std::string line = bytes.substr(p, q - p);
    p = q + 1;
    ++lineNo;
    // A line without its break was being written when the run stopped, or was cut by
    // someone: the run wrote nothing it announced there.
    if (!whole) {
      refuse(line, "is cut short", false);
      break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNo == 1) v2 = line == kHeader;
    if (line.empty() || line[0] == '#') continue;
    if (v2 && line.rfind("run ", 0) == 0) {
      if (runOpen) ++journal.interruptedRuns;
      runOpen = true;
      continue;
    }
    if (v2 && line == "backed-up") continue;
    if (v2 && line == "end") {
      runOpen = false;
      continue;
    }
    if (line.find('\0') != std::string::npos) {
      refuse(line, "holds control characters", false);
      continue;
    }
    // v2: <kind> <original> <written> <path>; v1: <kind> <written> <path>
    std::vector<std::string> fields;
    std::size_t s = 0;
    for (int k = 0; k < (v2 ? 3 : 2); ++k) {
      const auto sp = line.find(' ', s);
      if (sp == std::string::npos) break;
      fields.push_back(line.substr(s, sp - s));
      s = sp + 1;
    }
    int kind = 0;
    TAppliedFile f;
    std::string name = line.size() > s ? line.substr(s) : std::string();
    const bool shaped = fields.size() == (v2 ? 3u : 2u) && TryStrToInt(fields[0], kind) && kind >= 1 && kind <= 5 &&
                        (v2 ? (IsHash(fields[1]) || fields[1] == kUnknownHash) && IsHash(fields[2])
                            : IsHash(fields[1])) &&
                        (v2 || Unescape(std::string(name), name));
    if (!shaped) {
      refuse(line, "is not a journal entry", true);
      continue;
    }
    if (const std::string fault = PathFault(name, allowOutside); !fault.empty()) {
      refuse(line, fault, !HasControlBytes(line));
      continue;
    }
    f.kind = static_cast<TFileKind>(kind);
    f.originalHash = v2 && fields[1] != kUnknownHash ? UpperCase(fields[1]) : std::string();
    f.writtenHash = UpperCase(fields[v2 ? 2 : 1]);
    f.path = name[0] == '/' ? name : root + name;
    if (const auto it = byPath.find(f.path); it != byPath.end()) {
      journal.files[it->second] = std::move(f);
    } else {
      byPath[f.path] = journal.files.size();
      journal.files.push_back(std::move(f));
    }
  }
  if (runOpen) ++journal.interruptedRuns;
  return true;
}

bool SaveJournal(const std::string& rootFolder, const TJournal& journal, std::string& err) {
  const std::string path = JournalPath(rootFolder);
  std::string text = std::string(kHeader) + "\n";
  int entries = 0;
  for (const auto& f : journal.files) {
    if (f.done) continue;
    text += JournalEntryLine(rootFolder, f) + "\n";
    ++entries;
  }
  for (const auto& l : journal.keptLines) {
    text += l + "\n";
    ++entries;
  }
  std::string why;
  if (entries == 0) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    if (!DeleteFileEx(path, &err)) return false;
  } else if (!WriteFileAtomic(path, text, &err)) {
    return false;
  }
  if (!SyncFolder(IncludeTrailingPathDelimiter(rootFolder), why)) {
    err = rootFolder + ": " + why;
    return false;
  }
  return true;
}

// ---- appending ---------------------------------------------------------------------------

TJournalWriter::~TJournalWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool TJournalWriter::Open(const std::string& rootFolder, std::string& err) {
  folder_ = IncludeTrailingPathDelimiter(rootFolder);
  path_ = JournalPath(rootFolder);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
  }
  if (fd_ < 0) {
    err = path_ + ": " + (errno == ELOOP ? std::string("it is a link, not a journal") : std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = path_ + ": it is not a plain file, not a journal";
    return false;
  }
  return true;
}

bool TJournalWriter::Append(const std::string& textIn, std::string& err) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    err = path_ + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = st.st_size == 0 ? std::string(kHeader) + "\n" + textIn : textIn;
  std::size_t done = 0;
  int e = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      e = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (e == 0 && ::fdatasync(fd_) != 0) e = errno;
  if (e == 0 && created_) {
    std::string why;
    if (!SyncFolder(folder_, why)) {
      err = path_ + ": " + why;
      return false;
    }
    created_ = false;
  }
  if (e != 0) {
    // Whatever part got written is taken back, so that the journal never announces what
    // the run is not going to do.
    if (created_ && st.st_size == 0) {
      ::unlink(path_.c_str());  // an empty journal it made itself is not left behind
      created_ = false;
    } else if (::ftruncate(fd_, st.st_size) == 0) {
      (void)!::fdatasync(fd_);
    }
    err = path_ + ": " + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace kst
