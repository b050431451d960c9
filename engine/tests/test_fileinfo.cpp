// The file-information reader on real libraries built by the project (kst_plugin), on
// corrupt copies of them, and on files that are no libraries at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTestUtil.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstManager.h"

using namespace kst;
namespace fs = std::filesystem;

namespace {

const std::string kLibs = std::string(KST_BINARY_DIR) + "/tests/resplugins/";
const std::string kSources = std::string(KST_SOURCE_DIR) + "/engine/tests/resplugins/";

std::string Source(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(kSources + name, bytes));
  return bytes;
}

TvltFileInfo Analysed(const std::string& file, bool asPlugin, TKstMethodResult* result = nullptr) {
  TvltFileInfo fi;
  fi.PathToPEInfoLib = "/nowhere";
  if (asPlugin) fi.Options = {io_AsPlugin};
  fi.FileName = file;
  const TKstMethodResult r = fi.Analyse();
  if (result) *result = r;
  return fi;
}

using kst::test::TempDir;

}  // namespace

TEST(FileInfo, ReadsAPluginsVersionFormsIconsAndBitmapsWithoutRunningIt) {
  TKstMethodResult r;
  const TvltFileInfo fi = Analysed(kLibs + "ResPlugin.kst", true, &r);
  ASSERT_TRUE(r.Success) << r.Message;
  EXPECT_TRUE(fi.Analysed);
  EXPECT_TRUE(fi.IsElfLibrary);
  EXPECT_TRUE(fi.IsPlugin);
  EXPECT_TRUE(fi.BuiltWithEngine);
  EXPECT_TRUE(fi.HasVersionInfo);
  EXPECT_TRUE(fi.HasForms);
  EXPECT_TRUE(fi.HasPluginInfo);

  EXPECT_EQ(fi.VersionValue("FileVersion"), "1.2.0.7");
  EXPECT_EQ(fi.VersionValue("productname"), "Kestrel");
  EXPECT_EQ(fi.VersionValue("CompanyName"), "Veltrano");
  EXPECT_EQ(fi.VersionValue("FileDescription"), "Resource test plugin");
  EXPECT_EQ(fi.VersionValue("LegalCopyright"), "Copyright (C) Kestrel Tests");
  EXPECT_EQ(fi.VersionValue("OriginalFilename"), "ResPlugin.kst");
  EXPECT_EQ(fi.VersionValue("Comments"), "");

  // Forms in the order given, each with its text exactly as the form writer lays it out
  // (the source files are written in that layout, non-ASCII bytes as #nnn included).
  ASSERT_EQ(fi.AsBorFile.Count(), 2);
  EXPECT_EQ(fi.AsBorFile[0].ClassName, "TkstResPlugin");
  EXPECT_EQ(fi.AsBorFile[0].ObjectName, "kstResPlugin");
  EXPECT_EQ(fi.AsBorFile[0].Text, Source("ResPlugin_Pin.dfm"));
  EXPECT_EQ(fi.AsBorFile[1].ClassName, "TSidePane");
  EXPECT_EQ(fi.AsBorFile[1].ObjectName, "SidePane");
  EXPECT_EQ(fi.AsBorFile[1].Text, Source("ResPlugin_SidePane.dfm"));
  EXPECT_EQ(fi.AsBorFile.FindObject("sidepane"), &fi.AsBorFile[1]);
  EXPECT_EQ(fi.AsBorFile.FindClass("tsidepane"), nullptr);

  ASSERT_EQ(fi.Icons.size(), 2u);
  EXPECT_EQ(fi.Icons[0].Name, "MAINICON");
  EXPECT_EQ(fi.Icons[0].Format, "PNG");
  EXPECT_EQ(fi.Icons[0].Width, 32);
  EXPECT_EQ(fi.Icons[0].Data, Source("plugin32.png"));
  EXPECT_EQ(fi.Icons[1].Name, "TOOL");
  EXPECT_EQ(fi.Icons[1].Format, "ICO");
  EXPECT_EQ(fi.Icons[1].Height, 16);
  const TvltImage* menu = fi.FindBitmap("menubmp");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Data, Source("menu.bmp"));
  EXPECT_EQ(menu->Format, "BMP");
  EXPECT_EQ(menu->Width, 16);
}

