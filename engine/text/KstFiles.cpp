#include "KstFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <new>
#include <random>
#include <stdexcept>

#include "KstStrings.h"

namespace kst {

namespace {

std::string Reason(const std::string& path, int e) { return path + ": " + std::strerror(e); }

void SetErr(std::string* err, std::string msg) {
  if (err) *err = std::move(msg);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& out, std::string* err) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetErr(err, Reason(path, errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetErr(err, path + ": is a folder, not a file");
    return false;
  }
  try {
    // The size is a hint only: a sparse file may claim far more than memory holds, and the
    // string grows as the bytes really arrive.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(std::min<off_t>(st.st_size, off_t{64} << 20)));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        SetErr(err, Reason(path, e));
        return false;
      }
      if (n == 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    out = std::string();
    SetErr(err, path + ": out of memory reading it");
    return false;
  } catch (const std::length_error&) {
    ::close(fd);
    out = std::string();
    SetErr(err, path + ": out of memory reading it");
    return false;
  }
  ::close(fd);
  return true;
}

std::string DescribeByteCount(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  int u = 0;
  std::uint64_t unit = 1024;
  while (u < 5 && bytes / unit >= 1024) {
    unit *= 1024;
    ++u;
  }
  char amount[32];
  if (bytes % unit == 0)
    std::snprintf(amount, sizeof amount, "%llu", static_cast<unsigned long long>(bytes / unit));
  else  // one decimal, cut rather than rounded up, so that a size never reads as the limit
    std::snprintf(amount, sizeof amount, "%llu.%llu", static_cast<unsigned long long>(bytes / unit),
                  static_cast<unsigned long long>((bytes % unit) * 10 / unit));
  return std::string(amount) + " " + units[u] + " (" + std::to_string(bytes) + " bytes)";
}

namespace {

// What a file of this kind is called when it cannot be read or written whole, or nullptr
// for the kinds that can (plain files, pipes).
const char* NotAFileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode) || S_ISFIFO(mode)) return nullptr;
  return "a file of an unknown kind";
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadInputFile(const std::string& path, std::string& out, std::string* err, std::uint64_t limit) {
  out.clear();
  const bool standardInput = path == "-";
  const std::string name = standardInput ? std::string("standard input") : path;
  const std::string limitText = DescribeByteCount(limit);
  int fd = STDIN_FILENO;
  struct stat st {};
  if (!standardInput) {
    // Looked at before opening: opening some devices already does something.
    if (::stat(path.c_str(), &st) != 0) {
      SetErr(err, Reason(path, errno));
      return false;
    }
    if (const char* kind = NotAFileKind(st.st_mode)) {
      SetErr(err, path + ": is " + kind + ", not a file" +
                      (S_ISDIR(st.st_mode) ? "" : " (give a file, or '-' for standard input)"));
      return false;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      SetErr(err, Reason(path, errno));
      return false;
    }
  }
  const auto finish = [&](bool ok, std::string message) {
    if (!standardInput) ::close(fd);
    if (!ok) {
      out = std::string();
      SetErr(err, std::move(message));
    }
    return ok;
  };
  if (::fstat(fd, &st) != 0) return finish(false, Reason(name, errno));
  if (!standardInput) {
    if (const char* kind = NotAFileKind(st.st_mode))  // replaced since it was looked at
      return finish(false, name + ": is " + kind + ", not a file");
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit)
    return finish(false, name + ": too large to read: " +
                             DescribeByteCount(static_cast<std::uint64_t>(st.st_size)) +
                             ", more than the " + limitText + " an input may hold");
  try {
    if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return finish(false, Reason(name, errno));
      }
      if (n == 0) break;
      if (out.size() + static_cast<std::uint64_t>(n) > limit)
        return finish(false, name + ": too large to read: more than the " + limitText +
                                 " an input may hold");
      out.append(buf, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return finish(false, name + ": out of memory reading it");
  } catch (const std::length_error&) {
    return finish(false, name + ": out of memory reading it");
  }
  return finish(true, {});
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* err) {
  TOutputFile out;
  return out.Open(path, err) && out.Commit(bytes, err);
}

namespace {

// A new temporary file beside path, with the permissions of path when it exists; -1 and
// errno when none can be made.
int CreateTemporaryBeside(const std::string& path, std::string& tmp) {
  const std::string dir = ExtractFilePath(path);
  static std::mt19937_64 rng{std::random_device{}()};
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    tmp = dir + "." + ExtractFileName(path) + ".tmp" + IntToHex(rng() & 0xFFFFFF, 6);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    tmp.clear();
    return -1;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  return fd;
}

// Flushes and closes the temporary file and renames it over path; on failure removes it
// and returns the error number.
int FinishTemporary(int fd, const std::string& tmp, const std::string& path) {
  int e = 0;
  if (::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) e = errno;
  if (e != 0) ::unlink(tmp.c_str());
  return e;
}

}  // namespace

TOutputFile::~TOutputFile() { Abort(); }

void TOutputFile::Abort() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tmp_.empty()) {
    ::unlink(tmp_.c_str());
    tmp_.clear();
  }
  held_ = std::string();
  open_ = false;
}

