// Path variables ("%WizardPath%" ...) and the other engine-wide values: the installation
// root, the yes/no words, the host program's file name.
//
// The installation root comes from the environment variable KESTREL_ROOT, else the
// registry stand-in's "Root Path" under "\Software\Veltrano\Components\Kestrel", else the
// folder above the running program's bin/ folder. Variables expand without a trailing "/".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "KstStrings.h"

namespace kst {

// The folder variables, in table order (the list the folder property editors offer):
//   %RootPath%            the installation root
//   %RootDxPath%          root/Dx: tool plugins that the desktop lists
//   %PluginsPath%         root/Plugins: logs
//   %PluginsDxPath%       root/Plugins/Dx: support files of the file-information reader
//   %WizardPath%          root/Wizard
//   %WizardDxPath%        root/Wizard/Dx: models and system classes
//   %HostAppDir%          the running program's folder
//   %DelphiDir%           the IDE's folder from the registry stand-in, else empty
//   %BuiltInPluginsPath%  root/Plugins/D7: the built-in plugins
//   %BinPath%             root/bin: the programs
//   %HostAppPath%         former name of %HostAppDir%, still expanded for old projects
//   %Delphi5Dir%          former name of %DelphiDir%, still expanded for old projects
extern const std::array<const char*, 12> vFoldersIEV;
// The application variables (the list the log-file property editor offers, each + ".log"):
//   %HostApp%      the running program's path without its extension
//   %HostAppName%  the running program's file name without its extension
//   %HostAppExe%   the running program's full path (OriginalExeName)
extern const std::array<const char*, 3> vAppIEV;

// The installation root, without a trailing "/".
std::string KstRootPath();

// The value of one variable, named with or without its "%" signs, ignoring case; false
// when the name is not a variable of the engine.
bool IEVValue(std::string_view name, std::string& value);

// Replaces every %Name% of the two tables (names ignore case) by its value; text that is
// not a known variable is left as it is. Values are not expanded again.
std::string ExpandIEV(std::string_view text);
// The same with further variables given as Name=Value lines (names with or without "%"),
// which take precedence over the engine's.
std::string ExpandIEV(std::string_view text, const TStringList& extra);
// ExpandIEV for a path that may have been written on Windows: "\" becomes "/".
std::string ExpandIEVPath(std::string_view text);

// The no and yes words, index 0 for false and 1 for true.
extern const std::array<const char*, 2> LtYesNo;

// The host program's full path, as it was when the process started.
const std::string& OriginalExeName();

}  // namespace kst
