#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestHelpers.h"

using namespace kst;
using namespace kst::test;

namespace {

struct Case {
  const char* model;
  const char* expected;  // "\n" stands for CR LF
};

void ExpectCases(TvltModelProcessor& p, const std::vector<Case>& cases) {
  const TStringList data = p.Data, ddir = p.DDir;
  for (const auto& c : cases) {
    p.Data = data;  // every case starts from the same tables
    p.DDir = ddir;
    EXPECT_EQ(Process(p, c.model), Crlf(c.expected)) << "model:\n" << c.model;
  }
}

}  // namespace

TEST(ModelProcessor, RefusesAnEmptyTableInOrderAndTouchesNothing) {
  struct {
    bool input, data, ddir;
    const char* error;
  } cases[] = {
      {false, false, false, "Property \"Input\" cannot be empty."},
      {true, false, false, "Property \"Data\" cannot be empty."},
      {true, true, false, "Property \"DDir\" cannot be empty."},
      {false, true, true, "Property \"Input\" cannot be empty."},
  };
  for (const auto& c : cases) {
    TvltModelProcessor p;
    if (c.input) p.Input.Add("{$DEFINE ddX}{#VAR Integer}");
    if (c.data) p.Data.Add("A=1");
    if (c.ddir) p.DDir.Add("ddX=0");
    p.Output.Add("left over from a previous run");
    std::string error = "stale";
    EXPECT_FALSE(p.Execute(error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(p.Output.Count(), 0);
    EXPECT_EQ(p.Data.Text(), c.data ? "A=1\r\n" : "");
    EXPECT_EQ(p.DDir.Text(), c.ddir ? "ddX=0\r\n" : "");
  }
  // A list holding one empty line is not empty.
  TvltModelProcessor p;
  p.Input.Add("");
  p.Data.Add("");
  p.DDir.Add("");
  std::string error;
  EXPECT_TRUE(p.Execute(error)) << error;
  EXPECT_EQ(p.Output.Text(), "\r\n");
}

TEST(ModelProcessor, TextWithoutConstructsComesOutUnchangedWithCrLf) {
  TvltModelProcessor p;
  p.Data.Add("Dummy=Dummy");
  p.DDir.Add("ddModel=0");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unit A;\nend.", "unit A;\r\nend.\r\n"},
      {"a\rb\r\nc\n", "a\r\nb\r\nc\r\n"},
      {"\n\n  x  \n\n", "\r\n\r\n  x  \r\n\r\n"},
      // Other openers are ordinary text, as are bytes above 127.
      {"{$I inc.pas} {$R *.res} {#foo} {$IFOPT C+}{$IFEND}", "{$I inc.pas} {$R *.res} {#foo} {$IFOPT C+}{$IFEND}\r\n"},
      {"caf\xE9 {# {$ }", "caf\xE9 {# {$ }\r\n"},
      {"{REMOVE_ME}", ""},  // the marker is the processor's own and never survives
  };
  for (const auto& [model, expected] : cases) EXPECT_EQ(Process(p, model), expected) << model;
  // Line breaks a value brings along are made CR LF too, lines of marks alone still go.
  p.Data.Add(std::string("Lone=a\nb\rc"));
  p.Data.Add("Blank=  ");
  EXPECT_EQ(Process(p, "x{#VAR Lone}y\n{#VAR Blank}\n{#VAR Dummy} {#VAR Blank}|"),
            "xa\r\nb\r\ncy\r\nDummy   |\r\n");
}

TEST(ModelProcessor, ScannersFindTheNextConstruct) {
  struct {
    const char* text;
    std::size_t start;
    bool pound;
    int kind;
    std::size_t pos, nextPos;
    const char* param;
    const char* construct;
    const char* options;
  } cases[] = {
      {"ab{$IFDEF  ddX }c", 1, false, 3, 3, 17, "ddX", "{$IFDEF  ddX }", ""},
      {"{$ifndef Win32}", 1, false, 4, 1, 16, "Win32", "{$ifndef Win32}", ""},
      {"{$ELSE}{$ENDIF}", 2, false, 6, 8, 16, "", "{$ENDIF}", ""},
      {"{$I x}{$IFOPT}{$UNDEF y}", 1, false, 2, 15, 25, "y", "{$UNDEF y}", ""},
      {"{$DEFINEX}", 1, false, 1, 1, 11, "X", "{$DEFINEX}", ""},  // keywords are prefixes
      {"{$IFDEF ddX", 1, false, 3, 1, 8, "", "", ""},           // no "}": stops after keyword
      {"{$", 1, false, 0, 0, 0, "", "", ""},
      {"no construct", 1, false, 0, 0, 0, "", "", ""},
      {"x{#begin Command}", 1, true, 1, 2, 18, "Command", "{#begin Command}", ""},
      {"{#VAR A  Except=a|b Context=UnitUsesClause}", 1, true, 3, 1, 44, "A",
       "{#VAR A  Except=a|b Context=UnitUsesClause}", "\r\nExcept=a|b\r\nContext=UnitUsesClause"},
      {"{#{#END}", 1, true, 2, 3, 9, "", "{#END}", ""},
      {"{#VAR a}{#END}", 2, true, 2, 9, 15, "", "{#END}", ""},
      {"{#IF}{#", 1, true, 0, 0, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    const std::string s = c.text, su = UpperCase(s);
    SCOPED_TRACE(c.text);
    if (c.pound) {
      const TNextPoundResult r = TvltModelProcessor::NextPound(s, su, c.start);
      EXPECT_EQ(r.Kind, c.kind);
      EXPECT_EQ(r.Pos, c.pos);
      EXPECT_EQ(r.NextPos, c.nextPos);
      EXPECT_EQ(r.Param, c.param);
      EXPECT_EQ(r.Text, c.construct);
      EXPECT_EQ(r.Options, c.options);
    } else {
      const TNextDirResult r = TvltModelProcessor::NextDir(s, su, c.start);
      EXPECT_EQ(r.Kind, c.kind);
      EXPECT_EQ(r.Pos, c.pos);
      EXPECT_EQ(r.NextPos, c.nextPos);
      EXPECT_EQ(r.Param, c.param);
      EXPECT_EQ(r.Text, c.construct);
    }
  }
}

TEST(ModelProcessor, PlaceholdersBecomeValueConstructs) {
  const std::string in =
      "ooCustomClassName ooCommandEventName ooCommandHint ooCommandParamIndex "
      "ooCommandParamName ooCommandParamPascalType ooCommandParamVType "
      "ooCommandParamDeclarationRemarks ooCommandParamRetrievalRemarks "
      "ooCommandParamConversionRoutine ooMsgID TooCommandEventNameX oocommandhint ooPinClass";
  EXPECT_EQ(TvltModelProcessor::TranslatePlaceholders(in),
            "{#var CustomClass.Name} {#var Command.EventName} {#var Command.Hint} "
            "{#var Command.Param.Index} {#var Command.Param.Name} {#var Command.Param.PascalType} "
            "{#var Command.Param.VType} {#var Command.Param.DeclarationRemarks} "
            "{#var Command.Param.RetrievalRemarks} {#var Command.Param.ConversionRoutine} "
            "{#var ExpectedMsg.MsgID} T{#var Command.EventName}X oocommandhint ooPinClass");
  EXPECT_EQ(TvltModelProcessor::TranslatePlaceholders(""), "");
}

TEST(ModelProcessor, DirectivesDecideDdSwitchesAndKeepTheCompilers) {
  TvltModelProcessor p;
  p.Data.Add("Dummy=Dummy");
  Fill(p.DDir, {"ddOn=1", "ddOff=0", "dv_Trace=1", "DDON=0"});
  ExpectCases(p, {
      // the example of the indented try
      {"  {$IFDEF ddOn}\n  try\n  {$ENDIF}\n", "  try\n"},
      {"  {$IFDEF ddOff}\n  try\n  {$ENDIF}\n", ""},
      {"a\n{$IFDEF ddOn}\nyes\n{$ELSE}\nno\n{$ENDIF}\nb", "a\nyes\nb\n"},
      {"a\n{$IFDEF ddOff}\nyes\n{$ELSE}\nno\n{$ENDIF}\nb", "a\nno\nb\n"},
      {"{$ifdef ddOn}lower{$endif}", "lower\n"},                      // keywords ignore case
      {"{$IFDEF DDON}x{$ENDIF}", "{$IFDEF DDON}x{$ENDIF}\n"},          // not "dd": compiler's
      {"{$IFNDEF ddOff}\nnot off\n{$ENDIF}", "not off\n"},
      {"{$IFNDEF ddAbsent}x{$ENDIF}{$IFDEF ddAbsent}y{$ENDIF}.", ".\n"},  // neither defined nor not
      {"{$IFNDEF ddTrue}t{$ENDIF}{$IFNDEF ddFalse}f{$ENDIF}", "t\n"},
      {"{$IFDEF ddTrue}t{$ELSE}f{$ENDIF}", "t\n"},
      // text sharing a line with a construct keeps its place
      {"x := {$IFDEF ddOn}1{$ELSE}2{$ENDIF}; // end", "x := 1; // end\n"},
      // a compiler conditional stays, its branches processed
      {"{$IFDEF VER150}\n  {$IFDEF ddOn}\n  a\n  {$ENDIF}\n{$ELSE}\n  {$IFDEF ddOff}\n  b\n  {$ENDIF}\n{$ENDIF}\n",
       "{$IFDEF VER150}\n  a\n{$ELSE}\n{$ENDIF}\n"},
      {"{$IFDEF dv_Trace}t{$ENDIF}", "{$IFDEF dv_Trace}t{$ENDIF}\n"},
      // nesting of dd inside dd, both ways
      {"{$IFDEF ddOn}\n1\n{$IFDEF ddOff}\n2\n{$ELSE}\n3\n{$ENDIF}\n4\n{$ENDIF}\n", "1\n3\n4\n"},
      {"{$IFDEF ddOff}\n{$IFDEF ddOn}\n2\n{$ENDIF}\n{$ENDIF}\nend", "end\n"},
  });
}

TEST(ModelProcessor, DefineAndUndefChangeOnlyKnownSwitchesAndPersist) {
  TvltModelProcessor p;
  p.Data.Add("Dummy=Dummy");
  Fill(p.DDir, {"ddX=0", "dv_Opt=0"});
  // Outside any conditional the construct stays for the compiler.
  EXPECT_EQ(Process(p, "{$DEFINE ddX}\n{$DEFINE ddNew}\n{$DEFINE dv_Opt}\n"),
            Crlf("{$DEFINE ddX}\n{$DEFINE ddNew}\n{$DEFINE dv_Opt}\n"));
  EXPECT_EQ(p.DDir.Text(), Crlf("ddX=1\ndv_Opt=1\n"));
  // The next file of the run sees the change; an UNDEF in a chosen branch takes effect
  // before the conditional after it is decided.
  // In the chosen branch the UNDEF itself stays for the compiler.
  EXPECT_EQ(Process(p, "{$IFDEF ddX}\nx on\n{$UNDEF ddX}\n{$ENDIF}\n{$IFDEF ddX}\nstill on\n{$ENDIF}\nend"),
            Crlf("x on\n{$UNDEF ddX}\nend\n"));
  EXPECT_EQ(p.DDir.Values("ddX"), "0");
  // A DEFINE in a compiler conditional stays inside it.
  EXPECT_EQ(Process(p, "{$IFDEF VER150}\n{$DEFINE ddX}\n{$ENDIF}\n{$IFDEF ddX}on{$ENDIF}"),
            Crlf("{$IFDEF VER150}\n{$DEFINE ddX}\n{$ENDIF}\non\n"));
}

TEST(ModelProcessor, LoopsRepeatTheirBodyPerItemWithoutBlankLines) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"Open", "Save"});
  Fill(p.DDir, {"ddModel=0"});
  p.Data.Add("ExpectedMsg.Count=0");
  p.Data.Add("Title=Editor");
  p.Data.Add("Hint=two\r\nlines");
  ExpectCases(p, {
      {"{#BEGIN Command}\n  X{#VAR Command.Name};\n{#END}\n", "  XOpen;\n  XSave;\n"},
      {"a\n{#BEGIN Command}\n{#END}\nb", "a\nb\n"},  // an empty body adds nothing
      // lists with no items: the lines of BEGIN and END vanish
      {"a\n{#BEGIN ExpectedMsg}\n  ooMsgID\n{#END}\nb", "a\nb\n"},
      {"a\n{#BEGIN CustomClass}\n  ooCustomClassName\n{#END}\nb\n", "a\nb\n"},
      {"{#BEGIN CustomClass}\nx\n{#END}", ""},
      {"a {#BEGIN CustomClass}x{#END} b", "a  b\n"},
      // a loop inside a line
      {"[{#BEGIN Command}{#VAR Command.Name},{#END}]", "[Open,Save,]\n"},
      {"{#begin Command}{#var Command.Caption} {#End}", "&Open &Save \n"},
      // values: a count for a list name, a plain entry, a multi-line value, nothing
      {"{#VAR Command} commands in {#VAR Title}", "2 commands in Editor\n"},
      {"{#VAR Hint}", "two\nlines\n"},
      {"a\n  {#VAR Missing}\nb{#VAR Missing}c", "a\nbc\n"},
      // options are separated by single spaces; a space in a value splits it
      {"{#VAR Title Except=editor}.", ".\n"},
      {"{#VAR Title Context=UnitUsesClause}", "Editor,\n"},
      {"{#VAR Title Context=unitusesclause}", "Editor\n"},
      {"{#VAR Title Except=Some Editor}", "Editor\n"},
      // placeholders inside a loop
      {"{#BEGIN Command}\nprocedure ooCommandEventName; // ooCommandHint\n{#END}",
       "procedure OpenCommand; // Open the document\nprocedure SaveCommand; // Save the document\n"},
  });
}

