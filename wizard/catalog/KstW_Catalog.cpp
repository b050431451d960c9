/*
 * Builds the wizard's catalog of models and templates from two folder trees and keeps an owned
 * record for each subfolder found. Refresh clears the templates, reloads the models, then scans
 * the templates, because template records hold pointers to model records and validating a template
 * looks its model up. Each operation runs its body in KstGuard with numbered steps. The
 * validations return their verdict in a TKstMethodResult and also store it in the record's Valid
 * and Msg, which later calls reuse as a cache. The Template_Text, Write_Template and Change_Model
 * functions rewrite a template's settings file.
 */
#include "KstW_Catalog.h"

#include <stdexcept>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstVars.h"
#include "KstWizModel.h"

namespace kst {

namespace {

// The catalog's exception lines carry the unit of the catalog window, whose operations
// these are.
const char* const kUnit = "KstW_frmTemplates";

// Ends a validation with its message: the guard's body returns, Result stays a failure.
struct TRefusal {
  // The text that the catch handler turns into a failed Result, and that the record's Msg then
  // holds.
  std::string Message;
};

}  // namespace

// Adds a '/' unless one is already last: "a/b" gives "a/b/", "a/b/" stays as it is, and an empty
// path gives "/".
std::string IncludeSlash(std::string_view Path) {
  std::string p(Path);
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

// Splits a folder name at each '~' and trims every piece: "Forms ~ Dialogs~About" gives "Forms",
// "Dialogs", "About". A name with no '~' gives one part.
std::vector<std::string> TemplatePathParts(std::string_view FolderName) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tilde = FolderName.find('~', from);
    if (tilde == std::string_view::npos) {
      // A "~" at the very end leaves nothing behind it: no empty last part.
      if (from < FolderName.size() || parts.empty()) parts.push_back(Trim(FolderName.substr(from)));
      break;
    }
    // A piece before a tilde is kept even when empty, so "A~~B" gives "A", "", "B".
    parts.push_back(Trim(FolderName.substr(from, tilde - from)));
    from = tilde + 1;
  }
  return parts;
}

// Tries the exact spelling first, then takes the first directory entry that matches without regard
// to case.
std::string FindFileIgnoringCase(const std::string& Folder, std::string_view Name) {
  const std::string folder = IncludeSlash(Folder);
  std::string exact = folder + std::string(Name);
  if (FileExists(exact) || DirectoryExists(exact)) return exact;
  // A folder written on Windows may spell the name in another case.
  std::vector<TDirEntry> entries;
  if (ReadDirectory(ExcludeTrailingPathDelimiter(folder), entries))
    for (const TDirEntry& e : entries)
      if (SameText(e.name, Name)) return folder + e.name;
  // With no match the exact path comes back, not an empty string, so callers still test it with
  // FileExists or DirectoryExists.
  return exact;
}

TKstWCatalog::TKstWCatalog() = default;

// Frees every record, which also unloads each model's plugin that is still registered with the
// manager.
TKstWCatalog::~TKstWCatalog() { CleanUp_Memory(); }

std::string TKstWCatalog::TemplatesRoot() { return IncludeSlash(ExpandIEV("%WizardPath%/dc/Templates/")); }

std::string TKstWCatalog::ModelsRoot() { return IncludeSlash(ExpandIEV("%WizardDxPath%/Models/")); }

void TKstWCatalog::Refresh(TKstMethodResult& Result) {
  // Preset to failure: Result becomes smrOk only once the body reaches step 40.
  Result = smrUnexpectedError;
  KstGuard(LogVia, kUnit, "Refresh", &Result, [&](TKstStep& Step) {
    Step = 10;
    // The templates go first: their records point at the model records.
    CleanUp_Templates();
    Step = 20;
    // Models before templates: validating a template looks its model up.
    Load_Models();
    Step = 30;
    Scan_Templates(TemplatesRoot());
    Step = 40;
    Result = smrOk;
  });
}

void TKstWCatalog::Load_Models() {
  KstGuard(LogVia, kUnit, "Load_Models", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Clearing first detaches every template from its model before the old model records are
    // destroyed.
    CleanUp_Models();
    Step = 20;
    Scan_Models(ModelsRoot());
  });
}

