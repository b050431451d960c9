#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "KstFiles.h"
#include "KstForms.h"
#include "KstStrings.h"
#include "KstValues.h"

using namespace kst;

TEST(StringList, TextPutsCrLfAfterEveryLineAndAcceptsAnyBreak) {
  struct Case {
    const char* in;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
      {"x\xE9y\r\n", {"x\xE9y"}},  // bytes above 127 stay as they are
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetText(c.in);
    EXPECT_EQ(l.ToVector(), c.lines) << c.in;
    std::string expected;
    for (const auto& s : c.lines) expected += s + "\r\n";
    EXPECT_EQ(l.Text(), expected);
  }
}

TEST(StringList, NameValueAccess) {
  TStringList l{"Alpha=1", "beta=two=2", "plain", "Gamma="};
  EXPECT_EQ(l.Values("ALPHA"), "1");
  EXPECT_EQ(l.Values("Beta"), "two=2");  // only the first '=' separates
  EXPECT_EQ(l.Values("plain"), "");
  EXPECT_EQ(l.IndexOfName("gamma"), 3);
  EXPECT_EQ(l.Names(2), "");
  l.SetValue("alpha", "9");  // keeps the line's place; the new name is written as given
  EXPECT_EQ(l[0], "alpha=9");
  l.SetValue("Delta", "4");
  EXPECT_EQ(l[4], "Delta=4");
  l.SetValue("BETA", "");  // an empty value removes the line
  EXPECT_EQ(l.IndexOfName("beta"), -1);
  EXPECT_EQ(l.Count(), 4);
  l.SetValue("missing", "");  // nothing to remove
  EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, SortIgnoresCaseLikeTheListCollation) {
  TStringList l{"banana", "Apple", "_under", "10", "9", "apple2", "cherry", "!-0000000005|x",
                "0000000003|y"};
  l.Sort();
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"!-0000000005|x", "_under", "0000000003|y",
                                                     "10", "9", "Apple", "apple2", "banana",
                                                     "cherry"}));
  // Hyphens weigh less than letters, so "co-op" sits beside "coop".
  TStringList w{"cop", "coop", "co-op"};
  w.Sort();
  EXPECT_EQ(w.ToVector(), (std::vector<std::string>{"coop", "co-op", "cop"}));
}

TEST(StringList, SortedListInsertsInOrderAndHonoursDuplicates) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"b", "A", "c", "a"}) l.Add(s);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"A", "b", "c"}));  // "a" ignored as dup
  EXPECT_EQ(l.IndexOf("C"), 2);
  l.Duplicates = TDuplicates::dupError;
  EXPECT_THROW(l.Add("B"), std::runtime_error);
}

