#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Renovator_Records.h"
#include "Renovator_Rules.h"

using namespace kst;

namespace {

using Changes = std::vector<TChange>;
using C = TChange;

struct TRun {
  bool changed = false;
  std::string text;  // the new text, or the old one when nothing changed
  Changes changes;
};

TRun RunRules(TFileKind kind, const std::string& text, bool reviewLoadPlugin = true) {
  TUpgradeProject project;
  TUpgradeFile file;
  file.kind = kind;
  file.project = &project;
  file.oldText = text;
  TUpgradeRules rules;
  rules.loadPluginMustBeReviewed = reviewLoadPlugin;
  TRun r;
  r.changed = rules.Process(file);
  EXPECT_EQ(r.changed, file.changed);
  EXPECT_EQ(r.changed, project.changed);
  EXPECT_EQ(r.changed, file.newText.has_value());
  r.text = file.newText ? *file.newText : text;
  r.changes = file.changes;
  return r;
}

// Joins lines with CR LF after each, as files written on Windows are.
std::string Crlf(std::initializer_list<std::string> lines) {
  std::string r;
  for (const auto& l : lines) r += l + "\r\n";
  return r;
}

const std::string kWarning = ReviewWarning("4.0");

}  // namespace

TEST(TextLines, KeepEveryByteAndTheBreaksOfUntouchedLines) {
  for (const char* text : {"", "a", "a\r\n", "a\nb", "a\rb\r", "a\r\n\r\nb\n", "\n\n", "x\xE9\r\ny"}) {
    TTextLines l(text);
    EXPECT_EQ(l.Text(), text);
  }
  TTextLines lf("one\ntwo");  // LF breaks, no final break
  lf.Insert(2, "three");
  lf.Insert(0, "zero");
  EXPECT_EQ(lf.Text(), "zero\none\ntwo\nthree");
  lf.Delete(3);
  EXPECT_EQ(lf.Text(), "zero\none\ntwo");
  TTextLines none;  // an empty file gets CR LF breaks
  none.Insert(0, "a");
  none.Insert(1, "b");
  EXPECT_EQ(none.Text(), "a\r\nb\r\n");
}

TEST(Records, EngineVersionsAndChangeKinds) {
  EXPECT_EQ(EngineVersionOrdinal("2.0.05"), 15);
  EXPECT_EQ(EngineVersionOrdinal("2.2.00 beta"), 19);  // the first six characters count
  EXPECT_EQ(EngineVersionOrdinal("1.0.0"), 0);
  EXPECT_EQ(EngineVersionOrdinal("3.0.00"), 0);
  EXPECT_STREQ(EngineVersionText(0), "?.?.??");
  EXPECT_STREQ(EngineVersionText(1), "1.0.00");
  EXPECT_STREQ(ChangeText(C::chgPropAboutUpdated), "Property \"About\" updated");
  EXPECT_STREQ(ChangeText(C::chgManEvOnBeforeUnloadRenamed), "Manager event \"OnBeforeUnload\" renamed");
  TUpgradeFile f;
  AddChangeToFile(f, C::chgStdCallDismissed);
  AddChangeToFile(f, C::chgPropAboutUpdated);
  AddChangeToFile(f, C::chgStdCallDismissed);
  EXPECT_EQ(f.changes, (Changes{C::chgStdCallDismissed, C::chgPropAboutUpdated}));
}

TEST(ObsoleteUnit, RemovesTheUnitAndItsCommaOnly) {
  struct Case {
    std::string in, out;
    bool changed;
  } cases[] = {
      {"uses Forms, vltKstruPin, Dialogs;", "uses Forms, Dialogs;", true},
      {"uses Forms,vltKstruPin;", "uses Forms;", true},
      {"uses Forms, vltKstruPin;", "uses Forms;", true},
      {"uses Forms,  vltKstruPin;", "uses Forms;", true},
      {"uses vltKstruPin, Forms;", "uses  Forms;", true},  // the blank after the comma stays
      {"uses vltKstruPin;", "uses vltKstruPin;", false},   // the only unit: left alone
      {"uses Forms, VLTKSTRUPIN;", "uses Forms, VLTKSTRUPIN;", false},  // other spelling: left alone
      {"uses Forms, vltKstruPinEx;", "uses Forms, vltKstruPinEx;", false},  // a longer name is not cut
      {"  vltKstruPin in '..\\vltKstruPin.pas',", "  vltKstruPin in '..\\vltKstruPin.pas',", false},
  };
  for (const auto& c : cases) {
    const TRun dpr = RunRules(TFileKind::Project, Crlf({"program P;", c.in}));
    EXPECT_EQ(dpr.text, Crlf({"program P;", c.out})) << c.in;
    EXPECT_EQ(dpr.changes, c.changed ? Changes{C::chgUnitKSTruPinSuppressed} : Changes{}) << c.in;
    const TRun pas = RunRules(TFileKind::Unit, Crlf({"unit U;", c.in}));
    EXPECT_EQ(pas.text, Crlf({"unit U;", c.out})) << c.in;
  }
}

