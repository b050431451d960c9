#include "KstFileInfo.h"

#include <cstdint>

#include "KstElfImage.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstModule.h"
#include "KstStreaming.h"

namespace kst {

namespace {

std::uint32_t LE32(std::string_view d, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  return v;
}
std::uint32_t BE32(std::string_view d, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  return v;
}
unsigned LE16(std::string_view d, std::size_t at) {
  return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8);
}

// A form's bitmap data carries the bitmap file's size in front of it.
std::string_view StripBitmapSize(std::string_view data) {
  if (data.size() >= 6 && LE32(data, 0) == data.size() - 4 && data.substr(4, 2) == "BM")
    return data.substr(4);
  return data;
}

// The plugin module's form: its root object is of a class known to descend from the
// engine's module class, or it sets a value that only a plugin module publishes (the
// writer always stores "About", so every module form written by the engine qualifies).
bool IsModuleForm(const TFormObject& root) {
  if (const TClassInfo* cls = FindClass(root.ClassName))
    if (cls->InheritsFrom(TvltKst::StaticClassInfo())) return true;
  const TClassInfo& dataModule = TDataModule::StaticClassInfo();
  for (const TFormProperty& p : root.Properties) {
    const std::string first = p.Name.substr(0, p.Name.find('.'));
    if (TvltKst::StaticClassInfo().FindProp(first) && !dataModule.FindProp(first)) return true;
  }
  return false;
}

void ReadImage(std::string name, std::string_view data, TvltImage& out) {
  out.Name = std::move(name);
  out.Data.assign(data);
  ReadImageHeader(out.Data, out.Format, out.Width, out.Height);
}

}  // namespace

int ParamTypeNumber(std::string_view name) {
  if (name.empty()) return -1;
  const TEnumInfo& types = ParamTypeType();
  const int i = types.IndexOf(name);
  return i >= 0 ? i : types.IndexOf("pt" + std::string(name));
}

std::string ParamTypeName(int number) { return number < 0 ? std::string() : ParamTypeType().Ident(number); }

bool ReadImageHeader(std::string_view data, std::string& format, int& width, int& height) {
  format.clear();
  width = height = 0;
  data = StripBitmapSize(data);
  if (data.size() >= 24 && data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    format = "PNG";
    if (data.substr(12, 4) != "IHDR") return false;
    const std::uint32_t w = BE32(data, 16), h = BE32(data, 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  if (data.size() >= 22 && LE16(data, 0) == 0 && LE16(data, 2) == 1 && LE16(data, 4) > 0) {
    format = "ICO";
    width = static_cast<unsigned char>(data[6]) ? static_cast<unsigned char>(data[6]) : 256;
    height = static_cast<unsigned char>(data[7]) ? static_cast<unsigned char>(data[7]) : 256;
    return true;
  }
  if (data.size() >= 26 && data.substr(0, 2) == "BM") {
    format = "BMP";
    const std::uint32_t headerSize = LE32(data, 14);
    if (headerSize == 12) {
      width = static_cast<int>(LE16(data, 18));
      height = static_cast<int>(LE16(data, 20));
    } else {
      const auto w = static_cast<std::int32_t>(LE32(data, 18));
      const auto h = static_cast<std::int32_t>(LE32(data, 22));
      if (w <= 0 || h == 0 || h == INT32_MIN) return false;
      width = w;
      height = h < 0 ? -h : h;  // a negative height is a top-down bitmap
    }
    return width > 0 && height > 0;
  }
  return false;
}

const TvltBorDfm* TvltAsBorFile::FindClass(std::string_view className) const {
  for (const TvltBorDfm& d : Dfms)
    if (d.ClassName == className) return &d;
  return nullptr;
}

const TvltBorDfm* TvltAsBorFile::FindObject(std::string_view objectName) const {
  for (const TvltBorDfm& d : Dfms)
    if (SameText(d.ObjectName, objectName)) return &d;
  return nullptr;
}

void TvltCustomFileInfo::ClearResults() {
  Analysed = IsElfLibrary = IsPlugin = BuiltWithEngine = false;
  HasVersionInfo = HasForms = HasPluginInfo = false;
  VersionInfo.Clear();
  AsBorFile.Clear();
  PluginInfo = TvltPluginInfo{};
  Icons.clear();
  Bitmaps.clear();
  NeededLibraries.clear();
  Resources.clear();
}

void TvltCustomFileInfo::Clear() {
  ClearResults();
  FileName.clear();
}

std::string TvltCustomFileInfo::VersionValue(std::string_view name) const {
  for (int i = 0; i < VersionInfo.Count(); ++i) {
    const std::string& line = VersionInfo[i];
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name))
      return line.substr(eq + 1);
  }
  return {};
}

const TvltImage* TvltCustomFileInfo::FindBitmap(std::string_view name) const {
  for (const TvltImage& b : Bitmaps)
    if (SameText(b.Name, name)) return &b;
  return nullptr;
}

TKstMethodResult TvltCustomFileInfo::Analyse() {
  std::string bytes, error;
  if (FileName.empty()) {
    ClearResults();
    TKstMethodResult r = smrUnexpectedError;
    r.Message = "No file to analyse: the file name is empty.";
    return r;
  }
  // "-" is a file of that name here, not standard input.
  if (!ReadInputFile(FileName == "-" ? "./-" : FileName, bytes, &error)) {
    ClearResults();
    TKstMethodResult r = smrUnexpectedError;
    r.Message = "Cannot analyse \"" + FileName + "\": " + error;
    return r;
  }
  return AnalyseBytes(bytes);
}

