/*
 * Turns a template's text into the generation fields without any window. FromText splits the INI
 * into one value list per step, indexed 1..GenStepCount through GenStepNames. ApplySet lets a
 * "--set Section.Key=Value" assignment override one key, checked against KnownKeys.
 * FieldsFromSections then reads the steps in page order through the step-data ReadSection
 * functions, limits them to what the model supports, validates each with its Okay_ check and
 * copies the result into TGenFields, stopping at the first step that fails.
 */
#include "KstW_GenTemplate.h"

#include <algorithm>

#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstW_CmdBitmap.h"
#include "KstW_Okay.h"
#include "KstW_Pack.h"
#include "KstW_StepData.h"
#include "KstW_SysClasses.h"
#include "KstVars.h"
#include "KstWizModel.h"

namespace kst {

// Index 0 is empty so that step numbers index the names directly; step 8, Custom Directives, has
// no data struct of its own.
const char* const GenStepNames[GenStepCount + 1] = {
    "",         "Declaration",    "Authoring",          "Behavior",          "Messages",
    "Commands", "Custom Classes", "General Directives", "Custom Directives", "Output"};

TGenSections TGenSections::FromText(const std::string& IniText) {
  TGenSections s;
  const TIniFile ini = TIniFile::FromText(IniText);
  // Values[0] stays empty.
  for (int i = 1; i <= GenStepCount; ++i) ini.ReadSectionValues(GenStepNames[i], s.Values[i]);
  return s;
}

namespace {

// The keys each step writes whatever its answers.
const std::vector<std::vector<std::string>> kFixedKeys = {
    {},
    {"Radix", "BinExt"},
    {"Author", "Copyright", "Version", "DeepName", "Description"},
    {"ExtraInfo.Allocation", "MaxInstances", "ExtraInfo.StrPairs"},
    {"Hexa", "Ignore", "Base", "List"},
    {"Names"},
    {"Names"},
    {"DualMode", "SafeBlocks", "ExceptionsInSMR", "ZeeZee"},
    {},
    {"Folder", "HostProj", "CreateHost"},
};

// The per-command keys, each written under the prefix "Cmds.<i>." with a zero-based i.
const char* const kCmdKeys[] = {"BitmapName", "Event", "Caption", "Hint", "NullInAll", "CheckPamType",
                                "CheckPamCount", "Pams.Names"};

std::vector<std::string> Unpack(const std::string& packed) { return TextLines(UnPackList(packed)); }

}  // namespace

// The keys a step accepts: its fixed keys, then keys derived from the current values. For example,
// one command with two parameters adds Cmds.0.BitmapName through Cmds.0.Pams.Names, then
// Cmds.0.Pams.0.PamType, Cmds.0.Pams.0.PamIsReceiver, Cmds.0.Pams.1.PamType and
// Cmds.0.Pams.1.PamIsReceiver. A step outside 1..GenStepCount yields none.
std::vector<std::string> KnownKeys(int Step, const TStringList& Values) {
  std::vector<std::string> keys;
  if (Step < 1 || Step > GenStepCount) return keys;
  keys = kFixedKeys[static_cast<std::size_t>(Step)];
  if (Step == 5) {
    // The command count comes from the current Names list. Since ApplySet recomputes the keys on
    // every call, a --set that adds a name makes that command's keys known only to the assignments
    // after it.
    const auto names = Unpack(Values.Values("Names"));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string k = "Cmds." + IntToStr(static_cast<long long>(i)) + ".";
      for (const char* f : kCmdKeys) keys.push_back(k + f);
      const auto pams = Unpack(Values.Values(k + "Pams.Names"));
      for (std::size_t j = 0; j < pams.size(); ++j) {
        keys.push_back(k + "Pams." + IntToStr(static_cast<long long>(j)) + ".PamType");
        keys.push_back(k + "Pams." + IntToStr(static_cast<long long>(j)) + ".PamIsReceiver");
      }
    }
  } else if (Step == 6) {
    const auto names = Unpack(Values.Values("Names"));
    for (std::size_t i = 0; i < names.size(); ++i)
      keys.push_back("CCls." + IntToStr(static_cast<long long>(i)) + ".SysClassName");
  }
  // The model's own directives page (and any key a template already holds) keeps its keys.
  for (int i = 0; i < Values.Count(); ++i) {
    // Keys already in the section but not yet listed are appended, compared ignoring case, so no
    // key appears twice in differing case.
    const std::string n = Values.Names(i);
    if (!n.empty() && std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, n); }))
      keys.push_back(n);
  }
  return keys;
}