TEST(ModelProcessor, PredefinedCommandsAreSkippedButKeepTheirIndex) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"About", "Open", "Save"});
  p.Data.SetValue("Command.#0.PredefinedEvent", "peAbout");
  p.DDir.Add("ddModel=0");
  // Open keeps its index 1 but is the first item the loop makes: its counter starts there
  // (else every counter of the loop would stay at 0 with no step).
  EXPECT_EQ(Process(p, "{#BEGIN Command}\n  {#VAR Command.Name} {#VAR Integer InitialValue=5}\n{#END}\n"),
            Crlf("  Open 5\n  Save 7\n"));
  EXPECT_EQ(p.Data.Values("Command.Index"), "2");
}

TEST(ModelProcessor, CountersStepPerItemAndPersist) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"A", "B", "C"});
  p.DDir.Add("ddModel=0");
  ExpectCases(p, {
      {"{#BEGIN Command}\n{#VAR ZeeZee}\n{#END}", "zz:=000;\nzz:=002;\nzz:=004;\n"},
      {"{#BEGIN Command}{#VAR ZeeZee InitialValue=10 Step=1} {#END}", "zz:=010; zz:=011; zz:=012; \n"},
      {"{#BEGIN Command}{#VAR ZeeZee} {#VAR ZeeZee}|{#END}", "zz:=000; zz:=000;|zz:=002; zz:=004;|zz:=006; zz:=008;|\n"},
      {"{#BEGIN Command}{#VAR Integer InitialValue=$10 Step=x},{#END}", "16,16,16,\n"},
      {"{#BEGIN Command}{#VAR Integer Step=-5},{#END}", "0,-5,-10,\n"},
      {"{#BEGIN Command}{#VAR ZeeZee InitialValue=-2 Step=-51} {#END}",
       "zz:=-002; zz:=-053; zz:=-104; \n"},
      {"{#VAR ZeeZee} {#VAR ZeeZee}", "zz:=000; zz:=000;\n"},  // top level: no entries yet, step 0
  });
  // The counters are independent and their entries stay for the next file of the run.
  EXPECT_EQ(Process(p, "{#BEGIN Command}{#VAR ZeeZee InitialValue=1 Step=3} {#VAR Integer},{#END}"),
            Crlf("zz:=001; 0,zz:=004; 2,zz:=007; 4,\n"));
  EXPECT_EQ(Process(p, "{#VAR ZeeZee} {#VAR Integer}"), Crlf("zz:=010; 6\n"));
  EXPECT_EQ(p.Data.Values("ZeeZee.Value"), "10");
  EXPECT_EQ(p.Data.Values("ZeeZee.Step"), "3");
}