TEST(FileInfo, ReadsTheModulesPublishedValuesFromItsForm) {
  const TvltFileInfo fi = Analysed(kLibs + "ResPlugin.kst", true);
  const TvltPluginInfo& pi = fi.PluginInfo;
  EXPECT_EQ(pi.FileName, kLibs + "ResPlugin.kst");
  EXPECT_EQ(pi.ModuleName, "kstResPlugin");
  EXPECT_EQ(pi.ModuleClass, "TkstResPlugin");
  EXPECT_EQ(pi.About, "Veltrano Kestrel v2.2.00");
  EXPECT_EQ(pi.Author, "Kestrel Tests");
  EXPECT_EQ(pi.Copyright, "Copyright (C) Kestrel Tests");
  EXPECT_EQ(pi.Version, "1.2");
  EXPECT_EQ(pi.DeepName, "Resource Test Plugin");
  EXPECT_EQ(pi.Description, "A plugin the file-information tests read without running it.");
  EXPECT_EQ(pi.MaxInstances, 2);
  EXPECT_EQ(pi.ExtraInfo.Allocation, 1);
  EXPECT_EQ(pi.ExtraInfo.AllocationName, "paResident");
  EXPECT_EQ(pi.ExtraInfo.StartupCommand, "OpenThing");
  EXPECT_EQ(pi.ExtraInfo.StrPairs.Text(), "App.Group=Testing Tools\r\nHooker=Yes\r\nTargetMenu=ToolsToolsItem\r\n");
  EXPECT_EQ(pi.ExtraInfo.StrPairs.Values("App.Group"), "Testing Tools");
  EXPECT_EQ(pi.ExpectedMessages.Text(), "53249\r\n53250\r\n");

  ASSERT_EQ(pi.Commands.size(), 2u);
  const TvltCommand& open = pi.Commands[0];
  EXPECT_EQ(open.Name, "OpenThing");
  EXPECT_EQ(open.Caption, "Open Thing");
  EXPECT_EQ(open.Hint, "Opens the thing.");
  EXPECT_EQ(open.Event, "kstResPluginOpenThing");
  EXPECT_TRUE(open.CheckParamType);
  EXPECT_TRUE(open.CheckParamCount);
  EXPECT_FALSE(open.AllowNullInAllParams);
  // The bitmap as its file: the size the form stores in front of it is gone.
  EXPECT_EQ(open.Bitmap.Data, Source("menu.bmp"));
  EXPECT_EQ(open.Bitmap.Width, 16);
  EXPECT_EQ(open.Bitmap.Height, 16);
  ASSERT_EQ(open.Params.size(), 3u);
  EXPECT_EQ(open.Params[0].Name, "Path");
  EXPECT_EQ(open.Params[0].Type, 11);
  EXPECT_EQ(open.Params[1].Name, "Count");
  EXPECT_EQ(open.Params[1].Type, 0);  // not stored: the first type
  EXPECT_EQ(open.Params[2].Type, 16);

  const TvltCommand& reset = pi.Commands[1];
  EXPECT_EQ(reset.Event, "kstResPluginReset");
  EXPECT_TRUE(reset.AllowNullInAllParams);
  EXPECT_TRUE(reset.CheckParamType);  // not stored: the engine's default
  EXPECT_TRUE(reset.Bitmap.Data.empty());
  EXPECT_TRUE(reset.Params.empty());
}

TEST(FileInfo, TheRunningModuleHoldsWhatTheReaderRead) {
  const TvltFileInfo fi = Analysed(kLibs + "ResPlugin.kst", true);
  TvltKstMan man(nullptr);
  TvltKst* m = nullptr;
  const TKstMethodResult r = man.LoadPlugin(false, kLibs + "ResPlugin.kst", m);
  ASSERT_TRUE(r.Success) << r.Message;
  const TvltPluginInfo& pi = fi.PluginInfo;
  EXPECT_EQ(m->ClassName(), pi.ModuleClass);
  EXPECT_EQ(m->Name, pi.ModuleName);
  EXPECT_EQ(m->DeepName, pi.DeepName);
  EXPECT_EQ(m->Version, pi.Version);
  EXPECT_EQ(m->Author, pi.Author);
  EXPECT_EQ(m->Description, pi.Description);
  EXPECT_EQ(m->MaxInstances, pi.MaxInstances);
  EXPECT_EQ(m->ExtraInfo.Allocation, pi.ExtraInfo.Allocation);
  EXPECT_EQ(m->ExtraInfo.StrPairs.Text(), pi.ExtraInfo.StrPairs.Text());
  EXPECT_EQ(m->ExpectedMessages.Text(), pi.ExpectedMessages.Text());
  ASSERT_EQ(m->Commands.Count(), static_cast<int>(pi.Commands.size()));
  for (int i = 0; i < m->Commands.Count(); ++i) {
    const TCommand* c = m->Commands[i];
    EXPECT_EQ(c->OnCommand.MethodName, pi.Commands[i].Event);
    EXPECT_EQ(c->CheckParamType, pi.Commands[i].CheckParamType);
    EXPECT_EQ(c->Bitmap.Image(), pi.Commands[i].Bitmap.Data);
    ASSERT_EQ(c->ParamCount(), static_cast<int>(pi.Commands[i].Params.size()));
    for (int j = 0; j < c->ParamCount(); ++j)
      EXPECT_EQ(static_cast<int>(c->Params[j]->ParamType), pi.Commands[i].Params[j].Type);
  }
  EXPECT_TRUE(m->BuiltWithRunTimePackages());
  EXPECT_TRUE(man.UnloadPlugin(m).Success);
}

