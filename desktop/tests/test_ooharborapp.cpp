// The ooHarborApp program itself, run as a user runs it (on the offscreen platform): its
// help, its command line, and a start that lists the tools, docks one and closes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "DeskTestUtil.h"

using namespace kst;
using namespace kst::test;

namespace {

struct TRun {
  int status = -1;
  std::string output;
};

// Runs the program copied into root/bin with the arguments (already quoted).
TRun RunProgram(const DeskRoot& root, const std::string& args) {
  const std::string cmd = "cd '" + root.dir.str() + "' && QT_QPA_PLATFORM=offscreen KESTREL_ROOT='" +
                          root.dir.str() + "' '" + (root / "bin/ooHarborApp") + "' " + args + " 2>&1";
  TRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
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
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Usage: ooHarborApp"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--start TOOL"), std::string::npos);

  r = RunProgram(root, "--frobnicate");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("unknown argument '--frobnicate'"), std::string::npos) << r.output;
  r = RunProgram(root, "--close-after soon");
  EXPECT_EQ(r.status, 2) << r.output;
}

TEST_F(HarborProgram, StartsListsDocksAToolAndCloses) {
  WriteText(root / "bin/ooHarborApp.ini",
            "[Options]\r\nScanForModules=smsNever\r\n[UsualModules]\r\n"
            "%RootDxPath%/ToolA.kst=\r\n%RootDxPath%/SideTool.kst=\r\n%RootDxPath%/Missing.kst=\r\n");
  TRun r = RunProgram(root, "--start 'alpha tool' --close-after 0");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Section(root / "bin/ooHarborApp.ini", "UsualModules.Bad").size(), 1u);

  r = RunProgram(root, "--start 'No Such Tool' --close-after 0");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no tool 'No Such Tool' on the bar"), std::string::npos) << r.output;
}
