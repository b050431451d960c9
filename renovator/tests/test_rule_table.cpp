// The rows of the upgrade rule tables, each asked on its own: one table of cases per
// change kind, each case a text and the line the row is run on. A case whose expected text
// equals its input is one where the row must not apply. The whole-file rules of projects
// and option files (the directive order, the package lists) have their tables in
// test_rules.cpp, as do files on which many rows work together.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Renovator_RuleTable.h"

using namespace kst;

namespace {

using C = TChange;

// A case holds the whole text, not one line, so rows that reach past their own line (the form
// property lists) can be checked by what remains; at defaults to 0, and the multi-line form cases
// set it to 1, the line after the object header.
struct TCase {
  std::string in, out;  // LF-separated lines
  int at = 0;           // the line the row runs on
};

// Runs the one row of `change` on each case; checks whether it applied and what it left.
void ExpectRow(std::span<const TLineRule> table, TChange change, const std::vector<TCase>& cases,
               bool reviewLoadPlugin = true) {
  // The last matching row wins; the RuleTables test below keeps this unambiguous by checking that
  // each table names a kind only once.
  const TLineRule* row = nullptr;
  for (const TLineRule& r : table)
    if (r.change == change) row = &r;
  // ASSERT in a void helper leaves only ExpectRow, so a missing row fails the test and skips all
  // its cases.
  ASSERT_NE(row, nullptr) << ChangeText(change);
  TUpgradeRules rules;
  // Only the LoadPlugin test passes false, to show that row stays off when the option is off.
  rules.loadPluginMustBeReviewed = reviewLoadPlugin;
  for (const TCase& c : cases) {
    // A fresh TTextLines per case keeps one case's rewrite from reaching the next.
    TTextLines lines(c.in);
    TRuleLine line{rules, lines, c.at, lines[c.at], lines[c.at]};
    // The expectation is derived from the case itself: the row must apply exactly when out differs
    // from in.
    const bool applies = row->applies(line);
    EXPECT_EQ(applies, c.in != c.out) << ChangeText(change) << ":\n" << c.in;
    if (applies && row->rewrite(line) == TRewritten::Line) lines.Put(c.at, line.text);
    // Checked even when the row did not apply, so TTextLines must give back its input unchanged,
    // including the empty line in the ErrorMessages case.
    EXPECT_EQ(lines.Text(), c.out) << ChangeText(change) << ":\n" << c.in;
  }
}

// Built once and appended to the lines the LoadPlugin row marks.
const std::string kWarning = ReviewWarning("4.0");

}  // namespace

// Every kind must be reachable: either a row in the unit or form table, or one of the whole-file
// kinds seeded here.
TEST(RuleTables, EveryChangeKindHasOneRuleAndEachTableNamesAKindOnce) {
  // These three have no row in either table; they are handled by the whole-file rules.
  std::set<C> kinds{C::chgExtDirAsTheFirstOne, C::chgPkgNamesUpdated, C::chgCompileWithPkgsTurnedOn};
  for (std::span<const TLineRule> table : {UnitRules(), FormRules()}) {
    std::set<C> inTable;
    for (const TLineRule& r : table) {
      // insert reports false for a kind already seen in this table.
      EXPECT_TRUE(inTable.insert(r.change).second) << ChangeText(r.change);
      // ExpectRow calls both members, so a row missing either could not be run.
      EXPECT_TRUE(r.applies && r.rewrite) << ChangeText(r.change);
      // A kind shared by both tables, such as the Delphi5Dir rename, counts once in the union.
      kinds.insert(r.change);
    }
  }
  // The seeded three plus every tabled kind must add up to the declared count.
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kChangeKindCount));
}

// ---- units --------------------------------------------------------------------------------

TEST(UnitRule, StdCallDismissed) {
  // Both spellings of stdcall are removed along with any trailing comment, leaving "; "; the row
  // is skipped for RegisterKestrel, for results other than TKstMethodResult, and where stdcall is
  // absent.
  ExpectRow(UnitRules(), C::chgStdCallDismissed,
            {{"  function Init(Plugin : TvltKst): TKstMethodResult; stdcall;",
              "  function Init(Plugin : TvltKst): TKstMethodResult; "},
             {"procedure P(PluginPtr:TvltKst; X: Integer): TKstMethodResult; STDCALL; // x",
              "procedure P(PluginPtr:TvltKst; X: Integer): TKstMethodResult; "},
             {"function F(FileName: String; var AllowLoad :Boolean): TKstMethodResult; stdcall;",
              "function F(FileName: String; var AllowLoad :Boolean): TKstMethodResult; "},
             {"function RegisterKestrel(Plugin: TvltKst): TKstMethodResult; stdcall;",
              "function RegisterKestrel(Plugin: TvltKst): TKstMethodResult; stdcall;"},
             {"function F(Plugin: TvltKst): Boolean; stdcall;", "function F(Plugin: TvltKst): Boolean; stdcall;"},
             {"function F(Plugin: TvltKst): TKstMethodResult;", "function F(Plugin: TvltKst): TKstMethodResult;"}});
}

