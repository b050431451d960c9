// The steps' data in Template.ini sections, the packing of multi-line values, the
// Behavior check and the message ID rules, without any window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KstFileInfo.h"
#include "KstStrings.h"
#include "KstW_MsgIDs.h"
#include "KstW_Okay.h"
#include "KstW_Pack.h"
#include "KstW_StepData.h"

using namespace kst;

namespace {
// Converting to a vector lets whole sections be compared and printed at once.
std::vector<std::string> Lines(const TStringList& l) { return l.ToVector(); }
}  // namespace

// PackList drops trailing empty lines and joins the CR LF-separated lines with "|". UnPackList
// splits on "|" and joins the parts with CR LF. Because "|" is the separator, a typed "|" cannot
// come back as itself, and a lone LF stays part of the text.
TEST(KstWPack, MultiLineValuesPackIntoOneLineAndBack) {
  struct TCase {
    const char* text;
    const char* packed;
    const char* unpacked;  // UnPackList(packed)
  };
  const TCase cases[] = {
      {"a\r\nb\r\n", "a|b", "a\r\nb"},
      {"a\r\n\r\nb", "a||b", "a\r\n\r\nb"},
      {"one line", "one line", "one line"},
      {"", "", ""},
      {"a\r\nb\r\n\r\n\r\n", "a|b", "a\r\nb"},  // trailing empty lines are lost
      {"x|y", "x|y", "x\r\ny"},                  // a "|" typed comes back as a line break
      {"lone\nLF", "lone\nLF", "lone\nLF"},      // only CR LF pairs are line breaks
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PackList(c.text), c.packed) << c.text;
    EXPECT_EQ(UnPackList(c.packed), c.unpacked) << c.packed;
  }
  // A trailing "|" gives no trailing empty line.
  EXPECT_EQ(UnPackList("a|b|"), "a\r\nb");
}

// Each step writes its keys in a fixed order with values untrimmed, as " MyPlugin" shows.
// Multi-line Description and StrPairs are packed, and an empty middle line is kept as "||".
TEST(KstWSections, EachStepWritesItsKeysInOrderAndReadsThemBack) {
  TDeclarationData decl{" MyPlugin", "kst"};
  TStringList v;
  WriteSection(decl, v);
  EXPECT_EQ(Lines(v), (std::vector<std::string>{"Radix= MyPlugin", "BinExt=kst"}));
  TDeclarationData declBack;
  ReadSection(v, declBack);
  EXPECT_EQ(declBack.Radix, " MyPlugin");
  EXPECT_EQ(declBack.BinExt, "kst");

  TAuthoringData auth{"Me", "(c) 2026", "1.0 beta", "My deep plugin", "First line\r\n\r\nThird line"};
  v.Clear();
  WriteSection(auth, v);
  EXPECT_EQ(Lines(v), (std::vector<std::string>{"Author=Me", "Copyright=(c) 2026", "Version=1.0 beta",
                                                "DeepName=My deep plugin",
                                                "Description=First line||Third line"}));
  TAuthoringData authBack{"x", "x", "x", "x", "x"};
  ReadSection(v, authBack);
  EXPECT_EQ(authBack.Description, auth.Description);
  EXPECT_EQ(authBack.DeepName, auth.DeepName);
  // A section without any key empties every field.
  ReadSection(TStringList(), authBack);
  // Joining all five fields and expecting "" proves that every field was emptied.
  EXPECT_EQ(authBack.Author + authBack.Copyright + authBack.Version + authBack.DeepName + authBack.Description, "");

  TBehaviorData beh{2, "01", "App.Group=Tools\r\nHooker=1"};
  v.Clear();
  WriteSection(beh, v);
  EXPECT_EQ(Lines(v), (std::vector<std::string>{"ExtraInfo.Allocation=2", "MaxInstances=01",
                                                "ExtraInfo.StrPairs=App.Group=Tools|Hooker=1"}));
  beh.Allocation = -1;  // no button checked: no allocation line
  v.Clear();
  WriteSection(beh, v);
  EXPECT_EQ(v.Count(), 2);
  // Without the allocation line, MaxInstances becomes the first line.
  EXPECT_EQ(v[0], "MaxInstances=01");

  TMessagesData msg{true, false, "$D000", {"$D001", "$D002"}};
  v.Clear();
  WriteSection(msg, v);
  // Hexa and Ignore are written as 1 or 0, and the ID list is packed with "|".
  EXPECT_EQ(Lines(v), (std::vector<std::string>{"Hexa=1", "Ignore=0", "Base=$D000", "List=$D001|$D002"}));
  TMessagesData msgBack;
  ReadSection(v, msgBack);
  EXPECT_TRUE(msgBack.Hexa);
  EXPECT_FALSE(msgBack.Ignore);
  EXPECT_EQ(msgBack.Base, "$D000");
  EXPECT_EQ(msgBack.List, msg.List);
}

