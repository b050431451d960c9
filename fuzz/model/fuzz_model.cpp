// Fuzz target of the model processor: the input is a model text, run twice (the tables
// carry loop indexes, counters and DEFINEs from one run into the next) against tables
// like those the wizard fills, with small lists so that every input runs quickly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KstStrings.h"
#include "vltModelProcessor.h"

namespace {

void FillTables(kst::TvltModelProcessor& p, std::uint8_t switches) {
  for (const char* line :
       {"Command.Count=3", "Command.#0.Name=Open", "Command.#0.EventName=OpenCommand",
        "Command.#0.Hint=Opens\r\na file", "Command.#0.CheckPamCount=1  ",
        "Command.#0.PredefinedEvent=", "Command.#0.Param.Count=2",
        "Command.#0.Param.#0.Name=FileName", "Command.#0.Param.#0.PascalType=AnsiString",
        "Command.#0.Param.#0.ConversionRoutine=Var2Str", "Command.#0.Param.#1.Name=Mode",
        "Command.#0.Param.#1.PascalType=^Integer", "Command.#0.Param.#1.ConversionRoutine=Var2Ptr",
        "Command.#1.Name=About", "Command.#1.PredefinedEvent=peAbout", "Command.#2.Name=Save",
        "Command.#2.Param.Count=1", "Command.#2.Param.#0.Name=Force",
        "CustomClass.Count=2", "CustomClass.#0.Name=Grid", "CustomClass.#0.BaseUnit=Classes",
        "CustomClass.#0.HoldsPluginAlias=1", "CustomClass.#1.Name=Chart",
        "CustomClass.#1.BaseUnit=vltCharts", "ExpectedMsg.Count=1", "ExpectedMsg.#0.MsgID=MSG_X",
        "Self.Count=2", "oo_Value=v"})
    p.Data.Add(line);
  int bit = 0;
  for (const char* name : {"ddModel", "ddCommands", "ddCustomClasses", "ddExpectedMsgs",
                           "ddSafeBlocks", "ddZeeZee", "dd_Own", "dv_Own"})
    p.DDir.Add(std::string(name) + ((switches >> bit++) & 1 ? "=1" : "=0"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  kst::TvltModelProcessor p;
  p.WorkLimit = 4 << 20;
  FillTables(p, data[0]);
  p.Input.SetText(text);
  (void)kst::TvltModelProcessor::BalanceWarnings(p.Input.Text());
  // The same run on a sorted Data table, which the processor reads through the list's own
  // lookups rather than its index: with no duplicate names the results must agree.
  kst::TvltModelProcessor sorted;
  sorted.WorkLimit = p.WorkLimit;
  sorted.Data.SetSorted(true);
  sorted.Data.Duplicates = kst::TDuplicates::dupAccept;
  FillTables(sorted, data[0]);
  sorted.Input.SetText(text);
  for (int run = 0; run < 2; ++run) {
    std::string error, sortedError;
    const bool ok = p.Execute(error);
    if (sorted.Execute(sortedError) != ok || sortedError != error ||
        sorted.Output.Text() != p.Output.Text() || sorted.DDir.Text() != p.DDir.Text())
      std::abort();
    kst::TStringList data1 = p.Data;
    data1.Sort();
    kst::TStringList data2 = sorted.Data;
    data2.Sort();
    if (data1.Text() != data2.Text()) std::abort();
    // Success and an error text go together; on an error nothing is produced.
    if (ok != error.empty() || (!ok && p.Output.Count() != 0)) std::abort();
    // Text without constructs or placeholders passes through line by line.
    if (ok && text.find('{') == std::string::npos &&
        kst::TvltModelProcessor::TranslatePlaceholders(text) == text) {
      kst::TStringList expected;
      expected.SetText(text);
      if (p.Output.Text() != expected.Text()) std::abort();
    }
  }
  return 0;
}
