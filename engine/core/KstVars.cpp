#include "KstVars.h"

#include <cstdlib>

#include "KstFiles.h"
#include "KstRegistry.h"

namespace kst {

const std::array<const char*, 12> vFoldersIEV = {
    "%RootPath%",   "%RootDxPath%", "%PluginsPath%",        "%PluginsDxPath%",
    "%WizardPath%", "%WizardDxPath%", "%HostAppDir%",       "%DelphiDir%",
    "%BuiltInPluginsPath%", "%BinPath%", "%HostAppPath%",   "%Delphi5Dir%"};

const std::array<const char*, 3> vAppIEV = {"%HostApp%", "%HostAppName%", "%HostAppExe%"};

const std::array<const char*, 2> LtYesNo = {"No", "Yes"};

namespace {

std::string NoTrailingSeparator(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

std::string RegistryValue(std::string_view key, std::string_view name) {
  try {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key)) return {};
    return reg.ReadString(name);
  } catch (const std::exception&) {
    return {};  // an unreadable stand-in file reads as an empty registry
  }
}

std::string DelphiDir() {
  return NoTrailingSeparator(WinPathToLocal(RegistryValue("\\Software\\Borland\\Delphi\\7.0", "RootDir")));
}

std::string Root() { return KstRootPath(); }
std::string Sub(const char* rel) { return Root() + "/" + rel; }
std::string HostApp() { return ChangeFileExt(OriginalExeName(), ""); }

struct Var {
  const char* name;  // without "%"
  std::string (*value)();
};

const Var kVars[] = {
    {"RootPath", Root},
    {"RootDxPath", [] { return Sub("Dx"); }},
    {"PluginsPath", [] { return Sub("Plugins"); }},
    {"PluginsDxPath", [] { return Sub("Plugins/Dx"); }},
    {"WizardPath", [] { return Sub("Wizard"); }},
    {"WizardDxPath", [] { return Sub("Wizard/Dx"); }},
    {"HostAppDir", [] { return ExtractFileDir(OriginalExeName()); }},
    {"DelphiDir", DelphiDir},
    {"BuiltInPluginsPath", [] { return Sub("Plugins/D7"); }},
    {"BinPath", [] { return Sub("bin"); }},
    {"HostAppPath", [] { return ExtractFileDir(OriginalExeName()); }},
    {"Delphi5Dir", DelphiDir},
    {"HostApp", HostApp},
    {"HostAppName", [] { return ExtractFileName(HostApp()); }},
    {"HostAppExe", [] { return OriginalExeName(); }},
};

std::string_view StripPercents(std::string_view name) {
  if (name.size() >= 2 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
  return name;
}

std::string Expand(std::string_view text, const TStringList* extra) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    out.append(text.substr(i, open - i));
    bool found = false;
    std::string value;
    if (extra) {
      for (int k = 0; k < extra->Count() && !found; ++k)
        if (SameText(StripPercents(Trim(extra->Names(k))), name)) {
          value = extra->ValueFromIndex(k);
          found = true;
        }
    }
    if (!found) found = IEVValue(name, value);
    if (found) {
      out += value;
      i = close + 1;
    } else {
      // Not a variable: keep the "%" and look again from the closing one, which may open
      // the next variable ("100% of %RootPath%").
      out += '%';
      i = open + 1;
    }
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace

std::string KstRootPath() {
  if (const char* env = std::getenv("KESTREL_ROOT"); env && *env) return NoTrailingSeparator(env);
  std::string reg = RegistryValue("\\Software\\Veltrano\\Components\\Kestrel", "Root Path");
  if (!Trim(reg).empty()) return NoTrailingSeparator(WinPathToLocal(Trim(reg)));
  const std::string dir = ExtractFileDir(OriginalExeName());
  if (ExtractFileName(dir) == "bin") return NoTrailingSeparator(ExtractFileDir(dir));
  return dir;
}

bool IEVValue(std::string_view name, std::string& value) {
  name = StripPercents(name);
  for (const Var& v : kVars)
    if (SameText(v.name, name)) {
      value = v.value();
      return true;
    }
  return false;
}

std::string ExpandIEV(std::string_view text) { return Expand(text, nullptr); }

std::string ExpandIEV(std::string_view text, const TStringList& extra) { return Expand(text, &extra); }

std::string ExpandIEVPath(std::string_view text) { return WinPathToLocal(ExpandIEV(text)); }

const std::string& OriginalExeName() {
  static const std::string name = ProgramPath();
  return name;
}

}  // namespace kst