// Allocation keeps only whole numbers from 0 to 3, and a leading blank is allowed. Anything else,
// such as 7, -2, text or a blank, becomes 0, even though the field held 3 before.
TEST(KstWSections, AllocationOutsideItsKindsReadsAsUndefined) {
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1}, {"3", 3}, {"7", 0},
                                               {"-2", 0}, {"abc", 0}, {"", 0}, {" 2", 2}};
  for (const auto& [text, allocation] : cases) {
    TBehaviorData d;
    d.Allocation = 3;
    ReadSection(TStringList{std::string("ExtraInfo.Allocation=") + text}, d);
    EXPECT_EQ(d.Allocation, allocation) << text;
  }
}

// ModelDefaults takes the radix from the model file's base name and the extension without its dot;
// "noext" gives an empty extension. The description's "|" becomes CR LF. StrPairs are joined with
// CR LF and MaxInstances becomes text. The message list is replaced by the model's expected
// messages and Ignore becomes true, while Base and Hexa are kept.
TEST(KstWSections, ModelDefaultsComeFromTheModelPlugin) {
  TvltPluginInfo info;
  info.FileName = "/models/Basic/Sample.kst";
  info.Author = "Model author";
  info.Description = "Line one|Line two";
  info.MaxInstances = 0;
  info.ExtraInfo.Allocation = 2;
  info.ExtraInfo.StrPairs = TStringList{"App.Group=Tools", "Hooker=1"};
  info.ExpectedMessages = TStringList{"$D001", "53250"};

  TDeclarationData decl;
  ModelDefaults(info, decl);
  EXPECT_EQ(decl.Radix, "Sample");
  EXPECT_EQ(decl.BinExt, "kst");
  info.FileName = "noext";
  ModelDefaults(info, decl);
  EXPECT_EQ(decl.Radix, "noext");
  EXPECT_EQ(decl.BinExt, "");

  TAuthoringData auth;
  ModelDefaults(info, auth);
  EXPECT_EQ(auth.Author, "Model author");
  EXPECT_EQ(auth.Description, "Line one\r\nLine two");

  TBehaviorData beh;
  ModelDefaults(info, beh);
  EXPECT_EQ(beh.Allocation, 2);
  EXPECT_EQ(beh.StrPairs, "App.Group=Tools\r\nHooker=1");
  EXPECT_EQ(beh.MaxInstances, "0");
  info.ExtraInfo.Allocation = 9;  // an unknown kind leaves the choice as it is
  beh.Allocation = 1;
  ModelDefaults(info, beh);
  EXPECT_EQ(beh.Allocation, 1);

  TMessagesData msg{true, false, "$D000", {"1"}};
  ModelDefaults(info, msg);
  EXPECT_EQ(msg.List, (std::vector<std::string>{"$D001", "53250"}));
  EXPECT_TRUE(msg.Ignore);
  EXPECT_EQ(msg.Base, "$D000");
  EXPECT_TRUE(msg.Hexa);
}

