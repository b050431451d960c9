// The identifier rules and the checks of the Declaration step, without any window.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "KstStrings.h"
#include "KstW_Ident.h"
#include "KstW_Okay.h"
#include "KstW_StepData.h"

using namespace kst;

// Each name goes through CheckIdent and its verdict is compared. The rows show that matching
// against the lists is on the whole name and ignores case: "Begin", "XOR" and "tvltkst" are caught
// in any case. "Beginner" and "TObjects" only start with a list entry, so they pass. Only ASCII
// letters, digits and underscores are allowed, and the name may not start with a digit, which is
// why "1Plugin" fails while "_" and "a1_" pass.
TEST(KstWIdent, NamesPassOrFailTheThreeRules) {
  using V = TIdentVerdict;
  struct TCase {
    const char* name;
    V verdict;
  };
  // Rows with verdict Ok must give Ok, and each refused row names the one verdict it must give, so
  // a name in both lists would show here as a mismatch.
  const TCase cases[] = {
      {"MyPlugin", V::Ok},          {"_x", V::Ok},
      {"_", V::Ok},                 {"a1_", V::Ok},
      {"Andy", V::Ok},              {"Beginner", V::Ok},
      {"Endless", V::Ok},           {"TObjects", V::Ok},  // longer than an entry: passes
      {"vltKst", V::Ok},            {"Tkst", V::Ok},
      {"", V::Invalid},             {"1Plugin", V::Invalid},
      {"My.Plugin", V::Invalid},    {"My Plugin", V::Invalid},
      {" MyPlugin", V::Invalid},    {"My-Plugin", V::Invalid},
      {"Gr\xC3\xB6\xC3\x9F" "e", V::Invalid},  // non-ASCII letters
      {"caf\xE9", V::Invalid},      {"$D000", V::Invalid},
      {"and array", V::Invalid},    // two entries with a blank between are no word
      {"Begin", V::ReservedWord},   {"XOR", V::ReservedWord},
      {"published", V::ReservedWord}, {"AND", V::ReservedWord},
      {"ResourceString", V::ReservedWord}, {"threadvar", V::ReservedWord},
      {"TObject", V::ReservedIdent}, {"tvltkst", V::ReservedIdent},
      {"TVLTKSTMAN", V::ReservedIdent}, {"TExtraInfo", V::ReservedIdent},
      {"TCommandParam", V::ReservedIdent}, {"TDataModule", V::ReservedIdent},
  };
  // The quoted name is attached to a failing expectation so the table row is easy to find.
  for (const TCase& c : cases) EXPECT_EQ(CheckIdent(c.name), c.verdict) << "'" << c.name << "'";
}

// Both lists must be sorted, must not repeat an entry, and must be stored lower-cased. Looking up
// each entry in upper case then shows that IsReservedWord and IsReservedIdent ignore case.
TEST(KstWIdent, TheListsHoldTheirEntriesOnceAndLowerCased) {
  for (const auto* list : {&ReservedWords(), &ReservedIdents()}) {
    EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
    // Building a set from a list and comparing sizes finds repeats: one repeat would make the set
    // one element smaller than the list.
    EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size());
    for (const std::string& s : *list) {
      EXPECT_EQ(s, LowerCase(s));
      // Every entry is itself found, in any case.
      EXPECT_TRUE(IsReservedWord(UpperCase(s)) || IsReservedIdent(UpperCase(s))) << s;
    }
  }
  // These counts fix the list sizes, so adding or removing an entry must also change 72 or 15
  // here.
  EXPECT_EQ(ReservedWords().size(), 72u);
  EXPECT_EQ(ReservedIdents().size(), 15u);
}

// DeriveNames builds every generated name from the radix and the extension. With "MyPlugin" and
// "kst", the class is the extension followed by the radix, and its type adds a leading "T". The
// unit appends "_Pin", the project appends ".dpr" and the binary appends "." plus the extension.
// The preview is a class stub with CR LF line ends that derives from TvltKst.
TEST(KstWDeclaration, DerivedNamesFollowTheRadixAndTheExtension) {
  const TDeclarationNames n = DeriveNames("MyPlugin", "kst");
  EXPECT_EQ(n.ClassName, "kstMyPlugin");
  EXPECT_EQ(n.TClassName, "TkstMyPlugin");
  EXPECT_EQ(n.UnitName, "MyPlugin_Pin");
  EXPECT_EQ(n.ProjName, "MyPlugin.dpr");
  EXPECT_EQ(n.BinName, "MyPlugin.kst");
  EXPECT_EQ(n.Preview, "type\r\n  TkstMyPlugin = class(TvltKst)\r\n    ...\r\n  end;");

  // A blank extension empties only the binary name. A blank radix empties all six names, so the
  // preview never shows a half-built declaration.
  const TDeclarationNames noExt = DeriveNames("MyPlugin", "");
  EXPECT_EQ(noExt.BinName, "");
  EXPECT_EQ(noExt.ProjName, "MyPlugin.dpr");
  const TDeclarationNames none = DeriveNames("", "kst");
  EXPECT_EQ(none.ClassName + none.TClassName + none.UnitName + none.ProjName + none.BinName + none.Preview, "");
  // Untrimmed: the names show what stands in the fields.
  EXPECT_EQ(DeriveNames(" A", "x").UnitName, " A_Pin");
}

