// The manager with real plugin libraries (tests/plugins): loading, values from the
// library's own form resource, initialisation, commands, messages, unloading and UnloadMe,
// several instances, and every way a load can fail.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "EngineTestUtil.h"
#include "KstEngine.h"
#include "KstFiles.h"

using namespace kst;
using kst::test::ScopedEnv;
using kst::test::TempDir;

namespace {

const std::string kDir = KST_TEST_PLUGIN_DIR;

std::string PluginPath(const std::string& name) { return kDir + "/" + name + ".kst"; }

// Whether the library is mapped into the process at all.
bool LibraryMapped(const std::string& path) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  ::dlclose(h);
  return true;
}

bool Logged(const TvltKstMan& man, const std::string& text) {
  for (const auto& e : man.Log.Entries())
    if (e.Text == text) return true;
  return false;
}

int IndexInLog(const TvltKstMan& man, const std::string& text) {
  int i = 0;
  for (const auto& e : man.Log.Entries()) {
    if (e.Text == text) return i;
    ++i;
  }
  return -1;
}

class Manager : public ::testing::Test {
 protected:
  Manager() { man.SetPluginFolder(kDir); }
  TvltKst* Load(const std::string& name) {
    TvltKst* p = nullptr;
    const TKstMethodResult r = man.LoadPlugin(false, name, p);
    EXPECT_TRUE(r.Success) << r.Message;
    return p;
  }
  TvltKstMan man{nullptr};
};

// The host side of the dock message: panels and the three busy callbacks.
int gBusyCalls = 0;
bool gBusy = false;
bool HostIsBusy() {
  ++gBusyCalls;
  return gBusy;
}
bool HostTrySetBusy(bool, bool) {
  ++gBusyCalls;
  gBusy = true;
  return true;
}
void HostSetIdle() {
  ++gBusyCalls;
  gBusy = false;
}

}  // namespace

TEST_F(Manager, LoadsInitialisesWithItsOwnValuesAndUnloads) {
  std::vector<std::string> events;
  man.OnAnyPluginBeforeLoad = [&](const std::string& f, bool&, bool asService) {
    events.push_back("before load " + ExtractFileName(f) + (asService ? " as service" : ""));
  };
  man.OnAnyPluginAfterLoad = [&](TvltKst* p) { events.push_back("after load " + p->DeepName); };
  man.OnAnyPluginBeforeUnload = [&](TvltKst* p) { events.push_back("before unload " + p->DeepName); };
  man.OnAnyPluginAfterUnload = [&](TvltKst*, const std::string& f) {
    events.push_back("after unload " + ExtractFileName(f));
  };

  TvltKst* p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(man.PluginCount(), 1);
  EXPECT_EQ(man.Plugins(0), p);
  EXPECT_EQ(p->Manager(), &man);
  EXPECT_EQ(p->LibraryPath(), PluginPath("TestPlugin"));
  EXPECT_TRUE(p->BuiltWithRunTimePackages());
  EXPECT_FALSE(p->LoadedAsService());
  EXPECT_FALSE(p->LoadedByHookerHost);
  EXPECT_EQ(p->ClassName(), "TkstTest");
  EXPECT_EQ(p->Name, "kstTest");

  // The values of the library's form resource, there before OnInitialize ran.
  EXPECT_TRUE(Logged(man, "TkstTest: OnInitialize DeepName=Engine Test Plugin Version=1.0"));
  EXPECT_EQ(p->Author, "Kestrel Tests");
  EXPECT_TRUE(p->IsKestrelLibProvider);
  EXPECT_EQ(p->MaxInstances, 1);
  EXPECT_EQ(p->ExtraInfo.Allocation, paTransient);
  EXPECT_EQ(p->ExtraInfo.StartupCommand, "Describe");
  EXPECT_EQ(p->ExtraInfo.StrPairs.Values("App.Group"), "Testing Tools");
  EXPECT_EQ(p->MenuMerging.MergeType, mtCreateNewItemBelow);
  EXPECT_EQ(p->ExpectedMessages.Count(), 3);
  ASSERT_EQ(p->Commands.Count(), 9);
  EXPECT_EQ(p->Commands[0]->Params[1]->ParamType, ptInt64);
  EXPECT_EQ(man.GetCommandCount(), 9);
  EXPECT_EQ(man.GetCmds(1)->Name, "Echo");
  EXPECT_EQ(man.GetCmds(1)->Plugin(), p);
  EXPECT_THROW(man.GetCmds(9), std::out_of_range);

  EXPECT_EQ(man.UnloadPlugin(p), smrOk);
  EXPECT_EQ(man.PluginCount(), 0);
  EXPECT_FALSE(LibraryMapped(PluginPath("TestPlugin")));
  const int fin = IndexInLog(man, "TkstTest: OnFinalize");
  EXPECT_GE(fin, 0);
  EXPECT_GT(IndexInLog(man, "Plugin unloaded: Engine Test Plugin (TestPlugin.kst) from \"" +
                                PluginPath("TestPlugin") + "\""),
            fin);
  EXPECT_EQ(events, (std::vector<std::string>{"before load TestPlugin.kst", "after load Engine Test Plugin",
                                              "before unload Engine Test Plugin",
                                              "after unload TestPlugin.kst"}));
}

