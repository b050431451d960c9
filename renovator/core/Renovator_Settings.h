// The upgrader's settings: its INI file, named like its library with the extension ".ini",
// section "MainPane".
#pragma once

#include <string>

namespace kst {

struct TRenovatorSettings {
  std::string rootFolder;                 // "RootFolder"
  bool subdirs = false;                   // "Subdirs"
  bool loadPluginMustBeReviewed = false;  // "chgLoadPluginMustBeReviewed"

  // A missing key reads as empty text or unchecked; only the exact text "1" checks.
  // Throws std::runtime_error naming the file when it exists but cannot be read.
  static TRenovatorSettings Load(const std::string& iniPath);
  // Throws std::runtime_error naming the file when it cannot be written.
  void Save(const std::string& iniPath) const;
};

}  // namespace kst
