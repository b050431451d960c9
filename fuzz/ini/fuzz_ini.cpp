// The INI reader on any bytes: every section and value can be read, an unchanged file
// writes back byte for byte, and a change in memory keeps the file readable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KstIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kst::TIniFile ini = kst::TIniFile::FromText(text);
  if (ini.Text() != text) std::abort();
  ini.AutoSave = false;
  kst::TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string section = sections[i];
    kst::TStringList keys, values;
    ini.ReadSection(section, keys);
    ini.ReadSectionValues(section, values);
    for (int k = 0; k < keys.Count(); ++k) {
      (void)ini.ReadString(section, keys[k]);
      (void)ini.ReadInteger(section, keys[k], 0);
      (void)ini.ReadBool(section, keys[k], false);
    }
  }
  ini.WriteString("Fuzz", "Key", "Value");
  if (sections.Count() > 0) ini.EraseSection(sections[0]);
  const kst::TIniFile back = kst::TIniFile::FromText(ini.Text());
  if (!(sections.Count() > 0 && kst::SameText(sections[0], "Fuzz")) &&
      back.ReadString("Fuzz", "Key") != "Value")
    std::abort();
  return 0;
}
