// The ooHarborApp program itself, run as a user runs it (on the offscreen platform): its
// help, its command line, and a start that lists the tools, docks one and closes.
#include <gtest/gtest.h>


#include "DeskTestUtil.h"
#include "EngineTestUtil.h"

using namespace kst;
using namespace kst::test;

namespace {

using TRun = kst::test::ProgramRun;

// Runs the program copied into root/bin with the arguments (already quoted).
TRun RunProgram(const DeskRoot& root, const std::string& args) {
  return kst::test::RunCommand("cd '" + root.dir.str() + "' && QT_QPA_PLATFORM=offscreen KESTREL_ROOT='" +
                               root.dir.str() + "' '" + (root / "bin/ooHarborApp") + "' " + args + " 2>&1");
}

class HarborProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program finds its libraries in ../lib beside its bin folder.
    fs::create_directory_symlink(KST_ROOT_LIB, root / "lib");
    CopyFileTo(KST_OOHARBORAPP, root / "bin/ooHarborApp");
    fs::permissions(root / "bin/ooHarborApp", fs::perms::owner_exec, fs::perm_options::add);
    root.AddTool("ToolA");
    root.AddTool("SideTool");
  }
  DeskRoot root;
};

}  // namespace

TEST_F(HarborProgram, HelpAndCommandLineErrors) {
  TRun r = RunProgram(root, "--help");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Usage: ooHarborApp"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--start TOOL"), std::string::npos);

  r = RunProgram(root, "--frobnicate");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("unknown argument '--frobnicate'"), std::string::npos) << r.out;
  r = RunProgram(root, "--close-after soon");
  EXPECT_EQ(r.status, 2) << r.out;
}

TEST_F(HarborProgram, StartsListsDocksAToolAndCloses) {
  WriteText(root / "bin/ooHarborApp.ini",
            "[Options]\r\nScanForModules=smsNever\r\n[UsualModules]\r\n"
            "%RootDxPath%/ToolA.kst=\r\n%RootDxPath%/SideTool.kst=\r\n%RootDxPath%/Missing.kst=\r\n");
  TRun r = RunProgram(root, "--start 'alpha tool' --close-after 0");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Section(root / "bin/ooHarborApp.ini", "UsualModules.Bad").size(), 1u);

  r = RunProgram(root, "--start 'No Such Tool' --close-after 0");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("no tool 'No Such Tool' on the bar"), std::string::npos) << r.out;
}
