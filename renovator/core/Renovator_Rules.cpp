#include "Renovator_Rules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "KstStrings.h"

namespace kst {

namespace {

bool Contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

template <class Words>
bool ContainsAll(std::string_view hay, const Words& needles) {
  return std::all_of(needles.begin(), needles.end(), [&](std::string_view n) { return Contains(hay, n); });
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The line trimmed and lower-cased, the form most rules test.
std::string L(std::string_view line) { return LowerCase(Trim(line)); }

std::string WithoutSpaces(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

// Replaces the first occurrence of `from`, found ignoring case.
std::string ReplaceFirstIgnoringCase(const std::string& s, std::string_view from, std::string_view to) {
  const auto p = UpperCase(s).find(UpperCase(from));
  if (p == std::string::npos) return s;
  return s.substr(0, p) + std::string(to) + s.substr(p + from.size());
}

std::size_t LeadingSpaces(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// ---- obsolete unit ---------------------------------------------------------------------

constexpr std::string_view kOldUnit = "vltKstruPin";

// Replaces every occurrence of `pattern` (which holds the unit name once) where the unit
// name stands as a whole identifier, so that a longer name such as "vltKstruPinEx" is
// never cut in two.
std::string ReplaceUnitPattern(const std::string& s, std::string_view pattern, std::string_view to) {
  const std::size_t k = pattern.find(kOldUnit);
  std::string r;
  std::size_t p = 0;
  for (;;) {
    const auto q = s.find(pattern, p);
    if (q == std::string::npos) break;
    const std::size_t nameAt = q + k, nameEnd = nameAt + kOldUnit.size();
    const bool whole = (nameAt == 0 || !IsIdentChar(s[nameAt - 1])) &&
                       (nameEnd >= s.size() || !IsIdentChar(s[nameEnd]));
    if (whole) {
      r.append(s, p, q - p);
      r.append(to);
    } else {
      r.append(s, p, q - p + 1);
      p = q + 1;
      continue;
    }
    p = q + pattern.size();
  }
  r.append(s, p, std::string::npos);
  return r;
}

// Removes the obsolete unit and its separating comma from a line. Returns whether the line
// changed; a line that still names the unit afterwards (a uses clause naming only this
// unit) is left as it was.
bool RemoveObsoleteUnit(std::string& line) {
  if (!Contains(L(line), "vltkstrupin")) return false;
  std::string t = line;
  for (std::string_view p : {",  vltKstruPin;", ", vltKstruPin;"}) t = ReplaceUnitPattern(t, p, ";");
  for (std::string_view p : {",  vltKstruPin", ", vltKstruPin", ",vltKstruPin", "vltKstruPin  ,",
                             "vltKstruPin ,", "vltKstruPin,"})
    t = ReplaceUnitPattern(t, p, "");
  if (Contains(LowerCase(t), "vltkstrupin")) return false;
  line = std::move(t);
  return true;
}

// ---- package lists ---------------------------------------------------------------------

std::vector<std::string> SplitPackages(std::string_view s) {
  std::vector<std::string> r;
  std::size_t p = 0;
  for (;;) {
    const auto q = s.find(';', p);
    r.emplace_back(s.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p));
    if (q == std::string_view::npos) break;
    p = q + 1;
  }
  return r;
}

struct TPackageCheck {
  bool engine = false, widgetSet = false, outsideWidgets = false;
  bool AllThree() const { return engine && widgetSet && outsideWidgets; }
};

// Drops empty entries and every package of the maker (of any version), noting which of
// the current ones were there. The other entries stay as they were.
TPackageCheck FilterPackages(std::vector<std::string>& list, const TPackageNames& names, bool dropUsePackages) {
  TPackageCheck check;
  for (std::size_t i = list.size(); i-- > 0;) {
    const std::string t = Trim(list[i]);
    if (t.empty()) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (t == names.engine) check.engine = true;
    if (t == names.widgetSet) check.widgetSet = true;
    if (t == names.outsideWidgets) check.outsideWidgets = true;
    const std::string l = LowerCase(t);
    bool drop = false;
    for (std::string_view prefix : {"vltkst", "vltjcl", "vltwdg", "vlt3rd"})
      if (StartsWith(l, prefix)) drop = true;
    if (dropUsePackages && StartsWith(l, "usepackages=")) drop = true;
    if (drop) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return check;
}

// The four packages in their order, then the remaining entries, each followed by ";".
std::string PackageList(const TPackageNames& names, const std::vector<std::string>& rest) {
  std::string r = names.codeLibrary + ";" + names.engine + ";" + names.widgetSet + ";" + names.outsideWidgets;
  if (!rest.empty()) {
    r += ";";
    for (const auto& e : rest) r += e + ";";
  }
  return r;
}

// ---- calling convention ----------------------------------------------------------------

// The parameter lists of the engine's events, each with one colon, in the four spellings
// that a blank before and after the colon give.
const std::vector<std::string>& EventParameterLists() {
  static const std::vector<std::string> lists = [] {
    std::vector<std::string> r;
    for (std::string_view base : {"(plugin:tvltkst)", "(pluginptr:tvltkst;", "var allowload:boolean)",
                                  "(origin:tcomponent;", "(modifiedproperty:tproptomonitor;"}) {
      const auto c = base.find(':');
      const std::string head(base.substr(0, c)), tail(base.substr(c + 1));
      for (std::string_view colon : {":", ": ", " :", " : "}) r.push_back(head + std::string(colon) + tail);
    }
    return r;
  }();
  return lists;
}

// Whether the first "loadplugin" of the line is a call of LoadPlugin itself, not the
// start of "loadplugins" nor part of "unloadplugin".
bool UsesLoadPlugin(std::string_view l) {
  const auto p = l.find("loadplugin");
  if (p == std::string_view::npos) return false;
  const auto plural = l.find("loadplugins");
  if (plural != std::string_view::npos && plural == p) return false;
  const auto unload = l.find("unloadplugin");
  if (unload != std::string_view::npos && unload + 2 == p) return false;
  return true;
}

// Deletes line i and every line after it that continues its value: lines that are empty
// or indented deeper than it (and, when `alsoContaining` is given, lines containing it).
void DeletePropertyBlock(TTextLines& lines, int i, std::string_view alsoContaining) {
  const std::size_t indent = LeadingSpaces(lines[i]);
  lines.Delete(i);
  while (i < lines.Count()) {
    const std::string& t = lines[i];
    const bool continues = Trim(t).empty() || LeadingSpaces(t) > indent ||
                           (!alsoContaining.empty() && Contains(t, alsoContaining));
    if (!continues) break;
    lines.Delete(i);
  }
}

// The renaming of the folder variables, shared by units and forms.
void RenameFolderVariables(TUpgradeFile& file, std::string& s, bool& fired) {
  if (Contains(L(s), "%delphi5dir%")) {
    s = StringReplaceAll(s, "%Delphi5Dir%", "%DelphiDir%", true);
    AddChangeToFile(file, TChange::chgIevRenamedDelphi5Dir);
    fired = true;
  }
  if (Contains(L(s), "%hostapppath%")) {
    s = StringReplaceAll(s, "%HostAppPath%", "%HostAppDir%", true);
    AddChangeToFile(file, TChange::chgIevRenamedHostAppPath);
    fired = true;
  }
}

}  // namespace

std::string ReviewWarning(const std::string& upgraderVersion) {
  return "  {SKIP_UPGRADE} Renovator v" + upgraderVersion +
         " warning: Please, remove any at-sign in PluginObj parameter for LoadPlugin method. Eg: "
         "\"@APlugin\" -> \"APlugin\".  Also, review the order of the parameters.";
}

bool TUpgradeRules::Finish(TUpgradeFile& file, const TTextLines& lines, bool fired) {
  if (!fired) return false;
  file.changed = true;
  if (file.project) file.project->changed = true;
  file.newText = lines.Text();
  return true;
}

bool TUpgradeRules::Process(TUpgradeFile& file) {
  switch (file.kind) {
    case TFileKind::Project: return Process_DPR(file);
    case TFileKind::CompilerOptions: return Process_CFG(file);
    case TFileKind::ProjectOptions: return Process_DOF(file);
    case TFileKind::Unit: return Process_PAS(file);
    case TFileKind::Form: return Process_DFM(file);
  }
  return false;
}

bool TUpgradeRules::Process_DPR(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  bool fired = false;
  // The $E directive must come before the $R directive.
  step = 20;
  int pendingE = -1, pendingR = -1;
  for (int i = 1; i < lines.Count(); ++i) {  // a directive on the first line never counts
    const std::string u = UpperCase(Trim(lines[i]));
    if (!Contains(u, "{$") && !Contains(u, "(*$")) continue;
    if (pendingE < 0 && (Contains(u, "{$E ") || Contains(u, "(*$E "))) pendingE = i;
    if (pendingR < 0 && (Contains(u, "{$R ") || Contains(u, "(*$R "))) pendingR = i;
    if (pendingE >= 0 && pendingR >= 0) {
      if (pendingR < pendingE) {
        lines.Exchange(pendingR, pendingE);
        AddChangeToFile(file, TChange::chgExtDirAsTheFirstOne);
        fired = true;
      }
      pendingE = pendingR = -1;
    }
  }
  step = 30;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string s = lines[i];
    if (RemoveObsoleteUnit(s)) {
      lines.Put(i, std::move(s));
      AddChangeToFile(file, TChange::chgUnitKSTruPinSuppressed);
      fired = true;
    }
  }
  step = 40;
  return Finish(file, lines, fired);
}

bool TUpgradeRules::Process_CFG(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  int pkgLine = -1;
  for (int i = 0; i < lines.Count() && pkgLine < 0; ++i)
    if (StartsWith(lines[i], "-LU")) pkgLine = i;
  std::vector<std::string> list;
  if (pkgLine >= 0) list = SplitPackages(std::string_view(lines[pkgLine]).substr(3));
  step = 20;
  const TPackageCheck check = FilterPackages(list, packages, false);
  step = 30;
  if (check.AllThree()) return false;
  AddChangeToFile(file, TChange::chgPkgNamesUpdated);
  std::string line = "-LU" + PackageList(packages, list);
  if (pkgLine >= 0) lines.Put(pkgLine, std::move(line));
  else lines.Insert(lines.Count(), std::move(line));
  step = 40;
  return Finish(file, lines, true);
}

bool TUpgradeRules::Process_DOF(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  auto findSection = [&] {
    for (int i = 0; i < lines.Count(); ++i)
      if (Trim(lines[i]) == "[Directories]") return i;
    return -1;
  };
  int dir = findSection();
  if (dir < 0) return false;
  step = 20;
  bool usePackages = false;
  int pkgLine = -1;
  std::vector<std::string> list;
  for (int i = dir; i < lines.Count(); ++i) {
    const std::string t = Trim(lines[i]);
    if (StartsWith(t, "[")) continue;
    if (StartsWith(t, "UsePackages=")) {
      usePackages = t == "UsePackages=1";
    } else if (StartsWith(t, "Packages=") && pkgLine < 0) {
      list = SplitPackages(std::string_view(t).substr(9));
      pkgLine = i;
    }
  }
  step = 30;
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (StartsWith(Trim(lines[i]), "UsePackages=")) {
      lines.Delete(i);
      if (pkgLine > i) --pkgLine;
    }
  step = 40;
  const TPackageCheck check = FilterPackages(list, packages, true);
  step = 50;
  if (check.AllThree() && usePackages) return false;
  if (!check.AllThree()) AddChangeToFile(file, TChange::chgPkgNamesUpdated);
  if (!usePackages || !check.widgetSet || !check.outsideWidgets)
    AddChangeToFile(file, TChange::chgCompileWithPkgsTurnedOn);
  std::string pkgText = "Packages=" + PackageList(packages, list);
  if (pkgLine >= 0) {
    lines.Put(pkgLine, std::move(pkgText));
    lines.Insert(pkgLine + 1, "UsePackages=1");
  } else {
    // No package line: the two entries go to the end of the [Directories] section, after
    // its last non-blank line, so that they stay in that section.
    step = 60;
    dir = findSection();
    int end = dir + 1;
    while (end < lines.Count() && !StartsWith(Trim(lines[end]), "[")) ++end;
    while (end - 1 > dir && Trim(lines[end - 1]).empty()) --end;
    lines.Insert(end, std::move(pkgText));
    lines.Insert(end + 1, "UsePackages=1");
  }
  step = 70;
  return Finish(file, lines, true);
}

bool TUpgradeRules::Process_PAS(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  bool fired = false;
  auto record = [&](TChange c) {
    AddChangeToFile(file, c);
    fired = true;
  };
  for (int i = 0; i < lines.Count(); ++i) {
    if (Contains(lines[i], "{SKIP_UPGRADE}")) continue;
    std::string s = lines[i];
    step = 20;  // calling convention of the engine's events
    {
      const std::string l = L(s);
      if (Contains(l, "stdcall;") && !Contains(l, " registerkestrel") && Contains(l, "tkstmethodresult;")) {
        const auto& lists = EventParameterLists();
        if (std::any_of(lists.begin(), lists.end(), [&](const std::string& p) { return Contains(l, p); })) {
          s.resize(LowerCase(s).find("stdcall;"));
          record(TChange::chgStdCallDismissed);
        }
      }
    }
    step = 30;  // the load event gets its AsService parameter
    {
      const std::string l = L(s);
      if (ContainsAll(l, std::array<std::string_view, 3>{"filename", "allowload", "boolean"}) &&
          Contains(WithoutSpaces(l), "(filename:string;varallowload:boolean)")) {
        const auto p = LowerCase(s).find("(filename");
        if (p != std::string::npos) {
          s = s.substr(0, p) + "(FileName:String; var AllowLoad:Boolean; AsService:Boolean);";
          record(TChange::chgEvOnBeforeLoadChanged);
        }
      }
    }
    step = 40;  // the unload event's new parameters
    {
      const std::string l = L(s);
      if (ContainsAll(l, std::array<std::string_view, 4>{"pluginptr", "tvltkst", "filename", "string"}) &&
          Contains(WithoutSpaces(l), "(pluginptr:tvltkst;filename:string)")) {
        const auto p = LowerCase(s).find("(pluginptr");
        if (p != std::string::npos) {
          s = s.substr(0, p) + "(DeadPtr:TvltKst; FullName:String);";
          record(TChange::chgEvOnAfterUnloadChanged);
        }
      }
    }
    step = 50;
    RenameFolderVariables(file, s, fired);
    step = 60;
    if (RemoveObsoleteUnit(s)) record(TChange::chgUnitKSTruPinSuppressed);
    step = 70;
    if (loadPluginMustBeReviewed && UsesLoadPlugin(L(s))) {
      s += reviewWarning;
      record(TChange::chgLoadPluginMustBeReviewed);
    }
    step = 80;  // the manager's events are renamed
    struct Rename {
      std::vector<std::string_view> words;
      std::string_view params, from, to;
      TChange change;
    };
    static const Rename renames[] = {
        {{"onafterload", "plugin", "tvltkst"}, "(plugin:tvltkst)", "OnAfterLoad", "OnAnyPluginAfterLoad",
         TChange::chgManEvOnAfterLoadRenamed},
        {{"onafterunload", "deadptr", "tvltkst", "fullname", "string"}, "(deadptr:tvltkst;fullname:string)",
         "OnAfterUnload", "OnAnyPluginAfterUnload", TChange::chgManEvOnAfterUnloadRenamed},
        {{"onbeforeload", "filename", "string", "allowload", "asservice"},
         "(filename:string;varallowload:boolean;asservice:boolean)", "OnBeforeLoad", "OnAnyPluginBeforeLoad",
         TChange::chgManEvOnBeforeLoadRenamed},
        {{"onbeforeunload", "plugin", "tvltkst"}, "(plugin:tvltkst)", "OnBeforeUnload",
         "OnAnyPluginBeforeUnload", TChange::chgManEvOnBeforeUnloadRenamed},
    };
    for (const auto& r : renames) {
      const std::string l = L(s);
      if (ContainsAll(l, r.words) && Contains(WithoutSpaces(l), r.params)) {
        s = ReplaceFirstIgnoringCase(s, r.from, r.to);
        record(r.change);
      }
    }
    if (s != lines[i]) lines.Put(i, std::move(s));
  }
  step = 90;
  return Finish(file, lines, fired);
}

// The lines that hold the properties of the object declared on line decl: those after it
// up to its first nested object or its own "end". Items of a collection ("item" ... "end"
// or "end>") belong to their property and are passed over.
static std::vector<int> OwnPropertyLines(const TTextLines& lines, int decl) {
  std::vector<int> own;
  int items = 0;
  for (int j = decl + 1; j < lines.Count(); ++j) {
    const std::string t = Trim(lines[j]);
    if (items == 0 && (t == "end" || StartsWith(t, "object ") || StartsWith(t, "inline ") || StartsWith(t, "inherited ")))
      break;
    if (t == "item") ++items;
    else if (items > 0 && (t == "end" || t == "end>")) --items;
    own.push_back(j);
  }
  return own;
}

bool TUpgradeRules::Process_DFM(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  bool fired = false;
  auto record = [&](TChange c) {
    AddChangeToFile(file, c);
    fired = true;
  };
  static const std::string kAbout = "About = 'Veltrano Kestrel v";
  static const std::string kNewAbout = "About = 'Veltrano Kestrel v2.2.00'";
  for (int i = lines.Count() - 1; i >= 0; --i) {
    std::string s = lines[i];
    step = 20;
    if (const auto p = s.find(kAbout); p != std::string::npos && s.compare(p, kNewAbout.size(), kNewAbout) != 0) {
      s = std::string(p, ' ') + kNewAbout;
      record(TChange::chgPropAboutUpdated);
    }
    step = 30;
    if (Contains(s, "ErrorMessages.Strings = (")) {
      DeletePropertyBlock(lines, i, {});
      record(TChange::chgPropErrorMsgSuppressed);
      continue;
    }
    step = 40;
    if (Contains(s, "AllowMixedCompileTypes")) {
      lines.Delete(i);
      record(TChange::chgPropAllowMixedSuppressed);
      continue;
    }
    step = 50;
    RenameFolderVariables(file, s, fired);
    step = 60;
    if (Contains(s, "KestrelLocale.Language")) {
      DeletePropertyBlock(lines, i, "KestrelLocale.Language");
      record(TChange::chgKestrelLocaleChanged);
      continue;
    }
    step = 70;
    if (Contains(s, ": TvltKstMan") && Contains(s, "object ")) {
      s.replace(s.find("object "), 7, "inline ");
      record(TChange::chgManagerWhenDroppedIsInline);
    }
    if (s != lines[i]) lines.Put(i, s);
    step = 80;
    const bool declares = (Contains(s, ": Tkst") && Contains(s, " kst")) || Contains(s, ": TvltKstMan");
    if (declares && (Contains(s, "object ") || Contains(s, " inline ")) && i + 1 < lines.Count()) {
      // The property may stand anywhere among the object's own lines: a later "True"
      // would win over a "False" put in front of it when the form is loaded.
      bool stated = false;
      for (const int j : OwnPropertyLines(lines, i)) {
        if (!Contains(lines[j], " OldCreateOrder =")) continue;
        stated = true;
        if (Contains(lines[j], " OldCreateOrder = True")) {
          std::string n = lines[j];
          n.replace(n.find("OldCreateOrder = True"), 21, "OldCreateOrder = False");
          lines.Put(j, std::move(n));
          record(TChange::chgOldCreateOrderMustBeFalse);
        }
      }
      if (!stated) {
        auto p = s.find("object ");
        if (p == std::string::npos) p = s.find("inline ");
        lines.Insert(i + 1, std::string(p + 2, ' ') + "OldCreateOrder = False");
        record(TChange::chgOldCreateOrderMustBeFalse);
      }
    }
    step = 90;
    struct Rename {
      std::string_view property, from, to;
      TChange change;
    };
    static const Rename renames[] = {
        {" OnAfterLoad =", "OnAfterLoad", "OnAnyPluginAfterLoad", TChange::chgManEvOnAfterLoadRenamed},
        {" OnAfterUnload =", "OnAfterUnload", "OnAnyPluginAfterUnload", TChange::chgManEvOnAfterUnloadRenamed},
        {" OnBeforeLoad =", "OnBeforeLoad", "OnAnyPluginBeforeLoad", TChange::chgManEvOnBeforeLoadRenamed},
        {" OnBeforeUnload =", "OnBeforeUnload", "OnAnyPluginBeforeUnload", TChange::chgManEvOnBeforeUnloadRenamed},
    };
    for (const auto& r : renames)
      if (Contains(s, r.property)) {
        s = StringReplaceAll(s, r.from, r.to, true);
        record(r.change);
      }
    if (s != lines[i]) lines.Put(i, std::move(s));
  }
  step = 100;
  return Finish(file, lines, fired);
}

}  // namespace kst
