#include "KstElfImage.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cstring>

#include "KstResources.h"

namespace kst {

bool TKstElfImage::Defines(std::string_view functionName) const {
  return std::find(definedFunctions.begin(), definedFunctions.end(), functionName) !=
         definedFunctions.end();
}

bool TKstElfImage::Needs(std::string_view libraryName) const {
  return std::find(needed.begin(), needed.end(), libraryName) != needed.end();
}

namespace {

bool LibElfReady() {
  static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
  return ready;
}

std::string ElfError(const char* what) {
  const char* msg = elf_errmsg(-1);
  std::string s = what;
  if (msg && *msg) {
    s += " (";
    s += msg;
    s += ")";
  }
  return s;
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
  const std::size_t count = data->d_size / entry;
  for (std::size_t i = 1; i < count; ++i) {
    GElf_Sym sym;
    if (!gelf_getsym(data, static_cast<int>(i), &sym)) {
      error = ElfError("a dynamic symbol cannot be read");
      return false;
    }
    const int type = GELF_ST_TYPE(sym.st_info);
    const int bind = GELF_ST_BIND(sym.st_info);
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
    if (dyn.d_tag == DT_NULL) break;
    if (dyn.d_tag != DT_NEEDED && dyn.d_tag != DT_RUNPATH && dyn.d_tag != DT_RPATH) continue;
    if (sh.sh_link == 0 || sh.sh_link >= sectionCount) {
      error = "the dynamic section names no string table";
      return false;
    }
    const char* name = StringAt(e, sh.sh_link, dyn.d_un.d_val);
    if (!name) {
      error = "a dynamic entry's text lies outside its string table";
      return false;
    }
    if (dyn.d_tag == DT_NEEDED)
      out.needed.emplace_back(name);
    else if (dyn.d_tag == DT_RUNPATH || out.runPath.empty())
      out.runPath = name;
  }
  return true;
}

}  // namespace

bool ReadElfImage(std::string_view bytes, TKstElfImage& out, std::string& error) {
  out = TKstElfImage{};
  error.clear();
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
    error = "not an ELF file";
    return false;
  }
  if (!LibElfReady()) {
    error = "the ELF library cannot be initialised";
    return false;
  }
  // libelf may rewrite an image in place (byte order conversion): give it a copy.
  std::string image(bytes);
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
  if (elf_getshdrnum(h.e, &sectionCount) != 0 || sectionCount == 0) {
    error = ElfError("the file has no section headers (truncated?)");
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
    if (sh.sh_type != SHT_NOBITS &&
        (sh.sh_offset > image.size() || sh.sh_size > image.size() - sh.sh_offset)) {
      error = "section " + std::to_string(elf_ndxscn(scn)) +
              " lies outside the file (truncated or corrupt)";
      return false;
    }
    const char* name = elf_strptr(h.e, namesIndex, sh.sh_name);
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