TEST(UnitRule, EvOnBeforeLoadChanged) {
  // The whole parameter list is rewritten in one fixed spelling, dropping spaces, capitals and
  // trailing comments; it needs var AllowLoad and is skipped once AsService is present.
  ExpectRow(UnitRules(), C::chgEvOnBeforeLoadChanged,
            {{"  procedure Man1BeforeLoad(FileName: string; var AllowLoad: Boolean);",
              "  procedure Man1BeforeLoad(FileName:String; var AllowLoad:Boolean; AsService:Boolean);"},
             {"procedure B(FILENAME:STRING;VAR ALLOWLOAD:BOOLEAN) ; // tail",
              "procedure B(FileName:String; var AllowLoad:Boolean; AsService:Boolean);"},
             {"procedure B(FileName: String; var AllowLoad: Boolean; AsService: Boolean);",
              "procedure B(FileName: String; var AllowLoad: Boolean; AsService: Boolean);"},
             {"procedure B(FileName: String; AllowLoad: Boolean);", "procedure B(FileName: String; AllowLoad: Boolean);"}});
}

TEST(UnitRule, EvOnAfterUnloadChanged) {
  // Matching ignores case and spacing; both old parameters must be there, and the new names are
  // left alone.
  ExpectRow(UnitRules(), C::chgEvOnAfterUnloadChanged,
            {{"  procedure AfterUnload(PluginPtr: TvltKst; FileName: String);",
              "  procedure AfterUnload(DeadPtr:TvltKst; FullName:String);"},
             {"procedure A(pluginptr : tvltkst ; filename : string);", "procedure A(DeadPtr:TvltKst; FullName:String);"},
             {"procedure A(DeadPtr: TvltKst; FullName: String);", "procedure A(DeadPtr: TvltKst; FullName: String);"},
             {"procedure A(PluginPtr: TvltKst);", "procedure A(PluginPtr: TvltKst);"}});
}

TEST(UnitRule, UnitKSTruPinSuppressed) {
  // The unit goes with its comma whether it sits mid-list or last; a uses clause naming only it is
  // kept, and a longer name sharing its prefix is no match.
  ExpectRow(UnitRules(), C::chgUnitKSTruPinSuppressed,
            {{"uses Forms, vltKstruPin, Dialogs;", "uses Forms, Dialogs;"},
             {"  Forms, vltKstruPin;", "  Forms;"},
             {"uses vltKstruPin;", "uses vltKstruPin;"},
             {"uses Forms, vltKstruPinEx;", "uses Forms, vltKstruPinEx;"}});
}

TEST(UnitRule, LoadPluginMustBeReviewed) {
  // Matching ignores case, and only the singular call is marked: LoadPlugins and UnloadPlugin stay
  // as they are.
  ExpectRow(UnitRules(), C::chgLoadPluginMustBeReviewed,
            {{"  Man.LoadPlugin(True, F, @P);", "  Man.LoadPlugin(True, F, @P);" + kWarning},
             {"  if Man.LOADPLUGIN(x) then", "  if Man.LOADPLUGIN(x) then" + kWarning},
             {"  Man.LoadPlugins;", "  Man.LoadPlugins;"},
             {"  Man.UnloadPlugin(P);", "  Man.UnloadPlugin(P);"}});
  // Same line as the first case above, now with the review option off: the row must not apply.
  ExpectRow(UnitRules(), C::chgLoadPluginMustBeReviewed,
            {{"  Man.LoadPlugin(True, F, @P);", "  Man.LoadPlugin(True, F, @P);"}}, false);
}

TEST(UnitRule, ManEvOnAfterLoadRenamed) {
  // Only the OnAfterLoad part of the name changes, in its canonical case, keeping any prefix such
  // as T.; a Sender parameter rules the line out.
  ExpectRow(UnitRules(), C::chgManEvOnAfterLoadRenamed,
            {{"  procedure ManOnAfterLoad(Plugin: TvltKst);", "  procedure ManOnAnyPluginAfterLoad(Plugin: TvltKst);"},
             {"procedure T.onafterload(plugin :tvltkst);", "procedure T.OnAnyPluginAfterLoad(plugin :tvltkst);"},
             {"procedure ManOnAfterLoad(Sender: TObject);", "procedure ManOnAfterLoad(Sender: TObject);"}});
}