void TKstWCatalog::Scan_Models(const std::string& Root) {
  KstGuard(LogVia, kUnit, "Scan_Models", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const std::string root = IncludeSlash(Root);
    std::vector<TDirEntry> entries;
    if (!ReadDirectory(ExcludeTrailingPathDelimiter(root), entries)) return;  // no root: no models
    Step = 20;
    for (const TDirEntry& e : entries) {
      // Only visible subfolders become models. Every one gets a record, even one that fails
      // validation.
      if (!e.isDir || e.name.empty() || e.name[0] == '.') continue;
      // Lets the caller pump its message loop between entries of a long scan.
      if (ProcessMessages) ProcessMessages();
      Step = 30;
      TModelInfo* model = Alloc_Model();
      model->Root = root;
      model->Name = e.name;
      Step = 40;
      // The result is dropped here, because the verdict stays in model->Valid and model->Msg.
      TKstMethodResult r;
      ValidateModel(model, r);
      Step = 50;
      if (OnModelScanned) OnModelScanned(*model);
    }
  });
}

void TKstWCatalog::Scan_Templates(const std::string& Root) {
  KstGuard(LogVia, kUnit, "Scan_Templates", nullptr, [&](TKstStep& Step) {
    Step = 10;
    const std::string root = IncludeSlash(Root);
    std::vector<TDirEntry> entries;
    if (!ReadDirectory(ExcludeTrailingPathDelimiter(root), entries)) return;  // no root: no templates
    Step = 20;
    for (const TDirEntry& e : entries) {
      // Only folders whose name holds a '~' are templates. The '~' separates the group names from
      // the template name.
      if (!e.isDir || e.name.empty() || e.name[0] == '.' || e.name.find('~') == std::string::npos)
        continue;
      if (ProcessMessages) ProcessMessages();
      Step = 30;
      std::vector<std::string> parts = TemplatePathParts(e.name);
      if (parts.empty()) continue;
      TTemplateInfo* info = Alloc_Info();
      info->Key = e.name;
      info->Folder = root + e.name;
      // The exact file name is a first guess. ValidateTemplate replaces it with the spelling found
      // on disk.
      info->IniPath = info->Folder + "/" + TemplateIniName;
      // For "Forms~Dialogs~About", Name is "About", Groups is {"Forms", "Dialogs"} and GroupPath
      // is "Forms\Dialogs\".
      info->Name = parts.back();
      parts.pop_back();
      for (const std::string& group : parts) info->GroupPath += group + "\\";
      info->Groups = std::move(parts);
      Step = 40;
      TKstMethodResult r;
      ValidateTemplate(info, r);
      Step = 50;
      if (OnTemplateScanned) OnTemplateScanned(*info);
    }
  });
}

TTemplateInfo* TKstWCatalog::Alloc_Info() {
  // The vector owns the record through a unique_ptr, so the returned pointer stays valid until the
  // record is erased.
  Templates.push_back(std::make_unique<TTemplateInfo>());
  return Templates.back().get();
}

TModelInfo* TKstWCatalog::Alloc_Model() {
  Models.push_back(std::make_unique<TModelInfo>());
  return Models.back().get();
}

void TKstWCatalog::Free_Model(TModelInfo* Model) {
  KstGuard(LogVia, kUnit, "Free_Model", nullptr, [&](TKstStep& Step) {
    Step = 10;
    if (!Model) return;
    // PluginInfo points into FileInfo, so it is cleared before FileInfo is freed.
    Model->PluginInfo = nullptr;
    Step = 20;
    Model->FileInfo.reset();
    Step = 30;
    // Checked before the pointers are cleared. The plugin is unloaded only if the manager still
    // lists it, so a plugin unloaded elsewhere is never unloaded twice.
    const bool loaded = Model_Loaded(Model);
    Model->Component = nullptr;
    if (TvltKst* plugin = Model->Plugin) {
      Model->Plugin = nullptr;
      if (loaded) Manager->UnloadPlugin(plugin);
    }
  });
}

// If the manager is missing or no longer knows the plugin, the model is marked invalid with a
// message and its plugin pointers are cleared.
bool TKstWCatalog::Model_Loaded(TModelInfo* Model) {
  if (!Model || !Model->Plugin) return false;
  // Asked by address only: a plugin unloaded by someone else is gone, and nothing of it
  // may be touched.
  if (Manager && Manager->IndexOfPlugin(Model->Plugin) >= 0) return true;
  Model->Plugin = nullptr;
  Model->Component = nullptr;
  Model->Valid = false;
  Model->Msg = Format("Model's compiled plugin is no longer loaded: '%s'", {ModelBinaryName});
  return false;
}

