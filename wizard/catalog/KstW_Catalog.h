// The template and model catalog without its window: the records of the templates and
// models found on disk, the scan that finds them, their validation (a model's compiled
// plugin is analysed without running it, then loaded through a plugin manager and its
// model component found), the reading and the atomic rewriting of Template.ini, and the
// helpers the pages and the generator use (PackList, UnPackList, ExpandEx).
//
// No widget code lives here: the catalog window shows these records, and a command line
// can scan, validate and read templates through the same class.
//
// Layout on disk:
//   %WizardPath%/dc/Templates/<group> ~ <group> ~ <name>/Template.ini
//   %WizardDxPath%/Models/<model>/ooPinProj.ooP, ooPinProj.dpr, ooPinProj_Pin.pas, ooPinProj_Pin.dfm
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KstFileInfo.h"
#include "KstMethodResult.h"
#include "KstStrings.h"
#include "KstW_Pack.h"  // PackList, UnPackList: multi-line values on one INI line

namespace kst {

class TvltKst;
class TvltKstBase;
class TvltKstMan;
class TvltWizModel;
struct TModelInfo;

// One template found under the templates root. The window's tree nodes point at these
// records; a record knows nothing of the window.
struct TTemplateInfo {
  std::string Name;       // the last "~" part of the folder name, trimmed
  std::string GroupPath;  // the group names above it, each followed by "\" (a label, not a path)
  std::string Key;        // the folder name, unchanged
  std::string Folder;     // templates root + Key, without a trailing "/"
  std::string ModelName;  // "Model" of its Template.ini, once read
  std::string IniPath;    // Folder + "/Template.ini" (or the file found ignoring case)
  TModelInfo* Model = nullptr;
  bool Valid = false;
  std::string Msg;        // "Ok", or why the template is not usable
  std::vector<std::string> Groups;  // the group names above it, outermost first
};

// One model folder found under the models root.
struct TModelInfo {
  bool Valid = false;
  std::string Msg;                             // "Ok", or why the model is not usable
  TvltKst* Plugin = nullptr;                   // the model's compiled plugin, kept loaded
  std::unique_ptr<TvltFileInfo> FileInfo;      // the record's own copy of its analysis
  const TvltPluginInfo* PluginInfo = nullptr;  // its plugin part, naming the file loaded
  std::string Root;                            // the models root, with a trailing "/"
  std::string Name;                            // the folder name
  TvltWizModel* Component = nullptr;           // the model component inside the plugin
};

// The files every model folder holds, in the order validation looks for them.
inline constexpr const char* ModelBinaryName = "ooPinProj.ooP";
inline constexpr const char* ModelProjectName = "ooPinProj.dpr";
inline constexpr const char* ModelUnitName = "ooPinProj_Pin.pas";
inline constexpr const char* ModelFormName = "ooPinProj_Pin.dfm";
// The class of the model plugin's module, whose form must hold the model component.
inline constexpr const char* ModelModuleClass = "TooPinClass";
inline constexpr const char* TemplateIniName = "Template.ini";

// The path with a trailing "/" (unchanged when it has one).
std::string IncludeSlash(std::string_view Path);
// The tree path of a template folder's name: the parts between the "~", each trimmed of
// blanks; a "~" at the very end adds no empty part. The last part is the template's name.
std::vector<std::string> TemplatePathParts(std::string_view FolderName);
// A file of a folder written with a Windows name: the exact name when it exists, else the
// entry whose name matches ignoring case, else the exact name (which does not exist).
std::string FindFileIgnoringCase(const std::string& Folder, std::string_view Name);

// One section of Template.ini to write: its name, and the page's Name=Value lines, or
// null to keep the lines the file holds now (a page that was never opened).
struct TTemplateSection {
  std::string Name;
  const TStringList* Lines = nullptr;
};

class TKstWCatalog {
 public:
  TKstWCatalog();
  // Frees every record and unloads every model plugin.
  ~TKstWCatalog();
  TKstWCatalog(const TKstWCatalog&) = delete;
  TKstWCatalog& operator=(const TKstWCatalog&) = delete;

