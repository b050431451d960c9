#include "KstRegistry.h"

#include <cstdlib>

#include "KstFiles.h"

namespace kst {

std::string TRegistry::DefaultFileName() {
  if (const char* env = std::getenv("KESTREL_REGISTRY"); env && *env) return env;
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::string user = IncludeTrailingPathDelimiter(home) + ".config/kestrel/registry.ini";
    if (FileExists(user)) return user;
  }
  return "/etc/kestrel/registry.ini";
}

TRegistry::TRegistry() : TRegistry(DefaultFileName()) {}

TRegistry::TRegistry(const std::string& fileName) {
  try {
    ini_ = std::make_unique<TIniFile>(fileName);
  } catch (const std::exception&) {
    // An unreadable registry file holds no keys, as an absent one.
    ini_ = std::make_unique<TIniFile>(TIniFile::FromText(""));
  }
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  std::string k(key);
  while (!k.empty() && k.front() == '\\') k.erase(k.begin());
  while (!k.empty() && k.back() == '\\') k.pop_back();
  const std::string path = RootKey + "\\" + k;
  if (!ini_->SectionExists(path)) return false;
  current_ = path;
  return true;
}

void TRegistry::CloseKey() { current_.clear(); }

bool TRegistry::ValueExists(std::string_view name) const {
  return !current_.empty() && ini_->ValueExists(current_, name);
}

std::string TRegistry::ReadString(std::string_view name) const {
  return current_.empty() ? std::string() : ini_->ReadString(current_, name);
}

}  // namespace kst