TEST(FileInfo, TellsPluginsFromOtherLibrariesAndEngineBuildsFromOthers) {
  struct Case {
    const char* file;
    bool asPlugin, plugin, engine, version, pluginInfo;
    const char* deepName;
  } cases[] = {
      {"ResPlugin.kst", false, true, true, true, false, ""},
      {"NotPlugin.kst", true, false, true, false, false, ""},
      {"NoEngine.kst", true, true, false, true, true, "Built Alone"},
  };
  for (const Case& c : cases) {
    TKstMethodResult r;
    const TvltFileInfo fi = Analysed(kLibs + c.file, c.asPlugin, &r);
    ASSERT_TRUE(r.Success) << c.file << ": " << r.Message;
    EXPECT_EQ(fi.IsPlugin, c.plugin) << c.file;
    EXPECT_EQ(fi.BuiltWithEngine, c.engine) << c.file;
    EXPECT_EQ(fi.HasVersionInfo, c.version) << c.file;
    EXPECT_TRUE(fi.HasForms) << c.file;
    EXPECT_EQ(fi.HasPluginInfo, c.pluginInfo) << c.file;
    EXPECT_EQ(fi.PluginInfo.DeepName, c.deepName) << c.file;
  }
  // Values the module form does not store keep the engine's defaults.
  const TvltFileInfo alone = Analysed(kLibs + "NoEngine.kst", true);
  EXPECT_EQ(alone.PluginInfo.MaxInstances, 1);
  EXPECT_EQ(alone.PluginInfo.ExtraInfo.Allocation, 0);
  EXPECT_EQ(alone.PluginInfo.ExtraInfo.AllocationName, "paUndefined");
  EXPECT_TRUE(alone.PluginInfo.Commands.empty());
  EXPECT_TRUE(alone.Icons.empty());
}

TEST(FileInfo, BadFilesFailNamingTheFileAndLeaveNoResults) {
  TempDir tmp;
  std::string good;
  ASSERT_TRUE(ReadFileBytes(kLibs + "ResPlugin.kst", good));
  const std::size_t section = good.find(std::string("KSTRES\x01\0", 8));
  ASSERT_NE(section, std::string::npos);
  const std::size_t form = good.find("TPF0", section);
  ASSERT_NE(form, std::string::npos);

  const auto patched = [&](std::size_t at, std::string_view bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty.kst", "", "not an ELF file"},
      {"text.kst", "object Form1: TForm1\r\nend\r\n", "not an ELF file"},
      {"head.kst", good.substr(0, 200), "truncated"},
      {"half.kst", good.substr(0, good.size() / 2), "truncated"},
      {"lastbyte.kst", good.substr(0, good.size() - 1), "truncated"},
      {"signature.kst", patched(section, "KSTREZ"), "signature"},
      {"count.kst", patched(section + 8, std::string("\xff\xff\0\0", 4)), "resource"},
      {"form.kst", patched(form, "XPF0"), "form resource TkstResPlugin is corrupt"},
  };
  // Analyse a good file first: a failure must not leave its results behind.
  TvltFileInfo fi;
  fi.Options = {io_AsPlugin};
  for (const Case& c : cases) {
    fi.FileName = kLibs + "ResPlugin.kst";
    ASSERT_TRUE(fi.Analyse().Success);
    const std::string path = tmp / c.name;
    ASSERT_TRUE(WriteFileAtomic(path, c.bytes));
    fi.FileName = path;
    const TKstMethodResult r = fi.Analyse();
    EXPECT_FALSE(r.Success) << c.name;
    EXPECT_NE(r.Message.find(path), std::string::npos) << r.Message;
    EXPECT_NE(r.Message.find(c.reason), std::string::npos) << c.name << ": " << r.Message;
    EXPECT_FALSE(fi.Analysed || fi.IsPlugin || fi.HasForms || fi.HasPluginInfo || fi.HasVersionInfo)
        << c.name;
    EXPECT_EQ(fi.AsBorFile.Count(), 0) << c.name;
    EXPECT_TRUE(fi.Icons.empty() && fi.Resources.empty()) << c.name;
    EXPECT_EQ(fi.FileName, path);
  }

  fi.FileName = tmp / "missing.kst";
  TKstMethodResult r = fi.Analyse();
  EXPECT_FALSE(r.Success);
  EXPECT_NE(r.Message.find(fi.FileName), std::string::npos);
  fi.FileName.clear();
  r = fi.Analyse();
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.Message, "No file to analyse: the file name is empty.");
}

