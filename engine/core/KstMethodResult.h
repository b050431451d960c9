// The result record of every plugin event, engine call and most operations of the tools:
// a success flag and a message. Handlers start from smrUnexpectedError and end with smrOk.
#pragma once

#include <string>
#include <string_view>

namespace kst {

struct TKstMethodResult {
  bool Success = false;
  std::string Message;

  TKstMethodResult() = default;
  TKstMethodResult(bool success, std::string message)
      : Success(success), Message(std::move(message)) {}

  // A failure carrying msg.
  static TKstMethodResult Fail(std::string msg) { return {false, std::move(msg)}; }

  bool operator==(const TKstMethodResult&) const = default;
};

// Success with an empty message.
extern const TKstMethodResult smrOk;
// Failure with the message "Unexpected error"; a handler that never reaches its end leaves
// this behind.
extern const TKstMethodResult smrUnexpectedError;

}  // namespace kst