TEST_F(Manager, FindsLibrariesAsAWindowsHostWould) {
  ScopedEnv root("KESTREL_ROOT", kDir);
  man.SetPluginFolder("%RootPath%\\nowhere");
  man.SetServiceFolder("%RootPath%");
  const struct {
    bool asService;
    std::string name;
  } cases[] = {
      {true, "TestPlugin"},                // relative to the service folder, extension added
      {true, "testplugin.KST"},            // found ignoring case
      {false, "%RootPath%\\TESTPLUGIN"},   // variables and backslashes
      {false, kDir + "/TestPlugin.kst"},
  };
  for (const auto& c : cases) {
    TvltKst* p = nullptr;
    const TKstMethodResult r = man.LoadPlugin(c.asService, c.name, p);
    ASSERT_TRUE(r.Success) << c.name << ": " << r.Message;
    EXPECT_EQ(p->LibraryPath(), PluginPath("TestPlugin")) << c.name;
    EXPECT_EQ(p->LoadedAsService(), c.asService);
    EXPECT_EQ(man.UnloadPlugin(p), smrOk);
  }
}

TEST_F(Manager, CommandsCheckTheirParametersAsDeclared) {
  TvltKst* p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  int target = 0;
  const struct {
    const char* name;
    TKstParams params;
    bool ok;
    std::string message;
  } cases[] = {
      {"Add", {2, 40LL}, true, "42"},
      {"add", {-2, 2}, true, "0"},
      {"Add", {2}, false, "Command \"Add\" expects 2 parameters, 1 given"},
      {"Add", {2, "40"}, false, "Parameter #1 (B) of command \"Add\" must be of type ptInt64, String given"},
      {"Add", {2, nullptr}, false, "Parameter #1 (B) of command \"Add\" may not be null"},
      {"Echo", {"ab", 3}, true, "ababab"},
      {"Echo", {"ab"}, true, "ab"},          // the count is not checked
      {"Echo", {nullptr, 2}, true, ""},      // nulls are allowed
      {"Echo", {'x', 2}, true, "xx"},        // a character is text enough
      {"Echo", {5, 1}, false,
       "Parameter #0 (Text) of command \"Echo\" must be of type ptAnsiString, Integer given"},
      {"Store", {TKstValue::Ptr(&target), 7}, true, ""},  // a pointer: a receiver of the type
      {"Describe", {1, true, 'c', 2.5, "s", nullptr}, true,
       "Integer=1 Boolean=True Char=c Float=2.5 String=s Null="},
      {"Nope", {}, false, "Command \"Nope\" not found in plugin Engine Test Plugin (TestPlugin.kst)"},
      {"NoHandler", {}, false, "Command \"NoHandler\" of plugin Engine Test Plugin (TestPlugin.kst) has no handler"},
  };
  for (const auto& c : cases) {
    const TKstMethodResult r = p->TakeCommand(c.name, c.params);
    EXPECT_EQ(r.Success, c.ok) << c.name << ": " << r.Message;
    EXPECT_EQ(r.Message, c.message) << c.name;
  }
  EXPECT_EQ(target, 7);
  EXPECT_TRUE(Logged(man, "Command \"Add\" expects 2 parameters, 1 given"));  // refusals are logged
}

