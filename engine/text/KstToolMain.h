// The outermost frame of a command-line tool's main.
#pragma once

#include <functional>

namespace kst {

// Runs the body of a tool's main. Whatever it throws ends in one line on standard error,
// "<tool>: out of memory" or "<tool>: <what happened>", and exit status 1: a tool never
// aborts on an exception, whatever input it was given.
int RunToolMain(const char* tool, const std::function<int()>& body);

}  // namespace kst