std::string TOutputFile::Named(const std::string& what) const {
  return target_ == path_ || target_.empty()
             ? path_ + ": " + what
             : path_ + " (a link to " + target_ + "): " + what;
}

bool TOutputFile::Open(const std::string& path, std::string* err) {
  Abort();
  path_ = path;
  target_ = path;
  direct_ = false;
  if (path == "-") {
    direct_ = true;
    target_.clear();
    open_ = true;
    return true;
  }
  if (path.empty()) {
    SetErr(err, "no output file named");
    return false;
  }
  // Follows links one step at a time, so that a link to a name that does not exist yet
  // creates that name, as writing through the link would.
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        SetErr(err, Named(std::strerror(errno)));
        return false;
      }
      break;  // a new name
    }
    if (S_ISLNK(st.st_mode)) {
      if (hops >= 40) {
        SetErr(err, Named(std::strerror(ELOOP)));
        return false;
      }
      std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t n = ::readlink(target_.c_str(), link.data(), link.size());
      if (n < 0) {
        SetErr(err, Named(std::strerror(errno)));
        return false;
      }
      link.resize(static_cast<std::size_t>(n));
      target_ = !link.empty() && link[0] == '/' ? link : ExtractFilePath(target_) + link;
      continue;
    }
    if (S_ISREG(st.st_mode)) break;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
      // Written to as it is: replacing a device or a pipe by a file would break it.
      direct_ = true;
      open_ = true;
      return true;
    }
    SetErr(err, Named(std::string("is ") + NotAFileKind(st.st_mode) +
                      ", not a file; nothing was written"));
    return false;
  }
  fd_ = CreateTemporaryBeside(target_, tmp_);
  if (fd_ < 0) {
    SetErr(err, Named(std::strerror(errno)));
    return false;
  }
  open_ = true;
  return true;
}

bool TOutputFile::Write(std::string_view bytes, std::string* err) {
  if (!open_) {
    SetErr(err, path_ + ": not open for writing");
    return false;
  }
  if (direct_) {
    try {
      held_.append(bytes);
    } catch (const std::bad_alloc&) {
      SetErr(err, Named("out of memory holding the output"));
      Abort();
      return false;
    }
    return true;
  }
  int e = 0;
  if (!WriteAll(fd_, bytes, e)) {
    SetErr(err, Named(std::strerror(e)));
    Abort();
    return false;
  }
  return true;
}

