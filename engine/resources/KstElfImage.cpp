/*
 * Reads a 64-bit little-endian ELF image held in memory and gathers what the engine needs from it:
 * whether it is a shared object, the functions its dynamic symbol table exports, the libraries and
 * run path its dynamic section names, and the bytes of the resource section. CheckElfHeader first
 * tests the raw header by hand so that unusable or cut-short files get their own messages. Only
 * then does libelf walk a private copy of the bytes, section by section. The first dynamic symbol
 * table, the first dynamic section and the first resource section are each handed to their reader,
 * and any failure stops the whole read with a message in error.
 */
#include "KstElfImage.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "KstResources.h"

namespace kst {

// A linear search with exact, case-sensitive comparison against the names ReadDynamicSymbols
// collected.
bool TKstElfImage::Defines(std::string_view functionName) const {
  return std::find(definedFunctions.begin(), definedFunctions.end(), functionName) !=
         definedFunctions.end();
}

// Exact match against the DT_NEEDED names, as the dynamic section spells them (for example
// "libc.so.6").
bool TKstElfImage::Needs(std::string_view libraryName) const {
  return std::find(needed.begin(), needed.end(), libraryName) != needed.end();
}

namespace {

// elf_version must be called before any other libelf call; the function-local static runs it once,
// and thread-safely, however many images are read.
bool LibElfReady() {
  static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
  return ready;
}

std::string ElfError(const char* what) {
  std::string s = what;
  // libelf's own words, when it has any: its "no error" would only confuse.
  const int e = elf_errno();
  const char* msg = e != 0 ? elf_errmsg(e) : nullptr;
  if (msg && *msg) {
    s += " (";
    s += msg;
    s += ")";
  }
  return s;
}

// For example, Truncated(40, "x") gives "truncated at byte 40: x".
std::string Truncated(std::size_t size, const std::string& what) {
  return "truncated at byte " + std::to_string(size) + ": " + what;
}

// a + b, or the largest value when that overflows (a corrupt header's numbers can be anything).
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}
// Like SaturatingAdd, a product that overflows becomes UINT64_MAX, which is larger than any file
// and so always fails the range checks that follow.
std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

// What the file's identification and header say before libelf is asked: the kinds of ELF
// file this platform cannot use, and a file cut short, each get a message of their own.
bool CheckElfHeader(std::string_view bytes, std::string& error) {
  // The caller has already checked that at least EI_NIDENT bytes are present, so the class and
  // data bytes of the identification can be read before the full header size is known.
  const auto cls = static_cast<unsigned char>(bytes[EI_CLASS]);
  const auto order = static_cast<unsigned char>(bytes[EI_DATA]);
  if (cls == ELFCLASS32) {
    error = "32-bit ELF is not supported (plugins and programs here are 64-bit)";
    return false;
  }
  if (cls != ELFCLASS64) {
    error = "unknown ELF class " + std::to_string(cls) + " (corrupt?)";
    return false;
  }
  if (order == ELFDATA2MSB) {
    error = "big-endian ELF is not supported (plugins and programs here are little-endian)";
    return false;
  }
  if (order != ELFDATA2LSB) {
    error = "unknown ELF byte order " + std::to_string(order) + " (corrupt?)";
    return false;
  }
  if (bytes.size() < sizeof(Elf64_Ehdr)) {
    error = Truncated(bytes.size(), "the ELF header alone takes " +
                                        std::to_string(sizeof(Elf64_Ehdr)) + " bytes");
    return false;
  }
  // Little-endian on a little-endian machine: the header is read as it lies.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  // For example, e_phoff 64, 9 entries of 56 bytes give phEnd 568, and a file of 500 bytes is
  // refused as truncated.
  const std::uint64_t phEnd = SaturatingAdd(eh.e_phoff, SaturatingMul(eh.e_phnum, eh.e_phentsize));
  // With no program headers their offset means nothing and is not checked.
  if (eh.e_phnum > 0 && phEnd > bytes.size()) {
    error = Truncated(bytes.size(), "the program headers reach to byte " + std::to_string(phEnd));
    return false;
  }
  if (eh.e_shoff == 0) {
    error = "the file has no section headers";
    return false;
  }
  if (eh.e_shentsize != sizeof(Elf64_Shdr)) {
    error = "the section headers have the size " + std::to_string(eh.e_shentsize) +
            " instead of " + std::to_string(sizeof(Elf64_Shdr)) + " (corrupt?)";
    return false;
  }
  // With very many sections the count lives in the first section header.
  std::uint64_t count = eh.e_shnum;
  // The first section header is read only when it lies wholly inside the file; otherwise count
  // stays 0 and the check below reports the truncation.
  if (count == 0 && SaturatingAdd(eh.e_shoff, sizeof(Elf64_Shdr)) <= bytes.size()) {
    Elf64_Shdr first;
    std::memcpy(&first, bytes.data() + eh.e_shoff, sizeof first);
    count = first.sh_size;
  }
  // A count of 0 still needs room for the one header that would hold the real count, so shEnd is
  // at least e_shoff + 64.
  const std::uint64_t shEnd = SaturatingAdd(eh.e_shoff, SaturatingMul(count == 0 ? 1 : count, sizeof(Elf64_Shdr)));
  if (shEnd > bytes.size()) {
    error = Truncated(bytes.size(), "the section headers reach to byte " + std::to_string(shEnd));
    return false;
  }
  return true;
}

// Closes the descriptor on every path out.
struct ElfHandle {
  Elf* e = nullptr;
  ~ElfHandle() {
    if (e) elf_end(e);
  }
};

// The string at offset in the string table section strIndex, or nullptr.
const char* StringAt(Elf* e, std::size_t strIndex, std::size_t offset) {
  return elf_strptr(e, strIndex, offset);
}

bool ReadDynamicSymbols(Elf* e, Elf_Scn* scn, const GElf_Shdr& sh, std::size_t sectionCount,
                        TKstElfImage& out, std::string& error) {
  // sh_link must name a real section, and section 0 is never a string table.
  if (sh.sh_link == 0 || sh.sh_link >= sectionCount) {
    error = "the dynamic symbol table names no string table";
    return false;
  }
  Elf_Data* data = elf_getdata(scn, nullptr);
  if (!data) {
    error = ElfError("the dynamic symbol table cannot be read");
    return false;
  }
  const std::size_t entry = gelf_fsize(e, ELF_T_SYM, 1, EV_CURRENT);
  if (entry == 0) {
    error = "the dynamic symbol table has no entry size";
    return false;
  }
  // Symbols are counted by the data's size. The loop starts at 1 because entry 0 of an ELF symbol
  // table is the reserved undefined symbol.
  const std::size_t count = data->d_size / entry;
  for (std::size_t i = 1; i < count; ++i) {
    GElf_Sym sym;
    if (!gelf_getsym(data, static_cast<int>(i), &sym)) {
      error = ElfError("a dynamic symbol cannot be read");
      return false;
    }
    const int type = GELF_ST_TYPE(sym.st_info);
    const int bind = GELF_ST_BIND(sym.st_info);
    // The filters keep only functions, including indirect ones, that are global or weak, defined
    // in some section, and visible from outside.
    if (type != STT_FUNC && type != STT_GNU_IFUNC) continue;
    if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
    if (sym.st_shndx == SHN_UNDEF) continue;
    const int visibility = GELF_ST_VISIBILITY(sym.st_other);
    if (visibility == STV_HIDDEN || visibility == STV_INTERNAL) continue;
    const char* name = StringAt(e, sh.sh_link, sym.st_name);
    if (!name) {
      error = "a dynamic symbol's name lies outside its string table";
      return false;
    }
    // An empty name is nothing a caller could look up, so it is not recorded.
    if (*name) out.definedFunctions.emplace_back(name);
  }
  return true;
}

bool ReadDynamicSection(Elf* e, Elf_Scn* scn, const GElf_Shdr& sh, std::size_t sectionCount,
                        TKstElfImage& out, std::string& error) {
  Elf_Data* data = elf_getdata(scn, nullptr);
  if (!data) {
    error = ElfError("the dynamic section cannot be read");
    return false;
  }
  const std::size_t entry = gelf_fsize(e, ELF_T_DYN, 1, EV_CURRENT);
  if (entry == 0) {
    error = "the dynamic section has no entry size";
    return false;
  }
  const std::size_t count = data->d_size / entry;
  for (std::size_t i = 0; i < count; ++i) {
    GElf_Dyn dyn;
    if (!gelf_getdyn(data, static_cast<int>(i), &dyn)) {
      error = ElfError("a dynamic entry cannot be read");
      return false;
    }
    // DT_NULL ends the dynamic array; the slots after it are padding.
    if (dyn.d_tag == DT_NULL) break;
    if (dyn.d_tag != DT_NEEDED && dyn.d_tag != DT_RUNPATH && dyn.d_tag != DT_RPATH) continue;
    // The string table is checked only once an entry that needs text is met, so a dynamic section
    // holding none of these entries passes without one.
    if (sh.sh_link == 0 || sh.sh_link >= sectionCount) {
      error = "the dynamic section names no string table";
      return false;
    }
    const char* name = StringAt(e, sh.sh_link, dyn.d_un.d_val);
    if (!name) {
      error = "a dynamic entry's text lies outside its string table";
      return false;
    }
    // DT_RUNPATH always wins. DT_RPATH is kept only while no run path has been seen: a RUNPATH
    // after an RPATH replaces it, and an RPATH after a RUNPATH is ignored.
    if (dyn.d_tag == DT_NEEDED)
      out.needed.emplace_back(name);
    else if (dyn.d_tag == DT_RUNPATH || out.runPath.empty())
      out.runPath = name;
  }
  return true;
}

}  // namespace