TEST(ModelProcessor, LoopsNestTwoDeepOverCommandsAndTheirParameters) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"Open:FileName,pMode", "Close", "Move:X,Y,Z"});
  p.DDir.Add("ddModel=0");
  const char* model =
      "{#BEGIN Command}\n"
      "procedure ooCommandEventName({$IFDEF ddCommand.Params}const P: array of const{$ENDIF});\n"
      "{$IFDEF ddCommand.Params}\n"
      "var\n"
      "  {#BEGIN Command.Param}\n"
      "  ooCommandParamName: ooCommandParamPascalType; ooCommandParamDeclarationRemarks\n"
      "  {#END}\n"
      "{$ELSE}\n"
      "  // no parameters\n"
      "{$ENDIF}\n"
      "begin\n"
      "  {#BEGIN Command.Param}\n"
      "  ooCommandParamName := ooCommandParamConversionRoutine(P[{#VAR Command.Param.Index}]);\n"
      "  {#END}\n"
      "end;\n"
      "{#END}\n";
  EXPECT_EQ(Process(p, model), Crlf(
      "procedure OpenCommand(const P: array of const);\n"
      "var\n"
      "  FileName: Integer; // param passed as value.\n"
      "  pMode: ^Char; // receiver for typed pointer param.\n"
      "begin\n"
      "  FileName := Var2Int(P[0]);\n"
      "  pMode := Var2Ptr(P[1]);\n"
      "end;\n"
      "procedure CloseCommand();\n"
      "  // no parameters\n"
      "begin\n"
      "end;\n"
      "procedure MoveCommand(const P: array of const);\n"
      "var\n"
      "  X: Integer; // param passed as value.\n"
      "  Y: Integer; // param passed as value.\n"
      "  Z: Integer; // param passed as value.\n"
      "begin\n"
      "  X := Var2Int(P[0]);\n"
      "  Y := Var2Int(P[1]);\n"
      "  Z := Var2Int(P[2]);\n"
      "end;\n"));
  // The loop indexes stay in Data, each command with its own parameter index.
  EXPECT_EQ(p.Data.Values("Command.Index"), "2");
  EXPECT_EQ(p.Data.Values("Command.#0.Param.Index"), "1");
  EXPECT_EQ(p.Data.Values("Command.#2.Param.Index"), "2");
  EXPECT_FALSE(p.Data.HasName("Command.#1.Param.Index"));
}