void TKstWCatalog::CleanUp_Templates() {
  KstGuard(LogVia, kUnit, "CleanUp_Templates", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // These point into the records erased below, so they are reset first.
    SelectedInfo = nullptr;
    CurrentTemplate = nullptr;
    Step = 20;
    while (!Templates.empty()) Templates.erase(Templates.begin());
  });
}

void TKstWCatalog::CleanUp_Models() {
  KstGuard(LogVia, kUnit, "CleanUp_Models", nullptr, [&](TKstStep& Step) {
    Step = 10;
    CurrentModel = nullptr;
    // Templates that still point at a model must not keep a dangling reference.
    for (const auto& t : Templates) {
      t->Model = nullptr;
      t->Valid = false;
    }
    Step = 20;
    // Each model's plugin is released before its record is destroyed.
    while (!Models.empty()) {
      Free_Model(Models.front().get());
      Models.erase(Models.begin());
    }
  });
}

void TKstWCatalog::CleanUp_Memory() {
  KstGuard(LogVia, kUnit, "CleanUp_Memory", nullptr, [&](TKstStep& Step) {
    Step = 10;
    // Templates go first because they hold pointers to model records.
    CleanUp_Templates();
    Step = 20;
    CleanUp_Models();
  });
}

void TKstWCatalog::ValidateTemplate(TTemplateInfo* Info, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(LogVia, kUnit, "ValidateTemplate", &Result, [&](TKstStep& Step) {
    Step = 10;
    try {
      if (!Info) throw TRefusal{"Template info data is empty (internal error)."};
      Step = 20;
      // A template once found valid is not checked again. Change_Model clears Valid to force a new
      // check.
      if (Info->Valid && !Info->Name.empty()) {  // the verdict is cached
        Result = smrOk;
        return;
      }
      Step = 30;
      if (!DirectoryExists(Info->Folder))
        throw TRefusal{"Template folder does not exist:\r\n'" + Info->Key + "'"};
      Step = 40;
      const std::string ini = FindFileIgnoringCase(Info->Folder, TemplateIniName);
      if (!FileExists(ini)) throw TRefusal{"Template's settings file not found."};
      // Keeps the spelling found on disk for later reads and writes of the settings.
      Info->IniPath = ini;
      Step = 50;
      const TIniFile settings(ini);
      const std::string model = settings.ReadString("Template", "Model", "");
      if (model.empty()) throw TRefusal{"Template's has no model assigned."};
      Step = 60;
      Info->ModelName = model;
      TModelInfo* found = FindModel(model);
      if (!found) throw TRefusal{"Template's model is not loaded."};
      // Set before the model's own validity is tested, so a template whose model has an error
      // still points at it.
      Info->Model = found;
      if (!found->Valid) throw TRefusal{"Template's model has an error."};
      Step = 70;
      // The model folder is checked again under the model's root, ignoring case.
      if (!DirectoryExists(FindFileIgnoringCase(found->Root, model)))
        throw TRefusal{Format("Template's model (%s) does not exist.", {model})};
      Step = 80;
      const std::string name = settings.ReadString("Template", "Name", "");
      // The settings name must equal the last part of the folder name exactly, case included.
      if (name.empty() || name != Info->Name)
        throw TRefusal{Format("Template's internal name (%s) does not match folder name.", {name})};
      Step = 90;
      Info->Msg = "Ok";
      Info->Valid = true;
      Result = smrOk;
    } catch (const TRefusal& refusal) {
      Result = TKstMethodResult::Fail(refusal.Message);
    }
  });
  // Runs after the guard, so any failure is stored in the record, including one that leaves Result
  // at smrUnexpectedError.
  if (Info && !Result.Success) {
    Info->Msg = Result.Message;
    Info->Valid = false;
  }
}