bool ReadElfImage(std::string_view bytes, TKstElfImage& out, std::string& error) {
  // out is reset first, so a failed read leaves no values from an earlier image.
  out = TKstElfImage{};
  error.clear();
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
    error = "not an ELF file";
    return false;
  }
  if (!CheckElfHeader(bytes, error)) return false;
  if (!LibElfReady()) {
    error = "the ELF library cannot be initialised";
    return false;
  }
  // libelf may rewrite an image in place (byte order conversion): give it a copy.
  std::string image(bytes);
  // image is declared before h, so it is destroyed after elf_end has released the descriptor that
  // points into it.
  ElfHandle h;
  h.e = elf_memory(image.data(), image.size());
  if (!h.e || elf_kind(h.e) != ELF_K_ELF) {
    error = ElfError("not an ELF file");
    return false;
  }
  GElf_Ehdr eh;
  if (!gelf_getehdr(h.e, &eh)) {
    error = ElfError("the ELF header cannot be read");
    return false;
  }
  out.sharedObject = eh.e_type == ET_DYN;

  std::size_t sectionCount = 0, namesIndex = 0;
  // elf_getshdrnum and elf_getshdrstrndx return 0 on success and handle the extended counts that
  // are kept in section header 0.
  if (elf_getshdrnum(h.e, &sectionCount) != 0 || sectionCount == 0) {
    error = ElfError("the file has no section headers");
    return false;
  }
  if (elf_getshdrstrndx(h.e, &namesIndex) != 0 || namesIndex >= sectionCount) {
    error = ElfError("the section names cannot be found");
    return false;
  }

  bool sawDynSym = false, sawDynamic = false;
  for (Elf_Scn* scn = elf_nextscn(h.e, nullptr); scn; scn = elf_nextscn(h.e, scn)) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) {
      error = ElfError("a section header cannot be read");
      return false;
    }
    // Every section with contents must lie inside the file: a truncated copy fails here.
    const char* name = elf_strptr(h.e, namesIndex, sh.sh_name);
    // The size is compared with the room left after the offset rather than with offset plus size,
    // so a huge sh_size cannot wrap around. SHT_NOBITS sections occupy no file bytes and are
    // exempt.
    if (sh.sh_type != SHT_NOBITS &&
        (sh.sh_offset > image.size() || sh.sh_size > image.size() - sh.sh_offset)) {
      error = Truncated(image.size(), "section " + std::to_string(elf_ndxscn(scn)) +
                                          (name && *name ? " (" + std::string(name) + ")" : "") +
                                          " reaches to byte " +
                                          std::to_string(SaturatingAdd(sh.sh_offset, sh.sh_size)));
      return false;
    }
    // Only the first section of each kind is read; later duplicates fall through to the name test,
    // so a duplicate dynamic section still counts as the resource section only if it has that
    // name.
    if (sh.sh_type == SHT_DYNSYM && !sawDynSym) {
      sawDynSym = true;
      if (!ReadDynamicSymbols(h.e, scn, sh, sectionCount, out, error)) return false;
    } else if (sh.sh_type == SHT_DYNAMIC && !sawDynamic) {
      sawDynamic = true;
      if (!ReadDynamicSection(h.e, scn, sh, sectionCount, out, error)) return false;
    } else if (name && std::strcmp(name, KstResourceSection) == 0 && !out.hasResourceSection) {
      if (sh.sh_type == SHT_NOBITS) {
        error = "the resource section holds no data";
        return false;
      }
      out.hasResourceSection = true;
      if (sh.sh_size > 0) {
        // elf_rawdata returns the file bytes untranslated. The size comparison catches libelf
        // handing back less than the header declares.
        Elf_Data* data = elf_rawdata(scn, nullptr);
        if (!data || data->d_size != sh.sh_size || !data->d_buf) {
          error = ElfError("the resource section cannot be read");
          return false;
        }
        out.resourceSection.assign(static_cast<const char*>(data->d_buf), data->d_size);
      }
    }
  }
  return true;
}

}  // namespace kst
