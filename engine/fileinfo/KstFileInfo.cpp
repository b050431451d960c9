#include "KstFileInfo.h"

#include <array>
#include <cstdint>

#include "KstElfImage.h"
#include "KstFiles.h"
#include "KstForms.h"

namespace kst {

namespace {

constexpr std::array<const char*, 17> kParamTypes = {
    "Integer", "Boolean",  "Char",      "Extended",   "String",   "Pointer",
    "PChar",   "Object",   "Class",     "WideChar",   "PWideChar", "AnsiString",
    "Currency", "Variant", "Interface", "WideString", "Int64"};

constexpr std::array<const char*, 4> kAllocations = {"paUndefined", "paResident", "paTransient",
                                                     "paMixed"};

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

// Properties only a plugin module stores: the form whose root object sets one of them is
// the module's form.
bool IsModuleProperty(std::string_view name) {
  static const char* const kExact[] = {"About",          "DeepName",        "Commands",
                                       "MaxInstances",   "PropsToMonitor",  "IsKestrelLibProvider",
                                       "OnInitialize",   "OnFinalize",      "OnMessage",
                                       "ExpectedMessages"};
  for (const char* p : kExact)
    if (SameText(name, p)) return true;
  return StartsText("ExtraInfo.", name) || StartsText("MenuMerging.", name) ||
         StartsText("ExpectedMessages.", name);
}

std::string StringProp(const TFormObject& o, std::string_view name, std::string def = {}) {
  const TFormProperty* p = o.FindProperty(name);
  return p && p->Value.IsString() ? p->Value.AsString() : def;
}

bool BoolOf(const TFormValue& v, bool def) {
  if (v.Type == TValueType::vaTrue) return true;
  if (v.Type == TValueType::vaFalse) return false;
  return def;
}

template <typename Owner>
bool BoolProp(const Owner& o, std::string_view name, bool def) {
  const TFormProperty* p = o.FindProperty(name);
  return p ? BoolOf(p->Value, def) : def;
}

template <typename Owner>
std::string ItemString(const Owner& o, std::string_view name) {
  const TFormProperty* p = o.FindProperty(name);
  if (!p) return {};
  if (p->Value.IsString() || p->Value.Type == TValueType::vaIdent) return p->Value.AsString();
  return {};
}

// A string list property: "X.Strings = (...)", or a list stored under the bare name.
void ReadLines(const TFormObject& o, std::string_view name, TStringList& out) {
  out.Clear();
  const TFormProperty* p = o.FindProperty(std::string(name) + ".Strings");
  if (!p) p = o.FindProperty(name);
  std::vector<std::string> lines;
  if (p && p->Value.AsStrings(lines))
    for (const std::string& l : lines) out.Add(l);
}

void ReadImage(std::string name, std::string_view data, TvltImage& out) {
  out.Name = std::move(name);
  out.Data.assign(data);
  ReadImageHeader(out.Data, out.Format, out.Width, out.Height);
}

}  // namespace

int ParamTypeNumber(std::string_view name) {
  std::string_view bare = name;
  if (bare.size() > 2 && (bare[0] == 'p' || bare[0] == 'P') && (bare[1] == 't' || bare[1] == 'T'))
    bare.remove_prefix(2);
  for (std::size_t i = 0; i < kParamTypes.size(); ++i)
    if (SameText(bare, kParamTypes[i])) return static_cast<int>(i);
  return -1;
}

std::string ParamTypeName(int number) {
  if (number < 0 || number >= static_cast<int>(kParamTypes.size())) return {};
  return std::string("pt") + kParamTypes[static_cast<std::size_t>(number)];
}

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
  if (!ReadFileBytes(FileName, bytes, &error)) {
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
    BuiltWithEngine = image.Needs(EngineLibraryName);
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
    if (ok && Options.count(io_AsPlugin)) ReadPluginInfo(roots);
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

void TvltCustomFileInfo::ReadPluginInfo(const std::vector<TFormObject>& roots) {
  PluginInfo.FileName = FileName;
  for (const TFormObject& root : roots) {
    bool isModule = false;
    for (const TFormProperty& p : root.Properties)
      if (IsModuleProperty(p.Name)) isModule = true;
    if (!isModule) continue;

    TvltPluginInfo& pi = PluginInfo;
    HasPluginInfo = true;
    pi.ModuleName = root.Name;
    pi.ModuleClass = root.ClassName;
    pi.About = StringProp(root, "About");
    pi.Author = StringProp(root, "Author");
    pi.Copyright = StringProp(root, "Copyright");
    pi.Version = StringProp(root, "Version");
    pi.DeepName = StringProp(root, "DeepName");
    pi.Description = StringProp(root, "Description");
    pi.IsKestrelLibProvider = BoolProp(root, "IsKestrelLibProvider", false);
    if (const TFormProperty* p = root.FindProperty("MaxInstances"); p && p->Value.IsInteger())
      pi.MaxInstances = static_cast<int>(p->Value.Int);

    if (const TFormProperty* p = root.FindProperty("ExtraInfo.Allocation");
        p && p->Value.Type == TValueType::vaIdent) {
      pi.ExtraInfo.AllocationName = p->Value.Str;
      for (std::size_t i = 0; i < kAllocations.size(); ++i)
        if (SameText(p->Value.Str, kAllocations[i])) pi.ExtraInfo.Allocation = static_cast<int>(i);
    }
    if (pi.ExtraInfo.AllocationName.empty()) pi.ExtraInfo.AllocationName = kAllocations[0];
    pi.ExtraInfo.StartupCommand = StringProp(root, "ExtraInfo.StartupCommand");
    ReadLines(root, "ExtraInfo.StrPairs", pi.ExtraInfo.StrPairs);
    ReadLines(root, "ExpectedMessages", pi.ExpectedMessages);

    if (const TFormProperty* p = root.FindProperty("Commands");
        p && p->Value.Type == TValueType::vaCollection) {
      for (const TFormCollectionItem& item : p->Value.Items) {
        TvltCommand c;
        c.Name = ItemString(item, "Name");
        c.Caption = ItemString(item, "Caption");
        c.Hint = ItemString(item, "Hint");
        c.Event = ItemString(item, "OnCommand");
        c.CheckParamType = BoolProp(item, "CheckParamType", false);
        c.CheckParamCount = BoolProp(item, "CheckParamCount", false);
        c.AllowNullInAllParams = BoolProp(item, "AllowNullInAllParams", false);
        if (const TFormProperty* b = item.FindProperty("Bitmap.Data");
            b && b->Value.Type == TValueType::vaBinary && !b->Value.Str.empty())
          ReadImage(c.Name, StripBitmapSize(b->Value.Str), c.Bitmap);
        if (const TFormProperty* ps = item.FindProperty("Params");
            ps && ps->Value.Type == TValueType::vaCollection) {
          for (const TFormCollectionItem& pitem : ps->Value.Items) {
            TvltCommandParam cp;
            cp.Name = ItemString(pitem, "ParamName");
            cp.TypeName = ItemString(pitem, "ParamType");
            // A parameter whose type is not stored has the first type, Integer.
            // An unknown name counts as Integer as well, as a template's unreadable type
            // does; TypeName keeps what was stored.
            cp.Type = ParamTypeNumber(cp.TypeName);
            if (cp.Type < 0) cp.Type = 0;
            c.Params.push_back(std::move(cp));
          }
        }
        pi.Commands.push_back(std::move(c));
      }
    }
    return;
  }
}

}  // namespace kst
