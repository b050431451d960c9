// The engine log: dated lines, each with its kind, kept in memory and, when switched on,
// appended to a dump file. Kinds used by number across the tool set: 3 data problems,
// 4 exceptions and refusals, 7 informational traces.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "KstComponents.h"

namespace kst {

enum TLogKind : std::uint8_t {
  lkAction = 0,     // loads, unloads and other engine actions
  lkWarning = 1,
  lkError = 2,
  lkData = 3,       // data problems
  lkException = 4,  // exceptions and refusals
  lkCommand = 5,    // commands passed to plugins
  lkMessage = 6,    // messages passed to plugins
  lkTrace = 7,      // informational traces
  lkUser = 8,
};
using TLogKinds = TSet<TLogKind>;
const TEnumInfo& LogKindType();
// "Action", "Warning", ... "User"; "Kind<n>" for a number outside the table.
std::string LogKindName(TLogKind kind);
inline constexpr TLogKinds AllLogKinds =
    TLogKinds::FromBits((std::uint64_t{1} << (lkUser + 1)) - 1);

struct TLogEntry {
  std::chrono::system_clock::time_point Time;
  TLogKind Kind = lkTrace;
  std::string Text;
  std::string Line;  // as written to the dump file, without the line break
};

class TLog : public TPersistent {
  KST_CLASS(TLog)
 public:
  // The dump file; it may hold path variables ("%PluginsPath%/D7 IDE.log"). A relative
  // name lives in the logs folder (%PluginsPath%); empty means the program's name + ".log"
  // there.
  std::string DumpFile;
  bool DumpOn = false;
  TLogKinds ItemsToLog = AllLogKinds;

  // Records an entry of a kind in ItemsToLog; appends its line to the dump file when DumpOn.
  // Never throws: a dump file that cannot be written is reported in LastError.
  void LogIt(std::string_view text, TLogKind kind);

  std::string DumpFilePath() const;  // expanded, absolute
  // "2025-01-31 17:05:09.042 [4 Exception] text"
  static std::string FormatLine(std::chrono::system_clock::time_point time, TLogKind kind,
                                std::string_view text);

  // The latest entries, oldest first, at most MaxEntries of them.
  const std::deque<TLogEntry>& Entries() const { return entries_; }
  std::size_t MaxEntries = 1000;
  void ClearEntries() { entries_.clear(); }
  // Called for every entry recorded (for hosts that show the log).
  std::function<void(const TLogEntry&)> OnEntry;
  std::string LastError;

 private:
  std::deque<TLogEntry> entries_;
};

// The log of the process, used where no manager is at hand (a module not loaded by a
// manager, code outside any plugin). Exceptions and errors recorded there are also echoed
// to standard error, so that they cannot pass unnoticed.
TLog& KstProcessLog();

}  // namespace kst
