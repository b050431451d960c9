// The one QApplication of a widget test program, on the offscreen platform so that no
// display is needed.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace kst {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "kst-widget-test";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  return app;
}

}  // namespace kst
