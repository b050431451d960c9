// The inputs and outputs of the command-line tools: what is read (with a limit), what is
// replaced atomically, what is written to as it is, and what is refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "EngineTestUtil.h"
#include "KstFiles.h"
#include "KstToolMain.h"

using namespace kst;
namespace fs = std::filesystem;
using kst::test::Slurp;
using kst::test::TempDir;

namespace {

// Points a standard descriptor (0 or 1) at another one until the end of the scope.
class ScopedDescriptor {
 public:
  ScopedDescriptor(int which, int replacement) : which_(which), saved_(::dup(which)) {
    ::dup2(replacement, which);
  }
  ~ScopedDescriptor() {
    ::dup2(saved_, which_);
    ::close(saved_);
  }

 private:
  int which_, saved_;
};

// A socket file, bound and left in place: neither an input nor an output.
std::string MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
  ::close(fd);
  return path;
}

fs::file_type TypeOf(const std::string& path) { return fs::symlink_status(path).type(); }

}  // namespace

TEST(ToolInput, ReadsFilesAndPipesUpToTheLimitAndRefusesTheRest) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "small", "0123456789"));
  ASSERT_TRUE(WriteFileAtomic(dir / "empty", ""));
  // Claims more than the limit without holding it: refused by its size, never read.
  {
    std::FILE* f = std::fopen((dir / "sparse").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), 3ll << 40), 0);
    std::fclose(f);
  }
  fs::create_directory(dir / "folder");
  const std::string socket = MakeSocket(dir / "sock");

  struct Case {
    std::string path;
    std::uint64_t limit;
    bool ok;
    std::string result;  // the bytes read, or the message
  } cases[] = {
      {dir / "small", 10, true, "0123456789"},
      {dir / "empty", 10, true, ""},
      {dir / "small", 9, false,
       dir / "small" + ": too large to read: 10 bytes, more than the 9 bytes an input may hold"},
      {dir / "sparse", kMaxInputBytes, false,
       dir / "sparse" + ": too large to read: 3 TiB (3298534883328 bytes), more than the 256 MiB "
                        "(268435456 bytes) an input may hold"},
      {"/dev/zero", kMaxInputBytes, false,
       "/dev/zero: is a character device, not a file (give a file, or '-' for standard input)"},
      {dir / "folder", 10, false, dir / "folder" + ": is a folder, not a file"},
      {socket, 10, false, socket + ": is a socket, not a file (give a file, or '-' for standard input)"},
      {dir / "missing", 10, false, dir / "missing" + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out = "stale", err;
    EXPECT_EQ(ReadInputFile(c.path, out, &err, c.limit), c.ok) << err;
    EXPECT_EQ(c.ok ? out : err, c.result);
    if (!c.ok) {
      EXPECT_EQ(out, "");
    }
  }

  // A named pipe and standard input are read until they end, or until they pass the limit.
  // The writer of a pipe whose reader gave up gets EPIPE rather than the signal.
  const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const std::string& payload : {std::string(5000, 'p'), std::string(200000, 'q')}) {
    SCOPED_TRACE(payload.size());
    std::thread writer([&] {
      std::FILE* f = std::fopen((dir / "fifo").c_str(), "w");
      std::fwrite(payload.data(), 1, payload.size(), f);
      std::fclose(f);  // a reader that stopped early gives EPIPE here, nothing more
    });
    std::string out, err;
    const bool ok = ReadInputFile(dir / "fifo", out, &err, 100000);
    writer.join();
    if (payload.size() < 100000) {
      EXPECT_TRUE(ok) << err;
      EXPECT_EQ(out, payload);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(err, dir / "fifo" + ": too large to read: more than the 97.6 KiB (100000 bytes) "
                                    "an input may hold");
    }
  }
  std::signal(SIGPIPE, oldPipeHandler);

  // "-" is standard input, under the same limit.
  ASSERT_TRUE(WriteFileAtomic(dir / "stdin", "from standard input"));
  std::FILE* in = std::fopen((dir / "stdin").c_str(), "r");
  ASSERT_NE(in, nullptr);
  {
    ScopedDescriptor redirect(STDIN_FILENO, ::fileno(in));
    std::string out, err;
    EXPECT_TRUE(ReadInputFile("-", out, &err, 100)) << err;
    EXPECT_EQ(out, "from standard input");
    ::lseek(STDIN_FILENO, 0, SEEK_SET);
    EXPECT_FALSE(ReadInputFile("-", out, &err, 5));
    EXPECT_EQ(err, "standard input: too large to read: 19 bytes, more than the 5 bytes an input "
                   "may hold");
  }
  std::fclose(in);
}

