// INI files with the Windows profile semantics: section and key names ignore case and
// the first match wins, values are trimmed (and a pair of enclosing quotes dropped),
// ";" starts a comment line, sections read as Name=Value lines in file order. A UTF-8 byte
// order mark in front of the file (an editor on Windows may put one there) is not part of
// the first section's header, and stays in front of the file. Writing a
// value changes only its own line and keeps the rest of the file byte for byte; every
// change is saved through a temporary file renamed over the old one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KstStrings.h"

namespace kst {

class TIniFile {
 public:
  // Reads the file; a missing file reads as empty. Throws std::runtime_error naming the
  // file when it exists but cannot be read.
  explicit TIniFile(std::string fileName);
  // Parses text in memory (nothing is written until SaveAs).
  static TIniFile FromText(std::string_view text);

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def = {}) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void ReadSection(std::string_view section, TStringList& keys) const;        // key names
  void ReadSectionValues(std::string_view section, TStringList& lines) const;  // Name=Value
  void ReadSections(TStringList& names) const;

  // Changes. With AutoSave on (the default) each change is written to disk at once, as
  // the platform's profile functions do; otherwise call UpdateFile. Saving throws
  // std::runtime_error naming the file on failure.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);
  bool AutoSave = true;
  void UpdateFile() const;
  void SaveAs(const std::string& fileName) const;

  // The whole file as it would be written.
  std::string Text() const;

 private:
  TIniFile() = default;
  struct Line {
    std::string text;
    std::string eol;  // "\r\n", "\n", "\r" or "" for a last line without a break
  };
  void Parse(std::string_view bytes);
  int FindSection(std::string_view section) const;  // index of header line or -1
  int SectionEnd(int header) const;                  // index after the section's last line
  int FindKey(int header, std::string_view key) const;
  void Changed();
  void AppendLine(std::string text);

  std::string fileName_;
  std::string bom_;  // a UTF-8 byte order mark in front of the first line, kept on writing
  std::vector<Line> lines_;
};

// Splits an INI line into key and value the way the profile functions do; returns false
// for blank lines, comments, section headers and lines without "=".
bool ParseIniKeyLine(std::string_view line, std::string& key, std::string& value);

}  // namespace kst