TEST(ProcessDPR, PutsTheExtensionDirectiveBeforeTheResourceDirective) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"library P;", "{$R *.res}", "{$E kst}", "uses Forms;"}, {"library P;", "{$E kst}", "{$R *.res}", "uses Forms;"}},
      {{"library P;", "(*$R 'a.res' 'a.rc'*)", "", "(*$e kst*)"}, {"library P;", "(*$e kst*)", "", "(*$R 'a.res' 'a.rc'*)"}},
      {{"library P;", "{$E kst}", "{$R *.res}"}, {"library P;", "{$E kst}", "{$R *.res}"}},  // already in order
      {{"{$R *.res}", "{$E kst}", "begin end."}, {"{$R *.res}", "{$E kst}", "begin end."}},   // first line never counts
      {{"library P;", "{$R+}", "{$E kst}"}, {"library P;", "{$R+}", "{$E kst}"}},            // range checks are not $R
      // Each pair is released once seen: a later $R/$E pair is judged on its own.
      {{"library P;", "{$E kst}", "{$R a.res}", "{$R b.res}", "{$E dll}"},
       {"library P;", "{$E kst}", "{$R a.res}", "{$E dll}", "{$R b.res}"}},
  };
  for (const auto& c : cases) {
    std::string in, out;
    for (const auto& l : c.in) in += l + "\r\n";
    for (const auto& l : c.out) out += l + "\r\n";
    const TRun r = RunRules(TFileKind::Project, in);
    EXPECT_EQ(r.text, out) << in;
    EXPECT_EQ(r.changes, in == out ? Changes{} : Changes{C::chgExtDirAsTheFirstOne}) << in;
  }
}

TEST(ProcessCFG, RewritesThePackageLine) {
  struct Case {
    std::string in, out;
    bool changed;
  } cases[] = {
      // Old packages of the maker go, others stay, each followed by ";".
      {"-$A8\r\n-LUvcl;rtl;vltKst2005rp70;VLTwdg2005rp70;;vlt3rd2005rp70;vltJCL1200rp70\r\n-U\"x\"\r\n",
       "-$A8\r\n-LUvltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70;vcl;rtl;\r\n-U\"x\"\r\n", true},
      // The three current packages are there: untouched although the code library is missing.
      {"-LUvcl; vltKst2200rp70 ;vltWdg2200rp70;vlt3RD2200rp70\r\n",
       "-LUvcl; vltKst2200rp70 ;vltWdg2200rp70;vlt3RD2200rp70\r\n", false},
      // No package line: one is added as the last line, with the four names only; the
      // file's LF breaks and its missing final break stay as they were.
      {"-$A8\n-$B-", "-$A8\n-$B-\n-LUvltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70", true},
      {"", "-LUvltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70\r\n", true},
      // Only a line starting with "-LU" at its first character counts.
      {" -LUvcl\r\n", " -LUvcl\r\n-LUvltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70\r\n", true},
      // Package names compare exactly: another spelling is an old entry.
      {"-LUvltkst2200rp70;vltWdg2200rp70;vlt3RD2200rp70\r\n",
       "-LUvltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70\r\n", true},
  };
  for (const auto& c : cases) {
    const TRun r = RunRules(TFileKind::CompilerOptions, c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.changes, c.changed ? Changes{C::chgPkgNamesUpdated} : Changes{}) << c.in;
  }
}