TEST(ToolOutput, ReplacesFilesFollowsLinksWritesDevicesAndPipesRefusesTheRest) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "plain", "old"));
  ::chmod((dir / "plain").c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomic(dir / "target", "old"));
  ::chmod((dir / "target").c_str(), 0604);
  fs::create_symlink("target", dir / "link");      // relative, in the same folder
  fs::create_symlink(dir / "link", dir / "chain");  // a link to a link
  fs::create_directory(dir / "sub");
  fs::create_symlink("sub/made", dir / "dangling");
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  fs::create_directory(dir / "folder");
  const std::string socket = MakeSocket(dir / "sock");
  // Devices of our own: a fault here must not replace the system's.
  const std::string null = kst::test::MakeMemoryDevice(dir / "null", 3);
  const std::string full = kst::test::MakeMemoryDevice(dir / "full", 7);

  struct Case {
    std::string path;
    std::string written;       // where the bytes must end up ("" when nothing is written)
    fs::file_type typeAfter;   // what path is afterwards
    std::string error;         // "" when the write succeeds
  };
  std::vector<Case> cases = {
      {dir / "new", dir / "new", fs::file_type::regular, ""},
      {dir / "plain", dir / "plain", fs::file_type::regular, ""},
      {dir / "link", dir / "target", fs::file_type::symlink, ""},
      {dir / "chain", dir / "target", fs::file_type::symlink, ""},
      {dir / "dangling", dir / "sub/made", fs::file_type::symlink, ""},
      {dir / "folder", "", fs::file_type::directory,
       dir / "folder" + ": is a folder, not a file; nothing was written"},
      {socket, "", fs::file_type::socket, socket + ": is a socket, not a file; nothing was written"},
      {dir / "loop1", "", fs::file_type::symlink, ""},  // error checked below
      {dir / "none/x", "", fs::file_type::not_found, ""},
  };
  if (!null.empty() && !full.empty()) {
    cases.push_back({null, "", fs::file_type::character, ""});
    cases.push_back({full, "", fs::file_type::character, full + ": No space left on device"});
  } else {
    std::printf("note: devices cannot be made here; device outputs go untested\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string err;
    const bool ok = WriteOutputFile(c.path, "new bytes", &err);
    const bool wantOk = c.error.empty() && (!c.written.empty() || c.path == null);
    EXPECT_EQ(ok, wantOk) << err;
    if (!c.error.empty()) {
      EXPECT_EQ(err, c.error);
    }
    if (!ok) {
      EXPECT_EQ(err.rfind(c.path, 0), 0u) << err;  // the message names what was given
    }
    if (!c.written.empty()) {
      EXPECT_EQ(Slurp(c.written), "new bytes");
    }
    EXPECT_EQ(TypeOf(c.path), c.typeAfter);
  }
  std::string err;
  EXPECT_FALSE(WriteOutputFile(dir / "loop1", "x", &err));
  EXPECT_NE(err.find("Too many levels of symbolic links"), std::string::npos) << err;
  // Replaced files keep their permissions; the links still point where they pointed.
  EXPECT_EQ(fs::status(dir / "plain").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir / "target").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_EQ(fs::read_symlink(dir / "link"), "target");
  // A failed write leaves no temporary behind.
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // A named pipe is written to, not replaced.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Slurp(dir / "fifo"); });
  EXPECT_TRUE(WriteOutputFile(dir / "fifo", "through the pipe", &err)) << err;
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_EQ(TypeOf(dir / "fifo"), fs::file_type::fifo);

  // "-" is standard output, after what stdio holds.
  std::FILE* out = std::fopen((dir / "stdout").c_str(), "w+");
  ASSERT_NE(out, nullptr);
  {
    std::fflush(stdout);
    ScopedDescriptor redirect(STDOUT_FILENO, ::fileno(out));
    std::fputs("first ", stdout);
    EXPECT_TRUE(WriteOutputFile("-", "then the output", &err)) << err;
  }
  std::fclose(out);
  EXPECT_EQ(Slurp(dir / "stdout"), "first then the output");
}

TEST(ToolMain, WhatTheBodyThrowsIsAMessageAndExitStatusOne) {
  struct Case {
    std::function<int()> body;
    int status;
    std::string message;
  } cases[] = {
      {[] { return 0; }, 0, ""},
      {[] { return 2; }, 2, ""},
      {[]() -> int { throw std::bad_alloc(); }, 1, "tool: out of memory\n"},
      {[]() -> int {
         std::string s;
         s.reserve(~std::size_t{0} / 2);  // more than a string can hold
         return 0;
       },
       1, "tool: out of memory\n"},
      {[]() -> int { throw std::runtime_error("cannot go on"); }, 1, "tool: cannot go on\n"},
      {[]() -> int { throw 42; }, 1, "tool: stopped by an unexpected failure\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunToolMain("tool", c.body), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST(ToolInput, SizesForMessages) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1 KiB (1024 bytes)"},
      {1536, "1.5 KiB (1536 bytes)"},
      {kMaxInputBytes, "256 MiB (268435456 bytes)"},
      {kMaxInputBytes + 1, "256.0 MiB (268435457 bytes)"},
      {15ull << 40, "15 TiB (16492674416640 bytes)"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(DescribeByteCount(n), text);
}
