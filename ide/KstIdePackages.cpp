/*
 * Loads design-time packages as shared libraries and ties what each one registers to it.
 * LoadFromSettings reads the package list from the settings file and hands each path to
 * LoadPackage. LoadPackage opens the library, refuses duplicates and wrong IDE versions, then runs
 * Register between the registry's BeginPackage and EndPackage so the registrations carry the
 * package's id. A failed Register removes that id's registrations and closes the library, and
 * UnloadAll does the same for every package, newest first.
 */
#include "KstIdePackages.h"

#include <dlfcn.h>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstIde.h"
#include "KstIdeRegistry.h"
#include "KstIniFile.h"
#include "KstVars.h"

namespace kst::ide {

TIdePackages::~TIdePackages() { UnloadAll(); }

int TIdePackages::LoadFromSettings(const std::string& settingsFile, TLog& log) {
  TStringList lines;
  TIniFile(settingsFile).ReadSectionValues(KnownPackagesSection, lines);
  const std::string base = ExtractFilePath(settingsFile);
  int loaded = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string key = Trim(lines.Names(i));
    if (key.empty()) continue;
    std::string path = ExpandIEVPath(key);
    // A relative key is joined to the settings file's folder, so packages listed next to the
    // settings file load wherever the program runs from.
    if (!path.empty() && path[0] != '/') path = base + path;
    std::string error;
    if (LoadPackage(path, Trim(lines.ValueFromIndex(i)), error)) {
      ++loaded;
      log.LogIt("Design-time package \"" + path + "\" loaded.", lkTrace);
    } else {
      log.LogIt("Design-time package \"" + path + "\" skipped: " + error, lkException);
    }
  }
  return loaded;
}

bool TIdePackages::LoadPackage(const std::string& path, const std::string& description,
                               std::string& error) {
  if (!FileExists(path)) {
    error = "the file does not exist";
    return false;
  }
  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    error = std::string("it cannot be loaded as a library: ") + (e ? e : "unknown error");
    return false;
  }
  // dlopen of a library that is already open returns the same handle and raises its count, so this
  // dlclose only drops the extra count.
  for (const TIdePackage& p : packages_)
    if (p.Handle == handle) {
      ::dlclose(handle);
      error = "the package is loaded already";
      return false;
    }
  // A package built for other IDE versions is not for this one (the IDE would not load it).
  using TVersions = const char* (*)();
  if (auto versions = reinterpret_cast<TVersions>(::dlsym(handle, "KstIdePackageVersions"))) {
    // A null result counts as an empty list, which matches no version, so the package is refused.
    const std::string list = versions() ? versions() : "";
    if (list.find(IdeVersionChar()) == std::string::npos) {
      ::dlclose(handle);
      std::string names;
      // A list "67" becomes "6 or 7".
      for (char c : list) names += (names.empty() ? "" : " or ") + std::string(1, c);
      error = "it is built for IDE version " + names + ", not for version " + std::string(1, IdeVersionChar());
      return false;
    }
  }
  using TRegister = void (*)();
  auto reg = reinterpret_cast<TRegister>(::dlsym(handle, "Register"));
  if (!reg) {
    ::dlclose(handle);
    error = "the library exports no Register procedure";
    return false;
  }
  // Ids start at 1 because 0 tags registrations made outside any package, which RemovePackage
  // ignores.
  const int id = nextId_++;
  TIdeRegistry& registry = TIdeRegistry::Instance();
  registry.BeginPackage(id);
  std::string failure;
  try {
    reg();
  } catch (...) {
    failure = KstCurrentExceptionMessage();
  }
  // Runs whether or not Register threw, so nothing registered later is tagged with this id.
  registry.EndPackage();
  if (!failure.empty()) {
    registry.RemovePackage(id);
    ::dlclose(handle);
    error = "its Register failed: " + failure;
    return false;
  }
  packages_.push_back({id, path, description, handle});
  return true;
}

void TIdePackages::UnloadAll() {
  while (!packages_.empty()) {
    // Copied before the pop because the entry is still needed for its id and handle.
    TIdePackage p = packages_.back();
    packages_.pop_back();
    TIdeRegistry::Instance().RemovePackage(p.Id);
    ::dlclose(p.Handle);
  }
}

}  // namespace kst::ide