TEST_F(Manager, ExceptionsInHandlersAreLoggedAndReported) {
  TvltKst* p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  // A handler with its own guard.
  TKstMethodResult r = p->TakeCommand("Boom", {});
  EXPECT_EQ(r, TKstMethodResult(false, "Unexpected error: 'not a number' is not a valid integer value"));
  EXPECT_EQ(man.Log.Entries().back().Text,
            "KST EXCEPTION at TkstTest.cmdBoom.20: 'not a number' is not a valid integer value");
  EXPECT_EQ(man.Log.Entries().back().Kind, lkException);
  // A handler that lets its exception out: the engine's own guard catches it.
  r = p->TakeCommand("Raw", {});
  EXPECT_EQ(r, TKstMethodResult(false, "Unexpected error: raw failure"));
  EXPECT_TRUE(Logged(man, "KST EXCEPTION at TkstTest.TakeCommand.10: raw failure"));
  // The host goes on.
  EXPECT_EQ(p->TakeCommand("Add", {1, 1}).Message, "2");
}

TEST_F(Manager, MessagesReachOnMessageWhenExpected) {
  TvltKst* p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  int panels[3] = {};
  gBusyCalls = 0;
  const TKstParams dock = {TKstValue::Obj(&panels[0]), TKstValue::Obj(&panels[1]),
                           TKstValue::Obj(&panels[2]), TKstValue::Code(&HostIsBusy),
                           TKstValue::Code(&HostTrySetBusy), TKstValue::Code(&HostSetIdle)};
  TKstMethodResult r = p->TakeMessage(0xD001, dock);
  EXPECT_TRUE(r.Success) << r.Message;
  EXPECT_EQ(r.Message, "docked " + Var2Str(dock[0]) + " " + Var2Str(dock[1]) + " " +
                           Var2Str(dock[2]) + " busy=Yes got=Yes");
  EXPECT_EQ(gBusyCalls, 3);
  EXPECT_FALSE(gBusy);
  EXPECT_EQ(p->TakeMessage(0xD002, {}), TKstMethodResult(true, "undocked"));
  // Expected but not handled: the handler leaves the unexpected-error record.
  EXPECT_EQ(p->TakeMessage(-5, {}), smrUnexpectedError);
  // Not expected: never reaches the handler.
  r = p->TakeMessage(0xD003, {});
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.Message,
            "Message 53251 ($D003) is not among the messages Engine Test Plugin (TestPlugin.kst) expects");
  // A bad dock message (too few parameters) is caught by the handler's guard at its step.
  r = p->TakeMessage(0xD001, {TKstValue::Obj(&panels[0])});
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(man.Log.Entries().back().Text.rfind("KST EXCEPTION at TkstTest.OnMessage.120: ", 0), 0u);
}

TEST_F(Manager, UnloadMeWaitsUntilTheAskingCallHasReturned) {
  TvltKst* p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  const TKstMethodResult r = p->TakeCommand("Bye", {});
  EXPECT_EQ(r, TKstMethodResult(true, "pending"));  // still there while its handler ran
  EXPECT_EQ(man.PluginCount(), 0);                  // gone once the command returned
  EXPECT_LT(IndexInLog(man, "TkstTest: Bye"), IndexInLog(man, "TkstTest: OnFinalize"));
  EXPECT_FALSE(LibraryMapped(PluginPath("TestPlugin")));

  // A plugin that asks to be unloaded and then calls the manager again from the same code.
  p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TakeCommand("Probe", {}), TKstMethodResult(true, "still here: Engine Test Plugin"));
  EXPECT_EQ(man.PluginCount(), 0);
}

