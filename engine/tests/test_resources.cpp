// The resource section: encoding and decoding, and reading it (with the ELF facts the
// file-information reader needs) from real libraries on disk.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

#include "KstElfImage.h"
#include "KstFiles.h"
#include "KstResources.h"

using namespace kst;
namespace fs = std::filesystem;

namespace {

TKstResources Sample() {
  return {{"FORM", "TkstSample", std::string("TPF0\x0bTkstSample\x09kstSample\0\0", 27)},
          {"VERSION", "1", "FileVersion=1.0\r\nProductName=Kestrel\r\n"},
          {"ICON", "MAINICON", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
          {"BITMAP", "MENUBMP", ""}};
}

std::string EngineLibrary() { return std::string(KST_BINARY_DIR) + "/root/lib/libkstengine.so"; }

}  // namespace

TEST(Resources, RoundTripKeepsEveryByteAndTheOrder) {
  const TKstResources in = Sample();
  TKstResources out;
  std::string error;
  ASSERT_TRUE(DecodeResources(EncodeResources(in), out, error)) << error;
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].type, in[i].type);
    EXPECT_EQ(out[i].name, in[i].name);
    EXPECT_EQ(out[i].data, in[i].data);
  }
  EXPECT_TRUE(DecodeResources("", out, error));
  EXPECT_TRUE(out.empty());
}

TEST(Resources, ConcatenatedBlocksWithPaddingDecodeAsOneSection) {
  const TKstResources a = {Sample()[0]}, b = {Sample()[1], Sample()[2]};
  const std::string bytes = EncodeResources(a) + std::string(5, '\0') + EncodeResources(b) +
                            std::string(3, '\0');
  TKstResources out;
  std::string error;
  ASSERT_TRUE(DecodeResources(bytes, out, error)) << error;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].name, "MAINICON");
}

