#include "Renovator_Settings.h"

#include <exception>

#include "KstIniFile.h"

namespace kst {

namespace {
constexpr const char* kSection = "MainPane";
}

// The INI file reports what it cannot read or write by throwing; here that becomes a result.
TKstMethodResult TRenovatorSettings::Read(const std::string& iniPath, TRenovatorSettings& settings) {
  try {
    const TIniFile ini(iniPath);
    TRenovatorSettings s;
    s.rootFolder = ini.ReadString(kSection, "RootFolder");
    s.subdirs = ini.ReadString(kSection, "Subdirs") == "1";
    s.loadPluginMustBeReviewed = ini.ReadString(kSection, "chgLoadPluginMustBeReviewed") == "1";
    settings = std::move(s);
    return smrOk;
  } catch (const std::exception& e) {
    return TKstMethodResult::Fail(e.what());
  }
}

TKstMethodResult TRenovatorSettings::Write(const std::string& iniPath) const {
  try {
    TIniFile ini(iniPath);
    ini.AutoSave = false;
    ini.WriteString(kSection, "RootFolder", rootFolder);
    ini.WriteString(kSection, "Subdirs", subdirs ? "1" : "0");
    ini.WriteString(kSection, "chgLoadPluginMustBeReviewed", loadPluginMustBeReviewed ? "1" : "0");
    ini.UpdateFile();
    return smrOk;
  } catch (const std::exception& e) {
    return TKstMethodResult::Fail(e.what());
  }
}

TRenovatorSettings TRenovatorSettings::Load(const std::string& iniPath, std::string* advice) {
  TRenovatorSettings s;
  const TKstMethodResult r = Read(iniPath, s);
  if (!r.Success && advice) *advice = r.Message;
  return s;
}

bool TRenovatorSettings::Save(const std::string& iniPath, std::string* advice) const {
  const TKstMethodResult r = Write(iniPath);
  if (!r.Success && advice) *advice = r.Message;
  return r.Success;
}

}  // namespace kst