TEST(ProcessDOF, WritesThePackagesAndTurnsCompileWithPackagesOn) {
  const std::string newList = "Packages=vltJCL1220rp70;vltKst2200rp70;vltWdg2200rp70;vlt3RD2200rp70";
  struct Case {
    std::string in, out;
    Changes changes;
  } cases[] = {
      // The package line with two others, then UsePackages=0: the new line directly
      // followed by UsePackages=1, the old UsePackages line gone.
      {Crlf({"[Compiler]", "A=8", "[Directories]", "OutputDir=", "Packages=vcl;vltKst2005rp70;rtl", "Conditionals=",
             "UsePackages=0", "[Parameters]", "RunParams="}),
       Crlf({"[Compiler]", "A=8", "[Directories]", "OutputDir=", newList + ";vcl;rtl;", "UsePackages=1",
             "Conditionals=", "[Parameters]", "RunParams="}),
       {C::chgPkgNamesUpdated, C::chgCompileWithPkgsTurnedOn}},
      // A UsePackages line above the package line: the package line is still the one replaced.
      {Crlf({"[Directories]", "UsePackages=0", "Packages=vcl"}), Crlf({"[Directories]", newList + ";vcl;", "UsePackages=1"}),
       {C::chgPkgNamesUpdated, C::chgCompileWithPkgsTurnedOn}},
      // Packages current but compile-with-packages off.
      {Crlf({"[Directories]", newList + ";", "UsePackages=0"}), Crlf({"[Directories]", newList, "UsePackages=1"}),
       {C::chgCompileWithPkgsTurnedOn}},
      // Only the engine package missing: the package names change, packages were on.
      {Crlf({"[Directories]", "Packages=vltWdg2200rp70;vlt3RD2200rp70", "UsePackages=1"}),
       Crlf({"[Directories]", newList, "UsePackages=1"}), {C::chgPkgNamesUpdated}},
      // Up to date: nothing changes.
      {Crlf({"[Directories]", newList + ";vcl;", "UsePackages=1"}), Crlf({"[Directories]", newList + ";vcl;", "UsePackages=1"}),
       {}},
      // No [Directories] section: nothing happens.
      {Crlf({"[Compiler]", "Packages=vcl", "UsePackages=0"}), Crlf({"[Compiler]", "Packages=vcl", "UsePackages=0"}), {}},
      // A section without a package line: both entries go to the end of that section,
      // before its trailing blank lines.
      {Crlf({"[Directories]", "OutputDir=", "UsePackages=0", "", "[Parameters]", "RunParams="}),
       Crlf({"[Directories]", "OutputDir=", newList, "UsePackages=1", "", "[Parameters]", "RunParams="}),
       {C::chgPkgNamesUpdated, C::chgCompileWithPkgsTurnedOn}},
      {"[Directories]\nOutputDir=", "[Directories]\nOutputDir=\n" + newList + "\nUsePackages=1",
       {C::chgPkgNamesUpdated, C::chgCompileWithPkgsTurnedOn}},
  };
  for (const auto& c : cases) {
    const TRun r = RunRules(TFileKind::ProjectOptions, c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.changes, c.changes) << c.in;
  }
}

