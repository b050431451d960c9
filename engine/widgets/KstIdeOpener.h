// How a plugin running inside the IDE stand-in asks the IDE to open a project or a file in
// an editor tab. The IDE's own library installs the opener while its action services are
// there and takes it away when they go; outside the IDE there is none. It is a code
// pointer and a data pointer, so that a plugin needs nothing of the IDE's library (neither
// its classes nor their type information) to use it.
#pragma once

#include <string>

namespace kst {

struct TKstIdeOpener {
  // Opens FileName (a project when IsProject); false with the reason in Error.
  using TCode = bool (*)(void* Data, const std::string& FileName, bool IsProject, std::string& Error);
  TCode Code = nullptr;
  void* Data = nullptr;

  bool Assigned() const { return Code != nullptr; }
};

// The opener of the process, unassigned when no IDE has installed one.
TKstIdeOpener IdeOpener();
void SetIdeOpener(TKstIdeOpener Opener);

// Opens through the installed opener; false with the reason when none is installed or it fails.
bool IdeOpenFile(const std::string& FileName, bool IsProject, std::string& Error);

}  // namespace kst
