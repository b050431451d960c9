// What the project needs to know about an ELF file without loading it: its dynamic
// symbols, its DT_NEEDED libraries and the bytes of its resource section. Parsed with
// libelf from bytes in memory, so a truncated or corrupt file is a failed result, never a
// crash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kst {

struct TKstElfImage {
  bool sharedObject = false;                  // ET_DYN (libraries and position-independent programs)
  std::vector<std::string> needed;            // DT_NEEDED entries, in order
  std::string runPath;                        // DT_RUNPATH, else DT_RPATH
  std::vector<std::string> definedFunctions;  // global or weak functions the file defines
  bool hasResourceSection = false;
  std::string resourceSection;                // the raw bytes of ".kstres"

  bool Defines(std::string_view functionName) const;
  bool Needs(std::string_view libraryName) const;
};

// Parses an ELF image. On failure returns false and sets error to the reason (without the
// file name: the caller knows it).
bool ReadElfImage(std::string_view bytes, TKstElfImage& out, std::string& error);

}  // namespace kst
