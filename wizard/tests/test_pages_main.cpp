// The page tests' program: one application object that lives for the whole run and goes
// before the program ends, while the library's own globals (the keyboard that the typed
// keys came from, the windows' surfaces) still exist to be torn down with it.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
