// Fuzz target of the file-information reader and the resource decoder: any bytes, read
// as a resource section and as a whole library file, must give a result (usually a
// failure) and never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "KstFileInfo.h"
#include "KstResources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  kst::TKstResources resources;
  std::string error;
  if (kst::DecodeResources(bytes, resources, error)) {
    // What decodes must encode back to a section that decodes the same.
    kst::TKstResources again;
    if (!kst::DecodeResources(kst::EncodeResources(resources), again, error) ||
        again.size() != resources.size())
      __builtin_trap();
  }

  kst::TvltFileInfo info;
  info.Options = {kst::io_AsPlugin};
  info.FileName = "fuzz.kst";
  const kst::TKstMethodResult r = info.AnalyseBytes(bytes);
  if (!r.Success && (info.HasForms || info.IsPlugin || !info.Resources.empty())) __builtin_trap();
  return 0;
}
