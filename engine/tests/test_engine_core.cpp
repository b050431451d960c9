// The engine's basics: the exception guard and its log line, the log, tagged values and
// their readers, path variables, the locale group.
#include <gtest/gtest.h>


#include "EngineTestUtil.h"
#include "KstEngine.h"
#include "KstFiles.h"

using namespace kst;
using kst::test::ScopedEnv;
using kst::test::TempDir;

// ---- the exception guard ------------------------------------------------------------------

TEST(Guard, LogsStepAndAppendsMessageThenReturnsNormally) {
  TvltKstMan man(nullptr);
  TKstMethodResult Result = smrUnexpectedError;
  bool after = false;
  const bool ran = KstGuard(&man, "TkstKstW", "OnMessage", &Result, [&](TKstStep& Step) {
    Step = 130;
    Step = 140;
    throw std::runtime_error("Control has no parent window");
    after = true;
  });
  EXPECT_FALSE(ran);
  EXPECT_FALSE(after);
  EXPECT_FALSE(Result.Success);
  EXPECT_EQ(Result.Message, "Unexpected error: Control has no parent window");
  ASSERT_FALSE(man.Log.Entries().empty());
  const TLogEntry& e = man.Log.Entries().back();
  EXPECT_EQ(e.Kind, 4);
  EXPECT_EQ(e.Text, "KST EXCEPTION at TkstKstW.OnMessage.140: Control has no parent window");
}

TEST(Guard, CompletedBodyLeavesResultAlone) {
  TvltKstMan man(nullptr);
  TKstMethodResult Result = smrUnexpectedError;
  EXPECT_TRUE(KstGuard(&man, "U", "M", &Result, [&](TKstStep& Step) {
    Step = 10;
    Result = smrOk;
  }));
  EXPECT_EQ(Result, smrOk);
  EXPECT_TRUE(man.Log.Entries().empty());
}

TEST(Guard, FailureAfterSuccessIsStillAFailure) {
  // A body that already set its result to success and then throws must not report success.
  TvltKstMan man(nullptr);
  TKstMethodResult Result = smrUnexpectedError;
  KstGuard(&man, "U", "M", &Result, [&](TKstStep&) {
    Result = smrOk;
    throw 7;  // not a std::exception
  });
  EXPECT_FALSE(Result.Success);
  EXPECT_EQ(Result.Message, ": Unknown exception");
  EXPECT_EQ(man.Log.Entries().back().Text, "KST EXCEPTION at U.M.0: Unknown exception");
}

TEST(Guard, PlainLabelAndProcessLog) {
  KstProcessLog().ClearEntries();
  EXPECT_FALSE(KstGuardPlain(nullptr, "TkstGrabber.OnInitialize", nullptr,
                             [] { throw std::logic_error("no main form"); }));
  ASSERT_FALSE(KstProcessLog().Entries().empty());
  EXPECT_EQ(KstProcessLog().Entries().back().Text,
            "KST EXCEPTION at TkstGrabber.OnInitialize: no main form");
}

// ---- the log ----------------------------------------------------------------------------------

TEST(Log, WritesDatedLinesWithTheirKindToTheDumpFile) {
  TempDir tmp;
  ScopedEnv root("KESTREL_ROOT", tmp.str());
  TvltKstMan man(nullptr);
  man.Log.DumpFile = "%PluginsPath%\\D7 IDE.log";  // as a Windows settings file would hold it
  man.Log.DumpOn = true;
  man.LogIt("Task:  loading", lkTrace);
  man.LogIt("KST EXCEPTION at X.Y.10: z", lkException);
  std::string text;
  ASSERT_TRUE(ReadFileBytes(tmp / "Plugins/D7 IDE.log", text)) << man.Log.LastError;
  // "2025-01-31 17:05:09.042 " then the kind and the text, one line per entry.
  const TStringList lines(text);
  ASSERT_EQ(lines.Count(), 2) << text;
  const std::string expected[] = {"[7 Trace] Task:  loading", "[4 Exception] KST EXCEPTION at X.Y.10: z"};
  for (int i = 0; i < 2; ++i) {
    const std::string& l = lines[i];
    ASSERT_GT(l.size(), 24u);
    const std::string stamp = l.substr(0, 24);
    for (std::size_t k = 0; k < stamp.size(); ++k) {
      const char want = std::string("0000-00-00 00:00:00.000 ")[k];
      if (want == '0')
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[k]))) << l;
      else
        EXPECT_EQ(stamp[k], want) << l;
    }
    EXPECT_EQ(l.substr(24), expected[i]);
  }
  EXPECT_EQ(text.back(), '\n');
}