TEST(ModelProcessor, ResolveNameFollowsTheNameShapes) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"Open:FileName,pMode", "Close"});
  for (const char* line : {"Command.Index=0", "Command.#0.Param.Index=1", "CustomClass.Count=2",
                           "CustomClass.#1.Name=TGrid", "CustomClass.Index=1", "Author=Ann",
                           "ExpectedMsg.#0.MsgID=MSG_A"})
    p.Data.Add(line);
  struct {
    const char* name;
    const char* key;
    const char* value;
    int count;
  } cases[] = {
      {"Command", "Command", "2", 2},
      {"command", "command", "2", 2},  // lookups ignore case
      {"Author", "Author", "Ann", 0},
      {"Nobody", "Nobody", "", 0},
      {"Command.Param", "Command.#0.Param", "2", 2},
      {"Command.ParamX", "Command.#0.Param", "2", 2},
      {"Command.Param.Name", "Command.#0.Param.#1.Name", "pMode", 0},
      {"Command.Param.Index", "Command.#0.Param.Index", "1", 0},
      {"Command.Param.VType", "Command.#0.Param.#1.VType", "", 0},  // no such entry
      {"Command.Caption", "Command.#0.Caption", "&Open", 0},
      {"CustomClass.Name", "CustomClass.#1.Name", "TGrid", 0},
      {"ExpectedMsg.MsgID", "ExpectedMsg.#0.MsgID", "MSG_A", 0},  // no index yet: item 0
      // prefixes are case-sensitive: this is an ordinary list named "command"
      {"command.Param.Name", "command.#0.Param.Name", "", 0},
      {"command.Caption", "command.#0.Caption", "&Open", 0},
  };
  for (const auto& c : cases) {
    const TResolvedName r = p.ResolveName(c.name);
    EXPECT_EQ(r.Key, c.key) << c.name;
    EXPECT_EQ(r.Value, c.value) << c.name;
    EXPECT_EQ(r.Count, c.count) << c.name;
  }
  // The current command has no parameters: nothing resolves.
  p.Data.SetValue("Command.Index", "1");
  const TResolvedName none = p.ResolveName("Command.Param.Name");
  EXPECT_EQ(none.Key, "");
  EXPECT_EQ(none.Count, 0);
  // No current command at all.
  p.Data.SetValue("Command.Index", "-1");
  EXPECT_EQ(p.ResolveName("Command.Caption").Key, "");
}