void TKstWCatalog::ValidateModel(TModelInfo* Model, TKstMethodResult& Result) {
  Result = smrUnexpectedError;
  KstGuard(LogVia, kUnit, "ValidateModel", &Result, [&](TKstStep& Step) {
    Step = 10;
    try {
      if (!Model) throw TRefusal{"Model info data is empty (internal error)."};
      Step = 20;
      // A cached success also needs a live component. A model whose component was cleared is
      // validated again.
      if (Model->Valid && !Model->Name.empty() && Model->Component) {  // the verdict is cached
        Result = smrOk;
        return;
      }
      // A model that failed once keeps its first error until the next scan.
      if (!Model->Valid && !Model->Msg.empty()) throw TRefusal{Model->Msg};
      Step = 30;
      std::string folder = Model->Root + Model->Name;
      if (!DirectoryExists(folder)) throw TRefusal{"Model folder does not exist:\r\n'" + Model->Name + "'"};
      folder = IncludeSlash(folder);
      Step = 40;
      struct TModelFile {
        const char* name;
        const char* message;
      };
      // Checked in this order, so the first missing file is the one reported.
      static const TModelFile kFiles[] = {
          {ModelBinaryName, "Plugin binary file is missing: \"%s\""},
          {ModelProjectName, "Plugin project file is missing: \"%s\""},
          {ModelUnitName, "Plugin object unit file is missing: \"%s\""},
          {ModelFormName, "Plugin object resource file is missing: \"%s\""},
      };
      std::string binary;
      for (const TModelFile& f : kFiles) {
        const std::string path = FindFileIgnoringCase(folder, f.name);
        if (!FileExists(path)) throw TRefusal{Format(f.message, {f.name})};
        // The first entry is the binary, so this keeps the path found for ModelBinaryName.
        if (binary.empty()) binary = path;
      }
      Step = 50;
      // The compiled plugin is read, never run, to learn whether it is a model at all.
      FileInfo.PathToPEInfoLib = ExpandIEV("%PluginsDxPath%");
      // The shared FileInfo member is scratch space. A successful analysis is copied into the
      // model's own FileInfo below.
      FileInfo.Options = {io_AsPlugin};
      FileInfo.FileName = binary;
      const TKstMethodResult analysis = FileInfo.Analyse();
      if (!analysis.Success || !FileInfo.IsPlugin)
        throw TRefusal{Format("Could not obtain info from Model's compiled plugin: '%s'", {ModelBinaryName})};
      Step = 60;
      if (!Model->FileInfo) Model->FileInfo = std::make_unique<TvltFileInfo>();
      *Model->FileInfo = FileInfo;
      // Points into the model's copy, not into the shared scratch object.
      Model->PluginInfo = &Model->FileInfo->PluginInfo;
      Step = 70;
      const TvltBorDfm* form = FileInfo.AsBorFile.FindClass(ModelModuleClass);
      if (!form || form->Text.find(": TvltWizModel") == std::string::npos)
        throw TRefusal{Format("Model's compiled plugin must hold a TvltWizModel component: '%s'", {ModelBinaryName})};
      Step = 80;
      // The TRefusal handler below does not catch this, so it leaves the body with Result still
      // smrUnexpectedError.
      if (!Manager) throw std::runtime_error("no plugin manager to load the model's compiled plugin with");
      TvltKst* plugin = nullptr;
      const TKstMethodResult load = Manager->LoadPlugin(false, Model->PluginInfo->FileName, plugin);
      if (!load.Success || !plugin)
        throw TRefusal{Format("Model's compiled plugin could not be loaded: '%s'\r\nERROR:\r\n%s",
                              {ModelBinaryName, load.Message})};
      Model->Plugin = plugin;
      Step = 90;
      Model->Component = nullptr;
      // Takes the first component of the plugin that is a TvltWizModel.
      for (int i = 0; i < plugin->ComponentCount() && !Model->Component; ++i)
        Model->Component = dynamic_cast<TvltWizModel*>(plugin->Components(i));
      if (!Model->Component) {
        // The pointer is cleared before unloading, so the model never refers to a plugin that is
        // gone.
        Model->Plugin = nullptr;
        Manager->UnloadPlugin(plugin);
        throw TRefusal{std::string("Could not locate required TvltWizModel component in model's loaded plugin: '") +
                       ModelBinaryName + "'"};
      }
      Step = 100;
      Model->Msg = "Ok";
      Model->Valid = true;
      Result = smrOk;
    } catch (const TRefusal& refusal) {
      Result = TKstMethodResult::Fail(refusal.Message);
    }
  });
  if (Model && !Result.Success) {
    Model->Msg = Result.Message;
    Model->Valid = false;
  }
}

