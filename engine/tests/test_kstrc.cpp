// The resource compiler kstrc, run as the build runs it, and the libraries kst_plugin
// builds with it: where they go, how they find the engine, and a module reading its own
// resources once loaded.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "EngineTestUtil.h"
#include "KstElfImage.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstResources.h"

using namespace kst;
namespace fs = std::filesystem;

namespace {

const std::string kKstrc = std::string(KST_BINARY_DIR) + "/root/bin/kstrc";
const std::string kLibs = std::string(KST_BINARY_DIR) + "/tests/resplugins/";
const std::string kSources = std::string(KST_SOURCE_DIR) + "/engine/tests/resplugins/";
const std::string kWinProj = std::string(KST_SOURCE_DIR) + "/engine/tests/data/winproj/";

using ToolRun = kst::test::ProgramRun;

ToolRun Kstrc(const std::string& args) { return kst::test::RunCommand(kKstrc + " " + args + " 2>&1"); }

std::string Quote(const std::string& s) { return kst::test::ShellQuote(s); }

class KstrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kst_kstrc_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    EXPECT_TRUE(WriteFileAtomic(Path(name), bytes));
    return Path(name);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(KstrcTest, CompilesFormsIconsBitmapsAndVersionIntoTheSection) {
  std::string sideText;
  ASSERT_TRUE(ReadFileBytes(kSources + "ResPlugin_SidePane.dfm", sideText));
  const ToolRun r = Kstrc("-o " + Quote(Path("gen/res.cpp")) +
                      " --form " + Quote(kSources + "ResPlugin_SidePane.dfm") +
                      " --form " + Quote(kWinProj + "About.dfm") +  // binary, resource header
                      " --icon " + Quote(kSources + "tool.ico") +
                      " --icon Main=" + Quote(kSources + "plugin32.png") +
                      " --bitmap MENUBMP=" + Quote(kSources + "menu.bmp") +
                      " --version FileVersion=1.0 --version 'ProductName=Kestrel Tools'" +
                      " --version fileversion=2.5");
  ASSERT_EQ(r.status, 0) << r.out;

  std::string blob, source, error;
  ASSERT_TRUE(ReadFileBytes(Path("gen/res.kstres"), blob));
  ASSERT_TRUE(ReadFileBytes(Path("gen/res.cpp"), source));
  // The generated source names the section and the bytes by absolute path.
  EXPECT_NE(source.find(".section .kstres,\"\",%progbits"), std::string::npos);
  EXPECT_NE(source.find(".incbin \"" + Path("gen/res.kstres") + "\""), std::string::npos);

  TKstResources res;
  ASSERT_TRUE(DecodeResources(blob, res, error)) << error;
  ASSERT_EQ(res.size(), 6u);
  std::string binary;
  ASSERT_TRUE(ObjectTextToBinary(sideText, binary, error));
  EXPECT_EQ(res[0].type, "FORM");
  EXPECT_EQ(res[0].name, "TSidePane");
  EXPECT_EQ(res[0].data, binary);
  EXPECT_EQ(res[1].name, "TfrmAbout");
  EXPECT_EQ(res[1].data.substr(0, 4), "TPF0");  // the Windows resource header is gone
  EXPECT_EQ(res[2].type, "VERSION");
  EXPECT_EQ(res[2].name, "1");
  EXPECT_EQ(res[2].data, "FileVersion=2.5\r\nProductName=Kestrel Tools\r\n");
  EXPECT_EQ(res[3].name, "TOOL");
  EXPECT_EQ(res[4].name, "MAIN");
  EXPECT_EQ(res[5].type, "BITMAP");
  EXPECT_EQ(res[5].name, "MENUBMP");

  // Same inputs, same bytes: the build does not change what did not change.
  ASSERT_EQ(Kstrc("-o " + Quote(Path("again.cpp")) + " --form " +
                  Quote(kSources + "ResPlugin_SidePane.dfm"))
                .status,
            0);
  std::string again;
  ASSERT_TRUE(ReadFileBytes(Path("again.kstres"), again));
  EXPECT_EQ(again, EncodeResources({res[0]}));
}

TEST_F(KstrcTest, BadInputsStopTheBuildWithAMessageNamingTheFile) {
  const std::string text = Write("notes.dfm", "these are notes, not a form\r\n");
  const std::string broken = Write("broken.dfm", "object Form1: TForm1\r\n  Left = \r\nend\r\n");
  const std::string other = Write("other.dfm", "object Other: TSidePane\r\nend\r\n");
  const std::string out = " -o " + Quote(Path("x.cpp"));
  struct Case {
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {"", 2, "nothing to do"},
      {"--form", 2, "needs a value"},
      {out + " --form " + Quote(Path("missing.dfm")), 1, Path("missing.dfm")},
      {out + " --form " + Quote(text), 1, text + ": not a form file"},
      {out + " --form " + Quote(broken), 1, broken + ": line "},
      {out + " --form " + Quote(kSources + "ResPlugin_SidePane.dfm") + " --form " + Quote(other), 1,
       other + ": a second form of class TSidePane"},
      {out + " --icon " + Quote(kSources + "menu.bmp"), 1, "not an icon"},
      {out + " --bitmap " + Quote(kSources + "menu.bmp"), 2, "needs NAME=file"},
      {out + " --bitmap X=" + Quote(kSources + "ResPlugin.cpp"), 1, "not a bitmap"},
      {out + " --version NoValue", 2, "Name=Value"},
      {"--form " + Quote(kSources + "ResPlugin_SidePane.dfm"), 2, "no output given"},
      {"--frobnicate x" + out, 2, "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Kstrc(c.args);
    EXPECT_EQ(r.status, c.code) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(fs::exists(Path("x.cpp")));
  EXPECT_FALSE(fs::exists(Path("x.kstres")));
  EXPECT_EQ(Kstrc("--help").status, 0);
}

TEST_F(KstrcTest, ListsAndExtractsTheResourcesOfABuiltLibrary) {
  const ToolRun list = Kstrc("--list " + Quote(kLibs + "ResPlugin.kst"));
  ASSERT_EQ(list.status, 0) << list.out;
  EXPECT_NE(list.out.find("FORM     TkstResPlugin"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("FileVersion=1.2.0.7"), std::string::npos);
  EXPECT_NE(list.out.find("BITMAP   MENUBMP                  822 bytes"), std::string::npos);

  ASSERT_EQ(Kstrc("--extract " + Quote(kLibs + "ResPlugin.kst") + " form tkstresplugin " +
                  Quote(Path("module.dfm")))
                .status,
            0);
  ASSERT_EQ(Kstrc("--extract " + Quote(kLibs + "ResPlugin.kst") + " BITMAP menubmp " +
                  Quote(Path("menu.bmp")))
                .status,
            0);
  std::string got, want;
  ASSERT_TRUE(ReadFileBytes(Path("module.dfm"), got));
  ASSERT_TRUE(ReadFileBytes(kSources + "ResPlugin_Pin.dfm", want));
  EXPECT_EQ(got, want);
  ASSERT_TRUE(ReadFileBytes(Path("menu.bmp"), got));
  ASSERT_TRUE(ReadFileBytes(kSources + "menu.bmp", want));
  EXPECT_EQ(got, want);

  const ToolRun missing = Kstrc("--extract " + Quote(kLibs + "ResPlugin.kst") + " ICON NOPE");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("no ICON resource named NOPE"), std::string::npos);
  const ToolRun notElf = Kstrc("--list " + Quote(kSources + "ResPlugin.cpp"));
  EXPECT_EQ(notElf.status, 1);
  EXPECT_NE(notElf.out.find(kSources + "ResPlugin.cpp: not an ELF file"), std::string::npos);
}

// What a hostile or unlucky user gives the tool: libraries that are devices, claim
// terabytes, are 32-bit, big-endian or cut short; outputs that are devices or links.
TEST_F(KstrcTest, OddInputsAndOutputsAreHandledSoundly) {
  const std::string lib = kLibs + "ResPlugin.kst";
  std::string good;
  ASSERT_TRUE(ReadFileBytes(lib, good));
  const auto patched = [&](std::size_t at, char byte) {
    std::string b = good;
    b[at] = byte;
    return b;
  };
  const std::string elf32 = Write("elf32.kst", patched(4, '\x01'));
  const std::string bigEndian = Write("big.kst", patched(5, '\x02'));
  const std::string cut = Write("cut.kst", good.substr(0, 4096));
  {
    std::FILE* f = std::fopen(Path("huge.kst").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), 15ll << 40), 0);  // sparse: takes no room
    std::fclose(f);
  }
  std::string about;
  ASSERT_TRUE(ReadFileBytes(kWinProj + "About.dfm", about));
  const std::string trailing = Write("trailing.dfm", about + "left over");
  fs::create_directory(dir_ / "real");
  Write("real/form.dfm", "old");
  fs::create_symlink("real/form.dfm", dir_ / "link.dfm");
  const std::string pin = kst::test::Slurp(kSources + "ResPlugin_Pin.dfm");
  const std::string null = kst::test::MakeMemoryDevice(Path("null"), 3);
  const std::string full = kst::test::MakeMemoryDevice(Path("full"), 7);
  const std::string extract = "--extract " + Quote(lib) + " FORM TkstResPlugin ";
  const std::string side = " --form " + Quote(kSources + "ResPlugin_SidePane.dfm");

  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  std::vector<Case> cases = {
      {"--list /dev/zero", 1, "kstrc: /dev/zero: is a character device, not a file"},
      {"--list " + Quote(Path("huge.kst")), 1,
       Path("huge.kst") + ": too large to read: 15 TiB (16492674416640 bytes)"},
      {"--list " + Quote(elf32), 1, elf32 + ": 32-bit ELF is not supported"},
      {"--list " + Quote(bigEndian), 1, bigEndian + ": big-endian ELF is not supported"},
      {"--list " + Quote(cut), 1, cut + ": truncated at byte 4096: the section headers reach to byte "},
      {"--list - < " + Quote(lib), 0, "FORM     TkstResPlugin"},
      {extract + Quote(Path("link.dfm")), 0, ""},
      {extract + "-", 0, pin},
      {extract, 0, pin},
      {"-o " + Quote(Path("x.cpp")) + " --form /dev/zero", 1, "/dev/zero: is a character device"},
      {"-o " + Quote(Path("x.cpp")) + " --form " + Quote(trailing), 1,
       trailing + ": offset " + std::to_string(about.size()) + ": 9 bytes after the end of the form"},
      {"-o - --blob " + Quote(Path("out.kstres")) + side, 0, "// Generated by kstrc"},
      {"-o -" + side, 2, "-o - needs --blob <file>"},
      {"-o " + Quote(Path("x.cpp")) + " --blob -" + side, 2, "--blob needs a file"},
  };
  if (!null.empty() && !full.empty()) {
    cases.push_back({extract + Quote(null), 0, ""});
    cases.push_back({extract + Quote(full), 1, "kstrc: " + full + ": No space left on device"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = Kstrc(c.args);
    EXPECT_EQ(r.status, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  EXPECT_EQ(fs::symlink_status(Path("link.dfm")).type(), fs::file_type::symlink);
  EXPECT_EQ(kst::test::Slurp(Path("real/form.dfm")), pin);
  EXPECT_FALSE(fs::exists(Path("x.cpp")));
  EXPECT_TRUE(fs::exists(Path("out.kstres")));
}

TEST(KstPlugin, PluginsAreNamedPlacedAndFindTheEngineFromTheirOwnFolder) {
  const std::string file = kLibs + "ResPlugin.kst";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(kLibs + "libResPlugin.kst"));
  std::string bytes, error;
  ASSERT_TRUE(ReadFileBytes(file, bytes));
  TKstElfImage image;
  ASSERT_TRUE(ReadElfImage(bytes, image, error)) << error;
  EXPECT_EQ(image.runPath, "$ORIGIN/../../root/lib");  // tests/resplugins -> root/lib

  // Loaded as the manager loads plugins: the engine is found through that path.
  void* lib = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  void* reg = ::dlsym(lib, "RegisterKestrel");
  ASSERT_NE(reg, nullptr);

  // A running module reads its own resources from its own file.
  TKstResources res;
  std::string path;
  ASSERT_TRUE(ReadModuleResources(reg, res, error, &path)) << error;
  EXPECT_EQ(fs::canonical(path), fs::canonical(file));
  const TKstResource* form = FindResource(res, rtForm, "TkstResPlugin");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->data.substr(0, 4), "TPF0");
  EXPECT_EQ(::dlclose(lib), 0);

  // The program itself carries no resources: nothing, and no failure.
  ASSERT_TRUE(ReadModuleResources(reinterpret_cast<void*>(&Kstrc), res, error, &path)) << error;
  EXPECT_TRUE(res.empty());
  EXPECT_EQ(path, ProgramPath());
}

TEST(KstPlugin, AProgramBuiltWithResourcesReadsItsOwn) {
  const ToolRun r = kst::test::RunCommand(kLibs + "ResProgram 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string self = fs::canonical(kLibs + "ResProgram").string();
  EXPECT_EQ(r.out.rfind(self + "\nFORM TSidePane 163\nVERSION 1 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("ICON MAINICON 99\n"), std::string::npos);
}

TEST(KstPlugin, ResourcesSurviveStripping) {
  for (const char* how : {"--strip-all", "--strip-debug", "--strip-unneeded"}) {
    const std::string copy =
        (fs::temp_directory_path() / ("kst_strip_" + std::to_string(::getpid()) + ".kst")).string();
    fs::copy_file(kLibs + "ResPlugin.kst", copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(std::system(("strip " + std::string(how) + " " + Quote(copy)).c_str()), 0) << how;
    TKstResources res;
    std::string error;
    EXPECT_TRUE(ReadLibraryResources(copy, res, error)) << how << ": " << error;
    EXPECT_NE(FindResource(res, rtForm, "TkstResPlugin"), nullptr) << how;
    EXPECT_NE(FindResource(res, rtBitmap, "MENUBMP"), nullptr) << how;
    fs::remove(copy);
  }
}
