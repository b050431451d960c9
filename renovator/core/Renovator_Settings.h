// The upgrader's settings: its INI file, named like its library with the extension ".ini",
// section "MainPane".
#pragma once

#include <string>

#include "KstMethodResult.h"

namespace kst {

struct TRenovatorSettings {
  std::string rootFolder;                 // "RootFolder"
  bool subdirs = false;                   // "Subdirs"
  bool loadPluginMustBeReviewed = false;  // "chgLoadPluginMustBeReviewed"

  // Reads the settings into settings. A missing file or key reads as empty text or
  // unchecked; only the exact text "1" checks. A file that exists but cannot be read fails
  // with a message naming it, and settings stay as they were.
  static TKstMethodResult Read(const std::string& iniPath, TRenovatorSettings& settings);
  // Writes the three keys; other sections and keys of the file stay. A file that cannot be
  // written fails with a message naming it.
  TKstMethodResult Write(const std::string& iniPath) const;

  // For callers that go on with the defaults when the file cannot be read: the settings
  // read, else the defaults, with the reason in advice (when given).
  static TRenovatorSettings Load(const std::string& iniPath, std::string* advice = nullptr);
  // Write, as bool + advice.
  bool Save(const std::string& iniPath, std::string* advice = nullptr) const;
};

}  // namespace kst
