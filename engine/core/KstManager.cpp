#include "KstManager.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <stdexcept>

#include "KstElfImage.h"
#include "KstFiles.h"
#include "KstGuard.h"
#include "KstResources.h"
#include "KstStreaming.h"
#include "KstVars.h"

namespace kst {

// ---- locale -------------------------------------------------------------------------------------

namespace {

const char* const kLanguages[][2] = {
    {"ENUS", "English (United States)"}, {"ENGB", "English (United Kingdom)"},
    {"PTBR", "Portuguese (Brazil)"},     {"PTPT", "Portuguese (Portugal)"},
    {"ESES", "Spanish (Spain)"},         {"ESMX", "Spanish (Mexico)"},
    {"FRFR", "French (France)"},         {"DEDE", "German (Germany)"},
    {"ITIT", "Italian (Italy)"},         {"NLNL", "Dutch (Netherlands)"},
};

TPropInfo LocaleProp(const char* name, bool code) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::String;
  p.DefaultStr = code ? kLanguages[0][0] : kLanguages[0][1];
  p.GetStr = [code](const TPersistent& o) {
    const auto& g = static_cast<const TKestrelLocaleGroup&>(o);
    return code ? g.LanguageCode() : g.LanguageName();
  };
  p.SetStr = [code](TPersistent& o, const std::string& v) {
    auto& g = static_cast<TKestrelLocaleGroup&>(o);
    if (code)
      g.SetLanguageCode(v);
    else
      g.SetLanguageName(v);
  };
  return p;
}

}  // namespace

const TClassInfo& TKestrelLocaleGroup::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKestrelLocaleGroup>("TKestrelLocaleGroup", &TPersistent::StaticClassInfo())
          .Custom(LocaleProp("LanguageCode", true))
          .Custom(LocaleProp("LanguageName", false))
          .Build();
  return info;
}

TKestrelLocaleGroup::TKestrelLocaleGroup(std::string_view languageCode) {
  for (const auto& l : kLanguages) {
    LanguageCodes.Add(l[0]);
    LanguageNames.Add(l[1]);
  }
  code_ = kLanguages[0][0];
  name_ = kLanguages[0][1];
  SetLanguageCode(languageCode);
}

void TKestrelLocaleGroup::SetLanguageCode(std::string_view code) {
  code_ = std::string(code);
  for (int i = 0; i < LanguageCodes.Count(); ++i)
    if (SameText(LanguageCodes[i], code)) {
      code_ = LanguageCodes[i];
      if (i < LanguageNames.Count()) name_ = LanguageNames[i];
      return;
    }
}

void TKestrelLocaleGroup::SetLanguageName(std::string_view name) {
  name_ = std::string(name);
  for (int i = 0; i < LanguageNames.Count(); ++i)
    if (SameText(LanguageNames[i], name)) {
      name_ = LanguageNames[i];
      if (i < LanguageCodes.Count()) code_ = LanguageCodes[i];
      return;
    }
}

// ---- the manager's table ----------------------------------------------------------------------

const TEnumInfo& LoadOptionType() {
  static const TEnumInfo info{"TLoadOption", {"loRequirePackages", "loIgnoreCase", "loAddExtension"}};
  return info;
}

const TClassInfo& TvltKstMan::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TvltKstMan>("TvltKstMan", &TvltKstBase::StaticClassInfo())
          .Str("DeepName", &TvltKstMan::DeepName)
          .Str("Version", &TvltKstMan::Version)
          .Str("PluginFolder", &TvltKstMan::PluginFolder)
          .Str("ServiceFolder", &TvltKstMan::ServiceFolder)
          .Str("PluginExtension", &TvltKstMan::PluginExtension, "kst")
          .Set("LoadOptions", &TvltKstMan::LoadOptions, LoadOptionType(),
               TLoadOptions{loIgnoreCase, loAddExtension})
          .Object("Log", &TvltKstMan::Log)
          .Object("KestrelLocale", &TvltKstMan::KestrelLocale)
          .Event("OnAnyPluginBeforeLoad", &TvltKstMan::OnAnyPluginBeforeLoad)
          .Event("OnAnyPluginAfterLoad", &TvltKstMan::OnAnyPluginAfterLoad)
          .Event("OnAnyPluginBeforeUnload", &TvltKstMan::OnAnyPluginBeforeUnload)
          .Event("OnAnyPluginAfterUnload", &TvltKstMan::OnAnyPluginAfterUnload)
          .Build();
  return info;
}

