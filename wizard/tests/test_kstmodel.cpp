// The kstmodel command line, run as a program over files on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KstFiles.h"
#include "KstStrings.h"

using namespace kst;
namespace fs = std::filesystem;

namespace {

struct Result {
  int exitCode = -1;
  std::string out, err;
};

class KstModelTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kstmodel_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
  }

  Result Run(const std::string& args) {
    const std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
    const std::string cmd = std::string("'") + KSTMODEL_PATH + "' " + args + " >'" + out +
                            "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ReadFileBytes(out, r.out);
    ReadFileBytes(err, r.err);
    return r;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(KstModelTool, PrintsTheProcessedModel) {
  // A model and tables as written on Windows: CR LF, a comment, a blank line, a value
  // with a line break written as \n and one ending in blanks.
  const std::string model = Write("Main.pas",
      "unit Main;\r\n{$IFDEF ddSafeBlocks}\r\n// safe\r\n{$ENDIF}\r\n{#BEGIN Command}\r\n"
      "  // {#VAR Command.Hint}\r\n  [{#VAR Command.CheckPamCount}]\r\n{#END}\r\nend.\r\n");
  const std::string data = Write("data.txt",
      "; commands of the test\r\nCommand.Count=2\r\n\r\nCommand.#0.Hint=first\\nsecond\r\n"
      "Command.#0.CheckPamCount=1  \r\nCommand.#1.Hint=third\r\n");
  const std::string ddir = Write("ddir.txt", "ddSafeBlocks=0\nddZeeZee=1\n");
  Result r = Run("--data '" + data + "' -s '" + ddir + "' '" + model + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "unit Main;\r\n  // first\r\nsecond\r\n  [1  ]\r\n  // third\r\n  []\r\nend.\r\n");
  EXPECT_EQ(r.err, "");

  // --output writes the file instead; warnings about unpaired constructs go to stderr.
  const std::string broken = Write("Broken.pas", "a\r\n{#END}\r\nb\r\n");
  const std::string target = (dir_ / "out.pas").string();
  r = Run("--data='" + data + "' --ddir='" + ddir + "' -o '" + target + "' '" + broken + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string written;
  ASSERT_TRUE(ReadFileBytes(target, written));
  EXPECT_EQ(written, "a\r\nb\r\n");
  EXPECT_EQ(r.err, "kstmodel: " + broken +
                       ": warning: line 2: \"{#END}\" has no matching {#BEGIN} and is dropped\n");
  r = Run("-q -d '" + data + "' -s '" + ddir + "' '" + broken + "'");
  EXPECT_EQ(r.err, "");

  // A table saved as UTF-8 by an editor on Windows starts with a byte order mark, which
  // is not part of its first name.
  const std::string bomDdir = Write("bom.txt", "\xEF\xBB\xBF" "ddSafeBlocks=1\r\n");
  r = Run("-q -d '" + data + "' -s '" + bomDdir + "' '" + model + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 21), "unit Main;\r\n// safe\r\n");
}

TEST_F(KstModelTool, ErrorsNameTheFileAndFail) {
  const std::string model = Write("Main.pas", "unit Main;\n");
  const std::string empty = Write("Empty.pas", "");
  const std::string data = Write("data.txt", "A=1\n");
  const std::string ddir = Write("ddir.txt", "ddX=1\n");
  const std::string bad = Write("bad.txt", "A=1\n\nno equals sign here\n");
  const std::string missing = (dir_ / "missing.pas").string();
  struct {
    std::string args;
    int exitCode;
    std::string errorStart;
  } cases[] = {
      {"-d '" + data + "' -s '" + ddir + "' '" + missing + "'", 1, "kstmodel: " + missing + ": "},
      {"-d '" + bad + "' -s '" + ddir + "' '" + model + "'", 1,
       "kstmodel: " + bad + ":3: expected Name=Value, found \"no equals sign here\""},
      {"-s '" + ddir + "' '" + model + "'", 1,
       "kstmodel: " + model + ": Property \"Data\" cannot be empty. (give a --data file"},
      {"-d '" + data + "' '" + model + "'", 1,
       "kstmodel: " + model + ": Property \"DDir\" cannot be empty. (give a --ddir file"},
      {"-d '" + data + "' -s '" + ddir + "' '" + empty + "'", 1,
       "kstmodel: " + empty + ": Property \"Input\" cannot be empty. (the model file is empty)"},
      {"-d '" + data + "' -s '" + ddir + "' -o '" + (dir_ / "no/such/dir/out.pas").string() +
           "' '" + model + "'",
       1, "kstmodel: " + (dir_ / "no/such/dir/out.pas").string()},
      {"", 2, "kstmodel: no model file given"},
      {"--frobnicate '" + model + "'", 2, "kstmodel: unknown option --frobnicate"},
      {"'" + model + "' '" + model + "'", 2, "kstmodel: only one model file"},
      {"'" + model + "' --data", 2, "kstmodel: option --data needs a file name"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.errorStart.size()), c.errorStart) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST_F(KstModelTool, HelpDescribesTheOptions) {
  const Result r = Run("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word : {"Usage: kstmodel", "--data", "--ddir", "--output", "\\n", "--quiet"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}
