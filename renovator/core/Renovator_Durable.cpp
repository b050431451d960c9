/*
 * Low-level POSIX helpers for the upgrade's file handling. They resolve paths to their real
 * locations and test them against a root folder, create a file that copies another file's owner
 * and mode, rename without replacing, flush files and folders to disk, read only plain files that
 * are not links, and hold an exclusive lock on a folder. Every failure is returned as a false,
 * empty or TReadState result, with the system's error text in the `why` parameter. TRootBoundary
 * resolves the root once and caches each folder it resolves, so repeated lookups in one folder
 * cost one realpath call.
 */
#include "Renovator_Durable.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "KstFiles.h"

namespace kst {

namespace {

// realpath resolves links, "." and ".." into a PATH_MAX buffer. On failure the empty result goes
// with errno in error.
std::string RealPathOf(const std::string& path, int& error) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) {
    error = errno;
    return {};
  }
  return buf;
}

}  // namespace

// Tab, newline and DEL count as control bytes. Bytes from 0x80 up pass, so UTF-8 names are
// accepted.
bool HasControlBytes(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// ---- root boundary ---------------------------------------------------------------------

TRootBoundary::TRootBoundary(const std::string& rootFolder, bool allowOutside) : allowOutside_(allowOutside) {
  int e = 0;
  const std::string r = RealPathOf(rootFolder, e);
  // real_ stays empty when the root cannot be resolved or is not a folder.
  if (!r.empty() && DirectoryExists(r)) real_ = IncludeTrailingPathDelimiter(r);
}

bool TRootBoundary::Inside(std::string_view p) const {
  // Strict prefix including the trailing delimiter, so the root itself is not inside it. With root
  // "/a/root/", "/a/rootx/f" does not match.
  return Valid() && p.size() > real_.size() && p.compare(0, real_.size(), real_) == 0;
}

std::string TRootBoundary::RealFolder(const std::string& folder, std::string& why) {
  // Projects keep their files in few folders: each is resolved once.
  if (const auto it = folders_.find(folder); it != folders_.end()) {
    // Failures are cached too, as an empty string; a later hit gives a shorter reason without the
    // system error.
    if (it->second.empty()) why = "its folder cannot be found";
    return it->second;
  }
  int e = 0;
  std::string r = RealPathOf(folder.empty() ? std::string("/") : folder, e);
  if (r.empty()) why = std::string("its folder cannot be found (") + std::strerror(e) + ")";
  else r = IncludeTrailingPathDelimiter(r);
  folders_[folder] = r;
  return r;
}

std::string TRootBoundary::ResolveParent(const std::string& path, std::string& why) {
  const std::string name = ExtractFileName(path);
  // Only the folder is resolved. The last name is kept as written, so a link there is still seen
  // by lstat in ResolveFile.
  if (name.empty() || name == "." || name == "..") {
    why = "it names no file";
    return {};
  }
  const std::string folder = RealFolder(ExtractFilePath(path), why);
  return folder.empty() ? std::string() : folder + name;
}

std::string TRootBoundary::ResolveFile(const std::string& path, std::string& why) {
  std::string p = ResolveParent(path, why);
  if (p.empty()) return p;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return {};
  }
  // A plain entry is returned with its folder resolved. A link is followed to its final target.
  if (!S_ISLNK(st.st_mode)) return p;
  int e = 0;
  p = RealPathOf(p, e);
  if (p.empty()) why = std::string("it is a link that leads nowhere (") + std::strerror(e) + ")";
  return p;
}

// ---- writing -----------------------------------------------------------------------------

bool CreateFileLike(const std::string& path, std::string_view bytes, const struct stat& like, std::string& why) {
  // O_EXCL and O_NOFOLLOW mean it never overwrites an existing entry or writes through a link.
  // Mode 0600 holds until fchmod sets the copied mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // Any failure after creation closes and deletes the partial file.
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(path.c_str());
    why = std::strerror(e);
    return false;
  };
  // Owner first: changing the owner clears the set-user and set-group bits, the mode after
  // puts them back. A system that refuses the owner (not the super-user) keeps ours.
  if (::fchown(fd, like.st_uid, like.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
  // 07777 copies the permission bits plus the set-user, set-group and sticky bits.
  if (::fchmod(fd, like.st_mode & 07777) != 0) return fail(errno);
  std::size_t done = 0;
  // Handles short writes and writes interrupted by a signal.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a delayed write error; the incomplete file is then removed.
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(path.c_str());
    why = std::strerror(e);
    return false;
  }
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string& why) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS mean the call or flag is unsupported. Any other error, such as an existing
  // target, is final.
  if (errno != EINVAL && errno != ENOSYS) {
    why = std::strerror(errno);
    return false;
  }
  // A file system without that rename: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

bool SyncFileSystemOf(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // syncfs flushes the whole file system that holds path, not just that file.
  const int r = ::syncfs(fd);
  const int e = errno;
  ::close(fd);
  if (r != 0) {
    why = std::strerror(e);
    return false;
  }
  return true;
}

bool SyncFolder(const std::string& folder, std::string& why) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const int r = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  // EINVAL is accepted because some file systems cannot fsync a folder.
  if (r != 0 && e != EINVAL) {
    why = std::strerror(e);
    return false;
  }
  return true;
}

TReadState ReadPlainFile(const std::string& path, std::string& bytes, std::string& why) {
  bytes.clear();
  // O_NONBLOCK keeps the open from hanging on a FIFO, which fstat then rejects. With O_NOFOLLOW, a
  // link fails with ELOOP.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return TReadState::Missing;
    why = e == ELOOP ? "it is a link" : std::strerror(e);
    return e == ELOOP ? TReadState::NotAFile : TReadState::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "it is not a plain file";
    return TReadState::NotAFile;
  }
  // Reading continues until end of file, so a file that grew after fstat is still read whole.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      ::close(fd);
      return TReadState::Failed;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return TReadState::Read;
}

// ---- lock --------------------------------------------------------------------------------

TFolderLock::~TFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool TFolderLock::Lock(const std::string& folder, std::string& why) {
  // Calling it again while holding the lock succeeds at once. The lock lasts until the destructor
  // closes fd_.
  if (fd_ >= 0) return true;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // LOCK_NB fails at once instead of waiting while another process holds the lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? "another upgrader is working on it" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace kst
