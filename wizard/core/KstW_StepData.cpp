#include "KstW_StepData.h"

#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstW_Pack.h"

namespace kst {

std::vector<std::string> TextLines(std::string_view Text) { return TStringList(Text).ToVector(); }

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
  const int a = StrToIntDef(Values.Values("ExtraInfo.Allocation"), 0);
  Data.Allocation = a >= 0 && a < AllocationCount ? a : 0;
  Data.MaxInstances = Values.Values("MaxInstances");
  Data.StrPairs = UnPackList(Values.Values("ExtraInfo.StrPairs"));
}

void WriteSection(const TBehaviorData& Data, TStringList& Values) {
  if (Data.Allocation >= 0 && Data.Allocation < AllocationCount)
    Values.Add("ExtraInfo.Allocation=" + IntToStr(Data.Allocation));
  Values.Add("MaxInstances=" + Data.MaxInstances);
  Values.Add("ExtraInfo.StrPairs=" + PackList(Data.StrPairs));
}

void ModelDefaults(const TvltPluginInfo& Info, TBehaviorData& Data) {
  if (Info.ExtraInfo.Allocation >= 0 && Info.ExtraInfo.Allocation < AllocationCount)
    Data.Allocation = Info.ExtraInfo.Allocation;
  Data.StrPairs = JoinLines(TextLines(UnPackList(Info.ExtraInfo.StrPairs.Text())));
  Data.MaxInstances = IntToStr(Info.MaxInstances);
}

std::string LockedMaxInstances(bool SupportsMultiInstance, std::string_view Given) {
  return SupportsMultiInstance ? std::string(Given) : std::string("1");
}

int MaxInstancesValue(std::string_view Text) { return StrToIntDef(Trim(Text), 0); }

std::string SingleMultiCaption(std::string_view Text) {
  return MaxInstancesValue(Text) == 1 ? " SingleInstance" : " MultiInstance";
}

// ---- Messages -----------------------------------------------------------------------------

void ReadSection(const TStringList& Values, TMessagesData& Data) {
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
  Data.Ignore = !Data.List.empty();
}

}  // namespace kst