TEST(UnitRule, ManEvOnAfterUnloadRenamed) {
  // Only a handler already carrying the new DeadPtr and FullName parameters is renamed.
  ExpectRow(UnitRules(), C::chgManEvOnAfterUnloadRenamed,
            {{"procedure ManOnAfterUnload(DeadPtr: TvltKst; FullName: String);",
              "procedure ManOnAnyPluginAfterUnload(DeadPtr: TvltKst; FullName: String);"},
             {"procedure ManOnAfterUnload(PluginPtr: TvltKst; FileName: String);",
              "procedure ManOnAfterUnload(PluginPtr: TvltKst; FileName: String);"}});
}

TEST(UnitRule, ManEvOnBeforeLoadRenamed) {
  // Only a handler that already takes AsService is renamed.
  ExpectRow(UnitRules(), C::chgManEvOnBeforeLoadRenamed,
            {{"procedure ManOnBeforeLoad(FileName: String; var AllowLoad: Boolean; AsService: Boolean);",
              "procedure ManOnAnyPluginBeforeLoad(FileName: String; var AllowLoad: Boolean; AsService: Boolean);"},
             {"procedure ManOnBeforeLoad(FileName: String; var AllowLoad: Boolean);",
              "procedure ManOnBeforeLoad(FileName: String; var AllowLoad: Boolean);"}});
}

TEST(UnitRule, ManEvOnBeforeUnloadRenamed) {
  // A TvltKst parameter is required; a Sender handler is left alone.
  ExpectRow(UnitRules(), C::chgManEvOnBeforeUnloadRenamed,
            {{"procedure ManOnBeforeUnload(Plugin: TvltKst);", "procedure ManOnAnyPluginBeforeUnload(Plugin: TvltKst);"},
             {"procedure ManOnBeforeUnload(Sender: TObject);", "procedure ManOnBeforeUnload(Sender: TObject);"}});
}

// ---- units and forms ------------------------------------------------------------------------

TEST(UnitAndFormRule, IevRenamedDelphi5Dir) {
  // Every occurrence on the line is replaced, whatever its case.
  const std::vector<TCase> cases = {{"  P := '%Delphi5Dir%\\Lib;%DELPHI5DIR%';", "  P := '%DelphiDir%\\Lib;%DelphiDir%';"},
                                    {"  P := '%DelphiDir%';", "  P := '%DelphiDir%';"}};
  // The same cases run through both tables to show the two rows agree.
  ExpectRow(UnitRules(), C::chgIevRenamedDelphi5Dir, cases);
  ExpectRow(FormRules(), C::chgIevRenamedDelphi5Dir, cases);
}

TEST(UnitAndFormRule, IevRenamedHostAppPath) {
  // Lower case matches too, and the replacement uses the canonical spelling.
  const std::vector<TCase> cases = {{"    Folder = '%hostapppath%\\Plugins'", "    Folder = '%HostAppDir%\\Plugins'"},
                                    {"    Folder = '%HostAppDir%'", "    Folder = '%HostAppDir%'"}};
  // Units and forms share these cases, as above.
  ExpectRow(UnitRules(), C::chgIevRenamedHostAppPath, cases);
  ExpectRow(FormRules(), C::chgIevRenamedHostAppPath, cases);
}

// ---- forms ----------------------------------------------------------------------------------

TEST(FormRule, PropAboutUpdated) {
  // Any About line naming Veltrano Kestrel is replaced whole, re-indented by two spaces; the
  // current text and other products stay.
  ExpectRow(FormRules(), C::chgPropAboutUpdated,
            {{"  About = 'Veltrano Kestrel v2.0.05'", "  About = 'Veltrano Kestrel v2.2.00'"},
             {"x About = 'Veltrano Kestrel v1' y", "  About = 'Veltrano Kestrel v2.2.00'"},
             {"  About = 'Veltrano Kestrel v2.2.00'", "  About = 'Veltrano Kestrel v2.2.00'"},
             {"  About = 'Other v2.0.05'", "  About = 'Other v2.0.05'"}});
}

TEST(FormRule, PropErrorMsgSuppressed) {
  // The property goes with every line up to its closing parenthesis, blank lines included, and an
  // empty list goes as well; a differently named list stays.
  ExpectRow(FormRules(), C::chgPropErrorMsgSuppressed,
            {{"object A: TkstA\n  ErrorMessages.Strings = (\n    'One'\n\n    'Two')\n  Left = 1\nend",
              "object A: TkstA\n  Left = 1\nend", 1},
             {"object A: TkstA\n  ErrorMessages.Strings = ()\nend", "object A: TkstA\nend", 1},
             {"object A: TkstA\n  Messages.Strings = (\n    'One')\nend", "object A: TkstA\n  Messages.Strings = (\n    'One')\nend",
              1}});
}