TEST(ModelProcessor, TablesKeepStringListSemantics) {
  // Duplicate names (the first wins), case, names holding "=", and a sorted table all give
  // what the string list itself would give.
  TvltModelProcessor p;
  Fill(p.Data, {"A=first", "a=second", "L.Count=2", "L.#0.V=x", "L.#1.V=y", "junk line"});
  p.DDir.Add("ddModel=0");
  EXPECT_EQ(Process(p, "{#VAR a} {#BEGIN L}{#VAR L.V}{#END} {#BEGIN l}{#VAR l.v}{#END}"),
            Crlf("first xy xy\n"));
  EXPECT_EQ(p.Data.Count(), 7);  // L.Index added once, then updated in place
  EXPECT_EQ(p.Data[6], "l.Index=1");

  // An item's fields are looked for on the lines after the last one found first; a later
  // line with a name already given never wins.
  TvltModelProcessor n;
  Fill(n.Data, {"L.Count=1", "L.#0.A=first", "L.#0.B=b", "L.#0.A=dup", "L.#0.b=B2", "L.#0.C=c"});
  n.DDir.Add("ddModel=0");
  EXPECT_EQ(Process(n, "{#BEGIN L}{#VAR L.B}{#VAR L.A}{#VAR L.b}{#VAR L.C}{#END}"), Crlf("bfirstbc\n"));

  TvltModelProcessor c;  // a case-sensitive table keeps "A" and "a" apart
  c.Data.CaseSensitive = true;
  Fill(c.Data, {"A=first", "a=second", "=nameless", "x=y=z", "X=big"});
  c.DDir.Add("ddModel=0");
  EXPECT_EQ(Process(c, "{#VAR a}{#VAR A}{#VAR}{#VAR x}{#VAR X}{#VAR x=y}"), Crlf("secondfirstnamelessy=zbig\n"));

  TvltModelProcessor s;
  s.Data.SetSorted(true);
  for (const char* line : {"Z.Count=3", "Integer.Step=5", "B=b"}) s.Data.Add(line);
  s.DDir.Add("ddModel=0");
  EXPECT_EQ(Process(s, "{#BEGIN Z}{#VAR Integer InitialValue=7}{#VAR B}{#END}"), Crlf("7b9b11b\n"));
  EXPECT_EQ(s.Data.Text(), Crlf("B=b\nInteger.Step=2\nInteger.Value=11\nZ.Count=3\nZ.Index=2\n"));
}

