#include "Renovator_Settings.h"

#include "KstIniFile.h"

namespace kst {

namespace {
constexpr const char* kSection = "MainPane";
}

TRenovatorSettings TRenovatorSettings::Load(const std::string& iniPath) {
  const TIniFile ini(iniPath);
  TRenovatorSettings s;
  s.rootFolder = ini.ReadString(kSection, "RootFolder");
  s.subdirs = ini.ReadString(kSection, "Subdirs") == "1";
  s.loadPluginMustBeReviewed = ini.ReadString(kSection, "chgLoadPluginMustBeReviewed") == "1";
  return s;
}

void TRenovatorSettings::Save(const std::string& iniPath) const {
  TIniFile ini(iniPath);
  ini.AutoSave = false;
  ini.WriteString(kSection, "RootFolder", rootFolder);
  ini.WriteString(kSection, "Subdirs", subdirs ? "1" : "0");
  ini.WriteString(kSection, "chgLoadPluginMustBeReviewed", loadPluginMustBeReviewed ? "1" : "0");
  ini.UpdateFile();
}

}  // namespace kst
