/*
 * Reads the installation's system-class catalog. LoadSysClasses lists the entries of the root
 * folder, keeps only folders whose name does not begin with "." or "[", and hands each one to
 * ReadSysClass. ReadSysClass finds the folder's description through FindInfoFile, trying the exact
 * path first and then a case-insensitive match, and fills a TSysClassEntry, falling back to its
 * defaults for whatever cannot be read. Read problems are collected as lines instead of stopping
 * the load, and the result is sorted by class name ignoring case.
 */
#include "KstW_SysClasses.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstVars.h"

namespace kst {

namespace {
const char* const kInfoPath = "INFO/[Class].ini";
const char* const kSection = "Main";

// The description file of a class folder, found ignoring case; "" when there is none.
std::string FindInfoFile(const std::string& Folder) {
  const std::string exact = IncludeTrailingPathDelimiter(Folder) + kInfoPath;
  if (FileExists(exact)) return exact;
  const std::string found = FindPathIgnoringCase(exact);
  // The case-insensitive match still has to be a file, so a folder that happens to carry the
  // description's name is not taken.
  return !found.empty() && FileExists(found) ? found : std::string();
}
}  // namespace

std::string SysClassesFolder() { return ExcludeTrailingPathDelimiter(ExpandIEV("%WizardDxPath%/Classes")); }

TSysClassEntry ReadSysClass(const std::string& Folder, const std::string& Name, std::string& Problem) {
  Problem.clear();
  TSysClassEntry e;
  e.ClassName = Name;
  const std::string file = FindInfoFile(Folder);
  // A missing description is not a problem: Problem stays empty, so LoadSysClasses reports nothing
  // for this class.
  if (file.empty()) return e;  // no description: the defaults
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    Problem = file + ": " + ec.message();
    return e;
  }
  // The size is checked before parsing. A file of exactly MaxSysClassIniSize bytes is still read.
  if (size > static_cast<std::uintmax_t>(MaxSysClassIniSize)) {
    Problem = file + ": the file is too large to be a class description (" + std::to_string(size) + " bytes)";
    return e;
  }
  try {
    const TIniFile ini(file);
    e.Author = ini.ReadString(kSection, "Author");
    e.Description = ini.ReadString(kSection, "Description");
    e.BaseClass = ini.ReadString(kSection, "BaseClass", e.BaseClass);
    e.BaseUnit = ini.ReadString(kSection, "BaseUnit", e.BaseUnit);
    // Only the exact text "1" sets the flag; any other text, including an empty value, leaves it
    // false.
    e.HoldsPluginAlias = ini.ReadString(kSection, "HoldsPluginAlias") == "1";
    // A blank prefix would propose names such as "1", which no check lets pass.
    if (const std::string prefix = ini.ReadString(kSection, "Prefix"); !Trim(prefix).empty()) e.Prefix = prefix;
    // For v from 0 to 3 this reads the keys Packages.D5 through Packages.D8 into Packages[0]
    // through Packages[3].
    for (int v = 0; v < 4; ++v) e.Packages[v] = ini.ReadString(kSection, "Packages.D" + std::to_string(5 + v));
  } catch (const std::exception& ex) {
    Problem = ex.what();
    // A failure partway through could leave some fields already read. Resetting to a fresh default
    // entry discards them, and the name is then restored.
    const TSysClassEntry defaults;
    e = defaults;
    e.ClassName = Name;
  }
  return e;
}

std::vector<TSysClassEntry> LoadSysClasses(const std::string& Root, const std::function<void()>& PerEntry,
                                           std::vector<std::string>* Problems) {
  std::vector<TSysClassEntry> out;
  std::vector<TDirEntry> entries;
  if (!ReadDirectory(Root, entries)) return out;  // no catalog folder: no classes
  for (const TDirEntry& d : entries) {
    // This runs before the filter below, so skipped entries count as well.
    if (PerEntry) PerEntry();
    if (!d.isDir || d.name.empty() || d.name[0] == '.' || d.name[0] == '[') continue;
    std::string problem;
    out.push_back(ReadSysClass(IncludeTrailingPathDelimiter(Root) + d.name, d.name, problem));
    if (!problem.empty() && Problems) Problems->push_back(problem);
  }
  // The sort is stable, so names that are equal ignoring case keep their directory order.
  std::stable_sort(out.begin(), out.end(), [](const TSysClassEntry& a, const TSysClassEntry& b) {
    return AnsiCompareText(a.ClassName, b.ClassName) < 0;
  });
  return out;
}

}  // namespace kst
