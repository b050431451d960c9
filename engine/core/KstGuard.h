// The exception guard that every method of the tools runs its body in. The body keeps a
// 16-bit step number that it sets before each step (10, 20, 30 ...). When the body throws,
// the guard logs "KST EXCEPTION at " + unit + "." + method + "." + step + ": " + message
// with log kind 4, appends ": " + message to the result's message (when a result is given)
// and leaves that result a failure, and returns normally: no exception leaves the guard.
//
//   TKstMethodResult Result = smrUnexpectedError;
//   KstGuard(this, "TkstKstW", "OnInitialize", &Result, [&](TKstStep& Step) {
//     Step = 10;  ...
//     Step = 20;  ...
//     Result = smrOk;
//   });
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "KstMethodResult.h"

namespace kst {

class TvltKstBase;
using TKstStep = std::uint16_t;

// The text of the exception being handled ("Unknown exception" for one that is not a
// std::exception). Call only inside a catch block.
std::string KstCurrentExceptionMessage();
// The text of the guard's log line: "KST EXCEPTION at " + label + ": " + message.
std::string KstExceptionText(std::string_view label, std::string_view message);
// Updates the result as the guard does after an exception.
void KstGuardFailResult(std::string_view message, TKstMethodResult* result);
// Logs a guard's line with kind 4 through via's LogIt (a module, a manager; the process log
// when null); never throws.
void KstGuardLog(const TvltKstBase* via, const std::string& text);
// Logs the guard's line through via and updates result. Used by the guards below.
void KstGuardFailed(const TvltKstBase* via, std::string_view label, std::string_view message,
                    TKstMethodResult* result);

// The guard for code that logs through a channel of its own rather than a module's or a
// manager's log (a library driven by a command line as well as by a plugin): sink receives
// the log line, to be logged with kind 4. Returns true when the body ran to its end.
template <class Sink, class Body>
bool KstGuardTo(Sink&& sink, std::string_view unit, std::string_view method,
                TKstMethodResult* result, Body&& body) {
  static_assert(std::is_invocable_v<Body&, TKstStep&>, "the body takes the step number: (TKstStep&)");
  TKstStep step = 0;
  try {
    body(step);
    return true;
  } catch (...) {
    const std::string message = KstCurrentExceptionMessage();
    std::string label;
    label.reserve(unit.size() + method.size() + 8);
    label.append(unit).append(".").append(method).append(".").append(std::to_string(step));
    try {
      sink(KstExceptionText(label, message));
    } catch (...) {
      // nothing may leave the guard
    }
    KstGuardFailResult(message, result);
    return false;
  }
}

// Runs body(step) in the guard, logging through via; returns true when it ran to its end
// without an exception.
template <class Body>
bool KstGuard(const TvltKstBase* via, std::string_view unit, std::string_view method,
              TKstMethodResult* result, Body&& body) {
  return KstGuardTo([via](const std::string& text) { KstGuardLog(via, text); }, unit, method, result,
                    std::forward<Body>(body));
}

// The guard for operations that log without a step number: "KST EXCEPTION at " + label +
// ": " + message.
template <class Body>
bool KstGuardPlain(const TvltKstBase* via, std::string_view label, TKstMethodResult* result,
                   Body&& body) {
  static_assert(std::is_invocable_v<Body&>, "the body takes no arguments");
  try {
    body();
    return true;
  } catch (...) {
    KstGuardFailed(via, label, KstCurrentExceptionMessage(), result);
    return false;
  }
}

}  // namespace kst