TEST(Strings, TrimCaseAndPos) {
  EXPECT_EQ(Trim("\t  a b \r\n\x01"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \x1f"), "  a");
  EXPECT_EQ(UpperCase("ab\xE9z"), "AB\xE9Z");  // ASCII only
  EXPECT_EQ(LowerCase("AB\xC9Z"), "ab\xC9z");
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_FALSE(SameText("\xE9", "\xC9"));
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  EXPECT_EQ(Pos("b", "abcb", 3), 4u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(StringReplaceAll("aXbxc", "x", "--", true), "a--b--c");
  EXPECT_EQ(StringReplaceAll("aXbxc", "x", "--"), "aXb--c");
}

TEST(Strings, IntegerConversion) {
  struct Case {
    const char* in;
    bool ok;
    int value;
  } cases[] = {{"42", true, 42},          {"  -7", true, -7},       {"+3", true, 3},
               {"$FF", true, 255},        {"0x10", true, 16},       {"$FFFFFFFF", true, -1},
               {"-$10", true, -16},       {"2147483647", true, 2147483647},
               {"2147483648", false, 0},  {"12 ", false, 0},        {"", false, 0},
               {"-", false, 0},           {"1e3", false, 0},        {"$", false, 0},
               {"-2147483648", true, INT32_MIN},
               // 64-bit patterns are out of range, also where negating them overflows
               {"$8000000000000000", false, 0}, {"-$8000000000000000", false, 0},
               {"-9223372036854775808", false, 0}};
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(c.in, v), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.in;
    }
  }
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  EXPECT_THROW(StrToInt("x"), EConvertError);
  long long big = 0;
  EXPECT_TRUE(TryStrToInt64("-$8000000000000000", big));
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", big));
  EXPECT_EQ(big, INT64_MIN);
}

TEST(Strings, FormatPatterns) {
  EXPECT_EQ(Format("%d", {42}), "42");
  EXPECT_EQ(Format("%.3d", {7}), "007");
  EXPECT_EQ(Format("zz:=%.3d;", {1234}), "zz:=1234;");
  EXPECT_EQ(Format("%.4d", {-7}), "-0007");
  EXPECT_EQ(Format("$%.4x", {255}), "$00FF");
  EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
  EXPECT_EQ(Format("%s", {"text"}), "text");
  EXPECT_EQ(Format("%d  Command%s", {1, ""}), "1  Command");
  EXPECT_EQ(Format("%d  Command%s", {3, "s"}), "3  Commands");
  EXPECT_EQ(Format("Step %d of %d:   %s", {2, 10, "Authoring"}), "Step 2 of 10:   Authoring");
  EXPECT_EQ(Format("[%5s|%-5s]", {"ab", "cd"}), "[   ab|cd   ]");
  EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), "b a b");
  EXPECT_EQ(Format("100%%", {}), "100%");
  EXPECT_EQ(Format("%.2f", {3.14159}), "3.14");
  EXPECT_EQ(Format("%*d", {4, 7}), "   7");
  EXPECT_EQ(Format("%.10d|$%.8x", {-42, 255}), "-0000000042|$000000FF");
  EXPECT_EQ(IntToHex(0xAB, 6), "0000AB");
  // A width passed as an argument is bounded as a written one is.
  EXPECT_EQ(Format("%*d", {2000000000, 7}).size(), 1000000u);
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
}

// The leak checker's switches, present when the tests run under it.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// A locale whose decimal point is ",", as a German or French user's is, built from a
// small definition with the system's localedef into a temporary folder. Null when the
// machine cannot build one.
locale_t CommaLocale() {
  const auto dir = std::filesystem::temp_directory_path() / ("kst_locale_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  if (!WriteFileAtomic((dir / "comma.src").string(),
                       "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                       "END LC_NUMERIC\n"))
    return nullptr;
  // Warnings about the categories left out make localedef exit with 1; the locale is
  // written all the same, and newlocale tells whether it is usable.
  const std::string cmd = "localedef -c -i '" + (dir / "comma.src").string() + "' '" +
                          (dir / "xx_COMMA").string() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) == -1) return nullptr;
  const char* old = std::getenv("LOCPATH");
  const std::string saved = old ? old : "";
  ::setenv("LOCPATH", dir.c_str(), 1);
  // The C library keeps the folder's name with the locale data it caches for the rest of
  // the process; that is not a leak of ours.
  if (__lsan_disable) __lsan_disable();
  const locale_t loc = ::newlocale(LC_NUMERIC_MASK, "xx_COMMA", static_cast<locale_t>(nullptr));
  if (__lsan_enable) __lsan_enable();
  if (old) ::setenv("LOCPATH", saved.c_str(), 1); else ::unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  return loc;
}

}  // namespace

