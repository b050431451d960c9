#include "KstW_GenTemplate.h"

#include <algorithm>

#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstW_Okay.h"
#include "KstW_Pack.h"
#include "KstW_StepData.h"
#include "KstVars.h"
#include "KstWizModel.h"

namespace kst {

const char* const GenStepNames[GenStepCount + 1] = {
    "",         "Declaration",    "Authoring",          "Behavior",          "Messages",
    "Commands", "Custom Classes", "General Directives", "Custom Directives", "Output"};

TGenSections TGenSections::FromText(const std::string& IniText) {
  TGenSections s;
  const TIniFile ini = TIniFile::FromText(IniText);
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

const char* const kCmdKeys[] = {"BitmapName", "Event", "Caption", "Hint", "NullInAll", "CheckPamType",
                                "CheckPamCount", "Pams.Names"};

bool IsYes(const TStringList& v, const char* key) { return v.Values(key) == "1"; }

std::vector<std::string> Unpack(const std::string& packed) { return TextLines(UnPackList(packed)); }

}  // namespace

std::vector<std::string> KnownKeys(int Step, const TStringList& Values) {
  std::vector<std::string> keys;
  if (Step < 1 || Step > GenStepCount) return keys;
  keys = kFixedKeys[static_cast<std::size_t>(Step)];
  if (Step == 5) {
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
    const std::string n = Values.Names(i);
    if (!n.empty() && std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, n); }))
      keys.push_back(n);
  }
  return keys;
}

bool ApplySet(TGenSections& Sections, const std::string& Assignment, std::string& Error) {
  const auto eq = Assignment.find('=');
  if (eq == std::string::npos) {
    Error = "--set needs Section.Key=Value: \"" + Assignment + "\"";
    return false;
  }
  const std::string path = Assignment.substr(0, eq);
  const std::string value = Assignment.substr(eq + 1);
  for (int step = 1; step <= GenStepCount; ++step) {
    const std::string section = GenStepNames[step];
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
    const int at = v.IndexOfName(*it);
    if (at >= 0) v[at] = *it + "=" + value;
    else v.Add(*it + "=" + value);
    return true;
  }
  Error = "--set names no page's section: \"" + path + "\"; the sections are: ";
  for (int step = 1; step <= GenStepCount; ++step) Error += std::string(step > 1 ? ", " : "") + GenStepNames[step];
  return false;
}