TKstMethodResult TvltCustomFileInfo::AnalyseBytes(std::string_view bytes) {
  ClearResults();
  TKstMethodResult result = smrUnexpectedError;
  std::string error;
  TKstElfImage image;
  bool ok = ReadElfImage(bytes, image, error) &&
            DecodeResources(image.resourceSection, Resources, error);
  if (ok) {
    IsElfLibrary = image.sharedObject;
    IsPlugin = image.Defines("RegisterKestrel");
    // A versioned name of the engine library ("libkstengine.so.22") counts as well.
    for (const std::string& lib : image.needed)
      if (lib.rfind(EngineLibraryName, 0) == 0) BuiltWithEngine = true;
    NeededLibraries = image.needed;
    for (const TKstResource& r : Resources) {
      if (r.type == rtVersion && !HasVersionInfo) {
        HasVersionInfo = true;
        VersionInfo.SetText(r.data);
      } else if (r.type == rtIcon) {
        Icons.emplace_back();
        ReadImage(r.name, r.data, Icons.back());
      } else if (r.type == rtBitmap) {
        Bitmaps.emplace_back();
        ReadImage(r.name, r.data, Bitmaps.back());
      }
    }
    std::vector<TFormObject> roots;
    ok = ReadForms(roots, error);
    if (ok && Options.count(io_AsPlugin)) ok = ReadPluginInfo(roots, error);
  }
  if (!ok) {
    ClearResults();
    result.Message = "Cannot analyse \"" + FileName + "\": " + error;
    return result;
  }
  Analysed = true;
  return smrOk;
}

bool TvltCustomFileInfo::ReadForms(std::vector<TFormObject>& roots, std::string& error) {
  for (const TKstResource* r : ResourcesOfType(Resources, rtForm)) {
    TFormObject root;
    TFormError fe;
    if (!ReadFormBinary(r->data, root, fe)) {
      error = "form resource " + r->name + " is corrupt: " + fe.ToString();
      return false;
    }
    TvltBorDfm dfm;
    dfm.ClassName = root.ClassName;
    dfm.ObjectName = root.Name;
    dfm.Binary = r->data;
    dfm.Text = WriteFormText(root);
    AsBorFile.Dfms.push_back(std::move(dfm));
    roots.push_back(std::move(root));
  }
  HasForms = AsBorFile.Count() > 0;
  return true;
}

bool TvltCustomFileInfo::ReadPluginInfo(const std::vector<TFormObject>& roots,
                                        std::string& error) {
  PluginInfo.FileName = FileName;
  for (const TFormObject& root : roots) {
    if (!IsModuleForm(root)) continue;
    // The form is read into an object of the engine's own module class, leniently: its
    // values and defaults are then exactly those the running module gets, while events
    // stay unbound (nothing of the analysed file is loaded) and unknown values are kept.
    TvltKst module(nullptr);
    std::vector<std::string> warnings;
    if (!ReadComponent(root, module, TReadOptions{false}, error, &warnings)) {
      error = "the module form " + root.ClassName + " cannot be read: " + error;
      return false;
    }
    TvltPluginInfo& pi = PluginInfo;
    HasPluginInfo = true;
    pi.ModuleName = root.Name;
    pi.ModuleClass = root.ClassName;
    pi.About = module.About;
    pi.Author = module.Author;
    pi.Copyright = module.Copyright;
    pi.Version = module.Version;
    pi.DeepName = module.DeepName;
    pi.Description = module.Description;
    pi.IsKestrelLibProvider = module.IsKestrelLibProvider;
    pi.MaxInstances = module.MaxInstances;
    pi.ExtraInfo.Allocation = module.ExtraInfo.Allocation;
    pi.ExtraInfo.AllocationName = PluginAllocationType().Ident(module.ExtraInfo.Allocation);
    pi.ExtraInfo.StartupCommand = module.ExtraInfo.StartupCommand;
    pi.ExtraInfo.StrPairs.Assign(module.ExtraInfo.StrPairs);
    pi.ExpectedMessages.Assign(module.ExpectedMessages);
    for (const TCommand* cmd : module.Commands) {
      TvltCommand c;
      c.Name = cmd->Name;
      c.Caption = cmd->Caption;
      c.Hint = cmd->Hint;
      c.Event = cmd->OnCommand.MethodName;
      c.CheckParamType = cmd->CheckParamType;
      c.CheckParamCount = cmd->CheckParamCount;
      c.AllowNullInAllParams = cmd->AllowNullInAllParams;
      if (!cmd->Bitmap.Empty()) ReadImage(c.Name, StripBitmapSize(cmd->Bitmap.Data), c.Bitmap);
      for (const TCommandParam* p : cmd->Params) {
        TvltCommandParam cp;
        cp.Name = p->ParamName;
        cp.Type = p->ParamType;
        cp.TypeName = ParamTypeType().Ident(p->ParamType);
        c.Params.push_back(std::move(cp));
      }
      pi.Commands.push_back(std::move(c));
    }
    return true;
  }
  return true;
}

}  // namespace kst