TEST(Strings, NumbersUseAPointWhateverTheLocale) {
  // A Qt program takes the user's locale at start-up; numbers in texts and form files
  // must still be written and read with ".".
  const locale_t comma = CommaLocale();
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma can be built here";
  const locale_t before = ::uselocale(comma);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the C library itself now writes a comma

  EXPECT_EQ(Format("%.2f|%g|%e|%n", {1.5, 0.25, 2.5, 1234.5}), "1.50|0.25|2.50000000000000E+000|1,234.50");
  EXPECT_EQ(Var2Ext(TKstValue("1.5")), 1.5);
  EXPECT_THROW(Var2Ext(TKstValue("1,5")), EConvertError);
  // A text form with floating point values of every kind converts to binary and back
  // unchanged.
  const std::string text =
      "object Chart: TChart\r\n"
      "  Ratio = 1.500000000000000000\r\n"
      "  Scale = 0.1s\r\n"
      "  Stamp = 38000.25d\r\n"
      "  Price = 123456c\r\n"
      "end\r\n";
  std::string binary, back, error;
  ASSERT_TRUE(ObjectTextToBinary(text, binary, error)) << error;
  ASSERT_TRUE(ObjectBinaryToText(binary, back, error)) << error;
  EXPECT_EQ(back, text);

  // The thread's own locale is back after each conversion.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");
  ::uselocale(before);
  ::freelocale(comma);
}

TEST(Files, AtomicWriteKeepsModeAndReadsBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("kst_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string f = (dir / "a.txt").string();
  std::string err;
  ASSERT_TRUE(WriteFileAtomic(f, "one", &err)) << err;
  std::filesystem::permissions(f, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(WriteFileAtomic(f, std::string("two\0three", 9), &err)) << err;
  std::string back;
  ASSERT_TRUE(ReadFileBytes(f, back, &err));
  EXPECT_EQ(back, std::string("two\0three", 9));
  EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Only the file itself is in the folder: no temporary is left behind.
  EXPECT_EQ(ListDirectory(dir.string(), true, true), std::vector<std::string>{"a.txt"});
  EXPECT_FALSE(ReadFileBytes((dir / "none").string(), back, &err));
  EXPECT_NE(err.find("none"), std::string::npos);
  EXPECT_FALSE(WriteFileAtomic((dir / "no/such/dir/x").string(), "x", &err));
  EXPECT_NE(err.find("no/such/dir/x"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(Files, ReadDirectoryTellsFoldersFromFilesAndReportsErrors) {
  const auto dir = std::filesystem::temp_directory_path() / ("kst_readdir_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sub");
  ASSERT_TRUE(WriteFileAtomic((dir / "a.txt").string(), "x"));
  std::filesystem::create_directory_symlink(dir / "Sub", dir / "LinkToSub");
  std::filesystem::create_symlink(dir / "gone", dir / "Broken");
  std::vector<TDirEntry> entries;
  std::string err;
  ASSERT_TRUE(ReadDirectory(dir.string(), entries, &err)) << err;
  std::vector<std::pair<std::string, bool>> got;
  for (const auto& e : entries) got.emplace_back(e.name, e.isDir);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                     {"Broken", false}, {"LinkToSub", true}, {"Sub", true}, {"a.txt", false}}));
  EXPECT_FALSE(ReadDirectory((dir / "none").string(), entries, &err));
  EXPECT_NE(err.find("none"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(Files, WindowsPathsResolveIgnoringCase) {
  const auto dir = std::filesystem::temp_directory_path() / ("kst_paths_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Units" / "Sub");
  ASSERT_TRUE(WriteFileAtomic((dir / "Units" / "Sub" / "Main.pas").string(), "x"));
  const std::string base = (dir / "proj").string();
  std::filesystem::create_directories(base);
  EXPECT_EQ(ResolveWinPath(base, "..\\UNITS\\sub\\main.PAS"),
            (dir / "Units" / "Sub" / "Main.pas").string());
  EXPECT_EQ(ResolveWinPath(base, "..\\Units\\Sub\\Gone.pas"), (dir / "Units" / "Sub" / "Gone.pas").string());
  EXPECT_EQ(ExtractFilePath("/a/b.c"), "/a/");
  EXPECT_EQ(ExtractFileName("/a/b.c"), "b.c");
  EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
  EXPECT_EQ(ChangeFileExt("/a/b.dpr", ".cfg"), "/a/b.cfg");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  std::filesystem::remove_all(dir);
}