bool FieldsFromSections(TGenSections& S, const TGenModelInfo& Model, TGenFields& F, int& FailedStep,
                        std::string& Advice) {
  TvltPageSupport all;
  all.SupportsDualMode = all.SupportsMessages = all.SupportsCommands = all.SupportsCustomClasses =
      all.SupportsMultiInstance = all.SupportsSafeBlocks = true;
  const TvltPageSupport& ps = Model.Support ? *Model.Support : all;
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
  beh.MaxInstances = LockedMaxInstances(ps.SupportsMultiInstance, beh.MaxInstances);
  if (!Okay_Behavior(beh, Advice, focus)) return refuse(3);
  F.MaxInstances = MaxInstancesValue(beh.MaxInstances);
  F.Allocation = std::clamp(beh.Allocation, 0, 3);
  F.StrPairs = beh.StrPairs;

  // 4 Messages
  TMessagesData msgs;
  if (ps.SupportsMessages) ReadSection(S.Values[4], msgs);
  if (!Okay_Messages(msgs, Advice, focus)) return refuse(4);
  F.Messages = msgs.List;
  F.IgnoreUnexpected = msgs.Ignore;

  // 5 Commands
  F.Commands.clear();
  if (ps.SupportsCommands) {
    const TStringList& v = S.Values[5];
    const auto cmdNames = Unpack(v.Values("Names"));
    for (std::size_t i = 0; i < cmdNames.size(); ++i) {
      const std::string k = "Cmds." + IntToStr(static_cast<long long>(i)) + ".";
      TGenCommand c;
      c.Name = Trim(cmdNames[i]);
      c.Event = Trim(v.Values(k + "Event"));
      c.Caption = v.Values(k + "Caption");
      c.Hint = UnPackList(v.Values(k + "Hint"));
      c.BitmapName = v.Values(k + "BitmapName");
      c.NullInAll = IsYes(v, (k + "NullInAll").c_str());
      c.CheckPamType = IsYes(v, (k + "CheckPamType").c_str());
      c.CheckPamCount = IsYes(v, (k + "CheckPamCount").c_str());
      if (!c.BitmapName.empty()) {
        std::string bytes;
        if (ReadFileBytes(ExpandIEVPath(WinPathToLocal(c.BitmapName)), bytes)) c.Bitmap = bytes;
      }
      // A command the model's own plugin implements at the same place, with the same
      // handler, is built in: the model's handler serves it and no second one is made.
      if (Model.PluginInfo && i < Model.PluginInfo->Commands.size() &&
          !c.Event.empty() && Model.PluginInfo->Commands[i].Event == c.Event)
        c.PredefinedEvent = c.Event;
      const auto pams = Unpack(v.Values(k + "Pams.Names"));
      for (std::size_t j = 0; j < pams.size(); ++j) {
        const std::string pk = k + "Pams." + IntToStr(static_cast<long long>(j)) + ".";
        TGenParam p;
        p.Name = Trim(pams[j]);
        p.PamType = StrToIntDef(v.Values(pk + "PamType"), 0);
        if (p.PamType < 0 || p.PamType > 16) p.PamType = 0;
        p.PamIsReceiver = IsYes(v, (pk + "PamIsReceiver").c_str());
        c.Params.push_back(p);
      }
      if (c.Name.empty()) {
        Advice = "Command " + IntToStr(static_cast<long long>(i + 1)) + " has no name.";
        return refuse(5);
      }
      for (const TGenCommand& o : F.Commands)
        if (SameText(o.Name, c.Name)) {
          Advice = "Command \"" + c.Name + "\" is listed twice.";
          return refuse(5);
        }
      F.Commands.push_back(std::move(c));
    }
  }

  // 6 Custom Classes
  F.CustomClasses.clear();
  if (ps.SupportsCustomClasses) {
    const TStringList& v = S.Values[6];
    const auto clsNames = Unpack(v.Values("Names"));
    for (std::size_t i = 0; i < clsNames.size(); ++i) {
      TGenClass c;
      c.ObjName = Trim(clsNames[i]);
      c.SysClassName = Trim(v.Values("CCls." + IntToStr(static_cast<long long>(i)) + ".SysClassName"));
      const std::string info = FindPathIgnoringCase(Model.ClassesDir + c.SysClassName + "/INFO/[Class].ini");
      if (c.SysClassName.empty() || !FileExists(info)) {
        Advice = "Custom class \"" + c.ObjName + "\": system class \"" + c.SysClassName + "\" is not installed.";
        return refuse(6);
      }
      TIniFile ini(info);
      c.BaseUnit = ini.ReadString("Main", "BaseUnit", "UNDEFINED");
      c.HoldsPluginAlias = ini.ReadString("Main", "HoldsPluginAlias", "") == "1";
      if (c.ObjName.empty()) {
        Advice = "Custom class " + IntToStr(static_cast<long long>(i + 1)) + " has no name.";
        return refuse(6);
      }
      F.CustomClasses.push_back(std::move(c));
    }
  }

  // 7 General Directives
  const TStringList& g = S.Values[7];
  F.DualMode = ps.SupportsDualMode && IsYes(g, "DualMode");
  F.SafeBlocks = ps.SupportsSafeBlocks && IsYes(g, "SafeBlocks");
  F.ExceptionsInSMR = F.SafeBlocks && IsYes(g, "ExceptionsInSMR");
  F.ZeeZee = F.SafeBlocks && IsYes(g, "ZeeZee");

  // 8 Custom Directives: the model's page reads them when the run prepares its tables.
  F.CustomDirs.Assign(S.Values[8]);

  // 9 Output
  const TStringList& o = S.Values[9];
  F.CreateHost = IsYes(o, "CreateHost");
  F.HostProj = F.CreateHost ? Trim(o.Values("HostProj")) : std::string();
  F.OutputDir = ExcludeTrailingPathDelimiter(ExpandIEVPath(WinPathToLocal(Trim(o.Values("Folder")))));
  if (F.OutputDir.empty()) {
    Advice = "The output folder is not given.";
    return refuse(9);
  }
  if (F.CreateHost && F.HostProj.empty()) {
    Advice = "The host project needs a name.";
    return refuse(9);
  }
  FailedStep = 0;
  Advice.clear();
  return true;
}

}  // namespace kst