TEST(ProcessPAS, RulesPerLine) {
  struct Case {
    std::string in, out;
    Changes changes;
  } cases[] = {
      // The calling convention goes; indentation and everything before the directive stay.
      {"    function kstPinInitialize(Plugin: TvltKst): TKstMethodResult; stdcall;",
       "    function kstPinInitialize(Plugin: TvltKst): TKstMethodResult; ", {C::chgStdCallDismissed}},
      {"function T.X(Origin : TComponent; Cmd: String): TKstMethodResult; StdCall; // note",
       "function T.X(Origin : TComponent; Cmd: String): TKstMethodResult; ", {C::chgStdCallDismissed}},
      {"function T.Y(ModifiedProperty :TPropToMonitor; V: Integer): TKstMethodResult; stdcall;",
       "function T.Y(ModifiedProperty :TPropToMonitor; V: Integer): TKstMethodResult; ", {C::chgStdCallDismissed}},
      {"function RegisterKestrel(Plugin: TvltKst): TKstMethodResult; stdcall;",
       "function RegisterKestrel(Plugin: TvltKst): TKstMethodResult; stdcall;", {}},
      {"function Other(Value: Integer): TKstMethodResult; stdcall;",
       "function Other(Value: Integer): TKstMethodResult; stdcall;", {}},
      // Old event signatures, and handlers named after the event, converted and renamed at once.
      {"    procedure kstManOnBeforeLoad(FileName: String; var AllowLoad: Boolean);",
       "    procedure kstManOnAnyPluginBeforeLoad(FileName:String; var AllowLoad:Boolean; AsService:Boolean);",
       {C::chgEvOnBeforeLoadChanged, C::chgManEvOnBeforeLoadRenamed}},
      {"procedure TForm1.BeforeLoad(FileName : string; var AllowLoad : boolean);",
       "procedure TForm1.BeforeLoad(FileName:String; var AllowLoad:Boolean; AsService:Boolean);",
       {C::chgEvOnBeforeLoadChanged}},
      {"procedure T.kstManOnAfterUnload(PluginPtr: TvltKst; FileName: String);",
       "procedure T.kstManOnAnyPluginAfterUnload(DeadPtr:TvltKst; FullName:String);",
       {C::chgEvOnAfterUnloadChanged, C::chgManEvOnAfterUnloadRenamed}},
      {"procedure kstManOnAfterLoad(Plugin: TvltKst);", "procedure kstManOnAnyPluginAfterLoad(Plugin: TvltKst);",
       {C::chgManEvOnAfterLoadRenamed}},
      {"procedure kstManONBEFOREUNLOAD(Plugin:TvltKst);", "procedure kstManOnAnyPluginBeforeUnload(Plugin:TvltKst);",
       {C::chgManEvOnBeforeUnloadRenamed}},
      // Folder variables, in any spelling.
      {"  P := '%Delphi5Dir%\\x;%delphi5dir%\\y';", "  P := '%DelphiDir%\\x;%DelphiDir%\\y';",
       {C::chgIevRenamedDelphi5Dir}},
      {"  H := '%HostAppPath%';", "  H := '%HostAppDir%';", {C::chgIevRenamedHostAppPath}},
      // LoadPlugin calls get the review warning; LoadPlugins and UnloadPlugin do not.
      {"  kstMan.LoadPlugin(True, 'a.kst', @APlugin);", "  kstMan.LoadPlugin(True, 'a.kst', @APlugin);" + kWarning,
       {C::chgLoadPluginMustBeReviewed}},
      {"  kstMan.LoadPlugins;", "  kstMan.LoadPlugins;", {}},
      {"  kstMan.UnloadPlugin(APlugin, False);", "  kstMan.UnloadPlugin(APlugin, False);", {}},
      {"  if LoadPlugin(x) then LoadPlugins;", "  if LoadPlugin(x) then LoadPlugins;" + kWarning,
       {C::chgLoadPluginMustBeReviewed}},
      // A line carrying the skip mark is never changed.
      {"  kstMan.LoadPlugin(True, '%Delphi5Dir%', @P); {SKIP_UPGRADE} checked",
       "  kstMan.LoadPlugin(True, '%Delphi5Dir%', @P); {SKIP_UPGRADE} checked", {}},
      {"uses Forms, vltKstruPin;", "uses Forms;", {C::chgUnitKSTruPinSuppressed}},
  };
  for (const auto& c : cases) {
    const TRun r = RunRules(TFileKind::Unit, Crlf({"unit U;", c.in, "end."}));
    EXPECT_EQ(r.text, Crlf({"unit U;", c.out, "end."})) << c.in;
    EXPECT_EQ(r.changes, c.changes) << c.in;
  }
  // Without the review switch LoadPlugin lines stay as they are.
  const std::string call = Crlf({"  kstMan.LoadPlugin(True, 'a.kst', @APlugin);"});
  EXPECT_FALSE(RunRules(TFileKind::Unit, call, false).changed);
}

TEST(ProcessDFM, UpgradesAPluginModuleAndItsManager) {
  const std::string in = Crlf({
      "object kstPin: TkstPin",
      "  OldCreateOrder = True",
      "  About = 'Veltrano Kestrel v2.0.05'",
      "  ErrorMessages.Strings = (",
      "    'First'",
      "    'Second')",
      "  Left = 200",
      "  object kstMan: TvltKstMan",
      "    AllowMixedCompileTypes = True",
      "    PluginFolder = '%Delphi5Dir%\\Plugins'",
      "    KestrelLocale.Languages.Strings = (",
      "      'ENUS')",
      "    KestrelLocale.LanguageNames.Strings = (",
      "      'English')",
      "    OnAfterLoad = kstManOnAfterLoad",
      "    OnAfterUnload = kstManOnAfterUnload",
      "    OnBeforeLoad = kstManOnBeforeLoad",
      "    OnBeforeUnload = ManBeforeUnload",
      "    Left = 48",
      "  end",
      "  object pnlMain: TPanel",
      "    object kstMan2: TvltKstMan",
      "      ErrorMessages.Strings = (",
      "        'Deep')",
      "      Tag = 7",
      "    end",
      "  end",
      "end",
  });
  const std::string out = Crlf({
      "object kstPin: TkstPin",
      "  OldCreateOrder = False",
      "  About = 'Veltrano Kestrel v2.2.00'",
      "  Left = 200",
      "  inline kstMan: TvltKstMan",
      "    OldCreateOrder = False",
      "    PluginFolder = '%DelphiDir%\\Plugins'",
      "    OnAnyPluginAfterLoad = kstManOnAnyPluginAfterLoad",
      "    OnAnyPluginAfterUnload = kstManOnAnyPluginAfterUnload",
      "    OnAnyPluginBeforeLoad = kstManOnAnyPluginBeforeLoad",
      "    OnAnyPluginBeforeUnload = ManBeforeUnload",
      "    Left = 48",
      "  end",
      "  object pnlMain: TPanel",
      "    inline kstMan2: TvltKstMan",
      "      OldCreateOrder = False",
      "      Tag = 7",
      "    end",
      "  end",
      "end",
  });
  const TRun r = RunRules(TFileKind::Form, in);
  EXPECT_EQ(r.text, out);
  // Kinds in the order first met, walking from the last line up.
  EXPECT_EQ(r.changes, (Changes{C::chgPropErrorMsgSuppressed, C::chgManagerWhenDroppedIsInline,
                                C::chgOldCreateOrderMustBeFalse, C::chgManEvOnBeforeUnloadRenamed,
                                C::chgManEvOnBeforeLoadRenamed, C::chgManEvOnAfterUnloadRenamed,
                                C::chgManEvOnAfterLoadRenamed, C::chgKestrelLocaleChanged,
                                C::chgIevRenamedDelphi5Dir, C::chgPropAllowMixedSuppressed,
                                C::chgPropAboutUpdated}));
  // The upgraded form matches no rule any more.
  EXPECT_FALSE(RunRules(TFileKind::Form, out).changed);
}

