// TvltFileInfo, the file-information reader: analyses a compiled library (or program)
// without loading it. From the ELF headers it tells whether the file is a plugin library
// (it exports RegisterKestrel) and whether it was built with the engine library (the
// engine is among its DT_NEEDED libraries); from the resource section it reads the version
// resource, the form resources, icons and named bitmaps; and from the plugin module's own
// form resource it reads the module's published values (PluginInfo). Nothing of the file
// runs: a truncated or corrupt file is a failed result, never a crash.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KstMethodResult.h"
#include "KstResources.h"
#include "KstStrings.h"

namespace kst {

struct TFormObject;

enum TvltInfoOption {
  io_AsPlugin,  // read the file as a plugin library: find the module's form and its values
};
using TvltInfoOptions = std::set<TvltInfoOption>;

// One form resource: its class and object name and its text as the form writer lays it
// out. Binary holds the resource's bytes (the binary form).
struct TvltBorDfm {
  std::string ClassName;
  std::string ObjectName;
  std::string Text;
  std::string Binary;
};
using TvltBorDfms = std::vector<TvltBorDfm>;

// The form resources of a file, in resource order.
class TvltAsBorFile {
 public:
  TvltBorDfms Dfms;
  int Count() const { return static_cast<int>(Dfms.size()); }
  const TvltBorDfm& operator[](int i) const { return Dfms.at(static_cast<std::size_t>(i)); }
  // The first form of this class (exact, case-sensitive) or of this object name (ignoring
  // case), or nullptr.
  const TvltBorDfm* FindClass(std::string_view className) const;
  const TvltBorDfm* FindObject(std::string_view objectName) const;
  void Clear() { Dfms.clear(); }
};

// An image resource (icon or named bitmap) with the size read from its header; Width and
// Height are 0 when the header cannot be read. Format is "PNG", "ICO" or "BMP".
struct TvltImage {
  std::string Name;
  std::string Format;
  int Width = 0;
  int Height = 0;
  std::string Data;  // the image file's bytes
};

// A command parameter: its name and its type number (0 Integer ... 16 Int64, the numbering
// the Commands page and generation use), read from the ParamType identifier.
struct TvltCommandParam {
  std::string Name;
  int Type = 0;
  std::string TypeName;  // the identifier as stored, e.g. "ptAnsiString"
};
using TvltCommandParams = std::vector<TvltCommandParam>;

struct TvltCommand {
  std::string Name;
  std::string Caption;
  std::string Hint;
  std::string Event;  // the name of the command's OnCommand handler
  TvltImage Bitmap;   // empty Data when the command has none
  bool CheckParamType = false;
  bool CheckParamCount = false;
  bool AllowNullInAllParams = false;
  TvltCommandParams Params;
};
using TvltCommands = std::vector<TvltCommand>;

struct TvltExtraInfo {
  int Allocation = 0;          // 0 paUndefined, 1 paResident, 2 paTransient, 3 paMixed
  std::string AllocationName;  // the identifier, "paTransient"
  std::string StartupCommand;
  TStringList StrPairs;        // Name=Value lines ("App.Group=Project Tools")
};

// The plugin module's published values, as its form resource holds them; values the form
// does not store keep the engine's defaults.
struct TvltPluginInfo {
  std::string FileName;     // the analysed file: the file to load
  std::string ModuleName;   // the module's object name ("kstKstW")
  std::string ModuleClass;  // its class ("TkstKstW")
  std::string About;
  std::string Author;
  std::string Copyright;
  std::string Version;
  std::string DeepName;
  std::string Description;
  bool IsKestrelLibProvider = false;
  int MaxInstances = 1;
  TvltExtraInfo ExtraInfo;
  TStringList ExpectedMessages;
  TvltCommands Commands;
};

// The parameter type numbering: 0 for "ptInteger" (or "Integer") ... 16 for "ptInt64";
// -1 for an unknown name. Names compare ignoring case.
int ParamTypeNumber(std::string_view name);
// "ptInteger" ... "ptInt64"; "" outside 0..16.
std::string ParamTypeName(int number);

// The size of a PNG, an ICO (its first image) or a BMP held in bytes; false when the header
// cannot be read. A BMP may come as a form's bitmap data (its size in front).
bool ReadImageHeader(std::string_view data, std::string& format, int& width, int& height);

class TvltCustomFileInfo {
 public:
  TvltCustomFileInfo() = default;
  TvltCustomFileInfo(const TvltCustomFileInfo&) = default;
  TvltCustomFileInfo& operator=(const TvltCustomFileInfo&) = default;
  virtual ~TvltCustomFileInfo() = default;

  // Settings. PathToPEInfoLib names the folder of the reader's support files; this reader
  // parses the file itself and needs none there, the setting is kept for its callers.
  std::string PathToPEInfoLib;
  TvltInfoOptions Options;
  std::string FileName;

  // Empties the results and FileName; the settings PathToPEInfoLib and Options stay.
  void Clear();
  // Analyses FileName. On failure the results stay empty and the message names the file
  // and the reason.
  TKstMethodResult Analyse();
  // Analyses the bytes of a file (FileName only names it in messages and PluginInfo).
  TKstMethodResult AnalyseBytes(std::string_view bytes);

  // Results.
  bool Analysed = false;          // the last analysis succeeded
  bool IsElfLibrary = false;      // a shared object (not a plain program)
  bool IsPlugin = false;          // exports RegisterKestrel
  bool BuiltWithEngine = false;   // links the engine library (run-time packages)
  bool HasVersionInfo = false;
  bool HasForms = false;
  bool HasPluginInfo = false;     // the plugin module's form was found (io_AsPlugin)
  TStringList VersionInfo;        // Name=Value lines of the version resource
  TvltAsBorFile AsBorFile;        // the form resources
  TvltPluginInfo PluginInfo;      // with io_AsPlugin
  std::vector<TvltImage> Icons;   // in resource order
  std::vector<TvltImage> Bitmaps; // named bitmaps, in resource order
  std::vector<std::string> NeededLibraries;
  TKstResources Resources;        // every resource, raw

  // A value of the version resource ("FileVersion"), or "".
  std::string VersionValue(std::string_view name) const;
  const TvltImage* FindBitmap(std::string_view name) const;  // ignoring case

 private:
  void ClearResults();
  bool ReadForms(std::vector<TFormObject>& roots, std::string& error);
  bool ReadPluginInfo(const std::vector<TFormObject>& roots, std::string& error);
};

class TvltFileInfo : public TvltCustomFileInfo {};

// The file name of the engine library, as a library built with it lists it in DT_NEEDED.
inline constexpr const char* EngineLibraryName = "libkstengine.so";

}  // namespace kst
