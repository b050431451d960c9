// File and path helpers: whole files as bytes, atomic rewrites, path pieces with "/" as
// the separator, and Windows paths from project files resolved as Windows would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kst {

// Reads the whole file. On failure returns false and, when err is given, sets it to
// "<path>: <reason>".
bool ReadFileBytes(const std::string& path, std::string& out, std::string* err = nullptr);
// Writes the bytes to a temporary file in the same folder and renames it over path, so
// that a crash never leaves a half-written file. Keeps the permissions of an existing file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* err = nullptr);

// ---- inputs and outputs of the command-line tools --------------------------------------

// The most one input may hold: a form, a model file, a table, a library. A file beyond it is
// refused with its name and size, instead of being read until memory runs out.
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{256} << 20;  // 256 MiB

// Reads one input whole, as a command-line tool takes it: "-" is standard input; a plain
// file or a pipe is read up to `limit` bytes, and beyond that fails with a message naming
// the file and its size; devices, folders and sockets are refused without being opened.
// Running out of memory is a failure like any other, never an exception. On failure
// returns false and, when err is given, sets it to "<path>: <reason>".
bool ReadInputFile(const std::string& path, std::string& out, std::string* err = nullptr,
                   std::uint64_t limit = kMaxInputBytes);

// Writes one output whole, as a command-line tool writes it: "-" is standard output; a
// plain file or a name that does not exist yet is replaced atomically (WriteFileAtomic); a
// symbolic link is followed and its target replaced the same way, so that the link stays a
// link; a character or block device or a pipe is written to directly. Anything else (a
// folder, a socket) is refused and left as it is.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* err = nullptr);

// One output written piece by piece, by WriteOutputFile's rules, for a tool whose result
// is too large to hold whole. A plain file or a new name gets the pieces in a temporary
// file beside it, which Commit renames over the target (a link is followed as
// WriteOutputFile follows it); standard output, a device or a pipe gets them all at Commit,
// held until then, so that a run that fails half way writes nothing anywhere. Dropped
// without Commit, it leaves every file as it was.
class TOutputFile {
 public:
  TOutputFile() = default;
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  // Checks the target and, for a file, creates the temporary one. Messages as
  // WriteOutputFile's, naming what the user gave.
  bool Open(const std::string& path, std::string* err = nullptr);
  bool Write(std::string_view bytes, std::string* err = nullptr);
  // Writes `last` after the pieces and puts the whole in place.
  bool Commit(std::string_view last = {}, std::string* err = nullptr);
  // Removes the temporary file, if there is one. Safe to call more than once.
  void Abort();
  // The temporary file being written ("" when the output is held in memory): what a signal
  // handler removes before the process dies.
  const char* TemporaryPath() const { return tmp_.c_str(); }

 private:
  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced at Commit, links followed
  std::string tmp_;
  std::string held_;    // for standard output, a device or a pipe
  int fd_ = -1;         // the temporary file
  bool direct_ = false;  // held_ goes to target_ (or standard output) as it is
  bool open_ = false;
  std::string Named(const std::string& what) const;
};

// One input held as it stands on disk, for a tool that reads a large file and then looks
// things up in it: a plain file is mapped read-only instead of copied, so that it costs no
// memory of the process's own, and pages already read can be handed back (reading them
// again brings them back from the system's file cache). Standard input, a pipe or an empty
// file is read into memory. Refusals and messages are ReadInputFile's. A mapped file cut
// short by another program while it is mapped raises SIGBUS where the lost bytes are read;
// a tool mapping its input catches that signal.
class TInputBytes {
 public:
  TInputBytes() = default;
  ~TInputBytes();
  TInputBytes(const TInputBytes&) = delete;
  TInputBytes& operator=(const TInputBytes&) = delete;
  bool Open(const std::string& path, std::string* err = nullptr,
            std::uint64_t limit = kMaxInputBytes);
  std::string_view Bytes() const { return {data_, size_}; }
  bool Mapped() const { return map_ != nullptr; }
  // Hands back the pages lying wholly within bytes [from, to) of a mapped file; nothing
  // for bytes read into memory.
  void Release(std::size_t from, std::size_t to) const;

 private:
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::string copy_;
  const char* data_ = "";
  std::size_t size_ = 0;
};

// "0 bytes", "1 byte", "1023 bytes", "300 MiB (314572800 bytes)": a size for a message.
std::string DescribeByteCount(std::uint64_t bytes);

bool FileExists(const std::string& path);       // a regular file (or a link to one)
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path, std::string* err = nullptr);
bool DeleteFileEx(const std::string& path, std::string* err = nullptr);
bool CopyFileEx(const std::string& from, const std::string& to, std::string* err = nullptr);

std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // up to and including the last "/"
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);   // with the dot, "" when none
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string ExtractFileDir(std::string_view path);   // without the trailing "/"

// Turns "\" into "/" (a path written on Windows).
std::string WinPathToLocal(std::string_view path);
// Joins a Windows-style relative path to a base folder and finds the file as Windows
// would: when the exact name does not exist, every component is looked up ignoring
// case. Returns the path found, or the joined path when nothing matches.
std::string ResolveWinPath(std::string_view baseDir, std::string_view winPath);
// Looks a path up component by component ignoring case; returns "" when not found.
std::string FindPathIgnoringCase(std::string_view path);

// Entries of a folder (names only, no "." or ".."), sorted by name.
std::vector<std::string> ListDirectory(const std::string& dir, bool wantDirs, bool wantFiles);

// One entry of a folder, as ReadDirectory finds it. isDir follows symbolic links, so a link
// to a folder is a folder; everything else (files, broken links, devices) is not.
struct TDirEntry {
  std::string name;
  bool isDir = false;
};
// Every entry of a folder except "." and "..", in the order the system returns them, in
// one pass. On failure returns false and, when err is given, sets it to "<dir>: <reason>".
bool ReadDirectory(const std::string& dir, std::vector<TDirEntry>& out, std::string* err = nullptr);

// The folder that holds the running program (with a trailing "/").
std::string ProgramDir();
std::string ProgramPath();

}  // namespace kst
