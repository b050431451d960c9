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

// What a hostile or unlucky user gives the tool: outputs that are devices, links or
// folders, inputs that never end or claim terabytes, binary forms whose names text cannot
// hold, bytes after a form.
TEST(Kstform, OddInputsAndOutputsAreHandledSoundly) {
  TempDir dir;
  const std::string about = kProject + "/About.dfm";
  const std::string aboutText = Slurp(kProject + "/About.txt");
  ASSERT_FALSE(aboutText.empty());
  ASSERT_TRUE(WriteFileAtomic(dir / "form.txt", "object A: TA\r\n  Tag = 1\r\nend\r\n"));
  std::filesystem::create_directory(dir / "real");
  ASSERT_TRUE(WriteFileAtomic(dir / "real/out.txt", "old"));
  std::filesystem::create_symlink("real/out.txt", dir / "link.txt");
  std::filesystem::create_directory(dir / "folder");
  {
    std::FILE* f = std::fopen((dir / "huge.dfm").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), 15ll << 40), 0);  // sparse: takes no room
    std::fclose(f);
  }
  // TPF0, TForm1 "Form1", property Ratio holding an empty identifier: as text, "Ratio = "
  // would take the next line's "end" for its value.
  ASSERT_TRUE(WriteFileAtomic(dir / "empty_ident.bin",
                              std::string("TPF0\x06TForm1\x05" "Form1\x05Ratio\x07\x00\x00\x00", 27)));
  ASSERT_TRUE(WriteFileAtomic(dir / "control.bin",
                              std::string("TPF0\x06TForm1\x05" "Form1\x06Ra\x07tio\x02\x01\x00\x00", 28)));
  std::string noise(100 * 1024, '\0');
  unsigned seed = 5;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  const std::string aboutBytes = Slurp(about);
  ASSERT_TRUE(WriteFileAtomic(dir / "trailing.dfm", aboutBytes + noise));
  ASSERT_TRUE(WriteFileAtomic(dir / "braces.dfm", "object A: TA\n  B = {0G}\nend\n"));

  // Devices of our own: a tool that replaced them would not harm the system's.
  const std::string null = kst::test::MakeMemoryDevice(dir / "null", 3);
  const std::string full = kst::test::MakeMemoryDevice(dir / "full", 7);
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  std::vector<Case> cases = {
      {"to-text " + Q(about) + " " + Q(dir / "link.txt"), 0, ""},
      {"to-text " + Q(about) + " " + Q(dir / "folder"), 1,
       dir / "folder" + ": is a folder, not a file; nothing was written"},
      {"check /dev/zero", 1, "kstform: /dev/zero: is a character device, not a file"},
      {"tree " + Q(dir / "huge.dfm"), 1,
       dir / "huge.dfm" + ": too large to read: 15 TiB (16492674416640 bytes), more than the "
                          "256 MiB (268435456 bytes) an input may hold"},
      {"check - < " + Q(about), 0, "standard input: valid binary form with resource header 'TFRMABOUT'"},
      {"to-text - - < " + Q(about), 0, aboutText},
      {"check " + Q(dir / "empty_ident.bin"), 1,
       dir / "empty_ident.bin" + ": binary form: offset 23: Identifier '' cannot be written as form text"},
      {"to-text " + Q(dir / "control.bin") + " " + Q(dir / "control.txt"), 1,
       dir / "control.bin" + ": binary form: offset 17: Property name 'Ra#7tio' cannot be written"},
      {"check " + Q(dir / "trailing.dfm"), 1,
       dir / "trailing.dfm" + ": binary form: offset " + std::to_string(aboutBytes.size()) +
           ": 102400 bytes after the end of the form"},
      {"check " + Q(dir / "braces.dfm"), 1, "line 2, column 9: Invalid character in binary data"},
  };
  if (!null.empty() && !full.empty()) {
    cases.push_back({"to-text " + Q(about) + " " + Q(null), 0, ""});
    cases.push_back({"to-binary " + Q(dir / "form.txt") + " " + Q(full), 1,
                     "kstform: " + full + ": No space left on device"});
  } else {
    std::printf("note: devices cannot be made here; the device outputs go untested\n");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = Kstform(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // Devices stay devices, the link stays a link with its target replaced, and nothing was
  // written for a form that could not be read back.
  for (const std::string& device : {null, full}) {
    if (!device.empty()) {
      EXPECT_EQ(std::filesystem::symlink_status(device).type(), std::filesystem::file_type::character);
    }
  }
  EXPECT_EQ(std::filesystem::symlink_status(dir / "link.txt").type(), std::filesystem::file_type::symlink);
  EXPECT_EQ(Slurp(dir / "real/out.txt"), aboutText);
  EXPECT_FALSE(std::filesystem::exists(dir / "control.txt"));
}

}  // namespace