TEST(Log, RelativeNamesLiveInTheLogsFolder) {
  TempDir tmp;
  ScopedEnv root("KESTREL_ROOT", tmp.str());
  TLog log;
  log.DumpFile = "host.log";
  EXPECT_EQ(log.DumpFilePath(), tmp / "Plugins/host.log");
  log.DumpFile = "";
  EXPECT_EQ(log.DumpFilePath(), tmp / "Plugins/" + ExtractFileName(OriginalExeName()) + ".log");
}

TEST(Log, FiltersKindsAndNeverThrows) {
  TLog log;
  log.ItemsToLog = {lkException, lkData};
  log.DumpOn = true;
  log.DumpFile = "/proc/no/such/folder/x.log";
  log.LogIt("trace", lkTrace);
  log.LogIt("data problem", lkData);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].Text, "data problem");
  EXPECT_FALSE(log.LastError.empty());
  log.MaxEntries = 2;
  for (int i = 0; i < 5; ++i) log.LogIt("n" + std::to_string(i), lkException);
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries().front().Text, "n3");
}

// ---- tagged values ----------------------------------------------------------------------------

TEST(Values, ReadersConvertBetweenKinds) {
  int target = 0;
  struct Row {
    TKstValue v;
    long long i;
    bool b;
    std::string s;
    double e;
  };
  const Row rows[] = {
      {TKstValue(42), 42, true, "42", 42},
      {TKstValue(true), 1, true, "True", 1},
      {TKstValue(false), 0, false, "False", 0},
      {TKstValue('A'), 65, false, "A", 0},  // Var2Bol of 'A' throws; checked below
      {TKstValue(2.5), 2, true, "2.5", 2.5},
      {TKstValue("$1F"), 31, false, "$1F", 0},
      {TKstValue(" 12 "), 12, false, " 12 ", 12},
      {TKstValue(), 0, false, "", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(ValueKindName(r.v.Kind()) + std::string(" ") + r.s);
    EXPECT_EQ(Var2Int(r.v), r.i);
    EXPECT_EQ(Var2Str(r.v), r.s);
    if (r.v.Kind() != TKstValueKind::vkChar && r.v.Kind() != TKstValueKind::vkString) {
      EXPECT_EQ(Var2Bol(r.v), r.b);
    }
  }
  EXPECT_DOUBLE_EQ(Var2Ext(TKstValue(" 12 ")), 12.0);
  EXPECT_TRUE(Var2Bol(TKstValue("Yes")));
  EXPECT_FALSE(Var2Bol(TKstValue("no")));
  EXPECT_EQ(Var2Chr(TKstValue("xyz")), 'x');
  EXPECT_EQ(Var2Chr(TKstValue(65)), 'A');
  EXPECT_STREQ(Var2PCh(TKstValue('q')), "q");
  EXPECT_EQ(Var2PCh(TKstValue()), nullptr);
  EXPECT_EQ(Var2Obj<int>(TKstValue::Ptr(&target)), &target);
  EXPECT_EQ(Var2Ptr(TKstValue::Obj(&target)), &target);
  EXPECT_TRUE(VarIsNull(TKstValue(nullptr)));
  EXPECT_TRUE(VarIsNull(TKstValue(static_cast<const char*>(nullptr))));
  EXPECT_EQ(Var2Vnt(TKstValue("v")), TKstValue("v"));
}

TEST(Values, UnconvertibleValuesThrowNamingTheValue) {
  int x = 0;
  EXPECT_THROW(Var2Int(TKstValue("abc")), EConvertError);
  EXPECT_THROW(Var2Int(TKstValue::Ptr(&x)), EConvertError);
  EXPECT_THROW(Var2Bol(TKstValue("maybe")), EConvertError);
  EXPECT_THROW(Var2Chr(TKstValue(300)), EConvertError);
  EXPECT_THROW(Var2Ext(TKstValue("1.5x")), EConvertError);
  EXPECT_THROW(Var2Ptr(TKstValue(5)), EConvertError);
  try {
    Var2Int(TKstValue("abc"));
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

namespace {
int gCalls = 0;
bool IsBusy() { return ++gCalls > 0; }
}  // namespace

TEST(Values, CallbacksTravelAsCode) {
  const TKstValue v = TKstValue::Code(&IsBusy);
  EXPECT_EQ(v.Kind(), TKstValueKind::vkPointer);
  EXPECT_TRUE(Var2Code<bool()>(v)());
  EXPECT_EQ(gCalls, 1);
}

// ---- path variables ---------------------------------------------------------------------------

TEST(Vars, FolderTableExpandsFromTheRoot) {
  TempDir tmp;
  ScopedEnv root("KESTREL_ROOT", tmp.str() + "/");
  ScopedEnv reg("KESTREL_REGISTRY", tmp / "none.ini");
  const std::string r = tmp.str();
  const std::string prog = ExtractFileDir(OriginalExeName());
  const std::pair<const char*, std::string> cases[] = {
      {"%RootPath%", r},
      {"%RootDxPath%\\KstW.kst", r + "/Dx\\KstW.kst"},
      {"%PluginsPath%", r + "/Plugins"},
      {"%PluginsDxPath%", r + "/Plugins/Dx"},
      {"%WizardPath%\\dc\\Templates\\", r + "/Wizard\\dc\\Templates\\"},
      {"%wizarddxpath%/Models", r + "/Wizard/Dx/Models"},
      {"%HostAppDir%", prog},
      {"%HostAppPath%", prog},
      {"%DelphiDir%", ""},
      {"%BuiltInPluginsPath%", r + "/Plugins/D7"},
      {"%BinPath%", r + "/bin"},
      {"%HostAppExe%", OriginalExeName()},
      {"%HostApp%.log", OriginalExeName() + ".log"},
      {"%HostAppName%", ExtractFileName(OriginalExeName())},
      {"100% of %RootPath%", "100% of " + r},
      {"%NoSuchVar%\\%RootPath%", "%NoSuchVar%\\" + r},
      {"50%", "50%"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandIEV(text), expected) << text;
  EXPECT_EQ(ExpandIEVPath("%RootDxPath%\\KstW.kst"), r + "/Dx/KstW.kst");
  for (const char* v : vFoldersIEV) {
    std::string value;
    EXPECT_TRUE(IEVValue(v, value)) << v;
  }
  for (const char* v : vAppIEV) EXPECT_EQ(ExpandIEV(v).find('%'), std::string::npos) << v;
}

TEST(Vars, RootFromRegistryThenProgramFolderAndExtraVariables) {
  TempDir tmp;
  ScopedEnv root("KESTREL_ROOT", std::nullopt);
  const std::string regFile = tmp / "registry.ini";
  ScopedEnv reg("KESTREL_REGISTRY", regFile);
  EXPECT_EQ(KstRootPath(), ExtractFileDir(OriginalExeName()));  // the tests do not live in bin/
  ASSERT_TRUE(WriteFileAtomic(regFile,
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Components\\Kestrel]\r\n"
                              "Root Path=" + tmp.str() + "/kst/\r\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0]\r\n"
                              "RootDir=/opt/delphi7/\r\n"));
  EXPECT_EQ(ExpandIEV("%RootPath%"), tmp / "kst");
  EXPECT_EQ(ExpandIEV("%DelphiDir%|%Delphi5Dir%"), "/opt/delphi7|/opt/delphi7");
  const TStringList extra{"%TemplateFolder%=/t", "RootPath=/overridden"};
  EXPECT_EQ(ExpandIEV("%TemplateFolder%\\%RootPath%", extra), "/t\\/overridden");
}

// ---- odds and ends ----------------------------------------------------------------------------

TEST(Locale, CodesAndNamesFollowEachOther) {
  TKestrelLocaleGroup g("enus");
  EXPECT_EQ(g.LanguageCode(), "ENUS");
  EXPECT_EQ(g.LanguageName(), "English (United States)");
  g.SetLanguageName("portuguese (BRAZIL)");
  EXPECT_EQ(g.LanguageCode(), "PTBR");
  EXPECT_EQ(g.LanguageName(), "Portuguese (Brazil)");
  g.SetLanguageCode("XXYY");  // stored as typed; the name stays
  EXPECT_EQ(g.LanguageCode(), "XXYY");
  EXPECT_EQ(g.LanguageName(), "Portuguese (Brazil)");
  EXPECT_EQ(g.LanguageCodes.Count(), g.LanguageNames.Count());
}

TEST(MessageIds, ReadAsTheToolsWriteThem) {
  const std::pair<const char*, std::optional<TKstMsgId>> cases[] = {
      {"53249", 53249}, {"$D001", 0xD001}, {" -5 ", -5}, {"-$10", -16},
      {"abc", std::nullopt}, {"--5", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    TKstMsgId id = 0;
    EXPECT_EQ(TryStrToMsgId(text, id), expected.has_value()) << text;
    if (expected) {
      EXPECT_EQ(id, *expected) << text;
    }
  }
  EXPECT_STREQ(LtYesNo[0], "No");
  EXPECT_STREQ(LtYesNo[1], "Yes");
}