TEST(ModelProcessor, TheCompactTableReadsAsTheRestOfData) {
  // Every way of splitting a table between Data and the compact text gives what the whole
  // table in Data gives, run after run; the compact text is never changed, what the run sets
  // goes to Data.
  struct {
    std::vector<std::string> data;
    const char* model;
  } cases[] = {
      {{"A=first", "a=second", "L.Count=2", "L.#0.V=x", "L.#1.V=y", "L.Index=9", "junk", "x=y=z"},
       "{#VAR a}{#VAR x}{#VAR x=y} {#BEGIN L}{#VAR L.V}{#END} {#BEGIN l}{#VAR l.v}{#END}"},
      {{"Z.Count=3", "Integer.Step=5", "Integer.Value=40", "B=b", "b=dup"},
       "{#VAR Integer}{#BEGIN Z}{#VAR Integer InitialValue=7}{#VAR B}{#END}{#VAR Integer}"},
      {{"Command.Count=2", "Command.#0.EventName=DoA", "Command.#0.Param.Count=1",
        "Command.#0.Param.#0.Name=P", "Command.#0.Param.Index=4", "Command.#1.EventName=DoB",
        "Command.#1.Param.Count=0", "Command.Index=7"},
       "{#BEGIN Command}ooCommandEventName({#BEGIN Command.Param}ooCommandParamName"
       "ooCommandParamIndex{#END});{#END}"},
  };
  const auto add = [](TvltModelProcessor::TDataText& table, const std::string& line) {
    table.Text += line;
    table.Ends.push_back(static_cast<std::uint32_t>(table.Text.size()));
  };
  // A name's value as the run sees it: from Data, else from the first entry of the text.
  const auto value = [](const TvltModelProcessor& p, const std::string& name) {
    if (p.Data.IndexOfName(name) >= 0) return p.Data.Values(name);
    for (std::size_t i = 0; i < p.DataText.Count(); ++i) {
      const std::string_view e = p.DataText.Entry(i);
      if (e.size() > name.size() && e[name.size()] == '=' && SameText(e.substr(0, name.size()), name))
        return std::string(e.substr(name.size() + 1));
    }
    return std::string();
  };
  for (const auto& c : cases) {
    TvltModelProcessor whole;
    for (const auto& line : c.data) whole.Data.Add(line);
    whole.DDir.Add("ddModel=0");
    const std::string first = Process(whole, c.model), second = Process(whole, c.model);
    for (std::size_t k = 0; k <= c.data.size(); ++k) {
      TvltModelProcessor p;
      p.DDir.Add("ddModel=0");
      for (std::size_t i = 0; i < c.data.size(); ++i)
        i < k ? static_cast<void>(p.Data.Add(c.data[i])) : add(p.DataText, c.data[i]);
      const std::string text = p.DataText.Text;
      EXPECT_EQ(Process(p, c.model), first) << c.model << ", " << k << " lines in Data";
      EXPECT_EQ(Process(p, c.model), second) << c.model << ", " << k << " lines in Data";
      for (int i = 0; i < whole.Data.Count(); ++i) {
        const std::string name = whole.Data.Names(i);
        if (!name.empty()) {
          EXPECT_EQ(value(p, name), whole.Data.Values(name)) << name << ", " << k;
        }
      }
      EXPECT_EQ(p.DataText.Text, text);
    }
  }

  // Control bytes in the compact text are never taken for the run's own marks.
  {
    TvltModelProcessor c;
    c.DDir.Add("ddModel=0");
    add(c.DataText, "A=\x01{\x02\x03}");
    add(c.DataText, "B.Count=1");
    EXPECT_EQ(Process(c, "{#BEGIN B}\n{#VAR A}{#END}"), "\x01{\x02\x03}\r\n");
  }

  // A failed run puts Data back, and the compact text's lines count again.
  TvltModelProcessor p;
  p.WorkLimit = 1 << 20;
  p.DDir.Add("ddModel=0");
  for (const char* line : {"Huge.Count=2000000000", "Integer.Value=5", "Integer.Step=1"})
    add(p.DataText, line);
  p.Input.SetText("{#VAR Integer}{#BEGIN Huge}{#END}");
  std::string error;
  EXPECT_FALSE(p.Execute(error));
  EXPECT_EQ(p.Data.Count(), 0);
  EXPECT_EQ(Process(p, "{#VAR Integer}"), "6\r\n");
  EXPECT_EQ(Process(p, "{#VAR Integer}"), "7\r\n");

  // A sorted Data is searched its own way, the compact text by its index.
  TvltModelProcessor s;
  s.Data.SetSorted(true);
  s.Data.Add("B=b");
  for (const char* line : {"Z.Count=3", "Integer.Step=5"}) add(s.DataText, line);
  s.DDir.Add("ddModel=0");
  EXPECT_EQ(Process(s, "{#BEGIN Z}{#VAR Integer InitialValue=7}{#VAR B}{#END}"), Crlf("7b9b11b\n"));
  EXPECT_EQ(s.Data.Text(), Crlf("B=b\nInteger.Step=2\nInteger.Value=11\nZ.Index=2\n"));
}

TEST(ModelProcessor, UnbalancedTextLosesNothing) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"Open"});
  Fill(p.DDir, {"ddOn=1", "ddOff=0"});
  ExpectCases(p, {
      // a stray END or ENDIF is dropped, the text before it kept
      {"a\nb{#END}c\n{#BEGIN Command}{#VAR Command.Name}{#END}", "a\nbc\nOpen\n"},
      {"a\nb\n{$ENDIF}\n{$IFDEF ddOn}on{$ENDIF}", "a\nb\non\n"},
      // an ELSE with no conditional of ours open belongs to the compiler ({$IF}..{$IFEND})
      {"{$IF CompilerVersion >= 15}\nx\n{$ELSE}\ny\n{$IFEND}\n",
       "{$IF CompilerVersion >= 15}\nx\n{$ELSE}\ny\n{$IFEND}\n"},
      // a BEGIN or IFDEF left open keeps its construct and everything after it as written
      {"a{#VAR Command}\n{#BEGIN Command}\n{#VAR Command.Name}\nz", "a1\n{#BEGIN Command}\n{#VAR Command.Name}\nz\n"},
      {"{$IFDEF ddOn}1{$ENDIF}\n{$IFDEF ddOff}\n{$IFDEF ddOn}2{$ENDIF}\nrest", "1\n{$IFDEF ddOff}\n{$IFDEF ddOn}2{$ENDIF}\nrest\n"},
      // a construct with no "}" anywhere after it
      {"x{#VAR Command", "x Command\n"},
      {"{$IFDEF VER150 x {$ENDIF", "{$IFDEF VER150 x {$ENDIF\n"},
  });
}

