// The kstmodel command line, run as a program over files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
  for (const char* word : {"Usage: kstmodel", "--data", "--ddir", "--output", "\\n", "\\\\",
                           "--quiet", "'-'", "256 MiB", "2147483647"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// "\\" in a table is one backslash, so that Windows paths can be written; counts that are
// not whole numbers from 0 to 2^31-1 and parameters that run over a line break are warned
// about, naming the entry or the line.
TEST_F(KstModelTool, TableEscapesAndWarnings) {
  const std::string data = Write("data.txt",
      "Path=C:\\Projects\\\\new\\src\r\n"     // 1
      "Hint=one\\ntwo\r\n"                       // 2
      "Literal=a\\\\nb\r\n"                      // 3
      "Command.Count=-1\r\n"                      // 4
      "CustomClass.Count=abc\r\n"                 // 5
      "ExpectedMsg.Count=3000000000\r\n"          // 6
      "Item.count= 2\r\n"                         // 7: leading blanks are read, any case
      "Other.Count=2\r\n"                         // 8
      "Command.#0.Param.Count=\r\n");             // 9
  const std::string ddir = Write("ddir.txt", "ddX=1\r\n");
  const std::string model = Write("Main.pas",
      "{#VAR Path}|{#VAR Hint}|{#VAR Literal}\r\n"
      "{#BEGIN Command}c{#END}{#BEGIN Other}o{#END}\r\n"
      "{#VAR Command.\r\nName}\r\n");
  Result r = Run("-d '" + data + "' -s '" + ddir + "' '" + model + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "C:\\Projects\\new\\src|one\r\ntwo|a\\nb\r\noo\r\n");
  const std::string notACount =
      " is not a count (a whole number from 0 to 2147483647); a loop over this list runs no times\n";
  EXPECT_EQ(r.err,
            "kstmodel: " + data + ":4: warning: Command.Count=-1" + notACount +
            "kstmodel: " + data + ":5: warning: CustomClass.Count=abc" + notACount +
            "kstmodel: " + data + ":6: warning: ExpectedMsg.Count=3000000000" + notACount +
            "kstmodel: " + data + ":9: warning: Command.#0.Param.Count=" + notACount +
            "kstmodel: " + model + ": warning: line 3: \"{#VAR Command.\" runs over a line break: "
            "everything up to the \"}\" on line 4 is taken as its parameter\n");
  r = Run("-q -d '" + data + "' -s '" + ddir + "' '" + model + "'");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
}

// Outputs that are devices, links or folders; inputs that never end or claim terabytes;
// standard input and output.
TEST_F(KstModelTool, OddInputsAndOutputsAreHandledSoundly) {
  const std::string model = Write("Main.pas", "unit {#VAR Name};\r\n");
  const std::string data = Write("data.txt", "Name=Main\r\n");
  const std::string ddir = Write("ddir.txt", "ddX=1\r\n");
  const std::string tables = "-d '" + data + "' -s '" + ddir + "' ";
  fs::create_directory(dir_ / "real");
  Write("real/out.pas", "old");
  fs::create_symlink("real/out.pas", dir_ / "link.pas");
  fs::create_directory(dir_ / "folder");
  const std::string huge = (dir_ / "huge.pas").string();
  {
    std::FILE* f = std::fopen(huge.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), 15ll << 40), 0);  // sparse: takes no room
    std::fclose(f);
  }
  // Devices of our own: a tool that replaced them would not harm the system's.
  std::string null = (dir_ / "null").string(), full = (dir_ / "full").string();
  const bool devices = ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                       ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  const std::string link = (dir_ / "link.pas").string(), folder = (dir_ / "folder").string();
  struct Case {
    std::string args;
    int exitCode;
    std::string out;
    std::string err;  // its start
  };
  std::vector<Case> cases = {
      {tables + "-o '" + link + "' '" + model + "'", 0, "", ""},
      {tables + "-o - '" + model + "'", 0, "unit Main;\r\n", ""},
      {tables + "- < '" + model + "'", 0, "unit Main;\r\n", ""},
      {"-d - -s '" + ddir + "' '" + model + "' < '" + data + "'", 0, "unit Main;\r\n", ""},
      {tables + "-o '" + folder + "' '" + model + "'", 1, "",
       "kstmodel: " + folder + ": is a folder, not a file; nothing was written"},
      {tables + "/dev/zero", 1, "", "kstmodel: /dev/zero: is a character device, not a file"},
      {tables + "'" + huge + "'", 1, "",
       "kstmodel: " + huge + ": too large to read: 15 TiB (16492674416640 bytes), more than the "
       "256 MiB (268435456 bytes) an input may hold"},
      {"-d - -s - '" + model + "'", 2, "", "kstmodel: standard input ('-') can stand for one input only"},
  };
  if (devices) {
    cases.push_back({tables + "-o '" + null + "' '" + model + "'", 0, "", ""});
    cases.push_back({tables + "-o '" + full + "' '" + model + "'", 1, "",
                     "kstmodel: " + full + ": No space left on device"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
  EXPECT_EQ(fs::symlink_status(link).type(), fs::file_type::symlink);
  std::string written;
  ASSERT_TRUE(ReadFileBytes((dir_ / "real/out.pas").string(), written));
  EXPECT_EQ(written, "unit Main;\r\n");
  if (devices) {
    EXPECT_EQ(fs::symlink_status(null).type(), fs::file_type::character);
    EXPECT_EQ(fs::symlink_status(full).type(), fs::file_type::character);
  }
}

// A large result goes to its file piece by piece; a run that fails after pieces were
// written leaves the old file as it was and no temporary file behind. The table is read
// where it stands in its file, control bytes in its values included.
TEST_F(KstModelTool, LargeResultsGoOutInPiecesAndFailuresLeaveNoTrace) {
  constexpr int kItems = 100000;
  std::string table = "Item.Count=" + std::to_string(kItems) + "\n";
  std::string expected;
  for (int i = 0; i < kItems; ++i) {
    std::string value = "v";
    value += std::to_string(i);
    value += "\x01{\x02}";
    table += "Item.#" + std::to_string(i) + ".Value=" + value + "\n";
    expected += "  ";
    expected += value;
    expected += ";\r\n";
  }
  const std::string data = Write("data.txt", table);
  const std::string ddir = Write("ddir.txt", "ddX=1\n");
  const std::string model = Write("Main.pas", "{#BEGIN Item}\r\n  {#VAR Item.Value};\r\n{#END}\r\n");
  const std::string target = Write("out.pas", "old");
  Result r = Run("-d '" + data + "' -s '" + ddir + "' -o '" + target + "' '" + model + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string written;
  ASSERT_TRUE(ReadFileBytes(target, written));
  EXPECT_GT(written.size(), std::size_t{1} << 20);  // more than one piece
  EXPECT_EQ(written, expected);

  // Loops nested too deep after the long loop stop the run once its pieces went to the
  // temporary file.
  std::string nested;
  for (int i = 0; i < 65; ++i) nested += "{#BEGIN Item}";  // one more than allowed
  const std::string runaway =
      Write("Runaway.pas", "{#BEGIN Item}\r\n  {#VAR Item.Value};\r\n{#END}\r\n" + nested);
  r = Run("-d '" + data + "' -s '" + ddir + "' -o '" + target + "' '" + runaway + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Loops are nested more than"), std::string::npos) << r.err;
  ASSERT_TRUE(ReadFileBytes(target, written));
  EXPECT_EQ(written, expected);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Table lines are read several bytes at a time: names and values of every length, a
// backslash before or after the "=", control bytes and braces near the start or the end,
// every kind of line break and a last line without one must read as they always did.
TEST_F(KstModelTool, TableLinesOfEveryShapeReadAlike) {
  const char* breaks[] = {"\r\n", "\n", "\r"};
  std::string table, model, expected;
  for (int n = 1; n <= 24; ++n) {
    std::string name = "N";
    name += std::to_string(n);
    name.append(static_cast<std::size_t>(n % 9), n % 2 ? 'x' : '\\');  // a backslash in the name
    std::string value(static_cast<std::size_t>(n), 'v'), shown = value;
    if (n % 4 == 0 && n % 3 == 2) {  // a control byte and a brace early and late
      value.insert(0, "\x01{");
      shown.insert(0, "\x01{");
      value += "\x02{";
      shown += "\x02{";
    }
    if (n % 3 == 0) {
      value.insert(static_cast<std::size_t>(n / 2), "\\n");
      shown.insert(static_cast<std::size_t>(n / 2), "\r\n");
    } else if (n % 3 == 1) {
      value += "\\\\";
      shown += "\\";
    }
    table.append(name).append("=").append(value);
    if (n < 24) table += breaks[n % 3];  // the last line ends without a break
    model.append("{#VAR ").append(name).append("}|");
    expected.append(shown).append("|");
  }
  const std::string data = Write("data.txt", table);
  const std::string ddir = Write("ddir.txt", "ddX=1\n");
  const std::string main = Write("Main.pas", model);
  const Result r = Run("-q -d '" + data + "' -s '" + ddir + "' '" + main + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected + "\r\n");
}