// Okay_Declaration checks the radix first and the extension second. On refusal it returns false,
// the advice text and the name of the edit control to focus. On success it clears both strings.
TEST(KstWDeclaration, OkayRefusesWithItsAdviceAndNamesTheField) {
  struct TCase {
    const char* radix;
    const char* ext;
    bool ok;
    const char* advice;
    const char* focus;
    const char* radixAfter;  // what the fields hold afterwards
    const char* extAfter;
  };
  // The advice quotes the trimmed text (" XOR" is reported as 'XOR'), but a field is replaced by
  // its trimmed form only when its check passes. "  MyPlugin " becomes "MyPlugin", while "
  // My.Plugin " stays as typed.
  const TCase cases[] = {
      {"MyPlugin", "kst", true, "", "", "MyPlugin", "kst"},
      {"  MyPlugin ", " exe ", true, "", "", "MyPlugin", "exe"},
      {"_p2", "_", true, "", "", "_p2", "_"},
      {"", "kst", false, "Name Radix cannot be blank.", "ediRadix", "", "kst"},
      {"   ", "kst", false, "Name Radix cannot be blank.", "ediRadix", "   ", "kst"},
      {"1Plugin", "kst", false, "Name Radix is not a valid Pascal identifier: '1Plugin'", "ediRadix",
       "1Plugin", "kst"},
      {" My.Plugin ", "kst", false, "Name Radix is not a valid Pascal identifier: 'My.Plugin'", "ediRadix",
       " My.Plugin ", "kst"},
      {"My Plugin", "kst", false, "Name Radix is not a valid Pascal identifier: 'My Plugin'", "ediRadix",
       "My Plugin", "kst"},
      {"Pl\xC3\xBCgin", "kst", false, "Name Radix is not a valid Pascal identifier: 'Pl\xC3\xBCgin'", "ediRadix",
       "Pl\xC3\xBCgin", "kst"},
      {"Begin", "kst", false, "Cannot use a Delphi reserved word as Name Radix: 'Begin'", "ediRadix", "Begin",
       "kst"},
      {" XOR", "kst", false, "Cannot use a Delphi reserved word as Name Radix: 'XOR'", "ediRadix", " XOR", "kst"},
      {"published", "kst", false, "Cannot use a Delphi reserved word as Name Radix: 'published'", "ediRadix",
       "published", "kst"},
      {"Beginner", "kst", true, "", "", "Beginner", "kst"},
      // A radix that passes is trimmed even when the extension is then refused.
      {" MyPlugin ", "", false, "Binary Extension cannot be blank.", "ediBinExt", "MyPlugin", ""},
      {"MyPlugin", "  ", false, "Binary Extension cannot be blank.", "ediBinExt", "MyPlugin", "  "},
      {"MyPlugin", "1ab", false, "Binary Extension is not a valid Pascal identifier: '1ab'", "ediBinExt",
       "MyPlugin", "1ab"},
      {"MyPlugin", "k.t", false, "Binary Extension is not a valid Pascal identifier: 'k.t'", "ediBinExt",
       "MyPlugin", "k.t"},
      // The extension is checked for its form only, not against the lists.
      {"MyPlugin", "end", true, "", "", "MyPlugin", "end"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("radix '") + c.radix + "', extension '" + c.ext + "'");
    TDeclarationData d{c.radix, c.ext};
    // Both strings start filled, which proves Okay_Declaration overwrites them on every outcome,
    // including clearing them on success.
    std::string advice = "left over", focus = "left over";
    EXPECT_EQ(Okay_Declaration(d, advice, focus), c.ok);
    EXPECT_EQ(advice, c.advice);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(d.Radix, c.radixAfter);
    EXPECT_EQ(d.BinExt, c.extAfter);
  }
}