bool TOutputFile::Commit(std::string_view last, std::string* err) {
  if (!open_) {
    SetErr(err, path_ + ": not open for writing");
    return false;
  }
  if (!direct_ && !last.empty() && !Write(last, err)) return false;
  open_ = false;
  if (direct_) {
    const std::string bytes = std::move(held_);
    held_ = std::string();
    int e = 0;
    const auto writeAll = [&](int fd) { return WriteAll(fd, bytes, e) && WriteAll(fd, last, e); };
    if (target_.empty()) {
      // What the tool printed through stdio before must come first.
      if (std::fflush(stdout) != 0 || !writeAll(STDOUT_FILENO)) {
        SetErr(err, "standard output: " + std::string(std::strerror(e ? e : errno)));
        return false;
      }
      return true;
    }
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      SetErr(err, Named(std::strerror(errno)));
      return false;
    }
    const bool ok = writeAll(fd);
    if (::close(fd) != 0 && ok) e = errno;
    if (!ok || e != 0) {
      SetErr(err, Named(std::strerror(e)));
      return false;
    }
    return true;
  }
  const int e = FinishTemporary(fd_, tmp_, target_);
  fd_ = -1;
  tmp_.clear();
  if (e != 0) {
    SetErr(err, Named(std::strerror(e)));
    return false;
  }
  return true;
}

TInputBytes::~TInputBytes() {
  if (map_) ::munmap(map_, mapSize_);
}

bool TInputBytes::Open(const std::string& path, std::string* err, std::uint64_t limit) {
  if (map_) ::munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  copy_ = std::string();
  data_ = "";
  size_ = 0;
  struct stat st {};
  if (path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      SetErr(err, Reason(path, errno));
      return false;
    }
    // Looked at again through the open file: the name may have been replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= limit) {
      const std::size_t size = static_cast<std::size_t>(st.st_size);
      void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      ::close(fd);
      if (map != MAP_FAILED) {
        // Pages handed back one by one: a file cached in huge pages would otherwise come
        // back two megabytes at a time.
        ::madvise(map, size, MADV_NOHUGEPAGE);
        ::madvise(map, size, MADV_RANDOM);
        map_ = map;
        mapSize_ = size;
        data_ = static_cast<const char*>(map);
        size_ = size;
        return true;
      }
    } else {
      ::close(fd);
    }
  }
  // Everything else, and every refusal, as a tool reads its inputs.
  if (!ReadInputFile(path, copy_, err, limit)) return false;
  data_ = copy_.data();
  size_ = copy_.size();
  return true;
}

void TInputBytes::Release(std::size_t from, std::size_t to) const {
  if (!map_) return;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  to = std::min(to, mapSize_);
  from = (from + page - 1) / page * page;
  to = to / page * page;
  if (to > from) ::madvise(static_cast<char*>(map_) + from, to - from, MADV_DONTNEED);
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* err) {
  std::string tmp;
  const int fd = CreateTemporaryBeside(path, tmp);
  if (fd < 0) {
    SetErr(err, Reason(path, errno));
    return false;
  }
  int e = 0;
  if (!WriteAll(fd, bytes, e)) {
    ::close(fd);
    ::unlink(tmp.c_str());
    SetErr(err, Reason(path, e));
    return false;
  }
  if ((e = FinishTemporary(fd, tmp, path)) != 0) {
    SetErr(err, Reason(path, e));
    return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path, std::string* err) {
  std::string p = ExcludeTrailingPathDelimiter(path);
  if (p.empty() || DirectoryExists(p)) return true;
  const std::string parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p && !ForceDirectories(parent, err)) return false;
  if (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST) {
    SetErr(err, Reason(p, errno));
    return false;
  }
  return true;
}

bool DeleteFileEx(const std::string& path, std::string* err) {
  if (::unlink(path.c_str()) != 0) {
    SetErr(err, Reason(path, errno));
    return false;
  }
  return true;
}