TEST(ProcessDFM, OldCreateOrderCases) {
  struct Case {
    std::string in, out;
    bool changed;
  } cases[] = {
      {Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "end"}),
       Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "end"}), false},
      {Crlf({"object kstA: TkstA", "  Left = 1", "end"}),
       Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "  Left = 1", "end"}), true},
      {"object kstA: TkstA", "object kstA: TkstA", false},  // the last line declares: nothing to look at
      {Crlf({"object frmA: TfrmA", "  Left = 1", "end"}), Crlf({"object frmA: TfrmA", "  Left = 1", "end"}), false},
      // The About text must be exactly the current one.
      {Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "    About = 'Veltrano Kestrel v2.2.00'", "end"}),
       Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "    About = 'Veltrano Kestrel v2.2.00'", "end"}),
       false},
      {Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "\tAbout = 'Veltrano Kestrel v2.2.00 beta' x", "end"}),
       Crlf({"object kstA: TkstA", "  OldCreateOrder = False", " About = 'Veltrano Kestrel v2.2.00'", "end"}), true},
      // The property is looked for among all of the object's own lines, not just the next.
      {Crlf({"object kstA: TkstA", "  Left = 1", "  OldCreateOrder = True", "  Top = 2", "end"}),
       Crlf({"object kstA: TkstA", "  Left = 1", "  OldCreateOrder = False", "  Top = 2", "end"}), true},
      {Crlf({"object kstA: TkstA", "  Left = 1", "  OldCreateOrder = False", "end"}),
       Crlf({"object kstA: TkstA", "  Left = 1", "  OldCreateOrder = False", "end"}), false},
      // A form an earlier run gave a second, contradicting line: the later "True" goes too.
      {Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "  Left = 1", "  OldCreateOrder = True", "end"}),
       Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "  Left = 1", "  OldCreateOrder = False", "end"}), true},
      // Collection items are passed over; a nested object's property is not the module's.
      {Crlf({"object kstA: TkstA", "  Items = <", "    item", "      Tag = 1", "    end", "    item", "    end>",
             "  OldCreateOrder = True", "end"}),
       Crlf({"object kstA: TkstA", "  Items = <", "    item", "      Tag = 1", "    end", "    item", "    end>",
             "  OldCreateOrder = False", "end"}),
       true},
      {Crlf({"object kstA: TkstA", "  Left = 1", "  object frmB: TfrmB", "    OldCreateOrder = True", "  end", "end"}),
       Crlf({"object kstA: TkstA", "  OldCreateOrder = False", "  Left = 1", "  object frmB: TfrmB",
             "    OldCreateOrder = True", "  end", "end"}),
       true},
  };
  for (const auto& c : cases) {
    const TRun r = RunRules(TFileKind::Form, c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.changed, c.changed) << c.in;
  }
}

TEST(Rules, AFileWithoutTextIsLeftAlone) {
  TUpgradeRules rules;
  for (TFileKind k : {TFileKind::Project, TFileKind::CompilerOptions, TFileKind::ProjectOptions, TFileKind::Unit,
                      TFileKind::Form}) {
    TUpgradeFile f;
    f.kind = k;
    EXPECT_FALSE(rules.Process(f));
    EXPECT_TRUE(f.changes.empty());
  }
}
