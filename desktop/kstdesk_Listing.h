// Which tools the desktop lists, why it refuses the others (the text it writes into its
// settings file), and under which header and in which pane a listed tool goes. No Qt: the
// window asks these questions and keeps the widgets; tests ask them without a window.
#pragma once

#include <string>

#include "KstFileInfo.h"
#include "KstMethodResult.h"

namespace kst {

// The panes a tool docks into, as the index of the window's Panes.
enum TDeskPane : int { dpMain = 0, dpSide = 1, dpStatus = 2 };

// The headers of tools that name no group of their own, by pane. The side and status
// headers are moved to the end of the bar once every tool is listed.
extern const char* const kMainPanesGroup;
extern const char* const kSidePanesGroup;
extern const char* const kStatusPanesGroup;

// How the desktop looks for tools beyond those its settings list ([Options] ScanForModules).
enum TScanMode : int {
  smNever = 0,           // only the usual tools
  smWhenNoneListed = 1,  // the disk, when no usual tool could be listed
  smAlways = 2,          // the disk as well
};
// Of the setting only the fourth character counts ("smsAlways", "smsIfNoneListed").
TScanMode ScanModeOf(const std::string& setting);
bool ScanAfterUsualTools(TScanMode mode, int usualListed);

// The section names of the settings file: the usual tools, and the reasons why tools were
// refused at the last start.
extern const char* const kUsualModules;
extern const char* const kUsualModulesBad;
extern const char* const kScannedModules;
extern const char* const kScannedModulesBad;

// The host the desktop runs in: the desktop plugin inside some host program, or the
// stand-alone host with its own program file. Its own files are never listed as tools.
struct TDeskHost {
  bool program = false;
  std::string hostFileName;  // the plugin library or the program
};

// The file a key of the usual tools names: folder variables expanded, a relative path
// taken from the settings file's folder.
std::string UsualToolPath(const std::string& key, const std::string& settingsFileName);
// The folder scanned for tools: the program's for the stand-alone host, the installation's
// tool folder for the plugin. Ends with a path delimiter.
std::string ScanFolder(const TDeskHost& host);
// The path of a tool file as found on disk: settings written on Windows may spell the name
// in another case.
std::string ToolFileOnDisk(const std::string& path);
// Where a path leads, for telling whether a tool is on the bar already.
std::string ToolPathKey(const std::string& path);
// A text written into a settings value: one line.
std::string SettingsLine(std::string text);

// Before a tool's file is read: the refusal text, or empty when the file is to be read.
std::string RefusalBeforeReading(const TDeskHost& host, const std::string& fileName, bool alreadyListed);

// What the desktop does with a tool once the module reader has looked at its file.
struct TToolListing {
  bool listed = false;
  std::string refusal;  // why not, when not listed
  int pane = dpMain;    // the last of its forms named after a pane decides; main without one
  std::string group;    // the header: its "App.Group", else the pane's header
  std::string caption;  // its deep name, else its file name
};
// read: what Analyse answered; info: what it found.
TToolListing ListingOf(const std::string& fileName, const TKstMethodResult& read, const TvltFileInfo& info);

// Docking: a click on a tool's button loads it unless it is the pane's running tool or
// names no file.
bool ClickLoadsTool(bool currentOfPane, bool running, bool hasPath);
// The side and status panes are closed while empty: docking into one that is closed opens it.
bool DockOpensPane(int pane, bool paneOpen);
// Closing a tool from its pane's icon closes the side and status panes with it.
bool UndockClosesPane(int pane);

}  // namespace kst
