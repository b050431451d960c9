/*
 * Turns the Object Inspector's numeric property values into text. Integers show either in
 * hexadecimal through HexaText, or by a name looked up in the static table of each named-number
 * editor, falling back to hexadecimal when no entry matches. Bits decides whether a negative value
 * shows its 32-bit or its 64-bit pattern. The file subtype editor reads its object's FileType
 * property and lets FileSubTypeName choose the driver table, the font table or plain hexadecimal.
 * Only GetValue is overridden, so typing a value still goes through the base editors.
 */
#include "WdgPropEditors.h"

#include <cstdio>

#include "KstStrings.h"

namespace kst::ide {

// The width 4 is a minimum: 0x14C gives "014Ch", and longer values keep all their digits.
std::string HexaText(std::uint64_t value) { return IntToHex(value, 4) + "h"; }

namespace {
// A negative number of a property no wider than 32 bits shows its 32-bit pattern.
std::uint64_t Bits(std::int64_t v, const TPropInfo* p) {
  // With v = -1 and no property info, or a MinValue of at least INT32_MIN, the result is
  // 0xFFFFFFFF ("FFFFFFFFh"); a wider property shows the 64-bit pattern.
  if (v < 0 && (!p || p->MinValue >= INT32_MIN)) return static_cast<std::uint32_t>(v);
  return static_cast<std::uint64_t>(v);
}
}  // namespace

std::string NumberName(const TNumberNames& names, std::int64_t value) {
  for (const auto& [number, name] : names)
    if (number == value) return name;
  // No Bits here: a negative value without a name shows its full 64-bit pattern.
  return HexaText(static_cast<std::uint64_t>(value));
}

std::string TPropEditorHexa::GetValue() { return HexaText(Bits(GetOrdValue(), GetPropInfo())); }

std::string TPropEditorFloat::GetValue() {
  const double v = GetFloatValue();
  // Zero skips the formatting, so 0 shows "0%" while 7.5 shows "7.50%".
  if (v == 0) return "0%";
  TCNumericScope c;
  char buf[64];
  // The minimum width of 3 never pads, since two decimals and a point already take four
  // characters.
  std::snprintf(buf, sizeof buf, "%3.2f%%", v);
  return buf;
}

std::string TPropEditorNamedNumber::GetValue() {
  const std::int64_t v = GetOrdValue();
  // The first matching entry in table order gives the name.
  for (const auto& [number, name] : Names())
    if (number == v) return name;
  return HexaText(Bits(v, GetPropInfo()));
}

const TNumberNames& TPropEditorPEMachine::Names() const {
  // Each table is built once on first use and shared by every instance of its editor.
  static const TNumberNames names = {
      {0, "IMAGE_MACHINE_UNKNOWN"},  {0x14C, "IMAGE_MACHINE_I386"},  {0x162, "IMAGE_MACHINE_R3000"},
      {0x166, "IMAGE_MACHINE_R4000"}, {0x168, "IMAGE_MACHINE_R10000"}, {0x184, "IMAGE_MACHINE_ALPHA"},
      {0x1F0, "IMAGE_MACHINE_POWERPC"}};
  return names;
}

const TNumberNames& TPropEditorPESignature::Names() const {
  static const TNumberNames names = {{0x454C, "IMAGE_OS2_SIGNATURE_LE"},
                                     {0x454E, "IMAGE_OS2_SIGNATURE"},
                                     {0x4550, "IMAGE_NT_SIGNATURE"},
                                     {0x5A4D, "IMAGE_DOS_SIGNATURE"}};
  return names;
}

const TNumberNames& TPropEditorPESubSystem::Names() const {
  static const TNumberNames names = {
      {0, "IMAGE_SUBSYSTEM_UNKNOWN"},     {1, "IMAGE_SUBSYSTEM_NATIVE"},
      {2, "IMAGE_SUBSYSTEM_WINDOWS_GUI"}, {3, "IMAGE_SUBSYSTEM_WINDOWS_CUI"},
      {5, "IMAGE_SUBSYSTEM_OS2_CUI"},     {7, "IMAGE_SUBSYSTEM_POSIX_CUI"},
      {8, "IMAGE_SUBSYSTEM_RESERVED8"},   {9, "IMAGE_SUBSYSTEM_WINDOWS_CE_GUI"}};
  return names;
}

const TNumberNames& TPropEditorPEMagic::Names() const {
  static const TNumberNames names = {{0x107, "IMAGE_ROM_OPTIONAL_HDR_MAGIC"},
                                     {0x10B, "IMAGE_NT_OPTIONAL_HDR_MAGIC"},
                                     {0x20B, "IMAGE_NTEXT_OPTIONAL_HDR_MAGIC"}};
  return names;
}

const TNumberNames& TPropEditorPEVerFileOS::Names() const {
  static const TNumberNames names = {
      {0, "VOS_UNKNOWN"},          {1, "VOS__WINDOWS16"},          {2, "VOS__PM16"},
      {3, "VOS__PM32"},            {4, "VOS__WINDOWS32"},          {0x10000, "VOS_DOS"},
      {0x10001, "VOS_DOS_WINDOWS16"}, {0x10004, "VOS_DOS_WINDOWS32"}, {0x20000, "VOS_OS216"},
      {0x20002, "VOS_OS216_PM16"}, {0x30000, "VOS_OS232"},         {0x30003, "VOS_OS232_PM32"},
      {0x40000, "VOS_NT"},         {0x40004, "VOS_NT_WINDOWS32"}};
  return names;
}

const TNumberNames& TPropEditorPEVerFileType::Names() const {
  static const TNumberNames names = {{0, "VFT_UNKNOWN"}, {1, "VFT_APP"},  {2, "VFT_DLL"},
                                     {3, "VFT_DRV"},     {4, "VFT_FONT"}, {5, "VFT_VXD"},
                                     {7, "VFT_STATIC_LIB"}};
  return names;
}

std::string FileSubTypeName(std::int64_t fileType, std::int64_t subType) {
  static const TNumberNames drivers = {
      {0, "VFT2_UNKNOWN"},       {1, "VFT2_DRV_PRINTER"}, {2, "VFT2_DRV_KEYBOARD"},
      {3, "VFT2_DRV_LANGUAGE"},  {4, "VFT2_DRV_DISPLAY"}, {5, "VFT2_DRV_MOUSE"},
      {6, "VFT2_DRV_NETWORK"},   {7, "VFT2_DRV_SYSTEM"},  {8, "VFT2_DRV_INSTALLABLE"},
      {9, "VFT2_DRV_SOUND"},     {10, "VFT2_DRV_COMM"}};
  static const TNumberNames fonts = {
      {1, "VFT2_FONT_RASTER"}, {2, "VFT2_FONT_VECTOR"}, {3, "VFT2_FONT_TRUETYPE"}};
  // The subtype is cut to its 32-bit pattern for both lookup and hexadecimal, so -1 shows
  // "FFFFFFFFh".
  const auto bits = static_cast<std::uint32_t>(subType);
  // File types 3 and 4 match the VFT_DRV and VFT_FONT entries of the file type table.
  if (fileType == 3) return NumberName(drivers, bits);
  if (fileType == 4) return NumberName(fonts, bits);
  // For any other file type, 0 gives an empty string.
  return subType == 0 ? std::string() : HexaText(bits);
}

std::string TPropEditorPEVerFileSubType::GetValue() {
  const std::int64_t v = GetOrdValue();
  // Only the first edited object is consulted; with none, the value falls through to hexadecimal.
  TPersistent* obj = PropCount() ? GetComponent(0) : nullptr;
  // Only a version resource knows its file type; compared by class name, so that an object
  // made by another library than this one's counts as well.
  if (obj) {
    // Walking the parent chain lets subclasses of the version resource class qualify too.
    for (const TClassInfo* c = &obj->ClassInfo(); c; c = c->Parent)
      if (SameText(c->ClassName, "TvltResVersionAsObjLang")) {
        const TPropInfo* type = obj->ClassInfo().FindProp("FileType");
        // A missing FileType property or getter leaves the loop and shows plain hexadecimal.
        if (type && type->GetOrd) return FileSubTypeName(type->GetOrd(*obj), v);
        break;
      }
  }
  return HexaText(static_cast<std::uint32_t>(v));
}

}  // namespace kst::ide