TEST(Resources, CorruptSectionsFailWithAReasonAndYieldNothing) {
  const std::string good = EncodeResources(Sample());
  const auto with = [&](std::size_t at, char c) {
    std::string s = good;
    s[at] = c;
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"no signature", "KSTRESXX" + good.substr(8), "signature"},
      {"cut in the header", good.substr(0, 12), "signature"},
      {"cut in the payload", good.substr(0, good.size() - 1), "shorter than its header"},
      {"count too high", with(8, 9), "cut short"},
      {"count too low", with(8, 1), "after its last resource"},
      {"entry runs past the end", with(16 + 8, '\x7f'), "runs past the end"},
      {"huge length", with(16 + 3, '\xff'), "runs past the end"},
      {"empty type", with(16, 0), "empty or malformed"},
      {"garbage after the block", good + "junk", "signature"},
  };
  for (const Case& c : cases) {
    TKstResources out = Sample();
    std::string error;
    EXPECT_FALSE(DecodeResources(c.bytes, out, error)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(Resources, FindIgnoresCaseOfNamesButNotOfTypes) {
  const TKstResources res = Sample();
  ASSERT_NE(FindResource(res, "ICON", "mainicon"), nullptr);
  EXPECT_EQ(FindResource(res, "icon", "MAINICON"), nullptr);
  EXPECT_EQ(FindResource(res, "FORM", "TkstOther"), nullptr);
  EXPECT_EQ(ResourcesOfType(res, "FORM").size(), 1u);
}

TEST(ElfImage, ReadsSymbolsAndNeededLibrariesOfARealLibrary) {
  std::string bytes, error;
  ASSERT_TRUE(ReadFileBytes(EngineLibrary(), bytes, &error)) << error;
  TKstElfImage image;
  ASSERT_TRUE(ReadElfImage(bytes, image, error)) << error;
  EXPECT_TRUE(image.sharedObject);
  const auto definesSome = [&](std::string_view part) {
    for (const std::string& f : image.definedFunctions)
      if (f.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(definesSome("15EncodeResources"));
  EXPECT_FALSE(definesSome("ReadDynamicSymbols"));  // internal linkage: not exported
  EXPECT_FALSE(image.Defines("RegisterKestrel"));
  EXPECT_TRUE(image.Needs("libelf.so.1"));
  EXPECT_FALSE(image.hasResourceSection);

  TKstResources res;
  EXPECT_TRUE(ReadLibraryResources(EngineLibrary(), res, error)) << error;
  EXPECT_TRUE(res.empty());
}

TEST(ElfImage, TruncatedAndForeignFilesFailWithoutCrashing) {
  std::string bytes, error;
  ASSERT_TRUE(ReadFileBytes(EngineLibrary(), bytes, &error)) << error;
  TKstElfImage image;
  EXPECT_FALSE(ReadElfImage("", image, error));
  EXPECT_EQ(error, "not an ELF file");
  EXPECT_FALSE(ReadElfImage("MZ\x90\0 a Windows module, not ours", image, error));
  EXPECT_EQ(error, "not an ELF file");
  // Cut anywhere: the section headers sit at the end, so every cut loses them or data.
  for (std::size_t keep : {std::size_t{16}, std::size_t{64}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(ReadElfImage(std::string_view(bytes).substr(0, keep), image, error)) << keep;
    EXPECT_FALSE(error.empty());
  }
}

// Files this platform cannot use, and damaged ones, each get a message that says which.
TEST(ElfImage, ForeignAndDamagedFilesSayWhatIsWrong) {
  std::string good, error;
  ASSERT_TRUE(ReadFileBytes(EngineLibrary(), good, &error)) << error;
  Elf64_Ehdr eh;
  std::memcpy(&eh, good.data(), sizeof eh);
  const std::uint64_t headersEnd = eh.e_shoff + std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr);
  const auto patched = [&](std::size_t at, std::string_view bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  const auto le64 = [](std::uint64_t v) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
  };
  // Section 1 moved to the last byte of the file: its data cannot lie inside.
  const std::size_t section1Offset = eh.e_shoff + sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_offset);
  struct Case {
    std::string bytes;
    std::string message;  // the whole message, or its start when it ends in "..."
  } cases[] = {
      {patched(EI_CLASS, "\x01"), "32-bit ELF is not supported (plugins and programs here are 64-bit)"},
      {patched(EI_DATA, "\x02"),
       "big-endian ELF is not supported (plugins and programs here are little-endian)"},
      {patched(EI_CLASS, "\x07"), "unknown ELF class 7 (corrupt?)"},
      {patched(EI_DATA, std::string(1, '\0')), "unknown ELF byte order 0 (corrupt?)"},
      {good.substr(0, 40), "truncated at byte 40: the ELF header alone takes 64 bytes"},
      {good.substr(0, 4096),
       "truncated at byte 4096: the section headers reach to byte " + std::to_string(headersEnd)},
      {good.substr(0, good.size() - 1), "truncated at byte " + std::to_string(good.size() - 1) +
                                            ": the section headers reach to byte " +
                                            std::to_string(headersEnd)},
      {patched(section1Offset, le64(good.size() - 1)),
       "truncated at byte " + std::to_string(good.size()) + ": section 1 (..."},
      {patched(offsetof(Elf64_Ehdr, e_shoff), le64(0)), "the file has no section headers"},
      {patched(0, "\x7F" "ELG"), "not an ELF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TKstElfImage image;
    EXPECT_FALSE(ReadElfImage(c.bytes, image, error));
    if (c.message.size() > 3 && c.message.compare(c.message.size() - 3, 3, "...") == 0)
      EXPECT_EQ(error.substr(0, c.message.size() - 3), c.message.substr(0, c.message.size() - 3));
    else
      EXPECT_EQ(error, c.message);
    // libelf's "no error" never reaches a message.
    EXPECT_EQ(error.find("no error"), std::string::npos) << error;
  }
}

TEST(ElfImage, ErrorsOfTheFileReaderNameTheFile) {
  const std::string dir = fs::temp_directory_path() / "kst_res_test";
  fs::create_directories(dir);
  const std::string text = dir + "/notelf.kst";
  ASSERT_TRUE(WriteFileAtomic(text, "just text"));
  TKstResources res;
  std::string error;
  EXPECT_FALSE(ReadLibraryResources(text, res, error));
  EXPECT_EQ(error, text + ": not an ELF file");
  EXPECT_FALSE(ReadLibraryResources(dir + "/missing.kst", res, error));
  EXPECT_NE(error.find(dir + "/missing.kst"), std::string::npos);
  fs::remove_all(dir);
}