KST_REGISTER_CLASS(TvltKstMan);

// ---- loading and unloading ----------------------------------------------------------------------

struct TvltKstMan::TLoaded {
  TvltKst* Module = nullptr;
  void* Handle = nullptr;
  const void* Base = nullptr;  // load address of the library, to recognise its code
  std::string Path;
  bool Pending = false;     // an unload waits for the library's code to leave the stack
  bool Finalizing = false;  // being unloaded right now
};

namespace {

std::function<void(std::function<void()>)>& Poster() {
  static std::function<void(std::function<void()>)> poster;
  return poster;
}

}  // namespace

void TvltKstMan::SetDeferredCallPoster(std::function<void(std::function<void()>)> poster) {
  Poster() = std::move(poster);
}

TvltKstMan::TvltKstMan(TComponent* AOwner, std::string_view LanguageCode)
    : TvltKstBase(AOwner), KestrelLocale(LanguageCode), self_(std::make_shared<TvltKstMan*>(this)) {}

TvltKstMan::~TvltKstMan() {
  self_.reset();
  while (!loaded_.empty()) {
    const std::size_t i = loaded_.size() - 1;
    if (loaded_[i]->Finalizing) {
      // Destroyed from inside the unload of one of its own plugins: nothing more can be
      // done safely for that one.
      loaded_.erase(loaded_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    DoUnload(i);
  }
  DestroyComponents();
}

TvltKst* TvltKstMan::Plugins(int index) const {
  if (index < 0 || index >= PluginCount())
    throw std::out_of_range("Plugin index out of bounds (" + std::to_string(index) + ")");
  return loaded_[static_cast<std::size_t>(index)]->Module;
}

int TvltKstMan::IndexOfPlugin(const TvltKst* plugin) const {
  for (std::size_t i = 0; i < loaded_.size(); ++i)
    if (loaded_[i]->Module == plugin) return static_cast<int>(i);
  return -1;
}

int TvltKstMan::GetCommandCount() const {
  int n = 0;
  for (const auto& e : loaded_) n += e->Module->Commands.Count();
  return n;
}

TCommand* TvltKstMan::GetCmds(int index) const {
  if (index >= 0)
    for (const auto& e : loaded_) {
      const int n = e->Module->Commands.Count();
      if (index < n) return e->Module->Commands.Items(index);
      index -= n;
    }
  throw std::out_of_range("Command index out of bounds");
}

void TvltKstMan::LogIt(std::string_view text, TLogKind kind) const {
  Log.LogIt(text, kind);
}

std::string TvltKstMan::ExpandIEV(std::string_view text) { return kst::ExpandIEV(text); }

std::string TvltKstMan::ResolvePluginPath(std::string_view FileName, bool AsService) const {
  std::string p = ExpandIEVPath(Trim(FileName));
  if (p.empty()) return p;
  if (p[0] != '/') {
    std::string folder = ExpandIEVPath(Trim(AsService ? ServiceFolder : PluginFolder));
    if (folder.empty()) folder = ExtractFileDir(OriginalExeName());
    p = IncludeTrailingPathDelimiter(folder) + p;
  }
  if (LoadOptions.Contains(loAddExtension) && ExtractFileExt(p).empty() && !FileExists(p) &&
      !PluginExtension.empty())
    p += (PluginExtension[0] == '.' ? "" : ".") + PluginExtension;
  if (LoadOptions.Contains(loIgnoreCase) && !FileExists(p)) {
    const std::string found = FindPathIgnoringCase(p);
    if (!found.empty()) p = found;
  }
  return p;
}

TKstMethodResult TvltKstMan::Refuse(const std::string& path, const std::string& reason) const {
  TKstMethodResult r = TKstMethodResult::Fail("Cannot load plugin \"" + path + "\": " + reason);
  LogIt(r.Message, lkException);
  return r;
}

bool TvltKstMan::CodeOnStack(const TLoaded& entry) const {
  if (!entry.Base) return false;
  void* frames[256];
  const int n = ::backtrace(frames, 256);
  for (int i = 0; i < n; ++i) {
    Dl_info info{};
    // A return address points after the call; look at the call itself.
    const void* pc = static_cast<const char*>(frames[i]) - 1;
    if (::dladdr(pc, &info) && info.dli_fbase == entry.Base) return true;
  }
  return false;
}

TKstMethodResult TvltKstMan::LoadPlugin(bool AsService, std::string_view FileName, TvltKst*& Plugin) {
  Plugin = nullptr;
  ProcessDeferredUnloads();
  const std::string path = ResolvePluginPath(FileName, AsService);
  if (path.empty()) {
    TKstMethodResult r = TKstMethodResult::Fail("Cannot load plugin: no file name given");
    LogIt(r.Message, lkException);
    return r;
  }

  bool allow = true;
  if (OnAnyPluginBeforeLoad.Assigned())
    KstGuard(this, "TvltKstMan", "OnAnyPluginBeforeLoad", nullptr,
             [&](TKstStep& Step) {
               Step = 10;
               OnAnyPluginBeforeLoad(path, allow, AsService);
             });
  if (!allow) return Refuse(path, "the host refused to load it");

  if (DirectoryExists(path)) return Refuse(path, "it is a folder, not a library");
  if (!FileExists(path)) return Refuse(path, "file not found");

  // What the file says about itself, read before any of its code runs: the libraries it
  // needs and its resources.
  std::string bytes;
  std::string err;
  if (!ReadFileBytes(path, bytes, &err)) {
    const std::string prefix = path + ": ";
    return Refuse(path, err.compare(0, prefix.size(), prefix) == 0 ? err.substr(prefix.size()) : err);
  }
  TKstElfImage image;
  if (!ReadElfImage(bytes, image, err)) return Refuse(path, err);
  bytes.clear();
  bytes.shrink_to_fit();
  bool packaged = false;
  for (const auto& n : image.needed)
    if (n.rfind("libkstengine.so", 0) == 0) packaged = true;
  if (!packaged && LoadOptions.Contains(loRequirePackages))
    return Refuse(path, "it is not built with the engine library (libkstengine.so)");
  TKstResources resources;
  if (image.hasResourceSection && !DecodeResources(image.resourceSection, resources, err))
    return Refuse(path, "its resource section is corrupt: " + err);

  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    return Refuse(path, e ? e : "the library cannot be loaded");
  }
  auto reg = reinterpret_cast<TRegisterKestrel>(::dlsym(handle, "RegisterKestrel"));
  if (!reg) {
    ::dlclose(handle);
    return Refuse(path, "the library does not export RegisterKestrel");
  }

  int instances = 0;
  const TvltKst* first = nullptr;
  for (const auto& e : loaded_)
    if (e->Handle == handle) {
      if (!first) first = e->Module;
      ++instances;
    }
  if (first && first->MaxInstances != 0 && instances >= first->MaxInstances) {
    ::dlclose(handle);
    return Refuse(path, Format("the plugin allows %d instance%s and %d %s loaded already",
                               {static_cast<int>(first->MaxInstances),
                                first->MaxInstances == 1 ? "" : "s", instances,
                                instances == 1 ? "is" : "are"}));
  }

  Dl_info info{};
  const void* base = ::dladdr(reinterpret_cast<void*>(reg), &info) ? info.dli_fbase : nullptr;

  TvltKst* m = nullptr;
  err.clear();
  try {
    m = reg();
  } catch (...) {
    err = "RegisterKestrel failed: " + KstCurrentExceptionMessage();
  }
  if (!m) {
    ::dlclose(handle);
    return Refuse(path, err.empty() ? "RegisterKestrel returned no module" : err);
  }
  if (IndexOfPlugin(m) >= 0) {  // a module is owned once; never free it twice
    ::dlclose(handle);
    return Refuse(path, "RegisterKestrel returned a module that is loaded already");
  }
  m->manager_ = this;
  m->libraryPath_ = path;
  m->builtWithRunTimePackages_ = packaged;
  m->loadedAsService_ = AsService;

  // The module's published values come from the library's own form resource.
  std::string reason;
  if (const TKstResource* form = FindResource(resources, rtForm, m->ClassName()); !form) {
    reason = "the library holds no form resource for its module class " + m->ClassName();
  } else if (!ReadComponentFromBytes(form->data, *m, TReadOptions{}, err)) {
    reason = "the form resource " + m->ClassName() + " cannot be read: " + err;
  }
  if (!reason.empty()) {
    delete m;
    ::dlclose(handle);
    return Refuse(path, reason);
  }

  auto entry = std::make_unique<TLoaded>();
  entry->Module = m;
  entry->Handle = handle;
  entry->Base = base;
  entry->Path = path;
  TLoaded* self = entry.get();
  loaded_.push_back(std::move(entry));

  if (m->OnCreate.Assigned())
    KstGuard(m, m->ClassName(), "OnCreate", nullptr, [&](TKstStep& Step) {
      Step = 10;
      m->OnCreate(m);
    });

  bool initialized = true;
  TKstMethodResult init = smrOk;
  if (m->OnInitialize.Assigned()) {
    init = smrUnexpectedError;
    KstGuard(m, m->ClassName(), "OnInitialize", &init, [&](TKstStep& Step) {
      Step = 10;
      m->OnInitialize(m, initialized, init);
    });
  }
  auto indexOf = [&]() -> std::size_t {
    for (std::size_t i = 0; i < loaded_.size(); ++i)
      if (loaded_[i].get() == self) return i;
    return loaded_.size();
  };
  if (!init.Success || !initialized) {
    std::string why = "its OnInitialize failed";
    if (!init.Success && !init.Message.empty()) why += ": " + init.Message;
    const std::size_t i = indexOf();
    if (i < loaded_.size() && !self->Finalizing) DoUnload(i);
    return Refuse(path, why);
  }
  if (self->Pending) {
    ProcessDeferredUnloads();
    if (indexOf() == loaded_.size()) return Refuse(path, "it asked to be unloaded while initialising");
  }

  if (OnAnyPluginAfterLoad.Assigned())
    KstGuard(this, "TvltKstMan", "OnAnyPluginAfterLoad", nullptr, [&](TKstStep& Step) {
      Step = 10;
      OnAnyPluginAfterLoad(m);
    });
  LogIt("Plugin loaded: " + m->DisplayName() + " from \"" + path + "\"", lkAction);
  Plugin = m;
  return smrOk;
}

TKstMethodResult TvltKstMan::UnloadPlugin(TvltKst* Plugin, bool Deferred) {
  const int i = IndexOfPlugin(Plugin);
  if (!Plugin || i < 0) {
    TKstMethodResult r = TKstMethodResult::Fail(
        Plugin ? "Cannot unload plugin: it was not loaded by this manager"
               : "Cannot unload plugin: no plugin given");
    LogIt(r.Message, lkException);
    return r;
  }
  TLoaded& e = *loaded_[static_cast<std::size_t>(i)];
  if (e.Finalizing) return smrOk;  // already on its way out
  if (Deferred || CodeOnStack(e)) {
    if (!e.Pending) {
      e.Pending = true;
      e.Module->unloadPending_ = true;
      LogIt("Unload of " + e.Module->DisplayName() + " deferred until its code has returned",
            lkAction);
      SchedulePending();
    }
    return smrOk;
  }
  return DoUnload(static_cast<std::size_t>(i));
}

TKstMethodResult TvltKstMan::UnloadAllPlugins(bool Deferred) {
  std::string failures;
  for (;;) {
    TvltKst* target = nullptr;
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
      if (!(*it)->Pending && !(*it)->Finalizing) {
        target = (*it)->Module;
        break;
      }
    if (!target) break;
    const TKstMethodResult r = UnloadPlugin(target, Deferred);
    if (!r.Success) failures += (failures.empty() ? "" : "\r\n") + r.Message;
    if (IndexOfPlugin(target) >= 0 && !loaded_[static_cast<std::size_t>(IndexOfPlugin(target))]->Pending)
      break;  // cannot make progress; never loop forever
  }
  return failures.empty() ? smrOk : TKstMethodResult::Fail(failures);
}

void TvltKstMan::ProcessDeferredUnloads() {
  bool again = true;
  while (again) {
    again = false;
    for (std::size_t i = loaded_.size(); i-- > 0;) {
      TLoaded& e = *loaded_[i];
      if (!e.Pending || e.Finalizing || CodeOnStack(e)) continue;
      DoUnload(i);
      again = true;  // the list changed; look again from the end
      break;
    }
  }
}

void TvltKstMan::SchedulePending() {
  auto& poster = Poster();
  if (!poster) return;
  std::weak_ptr<TvltKstMan*> weak = self_;
  poster([weak] {
    if (auto s = weak.lock()) (*s)->ProcessDeferredUnloads();
  });
}

TKstMethodResult TvltKstMan::DoUnload(std::size_t index) {
  TLoaded* e = loaded_[index].get();
  e->Finalizing = true;
  TvltKst* m = e->Module;
  const std::string path = e->Path;
  const std::string name = m->DisplayName();

  if (OnAnyPluginBeforeUnload.Assigned())
    KstGuard(this, "TvltKstMan", "OnAnyPluginBeforeUnload", nullptr, [&](TKstStep& Step) {
      Step = 10;
      OnAnyPluginBeforeUnload(m);
    });
  TKstMethodResult fin = smrOk;
  if (m->OnFinalize.Assigned()) {
    fin = smrUnexpectedError;
    KstGuard(m, m->ClassName(), "OnFinalize", &fin, [&](TKstStep& Step) {
      Step = 10;
      m->OnFinalize(m, fin);
    });
  }
  if (m->OnDestroy.Assigned())
    KstGuard(m, m->ClassName(), "OnDestroy", nullptr, [&](TKstStep& Step) {
      Step = 10;
      m->OnDestroy(m);
    });

  // OnFinalize may have unloaded other plugins: find the entry again.
  std::unique_ptr<TLoaded> owned;
  for (std::size_t i = 0; i < loaded_.size(); ++i)
    if (loaded_[i].get() == e) {
      owned = std::move(loaded_[i]);
      loaded_.erase(loaded_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  const bool onStack = CodeOnStack(*e);
  delete m;
  if (onStack)
    LogIt("Library of " + name + " left mapped: its code is still running", lkWarning);
  else
    ::dlclose(e->Handle);

  if (OnAnyPluginAfterUnload.Assigned())
    KstGuard(this, "TvltKstMan", "OnAnyPluginAfterUnload", nullptr, [&](TKstStep& Step) {
      Step = 10;
      OnAnyPluginAfterUnload(m, path);
    });
  LogIt("Plugin unloaded: " + name + " from \"" + path + "\"", lkAction);
  if (!fin.Success) {
    TKstMethodResult r = TKstMethodResult::Fail("Plugin \"" + path +
                                                 "\" was unloaded, but its OnFinalize failed: " +
                                                 fin.Message);
    LogIt(r.Message, lkException);
    return r;
  }
  return smrOk;
}

}  // namespace kst
