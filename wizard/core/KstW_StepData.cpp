/*
 * Moves each wizard step's data to and from its template section, a list of "key=value" lines, and
 * fills it from a model plugin's information. Each step has a ReadSection and a WriteSection, and
 * most steps also have a ModelDefaults overload. Multi-line values and lists are packed onto one
 * line, and commands and classes use indexed keys whose index is the position in the packed Names
 * list. Reading falls back to defaults such as 0 or false for missing or bad values, and a few
 * helpers derive names and captions from the entered data.
 */
#include "KstW_StepData.h"

#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstW_Pack.h"
#include "KstW_PamTypes.h"

#include <algorithm>

namespace kst {

std::vector<std::string> TextLines(std::string_view Text) { return TStringList(Text).ToVector(); }

// Lines are joined with CR LF between them and none after the last, so an empty vector gives ""
// and {"a","b"} gives "a\r\nb".
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string out;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    if (i) out += "\r\n";
    out += Lines[i];
  }
  return out;
}

// ---- Declaration --------------------------------------------------------------------------

TDeclarationNames DeriveNames(std::string_view Radix, std::string_view BinExt) {
  // Example: Radix "Foo" and BinExt "dll" give "kstFoo", "TkstFoo", "Foo_Pin", "Foo.dpr" and
  // "Foo.dll". An empty radix leaves every name empty; an empty extension leaves only BinName
  // empty.
  TDeclarationNames n;
  if (Radix.empty()) return n;
  const std::string radix(Radix);
  n.ClassName = "kst" + radix;
  n.TClassName = "T" + n.ClassName;
  n.UnitName = radix + "_Pin";
  n.ProjName = radix + ".dpr";
  n.BinName = BinExt.empty() ? std::string() : radix + "." + std::string(BinExt);
  n.Preview = "type\r\n  " + n.TClassName + " = class(TvltKst)\r\n    ...\r\n  end;";
  return n;
}

void ReadSection(const TStringList& Values, TDeclarationData& Data) {
  Data.Radix = Values.Values("Radix");
  Data.BinExt = Values.Values("BinExt");
}

void WriteSection(const TDeclarationData& Data, TStringList& Values) {
  Values.Add("Radix=" + Data.Radix);
  Values.Add("BinExt=" + Data.BinExt);
}

void ModelDefaults(const TvltPluginInfo& Info, TDeclarationData& Data) {
  const std::string file = ExtractFileName(Info.FileName);
  const std::string ext = ExtractFileExt(file);
  // ExtractFileExt keeps the dot, hence substr(1): a model file "Bar.dll" gives Radix "Bar" and
  // BinExt "dll".
  Data.Radix = file.substr(0, file.size() - ext.size());
  Data.BinExt = ext.empty() ? std::string() : ext.substr(1);
}

// ---- Authoring ----------------------------------------------------------------------------

void ReadSection(const TStringList& Values, TAuthoringData& Data) {
  Data.Author = Values.Values("Author");
  Data.Copyright = Values.Values("Copyright");
  Data.Version = Values.Values("Version");
  Data.DeepName = Values.Values("DeepName");
  Data.Description = UnPackList(Values.Values("Description"));
}

void WriteSection(const TAuthoringData& Data, TStringList& Values) {
  Values.Add("Author=" + Data.Author);
  Values.Add("Copyright=" + Data.Copyright);
  Values.Add("Version=" + Data.Version);
  Values.Add("DeepName=" + Data.DeepName);
  Values.Add("Description=" + PackList(Data.Description));
}

void ModelDefaults(const TvltPluginInfo& Info, TAuthoringData& Data) {
  Data.Author = Info.Author;
  Data.Copyright = Info.Copyright;
  Data.Version = Info.Version;
  Data.DeepName = Info.DeepName;
  // A "|" in the model's own description starts a new line, as in a template.
  Data.Description = UnPackList(Info.Description);
}

// ---- Behavior -----------------------------------------------------------------------------

