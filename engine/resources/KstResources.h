// Resources inside a library: binary forms keyed by class name, a version resource, icons
// and named bitmaps, stored in a dedicated ELF section of the library (".kstres").
//
// The section is written at build time by the resource compiler kstrc (see
// cmake/KstPlugin.cmake) and is not loaded into memory: readers find it by parsing the
// ELF headers of the file, so a library can be inspected without running it, and a
// running module reads its own resources from its own file (ReadModuleResources).
//
// Section layout (all numbers little-endian, unsigned 32-bit):
//   one or more blocks, each:   "KSTRES" 0x01 0x00   count   payloadSize   entries...
//   entry:                      typeLength nameLength dataLength  type name data
// Zero bytes between blocks are skipped (the linker may pad when it concatenates the
// sections of several objects). Type and name are non-empty and hold no NUL byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kst {

struct TKstResource {
  std::string type;  // "FORM", "VERSION", "ICON", "BITMAP"
  std::string name;  // FORM: the root object's class name; ICON/BITMAP: e.g. "MAINICON", "MENUBMP"
  std::string data;  // FORM: a binary form ("TPF0 ..."); VERSION: Name=Value lines (CR LF);
                     // ICON: PNG or ICO file bytes; BITMAP: BMP or PNG file bytes
};

using TKstResources = std::vector<TKstResource>;

inline constexpr const char* KstResourceSection = ".kstres";
inline constexpr const char* rtForm = "FORM";
inline constexpr const char* rtVersion = "VERSION";
inline constexpr const char* rtIcon = "ICON";
inline constexpr const char* rtBitmap = "BITMAP";
// The one version resource of a library is named "1", as a Windows module's is.
inline constexpr const char* VersionResourceName = "1";

// Encodes resources as one block of the section.
std::string EncodeResources(const TKstResources& resources);

// Decodes the bytes of a resource section. Returns false with a reason in error (and
// out left empty) when the bytes are not a well-formed section. Empty bytes decode to
// no resources.
bool DecodeResources(std::string_view bytes, TKstResources& out, std::string& error);

// Reads the resources of a library (or program) file without loading it. A file without a
// resource section yields no resources and succeeds; a file that is not ELF, is truncated
// or whose resource section is corrupt fails, with error naming the file and the reason.
bool ReadLibraryResources(const std::string& libraryPath, TKstResources& out, std::string& error);

// The resources of the library (or program) whose code holds the given address, read from
// its file: a module calls it with the address of one of its own functions or objects.
// libraryPath receives the file's path when given.
bool ReadModuleResources(const void* addressInModule, TKstResources& out, std::string& error,
                         std::string* libraryPath = nullptr);

// The first resource of the given type and name (names compare ignoring ASCII case, as
// Windows resource names do), or nullptr.
const TKstResource* FindResource(const TKstResources& resources, std::string_view type,
                                 std::string_view name);

// All resources of one type, in section order.
std::vector<const TKstResource*> ResourcesOfType(const TKstResources& resources,
                                                 std::string_view type);

}  // namespace kst
