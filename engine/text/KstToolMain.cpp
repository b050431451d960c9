#include "KstToolMain.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

namespace kst {

int RunToolMain(const char* tool, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool);
  } catch (const std::length_error&) {
    // A string or vector asked to grow past what it can address: memory, in effect.
    std::fprintf(stderr, "%s: out of memory\n", tool);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unexpected failure\n", tool);
  }
  return 1;
}

}  // namespace kst
