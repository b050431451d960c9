/*
 * Checks UnifiedDiff, which takes two texts and the two header names and returns a unified diff,
 * or an empty string when the texts are equal. One test compares exact output: the hunk headers,
 * three lines of context and the no-newline marker. The other writes each diff to a file and runs
 * patch -p1 over the before text. Patch must succeed and leave exactly the after text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineTestUtil.h"
#include "RenovatorTestKit.h"
#include "Renovator_Diff.h"

using namespace kst;
using namespace kst::test;

namespace {

std::string Numbered(int from, int to, const char* end = "\n") {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + end;
  return s;
}

}  // namespace

TEST(UnifiedDiff, HeadersHunksAndMissingLineEnds) {
  EXPECT_EQ(UnifiedDiff("same\n", "same\n", "a/f", "b/f"), "");
  // One change in the middle of ten lines: three lines of context either side.
  std::string after = Numbered(1, 10);
  after.replace(after.find("line 5\n"), 7, "five\n");
  EXPECT_EQ(UnifiedDiff(Numbered(1, 10), after, "a/x.pas", "b/x.pas"),
            "--- a/x.pas\n+++ b/x.pas\n@@ -2,7 +2,7 @@\n line 2\n line 3\n line 4\n-line 5\n+five\n line 6\n"
            " line 7\n line 8\n");
  // A line added to an empty file; a last line that gains its line end.
  EXPECT_EQ(UnifiedDiff("", "x\n", "a/f", "b/f"), "--- a/f\n+++ b/f\n@@ -0,0 +1 @@\n+x\n");
  // Only the last line end differs, yet b is removed and added again, with the marker placed after
  // the removed line.
  EXPECT_EQ(UnifiedDiff("a\nb", "a\nb\n", "a/f", "b/f"),
            "--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n");
}

// Whatever the two texts, patch turns the one into the other.
TEST(UnifiedDiff, PatchTurnsBeforeIntoAfter) {
  std::string far = Numbered(1, 40);
  far.replace(far.find("line 3\n"), 7, "three\n");
  far.replace(far.find("line 30\n"), 8, "thirty\nextra\n");
  std::string near = Numbered(1, 20);
  near.replace(near.find("line 5\n"), 7, "");
  near.replace(near.find("line 11\n"), 8, "eleven\n");  // 5 lines apart: one hunk
  std::string crlf = Numbered(1, 12, "\r\n");
  crlf.replace(crlf.find("line 6\r\n"), 8, "six\r\n");
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"two hunks", Numbered(1, 40), far},
      {"merged hunk", Numbered(1, 20), near},
      {"crlf", Numbered(1, 12, "\r\n"), crlf},
      {"crlf without last line end", "a\r\nb\r\nc", "a\r\nB\r\nc"},
      {"last line end dropped", "a\nb\n", "a\nb"},
      {"last line end added", "a\nb", "a\nb\n"},
      {"lf to crlf", "a\nb\nc\n", "a\r\nb\r\nc\r\n"},
      {"emptied", "a\nb\n", ""},
      {"from empty", "", "a\nb"},
      {"prepend and append", Numbered(1, 9), "first\n" + Numbered(1, 9) + "last\n"},
      {"all different", Numbered(1, 30), Numbered(31, 50)},
  };
  TScratch scratch("diff_patch");
  for (const auto& c : cases) {
    const std::string dir = scratch.Dir() + "t/";
    // Each case starts from a fresh folder that holds only its before text.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "sub");
    std::ofstream(dir + "sub/f.txt", std::ios::binary) << c.before;
    // The header names carry a/ and b/, so -p1 resolves both to sub/f.txt inside dir.
    std::ofstream(scratch.Dir() + "p.diff", std::ios::binary) << UnifiedDiff(c.before, c.after, "a/sub/f.txt", "b/sub/f.txt");
    const ProgramRun run = RunCommand("cd " + ShellQuote(dir) + " && patch -s -p1 --no-backup-if-mismatch < " +
                                      ShellQuote(scratch.Dir() + "p.diff") + " 2>&1");
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.out;
    EXPECT_EQ(Read(dir + "sub/f.txt"), c.after) << c.name;
  }
}
