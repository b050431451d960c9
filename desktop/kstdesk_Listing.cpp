#include "kstdesk_Listing.h"

#include <filesystem>
#include <system_error>

#include "KstFiles.h"
#include "KstStrings.h"
#include "KstVars.h"

namespace kst {

const char* const kMainPanesGroup = "Main Panes";
const char* const kSidePanesGroup = "Side Panes";
const char* const kStatusPanesGroup = "Status Panes";

const char* const kUsualModules = "UsualModules";
const char* const kUsualModulesBad = "UsualModules.Bad";
const char* const kScannedModules = "ScannedModules";
const char* const kScannedModulesBad = "ScannedModules.Bad";

TScanMode ScanModeOf(const std::string& setting) {
  if (setting.size() < 4) return smNever;
  switch (UpCase(setting[3])) {
    case 'A': return smAlways;
    case 'I': return smWhenNoneListed;
    default: return smNever;
  }
}

bool ScanAfterUsualTools(TScanMode mode, int usualListed) {
  return mode == smAlways || (mode == smWhenNoneListed && usualListed == 0);
}

std::string UsualToolPath(const std::string& key, const std::string& settingsFileName) {
  std::string path = ExpandIEVPath(key);
  if (!path.empty() && path[0] != '/') path = ExtractFilePath(settingsFileName) + path;
  return path;
}

std::string ScanFolder(const TDeskHost& host) {
  return IncludeTrailingPathDelimiter(host.program ? ExtractFileDir(host.hostFileName)
                                                   : ExpandIEVPath("%RootDxPath%"));
}

std::string ToolFileOnDisk(const std::string& path) {
  if (FileExists(path)) return path;
  const std::string found = FindPathIgnoringCase(path);
  return found.empty() ? path : found;
}

std::string ToolPathKey(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  if (std::filesystem::exists(p, ec)) {
    const auto c = std::filesystem::canonical(p, ec);
    if (!ec) return c.string();
  }
  return p.lexically_normal().string();
}

std::string SettingsLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string RefusalBeforeReading(const TDeskHost& host, const std::string& fileName, bool alreadyListed) {
  if (alreadyListed) return "Already pre-loaded.";
  // The host's own files (its settings, its library, tools made for it alone) are not tools
  // of the bar.
  if (host.program) {
    const std::string own = ChangeFileExt(ExtractFileName(host.hostFileName), "");
    if (!own.empty() && UpperCase(fileName).rfind(UpperCase(own), 0) == 0)
      return "Plugin filename begins with '" + own + "'.";
  } else if (UpperCase(fileName).rfind("KSTDESK", 0) == 0) {
    return "Plugin filename begins with 'kstdesk'.";
  }
  return {};
}

TToolListing ListingOf(const std::string& fileName, const TKstMethodResult& read, const TvltFileInfo& info) {
  TToolListing r;
  if (!read.Success) {
    r.refusal = "Failed getting info via PEInfoLib: " + read.Message;
    return r;
  }
  if (!info.IsPlugin || !info.HasVersionInfo || !info.HasForms || !info.HasPluginInfo) {
    r.refusal = "Failed validating info obtained via PEInfoLib.";
    return r;
  }
  for (const TvltBorDfm& form : info.AsBorFile.Dfms) {
    if (SameText(form.ObjectName, "MainPane")) r.pane = dpMain;
    else if (SameText(form.ObjectName, "SidePane")) r.pane = dpSide;
    else if (SameText(form.ObjectName, "StatPane")) r.pane = dpStatus;
  }
  r.group = Trim(info.PluginInfo.ExtraInfo.StrPairs.Values("App.Group"));
  if (r.group.empty())
    r.group = r.pane == dpSide ? kSidePanesGroup : r.pane == dpStatus ? kStatusPanesGroup : kMainPanesGroup;
  r.caption = info.PluginInfo.DeepName.empty() ? fileName : info.PluginInfo.DeepName;
  r.listed = true;
  return r;
}

bool ClickLoadsTool(bool currentOfPane, bool running, bool hasPath) {
  return hasPath && !(currentOfPane && running);
}

bool DockOpensPane(int pane, bool paneOpen) { return (pane == dpSide || pane == dpStatus) && !paneOpen; }

bool UndockClosesPane(int pane) { return pane == dpSide || pane == dpStatus; }

}  // namespace kst
