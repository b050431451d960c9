// A program built with its resources (kst_resource_program): it prints what it finds in
// its own file, one "TYPE NAME size" line per resource, as a host reads its own forms.
#include <cstdio>
#include <string>

#include "KstResources.h"

namespace {
void Here() {}
}  // namespace

int main() {
  kst::TKstResources res;
  std::string error, path;
  if (!kst::ReadModuleResources(reinterpret_cast<const void*>(&Here), res, error, &path)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  for (const kst::TKstResource& r : res)
    std::printf("%s %s %zu\n", r.type.c_str(), r.name.c_str(), r.data.size());
  return 0;
}
