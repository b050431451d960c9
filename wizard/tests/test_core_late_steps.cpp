// Steps 5 to 9 without any window: the parameter types, the Commands and Custom Classes
// sections with their checks, command bitmaps and the system class catalog read from real
// files, the directives, and the output folder's checks with a real write test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapTestFile.h"
#include "EngineTestUtil.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstStrings.h"
#include "KstW_CmdBitmap.h"
#include "KstW_Okay.h"
#include "KstW_PamTypes.h"
#include "KstW_StepData.h"
#include "KstW_SysClasses.h"

using namespace kst;
using kst::test::BmpFile;
using kst::test::TempDir;

namespace {

// Converting to a vector lets EXPECT_EQ compare a whole section at once and print it when it
// differs.
std::vector<std::string> Lines(const TStringList& l) { return l.ToVector(); }

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// Indexes 0 to PamTypeCount - 1 are types, with Integer at 0 and Int64 at 16. Each type's
// parameter name is "pt" plus its caption. Only the six captions listed refuse to be a receiver.
// Values outside the range, such as -1, 17 or 255, are not types, allow no receiver and have an
// empty caption.
TEST(KstWPamTypes, SeventeenTypesNumberedAsTheEngineNumbersThem) {
  const char* const noReceiver[] = {"Class", "WideChar", "PWideChar", "Currency", "Interface", "WideString"};
  for (int i = 0; i < PamTypeCount; ++i) {
    EXPECT_EQ(ParamTypeName(i), "pt" + PamTypeCaption(i)) << i;
    bool listed = false;
    for (const char* n : noReceiver) listed = listed || PamTypeCaption(i) == n;
    EXPECT_EQ(PamTypeAllowsReceiver(i), !listed) << PamTypeCaption(i);
  }
  EXPECT_EQ(PamTypeCaption(0), "Integer");
  EXPECT_EQ(PamTypeCaption(16), "Int64");
  for (int outside : {-1, 17, 255}) {
    EXPECT_FALSE(IsPamType(outside));
    EXPECT_FALSE(PamTypeAllowsReceiver(outside));
    EXPECT_EQ(PamTypeCaption(outside), "");
  }
}

// WriteSection writes "Names" as the command names joined by "|". Each command then writes its
// keys under "Cmds.<index>." in a fixed order: bitmap, event, caption, hint, then the three flags
// as 0 or 1. Only a command with parameters adds a "Pams.Names" line, followed by each parameter's
// type and receiver flag. The hint's CR LF is packed into "|".
TEST(KstWCommands, TheSectionSpellsEveryKeyInOrderAndReadsBack) {
  TCommandsData d;
  TCmdEntry open;
  open.Name = "Open";
  open.Event = "DoOpen";
  open.Caption = "Open a file";
  open.Hint = "Opens it\r\nat once";
  open.BitmapName = "%TemplateFolder%open.bmp";
  open.CheckPamType = true;
  open.Params = {{"FileName", 11, true}, {"Flags", 12, false}};
  TCmdEntry close;
  close.Name = "Close";
  close.Event = "Close";
  close.NullInAll = close.CheckPamCount = true;
  d.Commands = {open, close};
  TStringList v;
  WriteSection(d, v);
  EXPECT_EQ(Lines(v), (std::vector<std::string>{
                          "Names=Open|Close", "Cmds.0.BitmapName=%TemplateFolder%open.bmp", "Cmds.0.Event=DoOpen",
                          "Cmds.0.Caption=Open a file", "Cmds.0.Hint=Opens it|at once", "Cmds.0.NullInAll=0",
                          "Cmds.0.CheckPamType=1", "Cmds.0.CheckPamCount=0", "Cmds.0.Pams.Names=FileName|Flags",
                          "Cmds.0.Pams.0.PamType=11", "Cmds.0.Pams.0.PamIsReceiver=1", "Cmds.0.Pams.1.PamType=12",
                          "Cmds.0.Pams.1.PamIsReceiver=0", "Cmds.1.BitmapName=", "Cmds.1.Event=Close",
                          "Cmds.1.Caption=", "Cmds.1.Hint=", "Cmds.1.NullInAll=1", "Cmds.1.CheckPamType=0",
                          "Cmds.1.CheckPamCount=1"}));
  // Reading back restores the hint's line break, the flags and the parameters. PredefinedEvent is
  // not among the written keys, so it reads back empty.
  TCommandsData back;
  ReadSection(v, back);
  ASSERT_EQ(back.Commands.size(), 2u);
  EXPECT_EQ(back.Commands[0].Hint, "Opens it\r\nat once");
  EXPECT_EQ(back.Commands[0].BitmapName, open.BitmapName);
  ASSERT_EQ(back.Commands[0].Params.size(), 2u);
  EXPECT_EQ(back.Commands[0].Params[0].PamType, 11);
  EXPECT_TRUE(back.Commands[0].Params[0].PamIsReceiver);
  EXPECT_TRUE(back.Commands[1].NullInAll && back.Commands[1].CheckPamCount && !back.Commands[1].CheckPamType);
  EXPECT_TRUE(back.Commands[1].Params.empty());
  EXPECT_TRUE(back.Commands[0].PredefinedEvent.empty());

  // Nothing at all without commands; an empty section has none.
  v.Clear();
  WriteSection(TCommandsData{}, v);
  EXPECT_EQ(v.Count(), 0);
  ReadSection(v, back);
  EXPECT_TRUE(back.Commands.empty());
}

// A PamType text is kept only when it reads as a type number; a leading blank is allowed, as " 5"
// shows. "abc", "", "17" and "-3" all fall back to 0. A stored receiver flag of 1 can still read
// back as false, as the row for type 12 shows.
TEST(KstWCommands, ParameterTypesOutsideTheTableReadAsInteger) {
  struct TCase {
    const char* type;
    const char* receiver;
    int pamType;
    bool isReceiver;
  };
  const TCase cases[] = {{"4", "1", 4, true},  {"abc", "1", 0, true},  {"", "0", 0, false},  {"17", "1", 0, true},
                         {"-3", "0", 0, false}, {"12", "1", 12, false}, {"16", "1", 16, true}, {" 5", "1", 5, true}};
  for (const TCase& c : cases) {
    TCommandsData d;
    ReadSection(TStringList{"Names=Cmd", "Cmds.0.Pams.Names=P", std::string("Cmds.0.Pams.0.PamType=") + c.type,
                            std::string("Cmds.0.Pams.0.PamIsReceiver=") + c.receiver},
                d);
    ASSERT_EQ(d.Commands.size(), 1u);
    ASSERT_EQ(d.Commands[0].Params.size(), 1u);
    EXPECT_EQ(d.Commands[0].Params[0].PamType, c.pamType) << c.type;
    EXPECT_EQ(d.Commands[0].Params[0].PamIsReceiver, c.isReceiver) << c.type;
  }
}

// BuildNewName appends the smallest positive number whose name is not taken, comparing trimmed
// names and ignoring case. " Command1 " and "COMMAND2" take 1 and 2, which gives "Command3".
// "Param10" does not take 1, because only whole names count. The prefix keeps its own case, as in
// "class3".
TEST(KstWCommands, NewNamesTakeTheSmallestFreeNumber) {
  EXPECT_EQ(BuildNewName("Command", {}), "Command1");
  EXPECT_EQ(BuildNewName("Command", {"Command1", "command3"}), "Command2");
  EXPECT_EQ(BuildNewName("Command", {" Command1 ", "COMMAND2"}), "Command3");
  EXPECT_EQ(BuildNewName("class", {"class1", "Class2"}), "class3");
  EXPECT_EQ(BuildNewName("Param", {"Param10"}), "Param1");
}

// ModelDefaults turns each model command into a built-in entry. The model's handler becomes both
// Event and PredefinedEvent. The bitmap is copied as image data with no file name. CheckParamCount
// becomes CheckPamCount. A parameter type outside the table (40) becomes 0, and the receiver flag
// starts false.
TEST(KstWCommands, BuiltInCommandsAreTheModelsAtTheSamePlaceWithTheSameHandler) {
  TvltPluginInfo info;
  TvltCommand m;
  m.Name = "About";
  m.Event = "kstAboutCommand";
  m.Caption = "About";
  m.Hint = "Shows the about box";
  m.CheckParamCount = true;
  m.Bitmap.Width = m.Bitmap.Height = 16;
  m.Bitmap.Data = "BM...";
  m.Params = {{"Owner", 7, "ptObject"}, {"Bad", 40, "ptBad"}};
  info.Commands = {m};

  TCommandsData d;
  ModelDefaults(info, d);
  ASSERT_EQ(d.Commands.size(), 1u);
  const TCmdEntry& c = d.Commands[0];
  EXPECT_TRUE(c.BuiltIn);
  EXPECT_EQ(c.PredefinedEvent, "kstAboutCommand");
  EXPECT_EQ(c.Event, "kstAboutCommand");
  EXPECT_EQ(c.BitmapName, "");
  EXPECT_EQ(c.Bitmap.Data, "BM...");
  EXPECT_TRUE(c.CheckPamCount);
  ASSERT_EQ(c.Params.size(), 2u);
  EXPECT_EQ(c.Params[0].PamType, 7);
  EXPECT_EQ(c.Params[1].PamType, 0);
  EXPECT_FALSE(c.Params[0].PamIsReceiver);

  // DetectBuiltIn marks an entry built-in only when the model has a command at the same index
  // whose handler equals the entry's event exactly; case matters, so "kstaboutcommand" fails. In
  // every other case it clears the stale PredefinedEvent.
  struct TCase {
    int index;
    const char* event;
    bool builtIn;
  };
  const TCase cases[] = {{0, "kstAboutCommand", true}, {0, "kstaboutcommand", false}, {1, "kstAboutCommand", false},
                         {0, "", false}};
  for (const TCase& k : cases) {
    TCmdEntry e;
    e.Event = k.event;
    e.PredefinedEvent = "stale";
    DetectBuiltIn(&info, k.index, e);
    EXPECT_EQ(e.BuiltIn, k.builtIn) << k.event;
    EXPECT_EQ(e.PredefinedEvent, k.builtIn ? k.event : "") << k.event;
  }
  TCmdEntry e;
  e.Event = "kstAboutCommand";
  // With no model at all, no entry is marked built-in.
  DetectBuiltIn(nullptr, 0, e);
  EXPECT_FALSE(e.BuiltIn);
}

// Okay_Commands walks the commands in order and stops at the first problem. For each command it
// checks the name, then the event, then each parameter's name. An entry with a PredefinedEvent
// skips the event check, so "kst About" passes. Parameter names are checked only for their form,
// so a parameter called "end" passes.
TEST(KstWCommands, RefusalsNameTheCommandAndTheParameter) {
  auto cmd = [](const char* name, const char* event, std::vector<TPamEntry> pams = {}, const char* predefined = "") {
    TCmdEntry c;
    c.Name = name;
    c.Event = event;
    c.Params = std::move(pams);
    c.PredefinedEvent = predefined;
    return c;
  };
  struct TCase {
    std::vector<TCmdEntry> commands;
    const char* advice;  // "" when accepted
    const char* focus;
    int command;
    int param;
  };
  const std::vector<TCase> cases = {
      {{}, "", "", -1, -1},
      {{cmd("Open", "Open"), cmd("My Cmd", "x")}, "Command #1 name \"My Cmd\" is not a valid Pascal identifier.",
       "ediCmdName", 1, -1},
      {{cmd("Begin", "Begin")}, "Cannot use a Delphi reserved word as the Command name: \"Begin\"", "ediCmdName", 0, -1},
      {{cmd("TForm", "TForm")}, "Command #0 name \"TForm\" points to a reserved identifier.\"", "ediCmdName", 0, -1},
      {{cmd("Open", "1st")}, "Command #0 event name \"1st\" is not a valid Pascal identifier.", "ediCmdName", 0, -1},
      {{cmd("Open", "")}, "Command #0 event name \"\" is not a valid Pascal identifier.", "ediCmdName", 0, -1},
      {{cmd("Open", "end")}, "Cannot use a Delphi reserved word as the Command event name: \"end\"", "ediCmdName", 0,
       -1},
      {{cmd("Open", "TObject")}, "Command #0 event name \"TObject\" points to a reserved identifier.\"", "ediCmdName",
       0, -1},
      // A built-in command keeps the model's handler, whatever it is called.
      {{cmd("About", "kst About", {}, "kst About")}, "", "", -1, -1},
      {{cmd("Open", "Open", {{"end", 0, false}, {"P2", 4, false}})}, "", "", -1, -1},
      {{cmd("Open", "Open"), cmd("Save", "Save", {{"Name", 4, false}, {"2nd", 0, false}})},
       "Parameter #1 name \"2nd\" (of Command #1 name \"Save\") is not a valid Pascal identifier.", "ediPamName", 1,
       1},
      // Duplicates are not refused.
      {{cmd("Open", "Open"), cmd("Open", "Open")}, "", "", -1, -1},
  };
  for (const TCase& c : cases) {
    TCommandsData d{c.commands};
    std::string advice = "x", focus = "x";
    // Both indexes start at 9, which proves they are written on every outcome. The parameter index
    // is -1 when the problem is not in a parameter, and both are -1 on success.
    int ci = 9, pj = 9;
    // The step passes exactly when the row's expected advice is empty.
    EXPECT_EQ(Okay_Commands(d, advice, focus, &ci, &pj), *c.advice == '\0') << c.advice;
    EXPECT_EQ(advice, c.advice);
    EXPECT_EQ(focus, c.focus) << c.advice;
    EXPECT_EQ(ci, c.command) << c.advice;
    EXPECT_EQ(pj, c.param) << c.advice;
  }
}

// LoadCommandBitmap takes a file only when its name ends in ".bmp" in any case, it exists as a
// file (a folder counts as missing), it is not over MaxBitmapFileSize, it decodes as a bitmap and
// it is not too large in its dimensions. An empty path is reported as a wrong extension.
TEST(KstWCmdBitmap, OnlyReadableBmpFilesOfAButtonsSizeAreTaken) {
  TempDir dir;
  Write(dir / "ok.bmp", BmpFile(16, 16));
  Write(dir / "UPPER.BMP", BmpFile(4, 2));
  Write(dir / "picture.png", BmpFile(16, 16));
  Write(dir / "text.bmp", "this is no bitmap");
  Write(dir / "wide.bmp", BmpFile(5000, 10, false));
  std::filesystem::create_directories(dir / "folder.bmp");
  {
    // A file past the size limit, without writing its bytes.
    Write(dir / "heavy.bmp", BmpFile(16, 16));
    // Growing the file to exactly one byte over MaxBitmapFileSize tests the limit at its edge.
    std::filesystem::resize_file(dir / "heavy.bmp", static_cast<std::uintmax_t>(MaxBitmapFileSize) + 1);
  }
  struct TCase {
    std::string path;
    const char* problemStart;  // "" when taken
    int width;
  };
  const std::vector<TCase> cases = {
      {dir / "ok.bmp", "", 16},
      {dir / "UPPER.BMP", "", 4},
      {dir / "picture.png", "The bitmap must be a \".bmp\" file: \"", 0},
      {dir / "missing.bmp", "Bitmap file not found: \"", 0},
      {dir / "folder.bmp", "Bitmap file not found: \"", 0},
      {dir / "text.bmp", "Not a valid bitmap: \"", 0},
      {dir / "wide.bmp", "Bitmap is too large: \"", 0},
      {dir / "heavy.bmp", "Bitmap file is too large: \"", 0},
      {"", "The bitmap must be a \".bmp\" file: \"", 0},
  };
  for (const TCase& c : cases) {
    // The image starts with data, so each refusal is seen to empty it rather than keep the earlier
    // contents.
    TvltImage image;
    image.Data = "old";
    std::string problem;
    EXPECT_EQ(LoadCommandBitmap(c.path, image, problem), *c.problemStart == '\0') << c.path;
    // rfind with position 0 returns 0 only when the problem text starts with the expected prefix.
    EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << problem;
    if (*c.problemStart) {
      EXPECT_NE(problem.find(c.path), std::string::npos) << problem;  // the file is named
      EXPECT_TRUE(image.Data.empty());
    } else {
      EXPECT_EQ(image.Width, c.width);
      EXPECT_EQ(image.Format, "BMP");
      EXPECT_EQ(image.Data.substr(0, 2), "BM");
    }
  }
  // This case runs only for a user other than the superuser, because mode 0 does not stop the
  // superuser from reading.
  if (::geteuid() != 0) {
    ::chmod((dir / "ok.bmp").c_str(), 0);
    TvltImage image;
    std::string problem;
    EXPECT_FALSE(LoadCommandBitmap(dir / "ok.bmp", image, problem));
    EXPECT_EQ(problem.rfind("Bitmap file cannot be read: ", 0), 0u) << problem;
  }
}

// LoadSysClasses gives one entry per class subfolder of the root. It skips ".svn", "[Templates]"
// and plain files, and sorts the entries ignoring case, so "alpha" comes before "Grid". Each entry
// is filled from INFO/[Class].ini, [Main] section, with folder, file, section and key names
// matched in any case. The callback runs once for each of the root's eight entries, including the
// skipped ones. Only the oversized file is reported as a problem.
TEST(KstWSysClasses, EveryClassFolderIsListedSortedWithWhatItsDescriptionSays) {
  TempDir dir;
  const std::string root = dir / "Classes";
  Write(root + "/Grid/INFO/[Class].ini",
        "[Main]\r\nAuthor=Jane\r\nDescription=A grid\r\nBaseClass=TStringGrid\r\nBaseUnit=Grids\r\n"
        "HoldsPluginAlias=1\r\nPrefix=grid\r\nPackages.D5=vcl50\r\nPackages.D7=vcl;rtl\r\n");
  Write(root + "/alpha/info/[class].INI", "[main]\r\nbaseclass=TAlpha\r\nPrefix=  \r\n");  // names in other case
  std::filesystem::create_directories(root + "/Tree");                                   // no description
  Write(root + "/Junk/INFO/[Class].ini", std::string("\x01\x02[Main\r\n=\r\n\xff", 12));   // damaged
  // Padding of MaxSysClassIniSize bytes after the header puts the file over the size cap. It is
  // reported with its path, yet the folder still gets an entry.
  Write(root + "/Huge/INFO/[Class].ini", "[Main]\r\nPrefix=h\r\n" + std::string(MaxSysClassIniSize, ';'));
  std::filesystem::create_directories(root + "/.svn");
  std::filesystem::create_directories(root + "/[Templates]");
  Write(root + "/file.txt", "not a class");

  int looked = 0;
  std::vector<std::string> problems;
  const std::vector<TSysClassEntry> list = LoadSysClasses(root, [&] { ++looked; }, &problems);
  std::vector<std::string> names;
  for (const TSysClassEntry& e : list) names.push_back(e.ClassName);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Grid", "Huge", "Junk", "Tree"}));
  EXPECT_EQ(looked, 8);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Huge/INFO/[Class].ini"), std::string::npos) << problems[0];

  const TSysClassEntry* grid = FindSysClass(list, "GRID");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Author, "Jane");
  EXPECT_EQ(grid->BaseClass, "TStringGrid");
  EXPECT_EQ(grid->BaseUnit, "Grids");
  EXPECT_TRUE(grid->HoldsPluginAlias);
  EXPECT_EQ(grid->Prefix, "grid");
  // Packages.D5 fills slot 0 and Packages.D7 fills slot 2; slot 3 has no key and stays empty.
  EXPECT_EQ(grid->Packages[0], "vcl50");
  EXPECT_EQ(grid->Packages[2], "vcl;rtl");
  EXPECT_EQ(grid->Packages[3], "");
  const TSysClassEntry* alpha = FindSysClass(list, "Alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->BaseClass, "TAlpha");
  EXPECT_EQ(alpha->Prefix, "class");  // a blank prefix would propose no identifier
  // A folder whose description is missing, damaged or too large still gets an entry, with
  // "UNDEFINED" as base class and base unit, the prefix "class" and no plugin alias.
  for (const char* plain : {"Tree", "Junk", "Huge"}) {
    const TSysClassEntry* e = FindSysClass(list, plain);
    ASSERT_NE(e, nullptr) << plain;
    EXPECT_EQ(e->BaseClass, "UNDEFINED") << plain;
    EXPECT_EQ(e->BaseUnit, "UNDEFINED") << plain;
    EXPECT_EQ(e->Prefix, "class") << plain;
    EXPECT_FALSE(e->HoldsPluginAlias) << plain;
  }
  // FindSysClass matches whole names in any case, so a prefix such as "Gri" finds nothing.
  EXPECT_EQ(FindSysClass(list, "Gri"), nullptr);
  // A missing root gives an empty list, and a null callback is accepted.
  EXPECT_TRUE(LoadSysClasses(dir / "none", nullptr).empty());
}

// Calc_Derived_Fields makes the class type "T" plus the object name and the unit the radix plus
// "_" plus the object name. The preview derives from the system class's BaseClass. With no object
// name, all three are empty.
TEST(KstWCustomClasses, DerivedNamesSectionAndRefusals) {
  std::vector<TSysClassEntry> catalog(2);
  catalog[0].ClassName = "Grid";
  catalog[0].BaseClass = "TStringGrid";
  catalog[1].ClassName = "Tree";

  TCClsEntry c;
  c.SysClass = &catalog[0];
  c.ObjName = "MyGrid";
  Calc_Derived_Fields(c, "Radix");
  EXPECT_EQ(c.ClassName, "TMyGrid");
  EXPECT_EQ(c.UnitName, "Radix_MyGrid");
  EXPECT_EQ(c.Preview, "type\r\n  TMyGrid = class(TStringGrid)\r\n  end;");
  c.ObjName.clear();
  Calc_Derived_Fields(c, "Radix");
  EXPECT_EQ(c.ClassName + c.UnitName + c.Preview, "");

  // A class whose system class is not installed goes; the others keep the section's order.
  TCustomClassesData d;
  // ReadSection looks up each SysClassName in the catalog ignoring case. It drops entries whose
  // system class is unknown ("Chart") or blank, keeps the rest in the section's order and derives
  // their fields with radix "R". Writing back renumbers from 0 and spells each class as the
  // catalog does ("Tree").
  ReadSection(TStringList{"Names=zeta|gone|alpha|blank", "CCls.0.SysClassName=tree", "CCls.1.SysClassName=Chart",
                          "CCls.2.SysClassName=Grid", "CCls.3.SysClassName="},
              catalog, "R", d);
  ASSERT_EQ(d.Classes.size(), 2u);
  EXPECT_EQ(d.Classes[0].ObjName, "zeta");
  EXPECT_EQ(d.Classes[0].SysClass, &catalog[1]);
  EXPECT_EQ(d.Classes[1].UnitName, "R_alpha");
  TStringList v;
  WriteSection(d, v);
  EXPECT_EQ(Lines(v), (std::vector<std::string>{"Names=zeta|alpha", "CCls.0.SysClassName=Tree",
                                                "CCls.1.SysClassName=Grid"}));
  // SortClasses orders by object name, so "alpha" moves ahead of "zeta".
  SortClasses(d.Classes);
  EXPECT_EQ(d.Classes[0].ObjName, "alpha");
  v.Clear();
  WriteSection(TCustomClassesData{}, v);
  EXPECT_EQ(v.Count(), 0);

  // Okay_CustomClasses checks each object name in turn and reports the first refused index,
  // focusing ediObjName. Repeated names and names such as "Timer" pass.
  struct TCase {
    std::vector<std::string> names;
    const char* advice;
    int index;
  };
  const std::vector<TCase> cases = {
      {{}, "", -1},
      {{"grid1", "Timer"}, "", -1},
      {{"grid1", "begin"}, "Cannot use a Delphi reserved word as the Class #1 name: \"begin\"", 1},
      {{"Form"}, "Class #0 name \"Form\" points to a reserved identifier.", 0},
      {{"1st"}, "Class #0 name \"1st\" is not a valid Pascal identifier.", 0},
      {{""}, "Class #0 name \"\" is not a valid Pascal identifier.", 0},
      {{"a", "a"}, "", -1},  // duplicates are not refused
  };
  for (const TCase& k : cases) {
    TCustomClassesData data;
    for (const std::string& n : k.names) {
      TCClsEntry e;
      e.SysClass = &catalog[0];
      e.ObjName = n;
      Calc_Derived_Fields(e, "R");
      data.Classes.push_back(e);
    }
    std::string advice, focus;
    int index = 9;
    EXPECT_EQ(Okay_CustomClasses(data, advice, focus, &index), *k.advice == '\0') << k.advice;
    EXPECT_EQ(advice, k.advice);
    EXPECT_EQ(index, k.index) << k.advice;
    EXPECT_EQ(focus, *k.advice ? "ediObjName" : "") << k.advice;
  }
}

// The four flags are written as 0 or 1 in a fixed order and read back unchanged.
TEST(KstWGeneralDirs, TheModelDecidesWhatCanBeOn) {
  TGeneralDirsData d{true, false, true, true};
  TStringList v;
  WriteSection(d, v);
  EXPECT_EQ(Lines(v), (std::vector<std::string>{"DualMode=1", "SafeBlocks=0", "ExceptionsInSMR=1", "ZeeZee=1"}));
  TGeneralDirsData back;
  ReadSection(v, back);
  EXPECT_TRUE(back.DualMode && !back.SafeBlocks && back.ExceptionsInSMR && back.ZeeZee);

  struct TCase {
    bool dual, safe;
    TGeneralDirsData after;
  };
  // LimitToModel clears what the model cannot support. Without dual mode, DualMode goes off.
  // Without safe blocks, ExceptionsInSMR and ZeeZee go off. Flags the model supports keep their
  // values.
  const TCase cases[] = {{true, true, {true, false, true, true}},
                         {false, true, {false, false, true, true}},
                         {true, false, {true, false, false, false}},
                         {false, false, {false, false, false, false}}};
  for (const TCase& c : cases) {
    TGeneralDirsData x = d;
    LimitToModel(c.dual, c.safe, x);
    EXPECT_EQ(x.DualMode, c.after.DualMode);
    EXPECT_EQ(x.ExceptionsInSMR, c.after.ExceptionsInSMR);
    EXPECT_EQ(x.ZeeZee, c.after.ZeeZee);
  }
  // SafeBlocks is off in d, so FollowSafeBlocks clears the two flags that depend on it.
  FollowSafeBlocks(d);
  EXPECT_FALSE(d.ExceptionsInSMR || d.ZeeZee);
  std::string advice = "x", focus;
  // Okay_GeneralDirs accepts and clears the advice, which starts filled.
  EXPECT_TRUE(Okay_GeneralDirs(d, advice, focus));
  EXPECT_EQ(advice, "");
}

// The folder a write test cannot write into: one without write permission, or for the
// superuser a folder of a read-only file system.
static std::string ReadOnlyFolder(const TempDir& dir) {
  if (::geteuid() != 0) {
    const std::string ro = dir / "ro";
    std::filesystem::create_directories(ro);
    ::chmod(ro.c_str(), 0555);
    return ro;
  }
  // An empty result makes the caller skip the read-only case.
  return DirectoryExists("/sys") ? "/sys" : "";
}

// Okay_Output trims the folder. It refuses a blank folder before expanding it, so "%None%" reaches
// the existence check. It expands the folder with the callback and refuses a path that is missing
// or not a folder, quoting the expanded path. Then, only when the host is to be created, it checks
// the trimmed host name; reserved identifiers such as "TForm" pass. On success the folder is
// stored trimmed but unexpanded, and the host is trimmed only when it was checked.
TEST(KstWOutput, RefusalsAndTheWriteTest) {
  TempDir dir;
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  Write(dir / "plain.txt", "a file");
  const std::string ro = ReadOnlyFolder(dir);
  // The markers let rows name folders that are only known at run time. A backslash is no separator
  // on POSIX, so "%Out%\sub" names a missing folder.
  const TExpandPath expand = [&](std::string_view s) {
    std::string r = StringReplaceAll(s, "%Out%", out);
    r = StringReplaceAll(r, "%RO%", ro);
    return StringReplaceAll(r, "%None%", "");
  };
  struct TCase {
    std::string folder;
    bool createHost;
    const char* host;
    std::string advice;  // "" when accepted
    const char* focus;
    const char* folderAfter;
    const char* hostAfter;
  };
  const std::vector<TCase> cases = {
      {"   ", false, "", "Output Directory cannot be blank.", "ediFolder", "   ", ""},
      {"%None%", false, "", "Output Directory does not exist:\r\n", "ediFolder", "%None%", ""},
      {dir / "missing", false, "", "Output Directory does not exist:\r\n" + (dir / "missing"), "ediFolder",
       "", ""},
      {dir / "plain.txt", false, "", "Output Directory does not exist:\r\n" + (dir / "plain.txt"), "ediFolder", "",
       ""},
      {"%Out%\\sub", false, "", "Output Directory does not exist:\r\n" + out + "\\sub", "ediFolder", "%Out%\\sub",
       ""},
      {" %Out% ", false, " 1st ", "", "", "%Out%", " 1st "},  // the host is not checked
      {"%Out%", true, "  ", "Host project name cannot be blank.", "ediHostProj", "%Out%", "  "},
      {"%Out%", true, "My Host", "Host Name \"My Host\" is not a valid Pascal identifier.", "ediHostProj", "%Out%",
       "My Host"},
      {"%Out%", true, "For", "Cannot use a Delphi reserved word as the Host Name: \"For\"", "ediHostProj", "%Out%",
       "For"},
      {"%Out%", true, " TForm ", "", "", "%Out%", "TForm"},
  };
  for (const TCase& c : cases) {
    TOutputData d{c.folder, c.host, c.createHost};
    std::string advice, focus;
    EXPECT_EQ(Okay_Output(d, expand, advice, focus), c.advice.empty()) << c.folder;
    EXPECT_EQ(advice, c.advice) << c.folder;
    EXPECT_EQ(focus, c.focus) << c.folder;
    // An empty folderAfter means the row does not check the stored folder.
    if (*c.folderAfter) {
      EXPECT_EQ(d.Folder, c.folderAfter) << c.folder;
    }
    EXPECT_EQ(d.HostProj, c.hostAfter) << c.folder;
  }
  // The write test leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(out));

  // Without a read-only folder, the test stops here and is reported as skipped.
  if (ro.empty()) GTEST_SKIP() << "no read-only folder on this machine";
  TOutputData d{"%RO%", "", false};
  std::string advice, focus;
  EXPECT_FALSE(Okay_Output(d, expand, advice, focus));
  // The write test tries to create Output_Test.txt in the folder, and its refusal starts with that
  // file's full path.
  EXPECT_EQ(advice.rfind("Output Directory cannot be accessed:\r\nCannot create file \"" + ro + "/Output_Test.txt\". ", 0),
            0u)
      << advice;
  EXPECT_EQ(focus, "ediFolder");
}

// OutputWriteTest must succeed in both folders without overwriting an existing Output_Test.txt and
// without writing through a symbolic link of that name.
TEST(KstWOutput, TheDevelopersOwnTestFileIsNeverTouched) {
  TempDir dir;
  const std::string mine = dir / "Output_Test.txt";
  Write(mine, "my notes\r\n");
  // A link of that name elsewhere is not written through either.
  const std::string linked = dir / "linked";
  std::filesystem::create_directories(linked);
  // The link's target does not exist, so writing through the link would create target.txt, which
  // the checks below rule out.
  std::filesystem::create_symlink(dir / "target.txt", linked + "/Output_Test.txt");
  for (const std::string& folder : {dir.str(), linked}) {
    std::string problem;
    EXPECT_TRUE(OutputWriteTest(folder, problem)) << problem;
  }
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(mine, bytes));
  EXPECT_EQ(bytes, "my notes\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "target.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(linked + "/Output_Test.txt"));
  // Nothing but what was there before.
  std::vector<std::string> left = ListDirectory(dir.str(), true, true);
  EXPECT_EQ(left, (std::vector<std::string>{"Output_Test.txt", "linked"}));
  EXPECT_EQ(ListDirectory(linked, true, true), (std::vector<std::string>{"Output_Test.txt"}));
}