// A run handing its result over in pieces (Process repeats every run that way) may cut it
// only where the passes after the loops see the same either way: models whose loops open
// or close conditionals, change switches or hold constructs without "}" must not tell.
TEST(ModelProcessor, PiecesHandedOverMakeUpTheSameText) {
  TvltModelProcessor p;
  AddCommands(p.Data, {"Open:A,B", "Save", "Close:C"});
  p.Data.Add("Brace={$IFDEF ddOn}no{$ENDIF}");
  Fill(p.DDir, {"ddOn=1", "ddOff=0", "ddLate=0"});
  const char* models[] = {
      // a conditional around the loop, and one opened in a body and closed after the loop
      "{$IFDEF ddOn}\n{#BEGIN Command}\n{#VAR Command.Name}\n{#END}\n{$ENDIF}\nend",
      "{#BEGIN Command}\n{$IFDEF ddOn}\n{#VAR Command.Name}\n{#END}\n{$ENDIF}\nend",
      "{#BEGIN Command}\n{$IFDEF ddOff}{#VAR Command.Name}\n{$ELSE}\nelse\n{$ENDIF}{#END}\n",
      // a switch turned on in the second item decides the items after it
      "{#BEGIN Command}\n{$IFDEF ddLate}late {$ENDIF}{#VAR Command.Name}\n"
      "{$DEFINE ddLate}\n{#END}\n",
      // the same inside a conditional left open over many items, where pieces are tried and
      // dropped again
      "{$IFDEF ddOn}\n{#BEGIN Command}\n{$IFDEF ddLate}late {$ENDIF}{#VAR Command.Name}\n"
      "{$DEFINE ddLate}\n{#END}\n{$ENDIF}\n{$IFDEF ddLate}after{$ENDIF}\n",
      // constructs whose "}" lies in a later item, or nowhere
      "{#BEGIN Command}\n{$IFDEF ddOn {#VAR Command.Name}\n}\n{#END}\n",
      "{#BEGIN Command}\nx{$IFDEF ddOn\n{#END}\n",
      // lone line breaks, the mark of old, and a value holding a brace
      "{#BEGIN Command}\r{#VAR Command.Name}\r{REMOVE_ME}\r\n{#VAR Brace}\n{#END}\r",
      // loops in loops, and items yielding nothing
      "{#BEGIN Command}\n{#BEGIN Command.Param}{#VAR Command.Param.Name}\n{#END}{#END}\n",
      "{#BEGIN Command}{#END}\n{#BEGIN Command}{$IFDEF ddOff}x{$ENDIF}{#END}",
  };
  for (const char* model : models) {
    TvltModelProcessor whole;
    whole.Data = p.Data;
    whole.DDir = p.DDir;
    Process(whole, model);  // compares the pieces with the whole text
  }
}