bool ApplySet(TGenSections& Sections, const std::string& Assignment, std::string& Error) {
  // Only the first '=' splits the assignment, so the value itself may contain '='.
  const auto eq = Assignment.find('=');
  if (eq == std::string::npos) {
    Error = "--set needs Section.Key=Value: \"" + Assignment + "\"";
    return false;
  }
  const std::string path = Assignment.substr(0, eq);
  const std::string value = Assignment.substr(eq + 1);
  for (int step = 1; step <= GenStepCount; ++step) {
    const std::string section = GenStepNames[step];
    // The path must be longer than "Section." and begin with it, ignoring case. "Declaration."
    // alone matches no section and falls through to the section error below.
    if (path.size() <= section.size() + 1 || !StartsText(section + ".", path)) continue;
    const std::string key = path.substr(section.size() + 1);
    TStringList& v = Sections.Values[step];
    const std::vector<std::string> keys = KnownKeys(step, v);
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, key); });
    if (it == keys.end()) {
      Error = "The " + section + " page knows no key \"" + key + "\"; its keys are: ";
      for (std::size_t i = 0; i < keys.size(); ++i) Error += (i ? ", " : "") + keys[i];
      if (keys.empty()) Error += "(none)";
      return false;
    }
    // The key is written in its canonical spelling. An existing entry is replaced where it stands;
    // otherwise the key is appended.
    const int at = v.IndexOfName(*it);
    if (at >= 0) v[at] = *it + "=" + value;
    else v.Add(*it + "=" + value);
    return true;
  }
  Error = "--set names no page's section: \"" + path + "\"; the sections are: ";
  for (int step = 1; step <= GenStepCount; ++step) Error += std::string(step > 1 ? ", " : "") + GenStepNames[step];
  return false;
}

