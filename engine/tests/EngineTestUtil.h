// Helpers of the tests: a scratch folder, environment variables set for one test, running a
// program as a user would and reading back what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "KstFiles.h"

namespace kst::test {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           ("kst_engine_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  std::string str() const { return path.string(); }
};

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What a program run wrote on its standard output, and its exit status (-1 when it did
// not exit normally).
struct ProgramRun {
  int status = -1;
  std::string out;
};

// Runs a shell command line; add " 2>&1" to it to capture standard error as well.
inline ProgramRun RunCommand(const std::string& commandLine) {
  ProgramRun r;
  FILE* p = ::popen(commandLine.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A word for the shell, whatever characters it holds.
inline std::string ShellQuote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// A device of the kernel's memory driver made at path (minor 3: like /dev/null, 5: like
// /dev/zero, 7: like /dev/full), so that a test that writes to a device never puts the
// system's own at risk. Returns path, or "" when this process may not make devices.
inline std::string MakeMemoryDevice(const std::string& path, unsigned minor) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return {};
  return path;
}

// The bytes of a file ("" when it cannot be read).
inline std::string Slurp(const std::string& path) {
  std::string s;
  ReadFileBytes(path, s);
  return s;
}

}  // namespace kst::test
