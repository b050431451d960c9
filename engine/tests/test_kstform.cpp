// The kstform program, run for real on files: an old Windows project's binary forms go to
// text and back to the same bytes, and bad files fail with the file and the position.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "EngineTestUtil.h"
#include "KstFiles.h"

using namespace kst;

namespace {

using ToolRun = kst::test::ProgramRun;

ToolRun Kstform(const std::string& args) {
  return kst::test::RunCommand(std::string(KST_KSTFORM) + " " + args + " 2>&1");
}

using kst::test::Slurp;
using kst::test::TempDir;

std::string Q(const std::string& s) { return kst::test::ShellQuote(s); }

const std::string kProject = std::string(KST_SOURCE_DIR) + "/engine/tests/data/winproj";

// The binary forms were written by an independent implementation of the format from CR LF
// texts holding Windows-1252 bytes; the .txt beside each is its text form.
TEST(Kstform, WindowsProjectFormsGoToTextAndBackToTheSameBytes) {
  TempDir dir;
  std::filesystem::copy(kProject, dir.path, std::filesystem::copy_options::recursive);
  int forms = 0;
  for (const char* name : {"Main", "About", "Weather_Pin"}) {
    SCOPED_TRACE(name);
    const std::string dfm = dir / (std::string(name) + ".dfm");
    const std::string original = Slurp(dfm);
    ASSERT_FALSE(original.empty());

    ToolRun check = Kstform("check " + Q(dfm));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("valid binary form with resource header"), std::string::npos) << check.out;

    const std::string text = dir / (std::string(name) + ".text.dfm");
    ToolRun toText = Kstform("to-text " + Q(dfm) + " " + Q(text));
    ASSERT_EQ(toText.status, 0) << toText.out;
    EXPECT_EQ(Slurp(text), Slurp(dir / (std::string(name) + ".txt")));

    // Written back over the original, as an upgrade tool would: same bytes.
    ToolRun toBin = Kstform("to-binary " + Q(text) + " " + Q(dfm));
    ASSERT_EQ(toBin.status, 0) << toBin.out;
    EXPECT_EQ(Slurp(dfm), original);
    // Without the header when asked, and by name for other extensions.
    ToolRun bare = Kstform("to-binary " + Q(text) + " " + Q(dir / "bare.bin"));
    ASSERT_EQ(bare.status, 0) << bare.out;
    EXPECT_EQ(Slurp(dir / "bare.bin"), original.substr(original.find("TPF0")));
    ToolRun noHeader = Kstform("to-binary --no-header " + Q(text) + " " + Q(dir / "x.dfm"));
    ASSERT_EQ(noHeader.status, 0) << noHeader.out;
    EXPECT_EQ(Slurp(dir / "x.dfm"), Slurp(dir / "bare.bin"));
    ++forms;
  }
  EXPECT_EQ(forms, 3);
}

TEST(Kstform, TreeShowsObjectsClassesAndProperties) {
  ToolRun r = Kstform("tree " + Q(kProject + "/Main.dfm"));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* expected :
       {"binary form with resource header 'TFRMMAIN'", "\nobject frmMain: TfrmMain\n",
        "\n  Font.Style: set of 1\n", "\n  object pnlTop: TPanel\n", "\n    object lblTitle: TLabel\n",
        "\n      Caption: string, 18 bytes\n", "\n    Lines.Strings: string list, 3 lines\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST(Kstform, FailuresNameTheFileAndThePosition) {
  TempDir dir;
  const std::string badText = dir / "bad.dfm";
  ASSERT_TRUE(WriteFileAtomic(badText, "object A: TA\r\n  Caption = 'open\r\nend\r\n"));
  const std::string cut = dir / "cut.dfm";
  const std::string whole = Slurp(kProject + "/About.dfm");
  ASSERT_TRUE(WriteFileAtomic(cut, whole.substr(0, whole.size() - 40)));
  const std::string other = dir / "notes.txt";
  ASSERT_TRUE(WriteFileAtomic(other, "just some notes\n"));

  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"check " + Q(badText), 1, badText + ": text form: line 2, column 13: Unterminated string"},
      {"to-binary " + Q(badText) + " " + Q(dir / "o.bin"), 1, badText + ": text form: line 2, column 13"},
      {"to-text " + Q(cut) + " " + Q(dir / "o.txt"), 1, cut + ": binary form: offset "},
      {"tree " + Q(other), 1, other + ": not a form file"},
      {"check " + Q(dir / "missing.dfm"), 1, dir / "missing.dfm"},
      {"to-text " + Q(badText), 2, "to-text needs IN and OUT"},
      {"frobnicate", 2, "unknown command frobnicate"},
      {"", 2, "no command given"},
      {"--help", 0, "Usage: kstform COMMAND"},
      {"tree --help", 0, "Usage: kstform COMMAND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = Kstform(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // A failed conversion leaves no output file behind.
  EXPECT_FALSE(FileExists(dir / "o.bin"));
  EXPECT_FALSE(FileExists(dir / "o.txt"));
}

}  // namespace
