// A view and a log that drop everything: the benchmarks time the upgrader's work, not
// the printing of its report.
#pragma once

#include <string>

#include "Renovator_Upgrader.h"

namespace kst {

class TQuietView : public IRenovatorView {
 public:
  void ShowDoing(const std::string&) override {}
  void ShowMsg(const std::string&) override {}
  void AddLine(const std::string&) override {}
  void ShowError(const std::string&) override {}
};

class TQuietLog : public IRenovatorLog {
 public:
  void LogIt(const std::string&, int) override {}
  std::string YesNo(bool v) override { return v ? "Yes" : "No"; }
};

}  // namespace kst
