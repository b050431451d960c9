// The plugin manager: loads plugin libraries, owns their modules while they are loaded,
// passes them messages and commands, unloads them, and keeps the log.
//
// Loading a plugin: dlopen(RTLD_NOW | RTLD_LOCAL), RegisterKestrel, the module's values
// streamed from the library's own form resource, then OnInitialize. Unloading: OnFinalize,
// the module freed, dlclose. A library is never unloaded while its code is on the stack:
// such an unload (UnloadMe, or UnloadPlugin from inside the plugin) is carried out when
// that code has returned - at the end of the engine call that ran it, at the manager's
// next operation, or from the host's event loop when the host has installed a poster
// (SetDeferredCallPoster).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KstLog.h"
#include "KstModule.h"

namespace kst {

// Language codes and names in two parallel lists, with the current pair.
class TKestrelLocaleGroup : public TPersistent {
  KST_CLASS(TKestrelLocaleGroup)
 public:
  explicit TKestrelLocaleGroup(std::string_view languageCode = "ENUS");
  TStringList LanguageCodes;  // "ENUS", "ENGB", "PTBR", ...
  TStringList LanguageNames;  // "English (United States)", ...

  const std::string& LanguageCode() const { return code_; }
  const std::string& LanguageName() const { return name_; }
  // Stores the text; when it equals an entry of its list ignoring case, that entry's
  // spelling is stored and the other value becomes the matching entry of the other list.
  void SetLanguageCode(std::string_view code);
  void SetLanguageName(std::string_view name);

 private:
  std::string code_;
  std::string name_;
};

enum TLoadOption : std::uint8_t {
  loRequirePackages,  // refuse libraries not built with the engine library
  loIgnoreCase,       // a file name not found as written is looked up ignoring case
  loAddExtension,     // a file name without extension gets "." + PluginExtension
};
using TLoadOptions = TSet<TLoadOption>;
const TEnumInfo& LoadOptionType();

using TBeforeLoadEvent =
    TKstEvent<void(const std::string& FileName, bool& AllowLoad, bool AsService)>;
using TPluginEvent = TKstEvent<void(TvltKst* Plugin)>;
using TAfterUnloadEvent = TKstEvent<void(TvltKst* DeadPtr, const std::string& FullName)>;

class TvltKstMan : public TvltKstBase {
  KST_CLASS(TvltKstMan)
 public:
  explicit TvltKstMan(TComponent* AOwner, std::string_view LanguageCode = "ENUS");
  // Unloads every plugin still loaded, the last loaded first.
  ~TvltKstMan() override;

  // Published values.
  std::string DeepName;
  std::string Version;
  std::string PluginFolder;   // where relative plugin names are looked for (may hold variables)
  std::string ServiceFolder;  // the same for plugins loaded as services
  std::string PluginExtension = "kst";
  TLoadOptions LoadOptions = {loIgnoreCase, loAddExtension};
  mutable TLog Log;  // written to by const operations too
  TKestrelLocaleGroup KestrelLocale;
  TBeforeLoadEvent OnAnyPluginBeforeLoad;
  TPluginEvent OnAnyPluginAfterLoad;
  TPluginEvent OnAnyPluginBeforeUnload;
  TAfterUnloadEvent OnAnyPluginAfterUnload;

  void SetPluginFolder(std::string_view folder) { PluginFolder = folder; }
  void SetServiceFolder(std::string_view folder) { ServiceFolder = folder; }
  void SetDeepName(std::string_view name) { DeepName = name; }

  // Loads a plugin library. FileName may hold path variables and "\" separators; a
  // relative name is looked for in PluginFolder (ServiceFolder when AsService). On
  // success Plugin holds the initialised module; on failure Plugin is null, the message
  // names the file and the reason, and nothing of the library stays loaded.
  TKstMethodResult LoadPlugin(bool AsService, std::string_view FileName, TvltKst*& Plugin);
  // Finalises and frees the module and closes its library. Deferred: only mark it, to be
  // unloaded when no code of its library is running (as UnloadMe does). An unload asked
  // for while the library's code is on the stack is deferred in any case.
  TKstMethodResult UnloadPlugin(TvltKst* Plugin, bool Deferred = false);
  // Unloads every plugin, the last loaded first.
  TKstMethodResult UnloadAllPlugins(bool Deferred = false);
  // Carries out the deferred unloads whose library code is no longer on the stack.
  void ProcessDeferredUnloads();

  int PluginCount() const { return static_cast<int>(loaded_.size()); }
  TvltKst* Plugins(int index) const;  // throws std::out_of_range
  int IndexOfPlugin(const TvltKst* plugin) const;
  // The commands of all loaded plugins, in load order and command order.
  int GetCommandCount() const;
  TCommand* GetCmds(int index) const;  // throws std::out_of_range

  // Writes an entry into Log.
  void LogIt(std::string_view text, TLogKind kind) const override;
  // ExpandIEV (KstVars.h), for code that holds a manager.
  static std::string ExpandIEV(std::string_view text);

  // Where a relative or variable-holding name leads, as LoadPlugin looks for it.
  std::string ResolvePluginPath(std::string_view FileName, bool AsService) const;

  // Lets deferred unloads run from the host's event loop: the poster queues a call to be
  // made once the current event has been handled (a Qt host: QTimer::singleShot(0, fn)).
  // Process-wide; an empty function removes it.
  static void SetDeferredCallPoster(std::function<void(std::function<void()>)> poster);

 private:
  struct TLoaded;
  void SchedulePending();
  bool CodeOnStack(const TLoaded& entry) const;
  TKstMethodResult DoUnload(std::size_t index);
  TKstMethodResult Refuse(const std::string& path, const std::string& reason) const;

  std::vector<std::unique_ptr<TLoaded>> loaded_;
  std::shared_ptr<TvltKstMan*> self_;  // lets posted calls find out the manager is gone
};

}  // namespace kst
