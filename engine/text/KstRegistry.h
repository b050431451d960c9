// Read-only stand-in for the Windows registry: an INI file with one section per key path
// ("[HKEY_LOCAL_MACHINE\Software\Borland\Delphi\7.0]") and one Name=Value line per value.
// The file is $KESTREL_REGISTRY, else ~/.config/kestrel/registry.ini, else
// /etc/kestrel/registry.ini.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "KstIniFile.h"

namespace kst {

class TRegistry {
 public:
  TRegistry();  // reads the stand-in file that is in effect
  explicit TRegistry(const std::string& fileName);
  static std::string DefaultFileName();

  std::string RootKey = "HKEY_LOCAL_MACHINE";
  // Opens a key such as "\Software\Veltrano\Components\Kestrel"; false when absent.
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();
  bool ValueExists(std::string_view name) const;
  std::string ReadString(std::string_view name) const;  // "" when absent or no key open
  const std::string& CurrentPath() const { return current_; }

 private:
  std::unique_ptr<TIniFile> ini_;
  std::string current_;
};

}  // namespace kst