TEST(FileInfo, ClearEmptiesTheResultsButKeepsTheSettings) {
  TvltFileInfo fi = Analysed(kLibs + "ResPlugin.kst", true);
  ASSERT_TRUE(fi.HasPluginInfo);
  TvltFileInfo copy = fi;  // a catalog record keeps its own copy of an analysis
  fi.Clear();
  EXPECT_TRUE(fi.FileName.empty());
  EXPECT_FALSE(fi.Analysed || fi.IsPlugin || fi.HasPluginInfo);
  EXPECT_TRUE(fi.PluginInfo.DeepName.empty());
  EXPECT_EQ(fi.VersionInfo.Count(), 0);
  EXPECT_EQ(fi.PathToPEInfoLib, "/nowhere");
  EXPECT_EQ(fi.Options.count(io_AsPlugin), 1u);
  EXPECT_EQ(copy.PluginInfo.DeepName, "Resource Test Plugin");
}

TEST(FileInfo, ParameterTypeNumbering) {
  const char* names[] = {"Integer",  "Boolean",   "Char",      "Extended",   "String",
                         "Pointer",  "PChar",     "Object",    "Class",      "WideChar",
                         "PWideChar", "AnsiString", "Currency", "Variant",   "Interface",
                         "WideString", "Int64"};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(ParamTypeNumber(std::string("pt") + names[i]), i);
    EXPECT_EQ(ParamTypeNumber(names[i]), i);
    EXPECT_EQ(ParamTypeName(i), std::string("pt") + names[i]);
  }
  EXPECT_EQ(ParamTypeNumber("PTANSISTRING"), 11);
  EXPECT_EQ(ParamTypeNumber("ptUnicodeString"), -1);
  EXPECT_EQ(ParamTypeNumber(""), -1);
  EXPECT_EQ(ParamTypeName(17), "");
  EXPECT_EQ(ParamTypeName(-1), "");
}

TEST(FileInfo, ImageHeaders) {
  std::string png, ico, bmp;
  ASSERT_TRUE(ReadFileBytes(kSources + "plugin32.png", png));
  ASSERT_TRUE(ReadFileBytes(kSources + "tool.ico", ico));
  ASSERT_TRUE(ReadFileBytes(kSources + "menu.bmp", bmp));
  std::string topDown = bmp;
  topDown[25] = '\xff', topDown[24] = '\xff', topDown[23] = '\xff', topDown[22] = '\xf0';  // -16
  std::string core = "BM" + std::string(12, '\0') + std::string("\x0c\0\0\0\x18\0\x09\0", 8) +
                     std::string(8, '\0');
  const std::string sized = std::string("\x36\x03\0\0", 4) + bmp;
  struct Case {
    const char* what;
    std::string data;
    bool ok;
    const char* format;
    int w, h;
  } cases[] = {
      {"png", png, true, "PNG", 32, 32},
      {"ico", ico, true, "ICO", 16, 16},
      {"bmp", bmp, true, "BMP", 16, 16},
      {"bmp with its size in front", sized, true, "BMP", 16, 16},
      {"top-down bmp", topDown, true, "BMP", 16, 16},
      {"core-header bmp", core, true, "BMP", 24, 9},
      {"cut png", png.substr(0, 20), false, "", 0, 0},
      {"text", "hello, not an image at all", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    std::string format;
    int w = -1, h = -1;
    EXPECT_EQ(ReadImageHeader(c.data, format, w, h), c.ok) << c.what;
    EXPECT_EQ(format, c.format) << c.what;
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
  }
}
