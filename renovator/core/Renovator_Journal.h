// The journal that the upgrader keeps in the root folder: what "apply" is about to rewrite,
// written and flushed before the first file is touched, and how far it got, so that a later
// "revert" or "clean-up" acts on exactly those files even when the run was killed.
//
//   # Kestrel renovator journal 2: files rewritten by "renovator apply"
//   run 1765587600
//   4 0123456789ABCDEF FEDCBA9876543210 Units/Main.pas     kind, original, written, path
//   backed-up                                              every backup of the run is durable
//   end                                                    the run ended; its files are durable
//
// Paths are relative to the root folder; only files outside it that the user allowed are
// absolute. A journal arrives with any copied or shared tree, so nothing in it is trusted:
// a line that is cut short, holds control bytes, climbs out with "..", or names an outside
// file without that permission is refused and never acted on.
#pragma once

#include <string>
#include <vector>

#include "Renovator_Upgrader.h"

namespace kst {

// The journal's file name; it starts with "." so that scans pass over it.
inline constexpr const char* kJournalName = ".renovator-journal";

std::string JournalPath(const std::string& rootFolder);

struct TJournal {
  // The entries, a later entry of the same file replacing an earlier one. Paths are the
  // root folder (as given to LoadJournal) joined with the entry's path.
  std::vector<TAppliedFile> files;
  // One message per refused line: "<journal>: line N <reason>; refused".
  std::vector<std::string> refused;
  // Refused lines that were whole, written back as they were so that nothing the user
  // might still need (an outside file's entry) is forgotten.
  std::vector<std::string> keptLines;
  // Runs that stopped before all their files were replaced (killed, full disk).
  int interruptedRuns = 0;
};

// Reads the journal of a root folder. Returns false with a message naming the file when
// it is missing, is not a plain file, or cannot be read; a bad line is refused, not fatal.
// allowOutside accepts absolute paths of files outside the root.
bool LoadJournal(const std::string& rootFolder, TJournal& journal, std::string& err, bool allowOutside = false);
// Rewrites the journal with the entries not yet done and the kept lines, durably; with
// nothing left the journal is deleted.
bool SaveJournal(const std::string& rootFolder, const TJournal& journal, std::string& err);
// The journal line of one entry (without its line break).
std::string JournalEntryLine(const std::string& rootFolder, const TAppliedFile& file);

// Appends to the journal of a root folder; each piece is on disk when Append returns, or
// not in the journal at all.
class TJournalWriter {
 public:
  TJournalWriter() = default;
  ~TJournalWriter();
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;
  bool Open(const std::string& rootFolder, std::string& err);
  bool Append(const std::string& text, std::string& err);

 private:
  std::string path_, folder_;
  int fd_ = -1;
  bool created_ = false;
};

}  // namespace kst
