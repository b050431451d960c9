// Records of one upgrader scan: the projects found, the files of each that need changes,
// the change kinds recorded on them, and the engine version table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kst {

// What a rule changed in a file. The order is the order in which the kinds are declared;
// a file lists each kind once, in the order it was first detected.
enum class TChange : std::uint8_t {
  chgPropAboutUpdated,
  chgPkgNamesUpdated,
  chgCompileWithPkgsTurnedOn,
  chgExtDirAsTheFirstOne,
  chgStdCallDismissed,
  chgPropErrorMsgSuppressed,
  chgEvOnBeforeLoadChanged,
  chgEvOnAfterUnloadChanged,
  chgIevRenamedDelphi5Dir,
  chgIevRenamedHostAppPath,
  chgUnitKSTruPinSuppressed,
  chgLoadPluginMustBeReviewed,
  chgPropAllowMixedSuppressed,
  chgKestrelLocaleChanged,
  chgManagerWhenDroppedIsInline,
  chgOldCreateOrderMustBeFalse,
  chgManEvOnAfterLoadRenamed,
  chgManEvOnAfterUnloadRenamed,
  chgManEvOnBeforeLoadRenamed,
  chgManEvOnBeforeUnloadRenamed,
};
constexpr int kChangeKindCount = 20;

// The text the report prints for a change kind.
const char* ChangeText(TChange c);

// Engine versions by ordinal: 0 is unknown, 19 the current one.
constexpr int kEngineVersionCount = 20;
const char* EngineVersionText(int ordinal);
// The ordinal whose text equals the first six characters of the version, else 0.
int EngineVersionOrdinal(std::string_view version);

// File kinds, numbered as the counter columns after Folders and Files.
enum class TFileKind : int { Project = 1, CompilerOptions = 2, ProjectOptions = 3, Unit = 4, Form = 5 };

// A file's text as lines, each with its own line break, so that a file written back keeps
// every byte that no rule touched: CR LF, LF or CR breaks and a missing final break stay as
// they were. Lines that a rule inserts take the break of the file's first line (CR LF when
// the file has none).
class TTextLines {
 public:
  TTextLines() = default;
  explicit TTextLines(std::string_view text) { SetText(text); }
  void SetText(std::string_view text);
  std::string Text() const;

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(static_cast<std::size_t>(i)).s; }
  void Put(int i, std::string s) { lines_.at(static_cast<std::size_t>(i)).s = std::move(s); }
  void Insert(int i, std::string s);
  void Delete(int i);
  void Exchange(int i, int j);

 private:
  struct Line {
    std::string s;
    std::string eol;
  };
  std::vector<Line> lines_;
  std::string newEol_ = "\r\n";
};

struct TUpgradeProject;

// One file of a qualifying project.
struct TUpgradeFile {
  std::string path;    // full path
  std::string name;    // file name
  std::string folder;  // with trailing "/"
  TFileKind kind = TFileKind::Project;
  int engineVersion = 0;
  // The text the rules work on: the file as loaded (a binary form converted to its text
  // form). Missing when the file could not be loaded.
  std::optional<std::string> oldText;
  // The file's bytes as found on disk when they differ from oldText (binary forms); the
  // backup keeps these, so that revert gives back exactly the file that was there.
  std::optional<std::string> diskBytes;
  // Set only when a rule changed something.
  std::optional<std::string> newText;
  TUpgradeProject* project = nullptr;
  bool changed = false;
  std::vector<TChange> changes;
  // Forms: the plugin module (or manager) found in it.
  std::string moduleName, moduleVersion, moduleDeepName;
  bool holdsModule = false;
  // Set by Apply when the new text was written (and its backup made).
  bool applied = false;

  const std::string& DiskBytes() const { return diskBytes ? *diskBytes : *oldText; }
};

// One qualifying project source and the files of it that need changes.
struct TUpgradeProject {
  std::string path, name, folder;
  int engineVersion = 0;
  std::vector<std::unique_ptr<TUpgradeFile>> files;
  // Units and their forms (the form is null when the unit has none).
  std::vector<std::pair<TUpgradeFile*, TUpgradeFile*>> units;
  bool changed = false;
};

// Appends the kind to the file's changes unless it is already there.
void AddChangeToFile(TUpgradeFile& file, TChange change);

}  // namespace kst
