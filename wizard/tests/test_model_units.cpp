// A whole model unit as a model author writes it, run with the tables the wizard fills.
#include <gtest/gtest.h>

#include "ModelTestHelpers.h"

using namespace kst;
using namespace kst::test;

namespace {

// The plugin unit of a model: custom classes in the uses clause, one event handler per
// command with its parameters, safe blocks and ZeeZee marks switched by the wizard.
constexpr const char* kModelUnit = R"(unit ooPinUnitName;

interface

uses
  SysUtils, Classes,
  {#BEGIN CustomClass}
  {#VAR CustomClass.BaseUnit Except=Classes|SysUtils Context=UnitUsesClause}
  {#END}
  vltKst;

type
  TooPinClass = class(TvltKst)
  {$IFDEF ddCommands}
  {#BEGIN Command}
    procedure ooCommandEventName(Sender: TObject; var Res: TKstMethodResult; const Params: array of const);
  {#END}
  {$ENDIF}
  {$IFDEF ddCustomClasses}
  private
    {#BEGIN CustomClass}
    FooCustomClassName: TooCustomClassName;{$IFDEF ddCustomClass.HoldsPluginAlias} // holds the plugin alias{$ENDIF}
    {#END}
  {$ENDIF}
  end;

implementation

{$R *.dfm}

{#BEGIN Command}
// ooCommandHint
procedure TooPinClass.ooCommandEventName(Sender: TObject; var Res: TKstMethodResult; const Params: array of const);
{$IFDEF ddCommand.Params}
var
  {#BEGIN Command.Param}
  ooCommandParamName: ooCommandParamPascalType; ooCommandParamDeclarationRemarks
  {#END}
{$ENDIF}
begin
  Res := smrUnexpectedError;
  {$IFDEF ddSafeBlocks}
  try
  {$ENDIF}
    {$IFDEF ddZeeZee}
    {#VAR ZeeZee}
    {$ENDIF}
    {#BEGIN Command.Param}
    ooCommandParamName := ooCommandParamConversionRoutine(Params[ooCommandParamIndex]); ooCommandParamRetrievalRemarks
    {#END}
    Res := smrOk;
  {$IFDEF ddSafeBlocks}
  except
    on E: Exception do
      Res.Msg := E.Message;
  end;
  {$ENDIF}
end;

{#END}
{$IFDEF VER150}
{$WARN UNSAFE_CODE OFF}
{$ENDIF}
end.
)";

void FillTables(TvltModelProcessor& p, std::initializer_list<std::string> switchesOn) {
  p.Data.Add("CustomClass.Count=3");
  for (const char* line :
       {"CustomClass.#0.BaseUnit=vltGrids", "CustomClass.#0.Name=Grid",
        "CustomClass.#0.HoldsPluginAlias=0", "CustomClass.#1.BaseUnit=classes",
        "CustomClass.#1.Name=List", "CustomClass.#1.HoldsPluginAlias=1",
        "CustomClass.#2.BaseUnit=vltCharts", "CustomClass.#2.Name=Chart",
        "CustomClass.#2.HoldsPluginAlias=0"})
    p.Data.Add(line);
  AddCommands(p.Data, {"Open:FileName,pMode", "About", "Refresh"});
  p.Data.SetValue("Command.#1.PredefinedEvent", "peAbout");
  AddSwitches(p.DDir, switchesOn);
}

}  // namespace

TEST(ModelUnit, CommandLoopSafeBlocksAndUsesClause) {
  TvltModelProcessor p;
  FillTables(p, {"ddCommands", "ddCustomClasses", "ddSafeBlocks", "ddZeeZee"});
  EXPECT_EQ(Process(p, kModelUnit), Crlf(R"(unit ooPinUnitName;

interface

uses
  SysUtils, Classes,
  vltGrids,
  vltCharts,
  vltKst;

type
  TooPinClass = class(TvltKst)
    procedure OpenCommand(Sender: TObject; var Res: TKstMethodResult; const Params: array of const);
    procedure RefreshCommand(Sender: TObject; var Res: TKstMethodResult; const Params: array of const);
  private
    FGrid: TGrid;
    FList: TList; // holds the plugin alias
    FChart: TChart;
  end;

implementation

{$R *.dfm}

// Open the document
procedure TooPinClass.OpenCommand(Sender: TObject; var Res: TKstMethodResult; const Params: array of const);
var
  FileName: Integer; // param passed as value.
  pMode: ^Char; // receiver for typed pointer param.
begin
  Res := smrUnexpectedError;
  try
    zz:=000;
    FileName := Var2Int(Params[0]); // obtains value passed in param.
    pMode := Var2Ptr(Params[1]); // sets the addr of typed pointer.
    Res := smrOk;
  except
    on E: Exception do
      Res.Msg := E.Message;
  end;
end;

// Refresh the document
procedure TooPinClass.RefreshCommand(Sender: TObject; var Res: TKstMethodResult; const Params: array of const);
begin
  Res := smrUnexpectedError;
  try
    zz:=002;
    Res := smrOk;
  except
    on E: Exception do
      Res.Msg := E.Message;
  end;
end;

{$IFDEF VER150}
{$WARN UNSAFE_CODE OFF}
{$ENDIF}
end.
)"));
}

TEST(ModelUnit, SwitchesOffAndEmptyListsLeaveNoTrace) {
  TvltModelProcessor p;
  p.Data.Add("Dummy=Dummy");
  AddSwitches(p.DDir, {});
  EXPECT_EQ(Process(p, kModelUnit), Crlf(R"(unit ooPinUnitName;

interface

uses
  SysUtils, Classes,
  vltKst;

type
  TooPinClass = class(TvltKst)
  end;

implementation

{$R *.dfm}

{$IFDEF VER150}
{$WARN UNSAFE_CODE OFF}
{$ENDIF}
end.
)"));
}

TEST(ModelUnit, FileNamesGoThroughTheProcessorToo) {
  // A class file named after the placeholder becomes the current class's name; the
  // index left by the last loop of the run picks the class.
  TvltModelProcessor p;
  FillTables(p, {});
  p.Data.SetValue("CustomClass.Index", "2");
  EXPECT_EQ(Process(p, "ooCustomClassName.pas"), "Chart.pas\r\n");
}