const char* const AllocationNames[AllocationCount] = {"paUndefined", "paResident", "paTransient",
                                                      "paMixed"};

void ReadSection(const TStringList& Values, TBehaviorData& Data) {
  // An allocation outside the table falls back to 0, the first of AllocationNames ("paUndefined");
  // a missing key reads as 0 too.
  const int a = StrToIntDef(Values.Values("ExtraInfo.Allocation"), 0);
  Data.Allocation = a >= 0 && a < AllocationCount ? a : 0;
  Data.MaxInstances = Values.Values("MaxInstances");
  Data.StrPairs = UnPackList(Values.Values("ExtraInfo.StrPairs"));
}

void WriteSection(const TBehaviorData& Data, TStringList& Values) {
  // An out-of-range allocation writes no key at all, which reads back as 0.
  if (Data.Allocation >= 0 && Data.Allocation < AllocationCount)
    Values.Add("ExtraInfo.Allocation=" + IntToStr(Data.Allocation));
  Values.Add("MaxInstances=" + Data.MaxInstances);
  Values.Add("ExtraInfo.StrPairs=" + PackList(Data.StrPairs));
}

void ModelDefaults(const TvltPluginInfo& Info, TBehaviorData& Data) {
  // An out-of-range model allocation leaves the current one unchanged.
  if (Info.ExtraInfo.Allocation >= 0 && Info.ExtraInfo.Allocation < AllocationCount)
    Data.Allocation = Info.ExtraInfo.Allocation;
  // The "|"-packed pairs are split into lines and rejoined with CR LF between them and none at the
  // end.
  Data.StrPairs = JoinLines(TextLines(UnPackList(Info.ExtraInfo.StrPairs.Text())));
  Data.MaxInstances = IntToStr(Info.MaxInstances);
}

std::string LockedMaxInstances(bool SupportsMultiInstance, std::string_view Given) {
  // A model without multi-instance support forces "1" whatever was typed.
  return SupportsMultiInstance ? std::string(Given) : std::string("1");
}

// Blank or unreadable text counts as 0, so SingleMultiCaption shows " MultiInstance" for it; only
// a value of exactly 1 gives " SingleInstance".
int MaxInstancesValue(std::string_view Text) { return StrToIntDef(Trim(Text), 0); }

std::string SingleMultiCaption(std::string_view Text) {
  return MaxInstancesValue(Text) == 1 ? " SingleInstance" : " MultiInstance";
}

// ---- Messages -----------------------------------------------------------------------------

void ReadSection(const TStringList& Values, TMessagesData& Data) {
  // Only the text "1" turns a flag on; any other text, or none, leaves it off.
  Data.Hexa = Values.Values("Hexa") == "1";
  Data.Ignore = Values.Values("Ignore") == "1";
  Data.Base = Values.Values("Base");
  Data.List = TextLines(UnPackList(Values.Values("List")));
}

void WriteSection(const TMessagesData& Data, TStringList& Values) {
  Values.Add(std::string("Hexa=") + (Data.Hexa ? "1" : "0"));
  Values.Add(std::string("Ignore=") + (Data.Ignore ? "1" : "0"));
  Values.Add("Base=" + Data.Base);
  Values.Add("List=" + PackList(JoinLines(Data.List)));
}

void ModelDefaults(const TvltPluginInfo& Info, TMessagesData& Data) {
  Data.List = Info.ExpectedMessages.ToVector();
  // Ignore is turned on exactly when the model expects messages; Hexa and Base keep their values.
  Data.Ignore = !Data.List.empty();
}

// ---- Commands -----------------------------------------------------------------------------

namespace {
const char* Bool01(bool b) { return b ? "1" : "0"; }
// Keys look like "Cmds.2.Caption" and "Cmds.2.Pams.0.PamType", where the index is the position in
// the packed Names list.
std::string CmdKey(std::size_t i, std::string_view key) { return "Cmds." + std::to_string(i) + "." + std::string(key); }
std::string PamKey(std::size_t i, std::size_t j, std::string_view key) {
  return CmdKey(i, "Pams." + std::to_string(j) + "." + std::string(key));
}
// An unknown type number becomes 0 (Integer).
int PamTypeOrInteger(int type) { return IsPamType(type) ? type : 0; }
}  // namespace

