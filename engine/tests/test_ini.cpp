#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "EngineTestUtil.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstRegistry.h"

using namespace kst;

namespace {

using kst::test::Slurp;
using kst::test::TempDir;

const char* kWindowsIni =
    "; settings written on Windows\r\n"
    "[Options]\r\n"
    "  Width = 640 \r\n"
    "Caption=\"  quoted  \"\r\n"
    "width=999\r\n"
    "\r\n"
    "[UsualModules]\r\n"
    "Dx\\KstW.kst=1\r\n"
    ";Dx\\Old.kst=1\r\n"
    "renovator=\xE9t\xE9\r\n"
    "\r\n"
    "[options]\r\n"
    "Height=480\r\n";

}  // namespace

TEST(IniFile, ReadsWithProfileSemantics) {
  const auto ini = TIniFile::FromText(kWindowsIni);
  EXPECT_EQ(ini.ReadString("OPTIONS", "width"), "640");         // trimmed, first match wins
  EXPECT_EQ(ini.ReadString("Options", "Caption"), "  quoted  ");  // enclosing quotes dropped
  EXPECT_EQ(ini.ReadString("Options", "Height", "dflt"), "dflt"); // a repeated section is not read
  EXPECT_EQ(ini.ReadInteger("Options", "Width", 0), 640);
  EXPECT_EQ(ini.ReadInteger("Options", "Caption", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Nope", "x", true));
  TStringList lines;
  ini.ReadSectionValues("usualmodules", lines);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"Dx\\KstW.kst=1", "renovator=\xE9t\xE9"}));
  ini.ReadSectionValues("Options", lines);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"Width=640", "Caption=  quoted  ", "width=640"}));
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"Options", "UsualModules"}));
}

TEST(IniFile, WritesKeepTheRestOfTheFile) {
  TempDir d;
  const std::string f = d / "desk.ini";
  ASSERT_TRUE(WriteFileAtomic(f, kWindowsIni));
  {
    TIniFile ini(f);
    ini.WriteString("options", "WIDTH", "800");  // replaces the first match, in place
    ini.WriteString("UsualModules", "New.kst", "1");
    ini.WriteString("Fresh", "A", "b");
  }
  std::string expected = kWindowsIni;
  expected.replace(expected.find("  Width = 640 "), 14, "WIDTH=800");
  expected.replace(expected.find("renovator=\xE9t\xE9\r\n") + 15, 0, "New.kst=1\r\n");
  expected += "\r\n[Fresh]\r\nA=b\r\n";
  EXPECT_EQ(Slurp(f), expected);

  TIniFile ini(f);
  ini.EraseSection("usualmodules");
  ini.DeleteKey("Options", "Caption");
  EXPECT_FALSE(TIniFile(f).SectionExists("UsualModules"));
  EXPECT_EQ(TIniFile(f).ReadString("Options", "Caption", "gone"), "gone");
  EXPECT_EQ(TIniFile(f).ReadString("Fresh", "a"), "b");
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnWrite) {
  TempDir d;
  const std::string f = d / "none.ini";
  TIniFile ini(f);
  EXPECT_EQ(ini.ReadString("A", "b", "def"), "def");
  EXPECT_FALSE(FileExists(f));
  ini.WriteInteger("A", "b", 3);
  EXPECT_EQ(Slurp(f), "[A]\r\nb=3\r\n");
  // A file without a final line break gets one before new lines.
  ASSERT_TRUE(WriteFileAtomic(f, "[A]\nb=3"));
  TIniFile(f).WriteString("A", "c", "4");
  EXPECT_EQ(Slurp(f), "[A]\nb=3\r\nc=4\r\n");
}

TEST(IniFile, AByteOrderMarkIsNotPartOfTheFirstSection) {
  // Saved as UTF-8 by an editor on Windows: the mark stands in front of "[Template]".
  TempDir d;
  const std::string f = d / "Template.ini";
  const std::string text = "\xEF\xBB\xBF[Template]\r\nModel=Standard\r\n";
  ASSERT_TRUE(WriteFileAtomic(f, text));
  TIniFile ini(f);
  EXPECT_TRUE(ini.SectionExists("Template"));
  EXPECT_EQ(ini.ReadString("Template", "Model"), "Standard");
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(names.ToVector(), std::vector<std::string>{"Template"});
  // A write finds the section instead of adding a second one, and the mark stays.
  ini.WriteString("Template", "Name", "Basic");
  EXPECT_EQ(Slurp(f), text + "Name=Basic\r\n");
  // Only a mark at the very start is one.
  EXPECT_FALSE(TIniFile::FromText("\r\n\xEF\xBB\xBF[A]\r\nb=1\r\n").SectionExists("A"));
}

TEST(IniFile, BatchedChangesAreSavedAtomically) {
  TempDir d;
  const std::string f = d / "t.ini";
  TIniFile ini(f);
  ini.AutoSave = false;
  ini.WriteString("S", "k", "v");
  EXPECT_FALSE(FileExists(f));
  ini.UpdateFile();
  EXPECT_EQ(Slurp(f), "[S]\r\nk=v\r\n");
  EXPECT_THROW(ini.SaveAs(d / std::string("missing/dir/x.ini")), std::runtime_error);
}

TEST(Registry, ReadsKeysFromTheStandInFile) {
  TempDir d;
  const std::string f = d / "registry.ini";
  ASSERT_TRUE(WriteFileAtomic(f,
                              "[HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0]\n"
                              "RootDir=/opt/ide\nApp=/opt/ide/bin/ide\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Components\\Kestrel]\n"
                              "Root Path=/opt/kestrel\n"));
  setenv("KESTREL_REGISTRY", f.c_str(), 1);
  EXPECT_EQ(TRegistry::DefaultFileName(), f);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Nobody"));
  EXPECT_EQ(reg.ReadString("RootDir"), "");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Borland\\Delphi\\7.0"));
  EXPECT_EQ(reg.ReadString("rootdir"), "/opt/ide");
  EXPECT_FALSE(reg.ValueExists("Nope"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Veltrano\\Components\\Kestrel\\"));
  EXPECT_EQ(reg.ReadString("Root Path"), "/opt/kestrel");
  reg.RootKey = "HKEY_CURRENT_USER";
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Borland\\Delphi\\7.0"));
  unsetenv("KESTREL_REGISTRY");
}