  // Settings.
  TvltKstMan* Manager = nullptr;        // loads the models' compiled plugins
  const TvltKstBase* LogVia = nullptr;  // where exception lines are logged (null: the process log)
  // Called before each folder of a scan: the window lets pending messages run there.
  std::function<void()> ProcessMessages;
  // Called after each model record is validated, and after each template record is made
  // and validated: the window lists them as they come.
  std::function<void(TModelInfo&)> OnModelScanned;
  std::function<void(TTemplateInfo&)> OnTemplateScanned;

  // The roots, expanded from the folder variables each time (with a trailing "/").
  static std::string TemplatesRoot();
  static std::string ModelsRoot();

  // Records, in the order the scan found them; they live until the next scan.
  std::vector<std::unique_ptr<TTemplateInfo>> Templates;
  std::vector<std::unique_ptr<TModelInfo>> Models;
  TTemplateInfo* SelectedInfo = nullptr;     // the template last selected
  TTemplateInfo* CurrentTemplate = nullptr;  // the applied template
  TModelInfo* CurrentModel = nullptr;        // its model
  TvltFileInfo FileInfo;                     // analyses the models' compiled plugins

  // Discards every record (unloading every model plugin), then scans the models and the
  // templates. A missing root gives an empty list, not an error.
  void Refresh(TKstMethodResult& Result);
  void Load_Models();
  void Scan_Models(const std::string& Root);
  void Scan_Templates(const std::string& Root);
  TTemplateInfo* Alloc_Info();
  TModelInfo* Alloc_Model();
  // Unloads the model's plugin and drops its analysis; the record stays.
  void Free_Model(TModelInfo* Model);
  // Whether the model's plugin is still loaded. A host that unloads every plugin (the last
  // loaded first) takes the model plugins before the wizard: the record then lets go of
  // the plugin and its component and is no longer usable.
  bool Model_Loaded(TModelInfo* Model);
  void CleanUp_Templates();
  void CleanUp_Models();
  void CleanUp_Memory();

  // Decide whether a template or a model is usable; the verdict goes into Result and into
  // the record's Valid and Msg. A valid record is not checked again; a failed model keeps
  // its first error; a failed template is checked again on every call.
  void ValidateTemplate(TTemplateInfo* Info, TKstMethodResult& Result);
  void ValidateModel(TModelInfo* Model, TKstMethodResult& Result);
  // Convenience: validate and return the verdict.
  bool ValidTemplate(TTemplateInfo* Info);
  bool ValidModel(TModelInfo* Model);

  // The model record of that folder name (the exact spelling first, else ignoring case).
  TModelInfo* FindModel(std::string_view Name) const;
  // The first template record whose Key is Key (case-sensitive), or null.
  TTemplateInfo* FindTemplate(std::string_view Key) const;

  // The Name=Value lines of a section of a template's Template.ini, in file order (none
  // for a null template or a missing file).
  static void Template_Values(const TTemplateInfo* Template, std::string_view Section,
                              TStringList& Values);
  // The whole Template.ini of Template as it would be written: the "Template" section with
  // its Name and Model, then each section preceded by an empty line. A section without
  // lines of its own keeps the lines the file holds now.
  static std::string Template_Text(const TTemplateInfo& Template, std::string_view ModelName,
                                   const std::vector<TTemplateSection>& Sections);
  // Rewrites Template.ini whole, through a temporary file renamed over it: a failed save
  // leaves the old file as it was. False with the reason in Error on failure.
  static bool Write_Template(const TTemplateInfo& Template, std::string_view ModelName,
                             const std::vector<TTemplateSection>& Sections, std::string& Error);
  // Gives the template another model: only the "Model" key of its Template.ini changes,
  // and only in a file that exists. The record is checked again. False with the reason in
  // Error when the file cannot be written.
  bool Change_Model(TTemplateInfo& Template, const std::string& ModelName, std::string& Error);

  // Expands "%TemplateFolder%" (the applied template's folder, with "/") and
  // "%ModelFolder%" (the models root, with "/"), both in this spelling only, then the
  // engine's folder variables.
  std::string ExpandEx(std::string_view S) const;
};

}  // namespace kst