TEST(ModelProcessor, BalanceWarningsPointAtTheLines) {
  struct {
    const char* model;
    std::vector<std::string> warnings;
  } cases[] = {
      {"{#BEGIN Command}\n{$IFDEF ddX}\n{$ELSE}\n{$ENDIF}\n{#END}\n", {}},
      {"{$IF A}\n{$ELSE}\n{$IFEND}\n", {}},
      {"a\n{#END}\n{$ENDIF}",
       {"line 2: \"{#END}\" has no matching {#BEGIN} and is dropped",
        "line 3: \"{$ENDIF}\" has no matching {$IFDEF} or {$IFNDEF} and is dropped"}},
      {"{#BEGIN Command}\r\n{$IFNDEF ddX}\r\r{#BEGIN Command.Param}{#END}",
       {"line 1: \"{#BEGIN Command}\" is never closed by {#END}; it is copied as written",
        "line 2: \"{$IFNDEF ddX}\" is never closed by {$ENDIF}; it is copied as written"}},
      {"\n\n{#VAR x", {"line 3: \"{#VAR\" has no closing \"}\""}},
      // A "}" left out: the parameter runs on to the next one, lines later.
      {"{#VAR Command.\r\nName}\r\n{$IFDEF\r\r\nddX}{$ENDIF}\n",
       {"line 1: \"{#VAR Command.\" runs over a line break: everything up to the \"}\" on line 2 "
        "is taken as its parameter",
        "line 3: \"{$IFDEF\" runs over a line break: everything up to the \"}\" on line 5 is "
        "taken as its parameter"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TvltModelProcessor::BalanceWarnings(c.model), c.warnings) << c.model;
}

namespace {

struct CountingCursor : IScreenCursor {
  int begins = 0, ends = 0;
  void Begin() override { ++begins; }
  void End() override { ++ends; }
};

std::string Repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST(ModelProcessor, LimitsStopRunawayTextAndRestoreTheTables) {
  const std::string deepLoops = Repeat("{#BEGIN L}", 65) + "x" + Repeat("{#END}", 65);
  const std::string deepIfs = Repeat("{$IFDEF ddOn}", 65) + "x" + Repeat("{$ENDIF}", 65);
  // A loop nested in itself: 8 items at every one of 12 levels.
  const std::string runaway = Repeat("{#BEGIN L}", 12) + "body" + Repeat("{#END}", 12);
  struct {
    std::string model;
    std::string error;
  } cases[] = {
      {deepLoops, "Loops are nested more than 64 deep at \"{#BEGIN L}\"."},
      {deepIfs, "Conditionals are nested more than 64 deep at \"{$IFDEF ddOn}\"."},
      {runaway,
       "The model expands to more than 1 MB of text; look for a loop nested in a loop over the "
       "same list, or for a very large Count entry in Data."},
      {"{#BEGIN Huge}{#END}",
       "The model expands to more than 1 MB of text; look for a loop nested in a loop over the "
       "same list, or for a very large Count entry in Data."},
  };
  for (const auto& c : cases) {
    TvltModelProcessor p;
    CountingCursor cursor;
    p.ScreenCursor = &cursor;
    p.WorkLimit = 1 << 20;
    Fill(p.Data, {"L.Count=8", "Huge.Count=2000000000", "Integer.Value=5", "Integer.Step=1"});
    Fill(p.DDir, {"ddOn=1", "ddOff=0"});
    const std::string before = p.Data.Text() + p.DDir.Text();
    p.Input.SetText("{$DEFINE ddOff}{#VAR Integer}\n" + c.model);
    std::string error;
    EXPECT_FALSE(p.Execute(error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(p.Output.Count(), 0);
    EXPECT_EQ(p.Data.Text() + p.DDir.Text(), before);
    EXPECT_EQ(cursor.begins, 1);
    EXPECT_EQ(cursor.ends, 1);
  }
  // Within the limits the same shapes work: 64 levels, each with one item.
  TvltModelProcessor p;
  CountingCursor cursor;
  p.ScreenCursor = &cursor;
  Fill(p.Data, {"L.Count=1"});
  Fill(p.DDir, {"ddOn=1"});
  EXPECT_EQ(Process(p, Repeat("{#BEGIN L}", 64) + "x" + Repeat("{#END}", 64) + Repeat("{$IFDEF ddOn}", 64) +
                       "y" + Repeat("{$ENDIF}", 64)),
            "xy\r\n");
  EXPECT_EQ(cursor.begins, 1);
  EXPECT_EQ(cursor.ends, 1);
}

TEST(ModelProcessor, TheLimitCountsTheTextReallyProduced) {
  // Text without constructs expands to itself: a limit of exactly its size lets it
  // through, one byte less stops it.
  const std::string plain = Repeat("procedure X;\r\n", 1000);
  for (const std::size_t limit : {plain.size(), plain.size() - 1}) {
    TvltModelProcessor p;
    p.WorkLimit = limit;
    Fill(p.Data, {"L.Count=1"});
    Fill(p.DDir, {"ddOn=1"});
    p.Input.SetText(plain);
    std::string error, text;
    const bool ok = limit == plain.size();
    EXPECT_EQ(p.Execute(error, text), ok) << limit;
    EXPECT_EQ(text, ok ? plain : "");
    EXPECT_EQ(error.empty(), ok) << error;
  }
  // A long loop over a short body comes to a small part of the limit: the run is not
  // charged for reading or copying the text it produces.
  TvltModelProcessor p;
  p.WorkLimit = 1 << 20;
  Fill(p.Data, {"L.Count=20000"});
  Fill(p.DDir, {"ddOn=1"});
  const std::string out =
      Process(p, "{#BEGIN L}\r\n{$IFDEF ddOn}Item {#VAR Integer Step=1};{$ENDIF}\r\n{#END}\r\n");
  EXPECT_EQ(p.Output.Count(), 20000);
  EXPECT_EQ(p.Output[19999], "Item 19999;");
  EXPECT_LT(out.size(), std::size_t{300000});
  // Execute with a text gives what Output gives.
  std::string error, text;
  EXPECT_TRUE(p.Execute(error, text));
  EXPECT_EQ(text, out);
  EXPECT_EQ(p.Output.Count(), 0);
}

TEST(ModelProcessor, HostileInputFinishesWithBoundedWork) {
  // Shapes that make a careless scanner quadratic or a recursive one overflow: each is
  // large enough that quadratic work would not finish within the test's time.
  const std::string plain = Repeat("procedure X; begin Writeln('{ }'); end;\n", 100000);  // 4 MB
  std::string noise;
  for (int i = 0; i < 300000; ++i) noise += static_cast<char>((i * 7919u + (i >> 3)) % 251);
  struct {
    std::string model;
    std::size_t minOutput;
    const char* error;  // nullptr: succeeds
  } cases[] = {
      {plain, plain.size(), nullptr},
      {Repeat("{#VAR Command ", 100000), 900000, nullptr},  // no "}" anywhere: scanned once each
      {Repeat("{$DEFINE ddOn ", 100000), 1400000, nullptr},
      {Repeat("{#", 500000), 1000000, nullptr},  // openers without keywords stay as text
      {Repeat("{#END}{$ENDIF}{$ELSE}", 50000), 350000, nullptr},
      {Repeat("{#BEGIN Command}{#VAR Command.Name}{#END}{$IFDEF ddOn}x{$ENDIF}", 20000), 160000,
       nullptr},
      {noise, 1, nullptr},
      // constructs left open nest deeper and deeper
      {Repeat("{$IFDEF ddOn ", 100000), 0, "Conditionals are nested more than 64 deep at \"{$IFDEF\"."},
      {Repeat("{#BEGIN Command}", 50000), 0,
       "Loops are nested more than 64 deep at \"{#BEGIN Command}\"."},
  };
  for (const auto& c : cases) {
    TvltModelProcessor p;
    AddCommands(p.Data, {"Open:A,B", "Save"});
    Fill(p.DDir, {"ddOn=1"});
    p.Input.SetText(c.model);
    std::string error;
    EXPECT_EQ(p.Execute(error), c.error == nullptr);
    EXPECT_EQ(error, c.error ? c.error : "");
    EXPECT_GE(p.Output.Text().size(), c.minOutput);
  }
}