// Okay_Behavior trims MaxInstances and stores "0" for a blank. It accepts unsigned whole numbers,
// including "$10", and keeps leading zeros ("01"). It refuses negatives, fractions, text and
// 99999999999, leaving them as typed. SingleMultiCaption gives SingleInstance only for the value 1
// ("1" or "01") and MultiInstance for anything else, including refused text.
TEST(KstWBehavior, MaxInstancesMustBeAnUnsignedWholeNumber) {
  struct TCase {
    const char* text;
    bool ok;
    const char* after;
    const char* indicator;
  };
  const TCase cases[] = {
      {"", true, "0", " MultiInstance"},       {"  ", true, "0", " MultiInstance"},
      {"1", true, "1", " SingleInstance"},     {"01", true, "01", " SingleInstance"},
      {" 5 ", true, "5", " MultiInstance"},    {"0", true, "0", " MultiInstance"},
      {"$10", true, "$10", " MultiInstance"},  {"-1", false, "-1", " MultiInstance"},
      {"abc", false, "abc", " MultiInstance"}, {"1.5", false, "1.5", " MultiInstance"},
      {"99999999999", false, "99999999999", " MultiInstance"},
  };
  for (const TCase& c : cases) {
    TBehaviorData d{0, c.text, ""};
    std::string advice, focus;
    EXPECT_EQ(Okay_Behavior(d, advice, focus), c.ok) << c.text;
    EXPECT_EQ(advice, c.ok ? "" : "MaxInstances must hold an unsigned integer value.") << c.text;
    EXPECT_EQ(focus, c.ok ? "" : "ediMaxInstances") << c.text;
    EXPECT_EQ(d.MaxInstances, c.after) << c.text;
    EXPECT_EQ(SingleMultiCaption(c.text), c.indicator) << c.text;
  }
  // When its first argument is false the count is locked to "1"; otherwise the text passes
  // through.
  EXPECT_EQ(LockedMaxInstances(false, "5"), "1");
  EXPECT_EQ(LockedMaxInstances(true, "5"), "5");
}

