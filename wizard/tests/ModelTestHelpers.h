// Helpers shared by the model processor's tests: tables written as lists of lines, texts
// written with "\n" and compared with the CR LF line breaks the processor produces.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "KstStrings.h"
#include "vltModelProcessor.h"

namespace kst::test {

// "\n" to "\r\n" (an expected output written readably).
inline std::string Crlf(std::string_view s) { return StringReplaceAll(s, "\n", "\r\n"); }

inline void Fill(TStringList& list, std::initializer_list<std::string> lines) {
  list.Clear();
  for (const auto& l : lines) list.Add(l);
}

// Runs the processor over model text; fails the test on an error text. The same run is
// made once more on a copy of the tables, handing its result over in the smallest pieces
// it can: the pieces must make up the same text and leave the same tables.
inline std::string Process(TvltModelProcessor& p, std::string_view model) {
  p.Input.SetText(model);
  TvltModelProcessor q;
  q.Input = p.Input;
  q.Data = p.Data;
  q.DataText = p.DataText;
  q.DDir = p.DDir;
  q.WorkLimit = p.WorkLimit;
  q.PieceBytes = 1;
  std::string error;
  EXPECT_TRUE(p.Execute(error)) << error << "\nmodel:\n" << model;
  std::string pieces;
  const bool ok = q.Execute(error, [&](std::string_view piece) {
    pieces += piece;
    return true;
  });
  EXPECT_TRUE(ok) << error << "\nmodel:\n" << model;
  EXPECT_EQ(pieces, p.Output.Text()) << "handed over in pieces, model:\n" << model;
  EXPECT_EQ(q.Data.Text(), p.Data.Text()) << "handed over in pieces, model:\n" << model;
  EXPECT_EQ(q.DDir.Text(), p.DDir.Text()) << "handed over in pieces, model:\n" << model;
  return p.Output.Text();
}

// A Data table with commands and their parameters: each command is "Name" or
// "Name:param1,param2" (parameters of type Integer, the last one a receiver of Char when
// its name starts with "p").
inline void AddCommands(TStringList& data, std::initializer_list<std::string> commands) {
  data.Add("Command.Count=" + IntToStr(static_cast<int>(commands.size())));
  int i = 0;
  for (const auto& entry : commands) {
    const auto colon = entry.find(':');
    const std::string name = entry.substr(0, colon);
    const std::string c = "Command.#" + IntToStr(i) + ".";
    data.Add(c + "Name=" + name);
    data.Add(c + "EventName=" + name + "Command");
    data.Add(c + "Caption=&" + name);
    data.Add(c + "Hint=" + name + " the document");
    data.Add(c + "BitmapName=BMP_" + UpperCase(name));
    data.Add(c + "NullInAll=0");
    data.Add(c + "CheckPamType=1");
    data.Add(c + "CheckPamCount=1  ");
    data.Add(c + "PredefinedEvent=");
    if (colon != std::string::npos) {
      TStringList params;
      params.SetText(StringReplaceAll(entry.substr(colon + 1), ",", "\n"));
      data.Add(c + "Param.Count=" + IntToStr(params.Count()));
      for (int j = 0; j < params.Count(); ++j) {
        const std::string pj = c + "Param.#" + IntToStr(j) + ".";
        const bool receiver = params[j][0] == 'p';
        data.Add(pj + "Name=" + params[j]);
        data.Add(pj + "PascalType=" + (receiver ? "^Char" : "Integer"));
        data.Add(pj + "ConversionRoutine=" + (receiver ? "Var2Ptr" : "Var2Int"));
        data.Add(pj + "DeclarationRemarks=" + (receiver ? "// receiver for typed pointer param."
                                                         : "// param passed as value."));
        data.Add(pj + "RetrievalRemarks=" + (receiver ? "// sets the addr of typed pointer."
                                                       : "// obtains value passed in param."));
      }
    }
    ++i;
  }
}

// The switches the wizard always sets, all off unless named in `on`.
inline void AddSwitches(TStringList& ddir, std::initializer_list<std::string> on) {
  for (const char* name : {"ddModel", "ddCommands", "ddCustomClasses", "ddExpectedMsgs",
                           "ddSingleInstance", "ddDualMode", "ddCreateHost", "ddSafeBlocks",
                           "ddExceptionsInSMR", "ddZeeZee"}) {
    bool set = false;
    for (const auto& o : on) set = set || o == name;
    ddir.Add(std::string(name) + "=" + (set ? "1" : "0"));
  }
}

}  // namespace kst::test