// Reduces ValidateTemplate to a bool. The message stays in Info->Msg.
bool TKstWCatalog::ValidTemplate(TTemplateInfo* Info) {
  TKstMethodResult r;
  ValidateTemplate(Info, r);
  return r.Success;
}

bool TKstWCatalog::ValidModel(TModelInfo* Model) {
  TKstMethodResult r;
  ValidateModel(Model, r);
  return r.Success;
}

// An exact match wins over a match that ignores case. With models "dialog" and "Dialog", looking
// up "Dialog" gives the second.
TModelInfo* TKstWCatalog::FindModel(std::string_view Name) const {
  for (const auto& m : Models)
    if (m->Name == Name) return m.get();
  for (const auto& m : Models)
    if (SameText(m->Name, Name)) return m.get();
  return nullptr;
}

TTemplateInfo* TKstWCatalog::FindTemplate(std::string_view Key) const {
  // Keys are the folder names and are compared with case.
  for (const auto& t : Templates)
    if (t->Key == Key) return t.get();
  return nullptr;
}

void TKstWCatalog::Template_Values(const TTemplateInfo* Template, std::string_view Section,
                                   TStringList& Values) {
  // Cleared first, so a missing template or settings file yields an empty list.
  Values.Clear();
  if (!Template || !FileExists(Template->IniPath)) return;
  const TIniFile ini(Template->IniPath);
  ini.ReadSectionValues(Section, Values);
}

std::string TKstWCatalog::Template_Text(const TTemplateInfo& Template, std::string_view ModelName,
                                        const std::vector<TTemplateSection>& Sections) {
  // The lines of the pages that were never opened come from the file as it is now; an
  // unreadable file throws here, before anything is written.
  const TIniFile old(FileExists(Template.IniPath) ? Template.IniPath : std::string());
  // The Template section always comes first and carries the template's name and the given model.
  // The other sections follow in the order given.
  std::string out = "[Template]\r\nName=" + Template.Name + "\r\nModel=" + std::string(ModelName) + "\r\n";
  TStringList kept;
  for (const TTemplateSection& s : Sections) {
    out += "\r\n[" + s.Name + "]\r\n";
    const TStringList* lines = s.Lines;
    // A section without lines is one whose page was never opened, so its lines are copied from the
    // current file.
    if (!lines) {
      old.ReadSectionValues(s.Name, kept);
      lines = &kept;
    }
    for (const auto& line : *lines) out += line.s + "\r\n";
  }
  return out;
}

bool TKstWCatalog::Write_Template(const TTemplateInfo& Template, std::string_view ModelName,
                                  const std::vector<TTemplateSection>& Sections, std::string& Error) {
  std::string text;
  // If building the text throws, nothing is written and Error holds the reason.
  try {
    text = Template_Text(Template, ModelName, Sections);
  } catch (const std::exception& e) {
    Error = e.what();
    return false;
  }
  return WriteFileAtomic(Template.IniPath, text, &Error);
}

bool TKstWCatalog::Change_Model(TTemplateInfo& Template, const std::string& ModelName, std::string& Error) {
  bool written = true;
  // The name is changed in memory even when writing the file fails.
  Template.ModelName = ModelName;
  // Only a settings file that is there is changed; none is made up for a folder without one.
  if (FileExists(Template.IniPath)) {
    try {
      TIniFile ini(Template.IniPath);
      ini.WriteString("Template", "Model", ModelName);
    } catch (const std::exception& e) {
      Error = e.what();
      written = false;
    }
  }
  // Clears the cached verdict so the next line checks the new model. The return value reports only
  // the write, and the check's outcome lands in Template.Valid and Msg.
  Template.Valid = false;
  TKstMethodResult r;
  ValidateTemplate(&Template, r);
  return written;
}

std::string TKstWCatalog::ExpandEx(std::string_view S) const {
  std::string s(S);
  // With no current template or model, its token is left as it is for ExpandIEV.
  if (CurrentTemplate) s = StringReplaceAll(s, "%TemplateFolder%", IncludeSlash(CurrentTemplate->Folder));
  if (CurrentModel) s = StringReplaceAll(s, "%ModelFolder%", IncludeSlash(ExtractFilePath(CurrentModel->Root)));
  return ExpandIEV(s);
}

}  // namespace kst