bool CopyFileEx(const std::string& from, const std::string& to, std::string* err) {
  std::string bytes;
  if (!ReadFileBytes(from, bytes, err)) return false;
  return WriteFileAtomic(to, bytes, err);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string r(path);
  if (r.empty() || r.back() != '/') r += '/';
  return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string r(path);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string ExtractFilePath(std::string_view path) {
  const auto p = path.rfind('/');
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view path) {
  const auto p = path.rfind('/');
  if (p == std::string_view::npos) return std::string();
  if (p == 0) return "/";
  return std::string(path.substr(0, p));
}

std::string ExtractFileName(std::string_view path) {
  const auto p = path.rfind('/');
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::string cur = ExtractFileExt(path);
  return std::string(path.substr(0, path.size() - cur.size())) + std::string(ext);
}

std::string WinPathToLocal(std::string_view path) {
  std::string r(path);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

std::vector<std::string> ListDirectory(const std::string& dir, bool wantDirs, bool wantFiles) {
  std::vector<std::string> r;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return r;
  const std::string base = IncludeTrailingPathDelimiter(dir.empty() ? "." : dir);
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = false;
    if (e->d_type == DT_DIR) isDir = true;
    else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = DirectoryExists(base + name);
    if ((isDir && wantDirs) || (!isDir && wantFiles)) r.push_back(name);
  }
  ::closedir(d);
  std::sort(r.begin(), r.end());
  return r;
}

bool ReadDirectory(const std::string& dir, std::vector<TDirEntry>& out, std::string* err) {
  out.clear();
  const std::string d = dir.empty() ? std::string(".") : dir;
  DIR* h = ::opendir(d.c_str());
  if (!h) {
    SetErr(err, Reason(dir, errno));
    return false;
  }
  const std::string base = IncludeTrailingPathDelimiter(d);
  errno = 0;
  while (dirent* e = ::readdir(h)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    TDirEntry entry{name, false};
    if (e->d_type == DT_DIR) entry.isDir = true;
    else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) entry.isDir = DirectoryExists(base + name);
    out.push_back(std::move(entry));
    errno = 0;
  }
  const int e = errno;
  ::closedir(h);
  if (e != 0) {
    SetErr(err, Reason(dir, e));
    return false;
  }
  return true;
}

std::string FindPathIgnoringCase(std::string_view path) {
  std::string p(path);
  if (p.empty()) return {};
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) return p;
  // Walk from the root (or the current folder) one component at a time.
  std::string cur = p[0] == '/' ? "/" : "";
  std::size_t i = p[0] == '/' ? 1 : 0;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    const std::string part = p.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    std::string next = cur.empty() ? part : IncludeTrailingPathDelimiter(cur) + part;
    if (part != ".." && ::stat(next.c_str(), &st) != 0) {
      std::string found;
      for (const auto& name : ListDirectory(cur.empty() ? "." : cur, true, true))
        if (SameText(name, part)) {
          found = name;
          break;
        }
      if (found.empty()) return {};
      next = cur.empty() ? found : IncludeTrailingPathDelimiter(cur) + found;
    }
    cur = next;
    if (j == p.size()) break;
  }
  if (!p.empty() && p.back() == '/') cur = IncludeTrailingPathDelimiter(cur);
  return cur;
}

std::string ResolveWinPath(std::string_view baseDir, std::string_view winPath) {
  std::string rel = WinPathToLocal(winPath);
  std::string joined;
  // "C:/..." and "/..." are absolute; everything else is relative to the base folder.
  const bool drive = rel.size() >= 2 && rel[1] == ':';
  if (!rel.empty() && rel[0] == '/') joined = rel;
  else if (drive) joined = rel;
  else joined = IncludeTrailingPathDelimiter(baseDir.empty() ? std::string_view(".") : baseDir) + rel;
  // ".." and "." resolve by name, as Windows resolves them, before the lookup.
  joined = std::filesystem::path(joined).lexically_normal().string();
  const std::string found = FindPathIgnoringCase(joined);
  return found.empty() ? joined : found;
}

std::string ProgramPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string ProgramDir() { return ExtractFilePath(ProgramPath()); }

}  // namespace kst