void ReadSection(const TStringList& Values, TCommandsData& Data) {
  Data.Commands.clear();
  const std::vector<std::string> names = TextLines(UnPackList(Values.Values("Names")));
  for (std::size_t i = 0; i < names.size(); ++i) {
    TCmdEntry c;
    c.Name = names[i];
    // Only the bitmap's file name is read here, not the bitmap itself; BuiltIn and PredefinedEvent
    // are not set here either.
    c.BitmapName = Values.Values(CmdKey(i, "BitmapName"));
    c.Event = Values.Values(CmdKey(i, "Event"));
    c.Caption = Values.Values(CmdKey(i, "Caption"));
    c.Hint = UnPackList(Values.Values(CmdKey(i, "Hint")));
    c.NullInAll = Values.Values(CmdKey(i, "NullInAll")) == "1";
    c.CheckPamType = Values.Values(CmdKey(i, "CheckPamType")) == "1";
    c.CheckPamCount = Values.Values(CmdKey(i, "CheckPamCount")) == "1";
    const std::vector<std::string> pams = TextLines(UnPackList(Values.Values(CmdKey(i, "Pams.Names"))));
    for (std::size_t j = 0; j < pams.size(); ++j) {
      TPamEntry p;
      p.Name = pams[j];
      p.PamType = PamTypeOrInteger(StrToIntDef(Values.Values(PamKey(i, j, "PamType")), 0));
      // The receiver mark is kept only for a type that allows it, so a template cannot set it on,
      // for example, a Currency parameter.
      p.PamIsReceiver = Values.Values(PamKey(i, j, "PamIsReceiver")) == "1" && PamTypeAllowsReceiver(p.PamType);
      c.Params.push_back(std::move(p));
    }
    Data.Commands.push_back(std::move(c));
  }
}

void WriteSection(const TCommandsData& Data, TStringList& Values) {
  // An empty list writes no keys at all; reading then finds no Names and yields no commands.
  if (Data.Commands.empty()) return;
  std::vector<std::string> names;
  for (const TCmdEntry& c : Data.Commands) names.push_back(c.Name);
  Values.Add("Names=" + PackList(JoinLines(names)));
  for (std::size_t i = 0; i < Data.Commands.size(); ++i) {
    const TCmdEntry& c = Data.Commands[i];
    Values.Add(CmdKey(i, "BitmapName") + "=" + c.BitmapName);
    Values.Add(CmdKey(i, "Event") + "=" + c.Event);
    Values.Add(CmdKey(i, "Caption") + "=" + c.Caption);
    // A hint of several lines stays on its one line of the section, packed as memos are.
    Values.Add(CmdKey(i, "Hint") + "=" + PackList(c.Hint));
    Values.Add(CmdKey(i, "NullInAll") + "=" + Bool01(c.NullInAll));
    Values.Add(CmdKey(i, "CheckPamType") + "=" + Bool01(c.CheckPamType));
    Values.Add(CmdKey(i, "CheckPamCount") + "=" + Bool01(c.CheckPamCount));
    // A command without parameters writes no Pams keys, which reads back as an empty parameter
    // list.
    if (c.Params.empty()) continue;
    std::vector<std::string> pams;
    for (const TPamEntry& p : c.Params) pams.push_back(p.Name);
    Values.Add(CmdKey(i, "Pams.Names") + "=" + PackList(JoinLines(pams)));
    for (std::size_t j = 0; j < c.Params.size(); ++j) {
      Values.Add(PamKey(i, j, "PamType") + "=" + std::to_string(c.Params[j].PamType));
      Values.Add(PamKey(i, j, "PamIsReceiver") + "=" + Bool01(c.Params[j].PamIsReceiver));
    }
  }
}

