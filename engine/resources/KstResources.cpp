#include "KstResources.h"

#include <link.h>

#include <cstdint>
#include <cstring>

#include "KstElfImage.h"
#include "KstFiles.h"
#include "KstStrings.h"

namespace kst {

namespace {

constexpr char kMagic[8] = {'K', 'S', 'T', 'R', 'E', 'S', 0x01, 0x00};
constexpr std::size_t kHeaderSize = 16;  // magic, count, payload size
constexpr std::size_t kEntryHeaderSize = 12;

void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

bool ValidKey(std::string_view key) {
  return !key.empty() && key.find('\0') == std::string_view::npos;
}

// Decodes one block starting at pos; pos is moved past it.
bool DecodeBlock(std::string_view bytes, std::size_t& pos, TKstResources& out,
                 std::string& error) {
  const std::string at = " (block at offset " + std::to_string(pos) + ")";
  if (bytes.size() - pos < kHeaderSize || std::memcmp(bytes.data() + pos, kMagic, 8) != 0) {
    error = "the resource section does not start with its signature" + at;
    return false;
  }
  const std::uint32_t count = GetU32(bytes, pos + 8);
  const std::uint32_t payload = GetU32(bytes, pos + 12);
  pos += kHeaderSize;
  if (payload > bytes.size() - pos) {
    error = "the resource section is shorter than its header says" + at;
    return false;
  }
  const std::string_view block = bytes.substr(pos, payload);
  std::size_t p = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (block.size() - p < kEntryHeaderSize) {
      error = "resource " + std::to_string(i) + " is cut short" + at;
      return false;
    }
    const std::size_t typeLen = GetU32(block, p), nameLen = GetU32(block, p + 4),
                      dataLen = GetU32(block, p + 8);
    p += kEntryHeaderSize;
    const std::size_t left = block.size() - p;
    if (typeLen > left || nameLen > left - typeLen || dataLen > left - typeLen - nameLen) {
      error = "resource " + std::to_string(i) + " runs past the end of the section" + at;
      return false;
    }
    TKstResource r;
    r.type.assign(block.substr(p, typeLen));
    r.name.assign(block.substr(p + typeLen, nameLen));
    if (!ValidKey(r.type) || !ValidKey(r.name)) {
      error = "resource " + std::to_string(i) + " has an empty or malformed type or name" + at;
      return false;
    }
    r.data.assign(block.substr(p + typeLen + nameLen, dataLen));
    p += typeLen + nameLen + dataLen;
    out.push_back(std::move(r));
  }
  if (p != block.size()) {
    error = "the resource section holds bytes after its last resource" + at;
    return false;
  }
  pos += payload;
  return true;
}

}  // namespace

std::string EncodeResources(const TKstResources& resources) {
  std::string payload;
  for (const TKstResource& r : resources) {
    PutU32(payload, static_cast<std::uint32_t>(r.type.size()));
    PutU32(payload, static_cast<std::uint32_t>(r.name.size()));
    PutU32(payload, static_cast<std::uint32_t>(r.data.size()));
    payload += r.type;
    payload += r.name;
    payload += r.data;
  }
  std::string s(kMagic, sizeof kMagic);
  PutU32(s, static_cast<std::uint32_t>(resources.size()));
  PutU32(s, static_cast<std::uint32_t>(payload.size()));
  return s + payload;
}

bool DecodeResources(std::string_view bytes, TKstResources& out, std::string& error) {
  out.clear();
  error.clear();
  std::size_t pos = 0;
  while (true) {
    while (pos < bytes.size() && bytes[pos] == '\0') ++pos;  // padding between blocks
    if (pos >= bytes.size()) return true;
    if (!DecodeBlock(bytes, pos, out, error)) {
      out.clear();
      return false;
    }
  }
}

bool ReadLibraryResources(const std::string& libraryPath, TKstResources& out,
                          std::string& error) {
  out.clear();
  std::string bytes;
  if (!ReadInputFile(libraryPath, bytes, &error)) return false;
  TKstElfImage image;
  if (!ReadElfImage(bytes, image, error) || !DecodeResources(image.resourceSection, out, error)) {
    error = (libraryPath == "-" ? std::string("standard input") : libraryPath) + ": " + error;
    return false;
  }
  return true;
}

namespace {

struct FindObject {
  std::uintptr_t address = 0;
  bool found = false;
  bool mainProgram = false;
  std::string path;
};

int FindObjectCallback(dl_phdr_info* info, std::size_t, void* arg) {
  auto* f = static_cast<FindObject*>(arg);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (f->address >= start && f->address - start < ph.p_memsz) {
      f->found = true;
      f->mainProgram = !info->dlpi_name || !*info->dlpi_name;
      if (!f->mainProgram) f->path = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

bool ReadModuleResources(const void* addressInModule, TKstResources& out, std::string& error,
                         std::string* libraryPath) {
  out.clear();
  FindObject f;
  f.address = reinterpret_cast<std::uintptr_t>(addressInModule);
  dl_iterate_phdr(FindObjectCallback, &f);
  if (!f.found) {
    error = "no loaded library holds the address whose resources were asked for";
    return false;
  }
  const std::string path = f.mainProgram ? ProgramPath() : f.path;
  if (libraryPath) *libraryPath = path;
  return ReadLibraryResources(path, out, error);
}

const TKstResource* FindResource(const TKstResources& resources, std::string_view type,
                                 std::string_view name) {
  for (const TKstResource& r : resources)
    if (r.type == type && SameText(r.name, name)) return &r;
  return nullptr;
}

std::vector<const TKstResource*> ResourcesOfType(const TKstResources& resources,
                                                 std::string_view type) {
  std::vector<const TKstResource*> list;
  for (const TKstResource& r : resources)
    if (r.type == type) list.push_back(&r);
  return list;
}

}  // namespace kst
