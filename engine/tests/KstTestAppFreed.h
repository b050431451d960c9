// The one QApplication of a widget test program, on the offscreen platform, for programs
// that load plugins or press keys: it is freed when the tests end, before the program's exit
// handlers take Qt's own globals (the input devices key presses make) away, which a
// function-local static would outlive.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace kst::test {

inline QApplication* freedTestApp = nullptr;

// Made on the first call; `programName` is the application's name (its argv[0]).
inline QApplication& FreedTestApp(const char* programName) {
  static int argc = 1;
  static std::string name;
  static char* argv[] = {nullptr, nullptr};
  if (!freedTestApp) {
    name = programName;
    argv[0] = name.data();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    freedTestApp = new QApplication(argc, argv);
  }
  return *freedTestApp;
}

class TFreeTestAppAtEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    delete freedTestApp;
    freedTestApp = nullptr;
  }
};
inline ::testing::Environment* const freeTestAppAtEnd =
    ::testing::AddGlobalTestEnvironment(new TFreeTestAppAtEnd);

}  // namespace kst::test