TEST(KstWMsgIDs, IDTextsReadAsWholeNumbersWithTheirSign) {
  struct TCase {
    const char* text;
    bool ok;
    long long value;
  };
  // The value is read as 32 bits: "$FFFFFFFF" becomes -1, while 4294967296 and "$1FFFFFFFF" do not
  // fit and are refused.
  const TCase cases[] = {
      {"53249", true, 53249},   {"$D001", true, 0xD001},     {"-5", true, -5},
      {"-$10", true, -16},      {"0005", true, 5},           {"$ff", true, 255},
      {"$FFFFFFFF", true, -1},  {"-11223344", true, -11223344},
      {"abc", false, 0},        {"", false, 0},              {"1 2", false, 0},
      {"4294967296", false, 0}, {"$1FFFFFFFF", false, 0},    {"5-", true, 5},
  };
  for (const TCase& c : cases) {
    long long v = 0;
    EXPECT_EQ(ReadMsgID(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// MsgDigitWidth counts the digits after any sign and "$". MsgIDText pads the magnitude with zeros
// to that width, puts "-" before "$", and never cuts digits, so 53249 at width 2 stays whole.
TEST(KstWMsgIDs, DisplayFormAndWidth) {
  EXPECT_EQ(MsgDigitWidth("$D000"), 4);
  EXPECT_EQ(MsgDigitWidth("-$D000"), 4);
  EXPECT_EQ(MsgDigitWidth("0005"), 4);
  EXPECT_EQ(MsgDigitWidth(""), 0);
  EXPECT_EQ(MsgIDText(7, 4, false), "0007");
  EXPECT_EQ(MsgIDText(-7, 4, false), "-0007");
  EXPECT_EQ(MsgIDText(0xD001, 4, true), "$D001");
  EXPECT_EQ(MsgIDText(-16, 0, true), "-$10");
  EXPECT_EQ(MsgIDText(0, 0, false), "0");
  EXPECT_EQ(MsgIDText(53249, 2, false), "53249");
  EXPECT_EQ(MsgIDText(-2147483648LL, 0, true), "-$80000000");
}

// BuildNewMsgID takes the first value past the base that no item holds in either spelling. It
// counts away from zero: up for a positive base, down for a negative one. The result is written in
// the chosen form at the base's digit width, so "0005" gives "0006". Unreadable items are ignored
// and an empty base counts from 0. When nothing is left before 2147483647 is passed, the result is
// empty.
TEST(KstWMsgIDs, NewIDsCountUpFromTheBase) {
  struct TCase {
    const char* base;
    std::vector<std::string> items;
    bool hexa;
    const char* next;
  };
  const std::vector<TCase> cases = {
      {"$D000", {}, true, "$D001"},
      {"$D000", {"$D001"}, true, "$D002"},
      {"$D000", {}, false, "53249"},
      {"$D000", {"53249"}, false, "53250"},
      {"100", {"101", "102"}, false, "103"},
      {"100", {"102"}, false, "101"},
      {"100", {"$65"}, false, "102"},  // the same value in the other spelling is taken
      {"-100", {}, false, "-101"},
      {"-100", {"-101"}, false, "-102"},
      {"-100", {"101"}, false, "-101"},  // a positive ID does not take a negative place
      {"0005", {}, false, "0006"},
      {"", {}, false, "1"},
      {"", {}, true, "$1"},
      {"", {"abc", "1"}, false, "2"},
      {"2147483646", {}, false, "2147483647"},
      {"2147483646", {"2147483647"}, false, ""},  // nothing is left above the base
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BuildNewMsgID(c.base, c.items, c.hexa), c.next) << "base '" << c.base << "'";
}

// NormaliseMsgIDs drops items that are not IDs and rewrites the rest in the chosen form at the
// base's digit width. It sorts negatives first in order of magnitude, then the rest in ascending
// order, and returns the selected item's new index, or -1 when nothing is selected or the list
// ends empty. For example, {3, -2, 1, -10} becomes {-2, -10, 1, 3}, and the selected "3" moves
// from 0 to 3.
TEST(KstWMsgIDs, NormalisingRewritesSortsAndFollowsTheSelection) {
  struct TCase {
    std::vector<std::string> items;
    int selected;
    const char* base;
    bool hexa;
    std::vector<std::string> after;
    int selectedAfter;
  };
  const std::vector<TCase> cases = {
      {{"3", "-2", "1", "-10"}, -1, "", false, {"-2", "-10", "1", "3"}, -1},
      {{"3", "-2", "1", "-10"}, 0, "", false, {"-2", "-10", "1", "3"}, 3},
      {{"7"}, 0, "0005", false, {"0007"}, 0},
      {{"53249", "$D000", "0"}, 1, "$D000", true, {"$0000", "$D000", "$D001"}, 1},
      {{"$D001", "$D000"}, 0, "$D000", false, {"53248", "53249"}, 1},
      // Items that are no IDs are dropped; a dropped selection passes to the item that
      // then stood at its place.
      {{"5", "abc", "2", "1"}, 1, "", false, {"1", "2", "5"}, 1},
      {{"abc"}, 0, "", false, {}, -1},
      // The shown sign follows the value, so nothing changes value on the way.
      {{"$FFFFFFFF", "--5", "-0"}, -1, "", true, {"-$1", "$0", "$5"}, -1},
      {{"-11223344"}, 0, "", false, {"-11223344"}, 0},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> items = c.items;
    const int sel = NormaliseMsgIDs(items, c.selected, c.base, c.hexa);
    EXPECT_EQ(items, c.after) << "first item " << (c.items.empty() ? "" : c.items[0]);
    EXPECT_EQ(sel, c.selectedAfter) << "first item " << (c.items.empty() ? "" : c.items[0]);
  }
}

// FindDuplicateMsgID compares values, not text, and returns the index of the second occurrence.
// Unreadable items never match. Okay_Messages refuses with that item's text as typed and focuses
// lbxMessages.
TEST(KstWMsgIDs, AnIDListedTwiceInAnySpellingIsRefused) {
  struct TCase {
    std::vector<std::string> items;
    int duplicate;
  };
  const std::vector<TCase> cases = {
      {{}, -1},
      {{"1", "2", "3"}, -1},
      {{"1", "2", "1"}, 2},
      {{"$10", "16"}, 1},
      {{"-$10", "16"}, -1},  // opposite signs are different IDs
      {{"0005", "5", "5"}, 1},
      {{"junk", "junk"}, -1},  // not IDs: dropped at the next normalisation
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FindDuplicateMsgID(c.items), c.duplicate);
    TMessagesData d;
    d.List = c.items;
    std::string advice, focus;
    EXPECT_EQ(Okay_Messages(d, advice, focus), c.duplicate < 0);
    if (c.duplicate >= 0) {
      EXPECT_EQ(advice, "Message ID " + c.items[static_cast<std::size_t>(c.duplicate)] + " is listed more than once.");
      EXPECT_EQ(focus, "lbxMessages");
    } else {
      EXPECT_EQ(advice, "");
    }
  }
}
