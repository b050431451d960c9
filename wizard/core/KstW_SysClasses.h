// The installation's catalog of system classes: every folder under
// %WizardDxPath%/Classes (except those whose name begins with "." or "[") is one class,
// described by INFO/[Class].ini inside it, section "Main". The catalog is read once; a
// class whose description is missing, unreadable or damaged is still listed, with the
// defaults for what could not be read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KstW_StepData.h"

namespace kst {

// The catalog folder: the expansion of "%WizardDxPath%/Classes", without a trailing "/".
std::string SysClassesFolder();

// The largest description file read; a larger one is not read (its class keeps the defaults).
inline constexpr long long MaxSysClassIniSize = 1 << 20;

// The description of the class in Folder (named Name). The INFO folder and the INI file
// are found in whatever case they are written. When the description exists but cannot be
// read, Problem says why (naming the file) and the entry keeps its defaults.
TSysClassEntry ReadSysClass(const std::string& Folder, const std::string& Name, std::string& Problem);

// Every class under Root, sorted by name ignoring case. PerEntry (may be empty) runs once
// per folder entry looked at, so that a window can keep answering. Problems receives one
// line per class whose description could not be read.
std::vector<TSysClassEntry> LoadSysClasses(const std::string& Root, const std::function<void()>& PerEntry,
                                           std::vector<std::string>* Problems = nullptr);

}  // namespace kst