TEST(FormRule, PropAllowMixedSuppressed) {
  // Only the one property line is removed; a shorter property name is no match.
  ExpectRow(FormRules(), C::chgPropAllowMixedSuppressed,
            {{"object M: TvltKstMan\n  AllowMixedCompileTypes = True\n    Left = 1\nend",
              "object M: TvltKstMan\n    Left = 1\nend", 1},
             {"object M: TvltKstMan\n  AllowMixed = True\nend", "object M: TvltKstMan\n  AllowMixed = True\nend", 1}});
}

TEST(FormRule, KestrelLocaleChanged) {
  // Both locale string lists are removed with their contents; a plain KestrelLocale property
  // stays.
  ExpectRow(FormRules(), C::chgKestrelLocaleChanged,
            {{"object M: TvltKstMan\n  KestrelLocale.Languages.Strings = (\n    'ENUS')\n"
              "  KestrelLocale.LanguageNames.Strings = (\n    'English')\n  Left = 1\nend",
              "object M: TvltKstMan\n  Left = 1\nend", 1},
             {"object M: TvltKstMan\n  KestrelLocale.Active = True\nend",
              "object M: TvltKstMan\n  KestrelLocale.Active = True\nend", 1}});
}

TEST(FormRule, ManagerWhenDroppedIsInline) {
  // Only a TvltKstMan object becomes inline; other components keep object.
  ExpectRow(FormRules(), C::chgManagerWhenDroppedIsInline,
            {{"  object kstMan: TvltKstMan", "  inline kstMan: TvltKstMan"},
             {"  inline kstMan: TvltKstMan", "  inline kstMan: TvltKstMan"},
             {"  object kstPin: TkstPin", "  object kstPin: TkstPin"}});
}

TEST(FormRule, OldCreateOrderMustBeFalse) {
  // Run on the header: the line is inserted one level deeper than it, True is turned to False, and
  // a non-kst object or a lone header line is left alone.
  ExpectRow(FormRules(), C::chgOldCreateOrderMustBeFalse,
            {{"object kstA: TkstA\n  Left = 1\nend", "object kstA: TkstA\n  OldCreateOrder = False\n  Left = 1\nend"},
             {"  inline kstMan: TvltKstMan\n    OldCreateOrder = True\n  end",
              "  inline kstMan: TvltKstMan\n    OldCreateOrder = False\n  end"},
             {"object kstA: TkstA\n  OldCreateOrder = False\nend", "object kstA: TkstA\n  OldCreateOrder = False\nend"},
             {"object frmA: TfrmA\n  Left = 1\nend", "object frmA: TfrmA\n  Left = 1\nend"},
             {"object kstA: TkstA", "object kstA: TkstA"}});
}

TEST(FormRule, ManEvOnAfterLoadRenamed) {
  // The handler name is renamed with the property when it has the old form; a longer property name
  // is no match.
  ExpectRow(FormRules(), C::chgManEvOnAfterLoadRenamed,
            {{"    OnAfterLoad = ManOnAfterLoad", "    OnAnyPluginAfterLoad = ManOnAnyPluginAfterLoad"},
             {"    OnAfterLoadX = Handler", "    OnAfterLoadX = Handler"}});
}

TEST(FormRule, ManEvOnAfterUnloadRenamed) {
  // A handler with another name keeps it; only the property is renamed.
  ExpectRow(FormRules(), C::chgManEvOnAfterUnloadRenamed,
            {{"    OnAfterUnload = DoIt", "    OnAnyPluginAfterUnload = DoIt"},
             {"    OnAnyPluginAfterUnload = DoIt", "    OnAnyPluginAfterUnload = DoIt"}});
}

TEST(FormRule, ManEvOnBeforeLoadRenamed) {
  // A handler whose name equals the old one in another case is renamed to the canonical new one.
  ExpectRow(FormRules(), C::chgManEvOnBeforeLoadRenamed,
            {{"    OnBeforeLoad = onbeforeload", "    OnAnyPluginBeforeLoad = OnAnyPluginBeforeLoad"},
             {"OnBeforeLoad = X", "OnBeforeLoad = X"}});  // a property line is indented
}

TEST(FormRule, ManEvOnBeforeUnloadRenamed) {
  // Here the handler name lacks the On form and stays; a property missing the On prefix is no
  // match.
  ExpectRow(FormRules(), C::chgManEvOnBeforeUnloadRenamed,
            {{"    OnBeforeUnload = ManBeforeUnload", "    OnAnyPluginBeforeUnload = ManBeforeUnload"},
             {"    BeforeUnload = X", "    BeforeUnload = X"}});
}