// Without Model.Support every page counts as supported; without Model.Expand, folder variables go
// through ExpandIEV. On failure FailedStep names the step, Advice comes from its check, and F
// holds only the fields of the earlier steps.
bool FieldsFromSections(TGenSections& S, const TGenModelInfo& Model, TGenFields& F, int& FailedStep,
                        std::string& Advice, std::vector<std::string>* Notes) {
  TvltPageSupport all;
  all.SupportsDualMode = all.SupportsMessages = all.SupportsCommands = all.SupportsCustomClasses =
      all.SupportsMultiInstance = all.SupportsSafeBlocks = true;
  const TvltPageSupport& ps = Model.Support ? *Model.Support : all;
  const TExpandPath expand = Model.Expand ? Model.Expand : TExpandPath([](std::string_view s) { return ExpandIEV(s); });
  const auto note = [&](std::string text) {
    if (Notes) Notes->push_back(std::move(text));
  };
  std::string focus;
  const auto refuse = [&](int step) {
    FailedStep = step;
    return false;
  };

  // 1 Declaration
  TDeclarationData decl;
  ReadSection(S.Values[1], decl);
  if (!Okay_Declaration(decl, Advice, focus)) return refuse(1);
  const TDeclarationNames names = DeriveNames(decl.Radix, decl.BinExt);
  F.Radix = decl.Radix;
  F.BinExt = decl.BinExt;
  F.PluginClass = names.ClassName;
  F.UnitName = names.UnitName;

  // 2 Authoring
  TAuthoringData auth;
  ReadSection(S.Values[2], auth);
  if (!Okay_Authoring(auth, Advice, focus)) return refuse(2);
  F.Author = auth.Author;
  F.Copyright = auth.Copyright;
  F.Version = auth.Version;
  F.DeepName = auth.DeepName;
  F.Description = auth.Description;

  // 3 Behavior
  TBehaviorData beh;
  ReadSection(S.Values[3], beh);
  // The lock comes before validation, so a model without multi-instance support validates "1"
  // rather than the template's text.
  beh.MaxInstances = LockedMaxInstances(ps.SupportsMultiInstance, beh.MaxInstances);
  if (!Okay_Behavior(beh, Advice, focus)) return refuse(3);
  F.MaxInstances = MaxInstancesValue(beh.MaxInstances);
  // The none value -1 becomes 0 (paUndefined), and anything above 3 becomes 3.
  F.Allocation = std::clamp(beh.Allocation, 0, 3);
  F.StrPairs = beh.StrPairs;

  // 4 Messages
  TMessagesData msgs;
  // When messages are unsupported, the default empty data is still validated.
  if (ps.SupportsMessages) ReadSection(S.Values[4], msgs);
  if (!Okay_Messages(msgs, Advice, focus)) return refuse(4);
  F.Messages = msgs.List;
  F.IgnoreUnexpected = msgs.Ignore;

  // 5 Commands: a model without commands gets none, whatever the template lists.
  TCommandsData cmds;
  if (ps.SupportsCommands) ReadSection(S.Values[5], cmds);
  for (std::size_t i = 0; i < cmds.Commands.size(); ++i) {
    TCmdEntry& c = cmds.Commands[i];
    // A bitmap that cannot be loaded leaves the command without one; its name stays.
    std::string problem;
    // Folder variables are expanded only for loading; the command keeps the name as typed.
    if (!c.BitmapName.empty() && !LoadCommandBitmap(expand(c.BitmapName), c.Bitmap, problem))
      note("Command \"" + c.Name + "\" has no bitmap: " + problem);
    // A command the model's own plugin implements at the same place, with the same
    // handler, is built in: the model's handler serves it and no second one is made.
    DetectBuiltIn(Model.PluginInfo, static_cast<int>(i), c);
  }
  if (!Okay_Commands(cmds, Advice, focus)) return refuse(5);
  F.Commands.clear();
  for (const TCmdEntry& c : cmds.Commands) {
    TGenCommand g;
    g.Name = c.Name;
    g.Event = c.Event;
    g.Caption = c.Caption;
    g.Hint = c.Hint;
    g.BitmapName = c.BitmapName;
    g.Bitmap = c.Bitmap.Data;
    g.NullInAll = c.NullInAll;
    g.CheckPamType = c.CheckPamType;
    g.CheckPamCount = c.CheckPamCount;
    g.PredefinedEvent = c.PredefinedEvent;
    for (const TPamEntry& p : c.Params) g.Params.push_back({p.Name, p.PamType, p.PamIsReceiver});
    F.Commands.push_back(std::move(g));
  }

  // 6 Custom Classes: a class whose system class is not installed is left out, as the
  // page leaves it out when it reads the template.
  TCustomClassesData classes;
  std::vector<TSysClassEntry> catalog;
  if (ps.SupportsCustomClasses) {
    const TStringList& v = S.Values[6];
    const std::vector<std::string> listed = Unpack(v.Values("Names"));
    // The catalog is loaded only when the template lists classes; otherwise ReadSection gets an
    // empty catalog.
    if (!listed.empty()) catalog = LoadSysClasses(ExcludeTrailingPathDelimiter(Model.ClassesDir), nullptr);
    ReadSection(v, catalog, decl.Radix, classes);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const std::string sys = v.Values("CCls." + IntToStr(static_cast<long long>(i)) + ".SysClassName");
      // Notes go by position i; a class without a SysClassName reports an empty name.
      if (sys.empty() || !FindSysClass(catalog, sys))
        note("Custom class \"" + listed[i] + "\" is left out: its system class \"" + sys + "\" is not installed.");
    }
  }
  if (!Okay_CustomClasses(classes, Advice, focus)) return refuse(6);
  F.CustomClasses.clear();
  for (const TCClsEntry& c : classes.Classes) {
    TGenClass g;
    g.ObjName = c.ObjName;
    // SysClass is never null here, because ReadSection keeps only classes found in the catalog. It
    // points into the local catalog, so the strings are copied out before the function returns.
    g.SysClassName = c.SysClass->ClassName;
    g.BaseUnit = c.SysClass->BaseUnit;
    g.HoldsPluginAlias = c.SysClass->HoldsPluginAlias;
    F.CustomClasses.push_back(std::move(g));
  }

  // 7 General Directives: what the model does not support is off.
  TGeneralDirsData dirs;
  ReadSection(S.Values[7], dirs);
  // The limits apply before the check, so the check sees only options the model allows.
  LimitToModel(ps.SupportsDualMode, ps.SupportsSafeBlocks, dirs);
  if (!Okay_GeneralDirs(dirs, Advice, focus)) return refuse(7);
  F.DualMode = dirs.DualMode;
  F.SafeBlocks = dirs.SafeBlocks;
  F.ExceptionsInSMR = dirs.ExceptionsInSMR;
  F.ZeeZee = dirs.ZeeZee;

  // 8 Custom Directives: the model's page reads them when the run prepares its tables.
  F.CustomDirs.Assign(S.Values[8]);

  // 9 Output: the folder must exist and take a file; the host needs a usable name.
  TOutputData out;
  ReadSection(S.Values[9], out);
  if (!Okay_Output(out, expand, Advice, focus)) return refuse(9);
  F.CreateHost = out.CreateHost;
  // The host project's name is dropped when no host is created.
  F.HostProj = out.CreateHost ? out.HostProj : std::string();
  F.OutputDir = ExcludeTrailingPathDelimiter(expand(out.Folder));
  // On success callers see step 0 and empty advice.
  FailedStep = 0;
  Advice.clear();
  return true;
}

}  // namespace kst
