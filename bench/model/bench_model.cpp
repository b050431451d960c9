// Speed of the model processor on a large plugin unit: a command loop over N commands of
// eight parameters each, with parameter loops nested in it, ZeeZee and Integer counters and
// dd-conditionals in the loop body. Time should grow linearly with N; the output rate is
// reported as MB_out/s.
//
//   build/bench/bench_model                        200 and 2,000 commands, with a fit to O(N)
//   build/bench/bench_model --benchmark_repetitions=10 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KstStrings.h"
#include "vltModelProcessor.h"

namespace {

constexpr const char* kUnit = R"(unit ooPinUnitName;

interface

uses
  SysUtils, Classes, vltKst;

type
  TooPinClass = class(TvltKst)
  {$IFDEF ddCommands}
  {#BEGIN Command}
    procedure ooCommandEventName(Sender: TObject; var Res: TKstMethodResult; const Params: array of const); // {#VAR Command.Caption}
  {#END}
  {$ENDIF}
  end;

implementation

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
    {$IFDEF ddCommand.Params}
    if Length(Params) <> {#VAR Command.Param.Count} then Exit;
    {#BEGIN Command.Param}
    ooCommandParamName := ooCommandParamConversionRoutine(Params[ooCommandParamIndex]); ooCommandParamRetrievalRemarks
    Trace({#VAR Integer Step=1}, '{#VAR Command.Name}.ooCommandParamName');
    {#END}
    {$ENDIF}
    {$IFDEF ddExceptionsInSMR}
    Res := smrOk;
    {$ELSE}
    Res.Success := True;
    {$ENDIF}
  {$IFDEF ddSafeBlocks}
  except
    on E: Exception do
      Res.Msg := 'ooCommandEventName: ' + E.Message;
  end;
  {$ENDIF}
end;

{#END}
end.
)";

void FillTables(kst::TvltModelProcessor& p, int commands) {
  p.Data.Add("Command.Count=" + kst::IntToStr(commands));
  static const char* const kTypes[][2] = {{"Integer", "Var2Int"}, {"AnsiString", "Var2Str"},
                                          {"Boolean", "Var2Bol"}, {"^Char", "Var2Ptr"}};
  for (int i = 0; i < commands; ++i) {
    const std::string c = "Command.#" + kst::IntToStr(i) + ".";
    const std::string name = "Command" + kst::IntToStr(i);
    p.Data.Add(c + "Name=" + name);
    p.Data.Add(c + "EventName=" + name + "Execute");
    p.Data.Add(c + "Caption=&" + name);
    p.Data.Add(c + "Hint=Runs " + name + "\r\nwith its parameters");
    p.Data.Add(c + "BitmapName=BMP_" + name);
    p.Data.Add(c + "NullInAll=0");
    p.Data.Add(c + "CheckPamType=1");
    p.Data.Add(c + "CheckPamCount=1  ");
    p.Data.Add(c + "PredefinedEvent=");
    p.Data.Add(c + "Param.Count=8");
    for (int j = 0; j < 8; ++j) {
      const std::string pj = c + "Param.#" + kst::IntToStr(j) + ".";
      const auto& t = kTypes[(i + j) % 4];
      p.Data.Add(pj + "Name=Value" + kst::IntToStr(j));
      p.Data.Add(pj + "PascalType=" + t[0]);
      p.Data.Add(pj + "ConversionRoutine=" + t[1]);
      p.Data.Add(pj + "DeclarationRemarks=// param passed as value.");
      p.Data.Add(pj + "RetrievalRemarks=// obtains value passed in param.");
    }
  }
  for (const char* line : {"ddModel=0", "ddCommands=1", "ddCustomClasses=0", "ddExpectedMsgs=0",
                           "ddSingleInstance=0", "ddDualMode=0", "ddCreateHost=0",
                           "ddSafeBlocks=1", "ddExceptionsInSMR=1", "ddZeeZee=1"})
    p.DDir.Add(line);
}

void BM_CommandUnit(benchmark::State& state) {
  const int commands = static_cast<int>(state.range(0));
  kst::TvltModelProcessor p;
  FillTables(p, commands);
  p.Input.SetText(kUnit);
  for (auto _ : state) {
    std::string error;
    if (!p.Execute(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(p.Output.Count());
  }
  const std::size_t outputBytes = p.Output.Text().size();
  state.SetComplexityN(commands);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outputBytes));
  state.counters["MB_out"] = static_cast<double>(outputBytes) / 1e6;
  state.counters["MB_out/s"] =
      benchmark::Counter(static_cast<double>(outputBytes) / 1e6,
                         benchmark::Counter::kIsIterationInvariantRate);
}

// With --benchmark_repetitions=N the "min" row is the figure least disturbed by other work
// on the machine.
BENCHMARK(BM_CommandUnit)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });

}  // namespace
