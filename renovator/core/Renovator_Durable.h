// File-system pieces that the upgrader's writes rest on: the root boundary (every path it
// writes, renames or deletes lies inside the folder it was given, links and ".." resolved),
// new files created beside the ones they replace with the owner and mode of those, renames
// that never replace, flushes of a whole file system in one call, and a lock that keeps two
// upgraders out of one folder.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>

namespace kst {

// True when the text holds a byte below 0x20 or the byte 0x7F: a name with one cannot be
// written into a journal line safely, and a journal line with one was not written by us.
bool HasControlBytes(std::string_view text);

// The folder an upgrader was given, resolved once, and the test whether a path lies inside.
class TRootBoundary {
 public:
  TRootBoundary() = default;
  // rootFolder must name an existing folder; Valid() tells.
  TRootBoundary(const std::string& rootFolder, bool allowOutside);

  bool Valid() const { return !real_.empty(); }
  bool AllowOutside() const { return allowOutside_; }
  // The resolved root with a trailing "/".
  const std::string& Real() const { return real_; }
  // Whether an already resolved path lies inside the root (the root itself does not).
  bool Inside(std::string_view resolvedPath) const;

  // The real path of an existing file: its folder resolved, and a link in the last place
  // followed to its target. Empty with the reason when it cannot be resolved.
  std::string ResolveFile(const std::string& path, std::string& why);
  // The real path of a name whose folder must exist; the last name is taken as it is (a
  // link there is not followed). Empty with the reason when the folder cannot be resolved.
  std::string ResolveParent(const std::string& path, std::string& why);

 private:
  std::string RealFolder(const std::string& folder, std::string& why);

  std::string real_;
  bool allowOutside_ = false;
  std::map<std::string, std::string> folders_;  // folder as named -> resolved, "" when none
};

// Creates path (it must not exist) holding bytes, with the owner, group and mode of like
// where the system allows; the data is not flushed (see SyncFileSystemOf). Removes what it
// created when it fails. The error text is the system's reason.
bool CreateFileLike(const std::string& path, std::string_view bytes, const struct stat& like, std::string& why);
// Renames from to to unless to exists (then fails with EEXIST's reason).
bool RenameNoReplace(const std::string& from, const std::string& to, std::string& why);
// Flushes every pending write of the file system that holds path: one flush for a whole
// batch of files instead of one per file.
bool SyncFileSystemOf(const std::string& path, std::string& why);
// Flushes a folder's entries (after creating, renaming or deleting in it).
bool SyncFolder(const std::string& folder, std::string& why);

// The bytes of a plain file, never through a link; missing tells that nothing is there.
enum class TReadState { Read, Missing, NotAFile, Failed };
TReadState ReadPlainFile(const std::string& path, std::string& bytes, std::string& why);

// An exclusive lock on a folder while one upgrader task works on it.
class TFolderLock {
 public:
  TFolderLock() = default;
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  // False with the reason when the folder cannot be opened or another process holds it.
  bool Lock(const std::string& folder, std::string& why);

 private:
  int fd_ = -1;
};

}  // namespace kst
