// What the files of the upgrader share and nobody else needs: the unit name of its log
// lines, its exception guard and a few helpers for paths and counters.
#pragma once

#include <string>

#include "KstFiles.h"
#include "KstGuard.h"
#include "Renovator_Upgrader.h"

namespace kst {

namespace upgrader {

inline constexpr const char* kUnit = "Renovator_MainPane";

// The reason part of an error text "<path>: <reason>".
inline std::string ReasonOf(const std::string& err, const std::string& path) {
  const std::string prefix = path + ": ";
  return err.compare(0, prefix.size(), prefix) == 0 ? err.substr(prefix.size()) : err;
}

inline int ColumnOfKind(TFileKind kind) { return static_cast<int>(kind) + 1; }

// The temporary names of a file's new text and of a copied backup. They begin with "." so
// that scans pass over them, and are fixed, so that a later run finds the leftovers of one
// that was killed.
inline std::string TempNewName(const std::string& path) {
  return ExtractFilePath(path) + "." + ExtractFileName(path) + ".renovator-new";
}
inline std::string TempBackupName(const std::string& path) {
  return ExtractFilePath(path) + "." + ExtractFileName(path) + ".renovator-backup";
}

}  // namespace upgrader

template <class Fn>
bool TRenovator::Guarded(const char* method, Fn&& fn) {
  return KstGuardTo([this](const std::string& line) { log_.LogIt(line, 4); }, upgrader::kUnit, method, nullptr, fn);
}

}  // namespace kst
