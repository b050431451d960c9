// The journal that the command-line upgrader keeps in the root folder between runs: the
// files one "apply" rewrote, so that a later "revert" or "clean-up" acts on exactly those.
#pragma once

#include <string>
#include <vector>

#include "Renovator_Upgrader.h"

namespace kst {

// The journal's file name; it starts with "." so that scans pass over it.
inline constexpr const char* kJournalName = ".renovator-journal";

std::string JournalPath(const std::string& rootFolder);

// Reads the journal of a root folder. Returns false with a message naming the file when
// it is missing or cannot be read.
bool LoadJournal(const std::string& rootFolder, std::vector<TAppliedFile>& files, std::string& err);
// Writes the entries not yet done (atomically); with none left the journal is deleted.
bool SaveJournal(const std::string& rootFolder, const std::vector<TAppliedFile>& files, std::string& err);

}  // namespace kst