TEST_F(Manager, UnloadAskedForOutsideAnEngineCallRunsFromTheHostsLoop) {
  std::vector<std::function<void()>> queue;
  TvltKstMan::SetDeferredCallPoster([&](std::function<void()> fn) { queue.push_back(std::move(fn)); });
  TvltKst* p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  void* h = ::dlopen(PluginPath("TestPlugin").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  auto fromOutside = reinterpret_cast<int (*)()>(::dlsym(h, "KstTestUnloadFromOutside"));
  ::dlclose(h);
  ASSERT_NE(fromOutside, nullptr);

  EXPECT_EQ(fromOutside(), 1);  // survived its own manager call while its code ran
  EXPECT_EQ(man.PluginCount(), 1);
  EXPECT_TRUE(p->UnloadPending());
  ASSERT_EQ(queue.size(), 1u);
  queue[0]();  // the host's event loop comes round
  EXPECT_EQ(man.PluginCount(), 0);
  TvltKstMan::SetDeferredCallPoster(nullptr);

  // A deferred unload asked for by the host waits for the next safe point as well.
  p = Load("TestPlugin");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(man.UnloadPlugin(p, true), smrOk);
  EXPECT_EQ(man.PluginCount(), 1);
  man.ProcessDeferredUnloads();
  EXPECT_EQ(man.PluginCount(), 0);
}

TEST_F(Manager, InstancesUpToMaxInstances) {
  std::vector<TvltKst*> multi;
  for (int i = 0; i < 3; ++i) multi.push_back(Load("MultiPlugin"));
  EXPECT_EQ(multi[2]->TakeCommand("Live", {}).Message, "3");
  TvltKst* p = nullptr;
  TKstMethodResult r = man.LoadPlugin(false, "MultiPlugin", p);
  EXPECT_EQ(r.Message, "Cannot load plugin \"" + PluginPath("MultiPlugin") +
                           "\": the plugin allows 3 instances and 3 are loaded already");
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(man.UnloadPlugin(multi[0]), smrOk);
  EXPECT_EQ(multi[1]->TakeCommand("Live", {}).Message, "2");
  EXPECT_TRUE(LibraryMapped(PluginPath("MultiPlugin")));  // the other instances keep it
  multi[0] = Load("MultiPlugin");

  TvltKst* single = Load("TestPlugin");
  r = man.LoadPlugin(false, "TestPlugin", p);
  EXPECT_EQ(r.Message, "Cannot load plugin \"" + PluginPath("TestPlugin") +
                           "\": the plugin allows 1 instance and 1 is loaded already");
  EXPECT_EQ(man.PluginCount(), 4);

  // Everything goes, the last loaded first.
  man.Log.ClearEntries();
  EXPECT_EQ(man.UnloadAllPlugins(), smrOk);
  EXPECT_EQ(man.PluginCount(), 0);
  EXPECT_LT(IndexInLog(man, "TkstTest: OnFinalize"),
            IndexInLog(man, "Plugin unloaded: Multi-instance Test Plugin (MultiPlugin.kst) from \"" +
                                PluginPath("MultiPlugin") + "\""));
  EXPECT_FALSE(LibraryMapped(PluginPath("MultiPlugin")));
  (void)single;
}

TEST_F(Manager, BadLibrariesFailWithTheFileAndTheReasonAndLeaveNothingLoaded) {
  TempDir tmp;
  ASSERT_TRUE(WriteFileAtomic(tmp / "notes.kst", "These are notes, not a library.\r\n"));
  std::string lib;
  ASSERT_TRUE(ReadFileBytes(PluginPath("TestPlugin"), lib));
  ASSERT_TRUE(WriteFileAtomic(tmp / "Truncated.kst", lib.substr(0, 64)));
  const struct {
    std::string file;
    const char* mode;  // KST_TEST_INIT_MODE
    bool requirePackages;
    std::string reason;
  } cases[] = {
      {kDir + "/Nowhere.kst", "", false, "file not found"},
      {kDir, "", false, "it is a folder, not a library"},
      {tmp / "notes.kst", "", false, "not an ELF file"},
      {PluginPath("NoRegister"), "", false, "the library does not export RegisterKestrel"},
      {PluginPath("NilRegister"), "", false, "RegisterKestrel returned no module"},
      {PluginPath("NilRegister"), "", true, "it is not built with the engine library (libkstengine.so)"},
      {PluginPath("NoFormPlugin"), "", false,
       "the library holds no form resource for its module class TkstNoForm"},
      {PluginPath("BadFormPlugin"), "", false,
       "the form resource TkstBadForm cannot be read: Method NoSuchHandler not found in class "
       "TkstBadForm (event kstBadForm.OnInitialize)"},
      {PluginPath("InitFailPlugin"), "refuse", false,
       "its OnInitialize failed: Plugin has mistakenly been compiled as multi-instance."},
      {PluginPath("InitFailPlugin"), "throw", false,
       "its OnInitialize failed: Unexpected error: cannot create the forms"},
      {PluginPath("InitFailPlugin"), "false", false, "its OnInitialize failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.mode);
    ScopedEnv mode("KST_TEST_INIT_MODE", std::string(c.mode));
    man.LoadOptions = c.requirePackages ? TLoadOptions{loRequirePackages} : TLoadOptions{};
    man.Log.ClearEntries();
    TvltKst* p = reinterpret_cast<TvltKst*>(&man);  // must be cleared
    const TKstMethodResult r = man.LoadPlugin(false, c.file, p);
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Message, "Cannot load plugin \"" + c.file + "\": " + c.reason);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(man.PluginCount(), 0);
    EXPECT_FALSE(LibraryMapped(c.file));
    EXPECT_EQ(man.Log.Entries().back().Text, r.Message);
    if (std::string(c.mode) == "refuse") {
      EXPECT_TRUE(Logged(man, "TkstInitFail: OnFinalize"));  // finalised after the failed start
    }
    if (std::string(c.mode) == "throw") {
      EXPECT_TRUE(Logged(man, "KST EXCEPTION at TkstInitFail.OnInitialize.20: cannot create the forms"));
    }
  }
  // A truncated library: refused, whatever part of it gives out first.
  TvltKst* p = nullptr;
  const TKstMethodResult r = man.LoadPlugin(false, tmp / "Truncated.kst", p);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.Message.rfind("Cannot load plugin \"" + tmp / "Truncated.kst" + "\": ", 0), 0u) << r.Message;
  EXPECT_EQ(man.LoadPlugin(false, "   ", p).Message, "Cannot load plugin: no file name given");

  // The host goes on.
  man.LoadOptions = {loIgnoreCase, loAddExtension, loRequirePackages};
  EXPECT_NE(Load("TestPlugin"), nullptr);
  EXPECT_FALSE(man.UnloadPlugin(reinterpret_cast<TvltKst*>(&man)).Success);
  EXPECT_EQ(man.UnloadPlugin(nullptr).Message, "Cannot unload plugin: no plugin given");
}

TEST(ManagerLifetime, DestroyingTheManagerUnloadsItsPlugins) {
  {
    TvltKstMan man(nullptr, "PTBR");
    EXPECT_EQ(man.KestrelLocale.LanguageName(), "Portuguese (Brazil)");
    TvltKst* p = nullptr;
    ASSERT_TRUE(man.LoadPlugin(false, PluginPath("TestPlugin"), p).Success);
    ASSERT_TRUE(man.LoadPlugin(false, PluginPath("MultiPlugin"), p).Success);
  }
  EXPECT_FALSE(LibraryMapped(PluginPath("TestPlugin")));
  EXPECT_FALSE(LibraryMapped(PluginPath("MultiPlugin")));
}