void ModelDefaults(const TvltPluginInfo& Info, TCommandsData& Data) {
  Data.Commands.clear();
  for (const TvltCommand& m : Info.Commands) {
    TCmdEntry c;
    c.Name = m.Name;
    // A model bitmap with a zero dimension is not copied, so the entry keeps its default bitmap.
    if (m.Bitmap.Width > 0 && m.Bitmap.Height > 0) c.Bitmap = m.Bitmap;
    c.BuiltIn = true;
    c.Event = m.Event;
    // Setting PredefinedEvent equal to Event marks the command as the model's, so Okay_Commands
    // does not check its event name.
    c.PredefinedEvent = m.Event;
    c.Caption = m.Caption;
    c.Hint = m.Hint;
    c.NullInAll = m.AllowNullInAllParams;
    c.CheckPamType = m.CheckParamType;
    c.CheckPamCount = m.CheckParamCount;
    // Receiver marks start off, and unknown type numbers become 0.
    for (const TvltCommandParam& mp : m.Params) c.Params.push_back({mp.Name, PamTypeOrInteger(mp.Type), false});
    Data.Commands.push_back(std::move(c));
  }
}

void DetectBuiltIn(const TvltPluginInfo* Info, int Index, TCmdEntry& Cmd) {
  // A command counts as built-in only when the model has a command at the same index with the same
  // event name. With no model, or with an empty event matching an empty one, it does not.
  const bool same = Info && Index >= 0 && static_cast<std::size_t>(Index) < Info->Commands.size() &&
                    Info->Commands[static_cast<std::size_t>(Index)].Event == Cmd.Event;
  Cmd.PredefinedEvent = same ? Cmd.Event : std::string();
  Cmd.BuiltIn = !Cmd.PredefinedEvent.empty();
}

std::string BuildNewName(std::string_view Prefix, const std::vector<std::string>& Items) {
  // Counts from 1 and returns the first name not taken, comparing items trimmed and ignoring case:
  // Prefix "Cmd" with items " cmd1" and "CMD2" gives "Cmd3".
  for (long long n = 1;; ++n) {
    const std::string name = std::string(Prefix) + std::to_string(n);
    if (std::none_of(Items.begin(), Items.end(), [&](const std::string& s) { return SameText(Trim(s), name); }))
      return name;
  }
}

// ---- Custom Classes -----------------------------------------------------------------------

void Calc_Derived_Fields(TCClsEntry& Entry, std::string_view Radix) {
  if (Entry.ObjName.empty()) {
    Entry.ClassName.clear();
    Entry.UnitName.clear();
    Entry.Preview.clear();
    return;
  }
  // Example: ObjName "Grid" and Radix "Foo" give "TGrid", unit "Foo_Grid", and a preview deriving
  // from the system class's base class, or from "UNDEFINED" when there is none.
  Entry.ClassName = "T" + Entry.ObjName;
  Entry.UnitName = std::string(Radix) + "_" + Entry.ObjName;
  Entry.Preview = "type\r\n  " + Entry.ClassName + " = class(" +
                  (Entry.SysClass ? Entry.SysClass->BaseClass : std::string("UNDEFINED")) + ")\r\n  end;";
}

const TSysClassEntry* FindSysClass(const std::vector<TSysClassEntry>& Catalog, std::string_view Name) {
  for (const TSysClassEntry& e : Catalog)
    if (SameText(e.ClassName, Name)) return &e;
  return nullptr;
}

