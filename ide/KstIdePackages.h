// Design-time packages: shared libraries that the IDE loads at start and whose exported
// registration procedure ("Register", a C function without arguments) it calls. What a
// package registers belongs to it and goes when it is unloaded. A package may also export
// "KstIdePackageVersions" (a C function returning the IDE version characters it is built for,
// "5" or "67"); the IDE then loads it only when it runs as one of those versions.
#pragma once

#include <string>
#include <vector>

#include "KstLog.h"

namespace kst::ide {

// The settings section that lists the packages: key = library path (path variables are
// expanded; a relative path is taken from the settings file's folder), value = description.
inline constexpr const char* KnownPackagesSection = "Known Packages";

struct TIdePackage {
  int Id = 0;
  std::string Path;
  std::string Description;
  void* Handle = nullptr;
};

class TIdePackages {
 public:
  TIdePackages() = default;
  ~TIdePackages();  // unloads every package, the last loaded first
  TIdePackages(const TIdePackages&) = delete;
  TIdePackages& operator=(const TIdePackages&) = delete;

  // Loads every package the settings file lists, in file order. A package that cannot be
  // loaded is logged (kind 4) to log and skipped. Returns how many were loaded.
  int LoadFromSettings(const std::string& settingsFile, TLog& log);
  // Loads one package and calls its Register; false with the reason on failure (nothing of
  // the package stays loaded then).
  bool LoadPackage(const std::string& path, const std::string& description, std::string& error);
  void UnloadAll();

  const std::vector<TIdePackage>& Packages() const { return packages_; }

 private:
  std::vector<TIdePackage> packages_;
  int nextId_ = 1;
};

}  // namespace kst::ide