void ReadSection(const TStringList& Values, const std::vector<TSysClassEntry>& Catalog, std::string_view Radix,
                 TCustomClassesData& Data) {
  Data.Classes.clear();
  const std::vector<std::string> names = TextLines(UnPackList(Values.Values("Names")));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The "CCls" index is the class's position in Names, not its position among the classes kept.
    const std::string S = Values.Values("CCls." + std::to_string(i) + ".SysClassName");
    const TSysClassEntry* sys = S.empty() ? nullptr : FindSysClass(Catalog, S);
    if (!sys) continue;  // its system class is not installed: the class goes
    TCClsEntry c;
    c.ObjName = names[i];
    c.SysClass = sys;
    Calc_Derived_Fields(c, Radix);
    Data.Classes.push_back(std::move(c));
  }
}

void WriteSection(const TCustomClassesData& Data, TStringList& Values) {
  if (Data.Classes.empty()) return;
  std::vector<std::string> names;
  for (const TCClsEntry& c : Data.Classes) names.push_back(c.ObjName);
  Values.Add("Names=" + PackList(JoinLines(names)));
  // A class without a system class keeps its name in Names but gets no SysClassName key, so
  // reading the section back drops it.
  for (std::size_t i = 0; i < Data.Classes.size(); ++i)
    if (const TSysClassEntry* sys = Data.Classes[i].SysClass)
      Values.Add("CCls." + std::to_string(i) + ".SysClassName=" + sys->ClassName);
}

void SortClasses(std::vector<TCClsEntry>& Classes) {
  // The sort is stable, so names that are equal ignoring case keep their order.
  std::stable_sort(Classes.begin(), Classes.end(), [](const TCClsEntry& a, const TCClsEntry& b) {
    return AnsiCompareText(a.ObjName, b.ObjName) < 0;
  });
}

// ---- General Directives -------------------------------------------------------------------

void ReadSection(const TStringList& Values, TGeneralDirsData& Data) {
  Data.DualMode = Values.Values("DualMode") == "1";
  Data.SafeBlocks = Values.Values("SafeBlocks") == "1";
  Data.ExceptionsInSMR = Values.Values("ExceptionsInSMR") == "1";
  Data.ZeeZee = Values.Values("ZeeZee") == "1";
}

void WriteSection(const TGeneralDirsData& Data, TStringList& Values) {
  Values.Add(std::string("DualMode=") + Bool01(Data.DualMode));
  Values.Add(std::string("SafeBlocks=") + Bool01(Data.SafeBlocks));
  Values.Add(std::string("ExceptionsInSMR=") + Bool01(Data.ExceptionsInSMR));
  Values.Add(std::string("ZeeZee=") + Bool01(Data.ZeeZee));
}

void LimitToModel(bool SupportsDualMode, bool SupportsSafeBlocks, TGeneralDirsData& Data) {
  // DualMode depends on its own support flag; SafeBlocks, ExceptionsInSMR and ZeeZee all depend on
  // SafeBlocks support.
  Data.DualMode = Data.DualMode && SupportsDualMode;
  Data.SafeBlocks = Data.SafeBlocks && SupportsSafeBlocks;
  Data.ExceptionsInSMR = Data.ExceptionsInSMR && SupportsSafeBlocks;
  Data.ZeeZee = Data.ZeeZee && SupportsSafeBlocks;
}

void FollowSafeBlocks(TGeneralDirsData& Data) {
  // ExceptionsInSMR and ZeeZee apply only with SafeBlocks on; while it is on, they keep their
  // values.
  if (Data.SafeBlocks) return;
  Data.ExceptionsInSMR = false;
  Data.ZeeZee = false;
}

// ---- Output -------------------------------------------------------------------------------

void ReadSection(const TStringList& Values, TOutputData& Data) {
  Data.Folder = Values.Values("Folder");
  Data.HostProj = Values.Values("HostProj");
  Data.CreateHost = Values.Values("CreateHost") == "1";
}

void WriteSection(const TOutputData& Data, TStringList& Values) {
  // The folder is written as stored; Okay_Output stores the trimmed, unexpanded text.
  Values.Add("Folder=" + Data.Folder);
  Values.Add("HostProj=" + Data.HostProj);
  Values.Add(std::string("CreateHost=") + Bool01(Data.CreateHost));
}

}  // namespace kst
