/*
 * Builds the tables of published values for each class declared in vltWdg_Classes.h, which the
 * designer uses to read, show and write forms holding these components. Each StaticClassInfo fills
 * a function-local static on its first call and returns a reference to it, so all later calls
 * share one table. Each table is given its class name and its parent's table, and calling the
 * parent's StaticClassInfo builds that parent first if it is not built yet. Plain values go
 * through Int, Str, Float and Bool, nested persistent members through Object, owned collections
 * through Collection, and string lists through Strings. The header's arrays of reserved words are
 * published one element at a time through WordElement.
 */
#include "vltWdg_Classes.h"

namespace kst::wdg {

namespace {

// A word property kept in an array element (the header's reserved words).
template <class C, std::size_t N>
TPropInfo WordElement(std::string name, std::uint16_t (C::*array)[N], std::size_t index) {
  // Fills the property by hand, since each array element needs its own getter and setter. The
  // range 0..0xFFFF is the whole range of std::uint16_t, and the default 0 matches the arrays'
  // zero initializers.
  TPropInfo p;
  p.Name = std::move(name);
  p.Kind = TPropKind::Integer;
  p.MinValue = 0;
  p.MaxValue = 0xFFFF;
  p.DefaultOrd = 0;
  // The captured member pointer and index select one element, so ReservedWordB3 reads
  // ReservedWordB[3]. The static_cast to C is unchecked, so this property must only be used with
  // objects of class C.
  p.GetOrd = [array, index](const TPersistent& o) -> int64_t { return (static_cast<const C&>(o).*array)[index]; };
  // The cast keeps only the low 16 bits of v. A value within MinValue..MaxValue is stored
  // unchanged, and 0x10001 would be stored as 1.
  p.SetOrd = [array, index](TPersistent& o, int64_t v) {
    (static_cast<C&>(o).*array)[index] = static_cast<std::uint16_t>(v);
  };
  return p;
}

}  // namespace

const TClassInfo& TFont::StaticClassInfo() {
  // Size passes 8, the same value as the field's initializer in the header. Color and Height pass
  // std::nullopt instead of a default, although their fields start at 0 and -11.
  static const TClassInfo info = TClassBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
                                     .Int("Color", &TFont::Color, std::nullopt)
                                     .Int("Height", &TFont::Height, std::nullopt)
                                     .Str("Name", &TFont::Name)
                                     .Int("Size", &TFont::Size, 8)
                                     .Build();
  return info;
}

const TClassInfo& TvltPEMajMinVersion::StaticClassInfo() {
  // A pair of 16-bit numbers. TvltPEOptionalHeader publishes it through Object as its nested
  // LinkerVersion.
  static const TClassInfo info =
      TClassBuilder<TvltPEMajMinVersion>("TvltPEMajMinVersion", &TPersistent::StaticClassInfo())
          .Int("MajorVersion", &TvltPEMajMinVersion::MajorVersion)
          .Int("MinorVersion", &TvltPEMajMinVersion::MinorVersion)
          .Build();
  return info;
}

const TClassInfo& TvltPEDosHeader::StaticClassInfo() {
  // The table is built in an immediately invoked lambda because the reserved words are added in
  // loops. A single builder expression cannot hold those loops, so the builder is a named variable
  // here.
  static const TClassInfo info = [] {
    using H = TvltPEDosHeader;
    TClassBuilder<H> b("TvltPEDosHeader", &TPersistent::StaticClassInfo());
    // 0x5A4D is also Magic's initializer in the header, and the two are kept equal.
    b.Int("Magic", &H::Magic, 0x5A4D)
        .Int("CheckSum", &H::CheckSum)
        .Int("FileAddressOfRelocationTable", &H::FileAddressOfRelocationTable)
        .Int("FileAddressOfNewExeHeader", &H::FileAddressOfNewExeHeader)
        .Int("InitialCodeSegment", &H::InitialCodeSegment)
        .Int("InitialInstructionPointer", &H::InitialInstructionPointer)
        .Int("InitialStackSegment", &H::InitialStackSegment)
        .Int("InitialStackPointer", &H::InitialStackPointer)
        .Int("OEMId", &H::OEMId)
        .Int("OEMInfo", &H::OEMInfo);
    // The loop bounds 4 and 10 repeat the array sizes declared in the header. WordElement uses the
    // index as given, so both places must change together. This adds 14 properties to the 10
    // above, named ReservedWordA0 to ReservedWordA3 and ReservedWordB0 to ReservedWordB9.
    for (std::size_t i = 0; i < 4; ++i)
      b.Custom(WordElement("ReservedWordA" + std::to_string(i), &H::ReservedWordA, i));
    for (std::size_t i = 0; i < 10; ++i)
      b.Custom(WordElement("ReservedWordB" + std::to_string(i), &H::ReservedWordB, i));
    return b.Build();
  }();
  return info;
}

const TClassInfo& TvltPEFileHeader::StaticClassInfo() {
  // TimeDateStamp is the one 32-bit field among 16-bit ones. All four fields are registered, in
  // the order they are declared.
  static const TClassInfo info =
      TClassBuilder<TvltPEFileHeader>("TvltPEFileHeader", &TPersistent::StaticClassInfo())
          .Int("Machine", &TvltPEFileHeader::Machine)
          .Int("NumberOfSections", &TvltPEFileHeader::NumberOfSections)
          .Int("TimeDateStamp", &TvltPEFileHeader::TimeDateStamp)
          .Int("Characteristics", &TvltPEFileHeader::Characteristics)
          .Build();
  return info;
}

const TClassInfo& TvltPEOptionalHeader::StaticClassInfo() {
  using H = TvltPEOptionalHeader;
  // All 13 fields are registered in declaration order. LinkerVersion is a value member, so it goes
  // through Object and its own table rather than Int.
  static const TClassInfo info = TClassBuilder<H>("TvltPEOptionalHeader", &TPersistent::StaticClassInfo())
                                     .Int("Magic", &H::Magic)
                                     .Object("LinkerVersion", &H::LinkerVersion)
                                     .Int("AddressOfEntryPoint", &H::AddressOfEntryPoint)
                                     .Int("BaseOfCode", &H::BaseOfCode)
                                     .Int("BaseOfData", &H::BaseOfData)
                                     .Int("ImageBase", &H::ImageBase)
                                     .Int("SectionAlignment", &H::SectionAlignment)
                                     .Int("FileAlignment", &H::FileAlignment)
                                     .Int("Win32VersionValue", &H::Win32VersionValue)
                                     .Int("CheckSum", &H::CheckSum)
                                     .Int("SubSystem", &H::SubSystem)
                                     .Int("DllCharacteristics", &H::DllCharacteristics)
                                     .Int("LoaderFlags", &H::LoaderFlags)
                                     .Build();
  return info;
}

const TClassInfo& TvltPEDirectoryItem::StaticClassInfo() {
  using I = TvltPEDirectoryItem;
  // The parent is TCollectionItem's table because these items live in TvltPEDirectories. The two
  // percentages are doubles, so they go through Float.
  static const TClassInfo info = TClassBuilder<I>("TvltPEDirectoryItem", &TCollectionItem::StaticClassInfo())
                                     .Str("DirectoryName", &I::DirectoryName)
                                     .Int("VirtualAddress", &I::VirtualAddress)
                                     .Int("Size", &I::Size)
                                     .Float("PercentageOfDirectory", &I::PercentageOfDirectory)
                                     .Float("PercentageOfImage", &I::PercentageOfImage)
                                     .Build();
  return info;
}

const TClassInfo& TvltPESectionsItem::StaticClassInfo() {
  using I = TvltPESectionsItem;
  // Registered like the directory items. SectionName is the only string, and the last two values
  // are doubles registered through Float.
  static const TClassInfo info = TClassBuilder<I>("TvltPESectionsItem", &TCollectionItem::StaticClassInfo())
                                     .Str("SectionName", &I::SectionName)
                                     .Int("VirtualAddress", &I::VirtualAddress)
                                     .Int("PointerToRawData", &I::PointerToRawData)
                                     .Int("PointerToRelocations", &I::PointerToRelocations)
                                     .Int("PointerToLineNumbers", &I::PointerToLineNumbers)
                                     .Int("Characteristics", &I::Characteristics)
                                     .Float("PercentageOfSections", &I::PercentageOfSections)
                                     .Float("PercentageOfImage", &I::PercentageOfImage)
                                     .Build();
  return info;
}

const TClassInfo& TvltPEDirectories::StaticClassInfo() {
  // Adds no properties of its own. Only its name and its link to TCollection's table go into it.
  static const TClassInfo info =
      TClassBuilder<TvltPEDirectories>("TvltPEDirectories", &TCollection::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TvltPESections::StaticClassInfo() {
  // Like TvltPEDirectories, this table holds only the name and the link to TCollection's table.
  static const TClassInfo info =
      TClassBuilder<TvltPESections>("TvltPESections", &TCollection::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TvltAsFile::StaticClassInfo() {
  // TvltAsPEFile's table links here, so these two values are published for it without being
  // repeated there.
  static const TClassInfo info = TClassBuilder<TvltAsFile>("TvltAsFile", &TPersistent::StaticClassInfo())
                                     .Str("FileName", &TvltAsFile::FileName)
                                     .Int("Attributes", &TvltAsFile::Attributes)
                                     .Build();
  return info;
}

const TClassInfo& TvltAsPEFile::StaticClassInfo() {
  using F = TvltAsPEFile;
  // Because the parent is TvltAsFile's table, FileName and Attributes come through that link. The
  // three headers are nested objects, and Directories and Sections are owned collections.
  static const TClassInfo info = TClassBuilder<F>("TvltAsPEFile", &TvltAsFile::StaticClassInfo())
                                     .Int("Signature", &F::Signature)
                                     .Int("Characteristics", &F::Characteristics)
                                     .Object("DosHeader", &F::DosHeader)
                                     .Object("FileHeader", &F::FileHeader)
                                     .Object("OptionalHeader", &F::OptionalHeader)
                                     .Collection("Directories", &F::Directories)
                                     .Collection("Sections", &F::Sections)
                                     .Build();
  return info;
}

const TClassInfo& TvltResVersionAsObjLang::StaticClassInfo() {
  using V = TvltResVersionAsObjLang;
  // 0xFEEF04BD repeats the header's initializer for VersionSignature. The three version strings
  // are plain Str properties.
  static const TClassInfo info = TClassBuilder<V>("TvltResVersionAsObjLang", &TPersistent::StaticClassInfo())
                                     .Int("VersionSignature", &V::VersionSignature, 0xFEEF04BD)
                                     .Int("FileOS", &V::FileOS)
                                     .Int("FileType", &V::FileType)
                                     .Int("FileSubType", &V::FileSubType)
                                     .Int("VersionLangID", &V::VersionLangID)
                                     .Int("VersionLangCodePage", &V::VersionLangCodePage)
                                     .Str("FileVersion", &V::FileVersion)
                                     .Str("ProductVersion", &V::ProductVersion)
                                     .Str("FileDescription", &V::FileDescription)
                                     .Build();
  return info;
}

const TClassInfo& TvltFileInfo::StaticClassInfo() {
  // The one palette component here that holds a whole file description. AsPEFile and VersionInfo
  // are value members published through Object, so their own tables are reached through this one.
  static const TClassInfo info = TClassBuilder<TvltFileInfo>("TvltFileInfo", &TComponent::StaticClassInfo())
                                     .Str("FileName", &TvltFileInfo::FileName)
                                     .Str("PathToPEInfoLib", &TvltFileInfo::PathToPEInfoLib)
                                     .Object("AsPEFile", &TvltFileInfo::AsPEFile)
                                     .Object("VersionInfo", &TvltFileInfo::VersionInfo)
                                     .Build();
  return info;
}

const TClassInfo& TvltSchemeAnchor::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TvltSchemeAnchor>("TvltSchemeAnchor", &TComponent::StaticClassInfo())
          .Str("SchemeName", &TvltSchemeAnchor::SchemeName)
          .Build();
  return info;
}

const TClassInfo& TvltScheme::StaticClassInfo() {
  // BackColor's default 0xFFFFFF equals its initializer. ForeColor gets no default argument, and
  // Items is a TStringList published through Strings.
  static const TClassInfo info = TClassBuilder<TvltScheme>("TvltScheme", &TComponent::StaticClassInfo())
                                     .Str("SchemeName", &TvltScheme::SchemeName)
                                     .Int("BackColor", &TvltScheme::BackColor, 0xFFFFFF)
                                     .Int("ForeColor", &TvltScheme::ForeColor)
                                     .Strings("Items", &TvltScheme::Items)
                                     .Build();
  return info;
}

const TClassInfo& TvltControl::StaticClassInfo() {
  // The four geometry values pass std::nullopt, and Visible's default true equals its initializer.
  // TvltBevel, TvltColorButton, TvltEdit, TvltLabel and TvltScrollBox all link to this table.
  static const TClassInfo info = TClassBuilder<TvltControl>("TvltControl", &TComponent::StaticClassInfo())
                                     .Int("Left", &TvltControl::Left, std::nullopt)
                                     .Int("Top", &TvltControl::Top, std::nullopt)
                                     .Int("Width", &TvltControl::Width, std::nullopt)
                                     .Int("Height", &TvltControl::Height, std::nullopt)
                                     .Str("Hint", &TvltControl::Hint)
                                     .Bool("Visible", &TvltControl::Visible, true)
                                     .Build();
  return info;
}

const TClassInfo& TvltBevel::StaticClassInfo() {
  // Adds nothing beyond the TvltControl table it links to.
  static const TClassInfo info =
      TClassBuilder<TvltBevel>("TvltBevel", &TvltControl::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TvltColorButton::StaticClassInfo() {
  // Color's default 0xC0C0C0 equals the field's initializer.
  static const TClassInfo info =
      TClassBuilder<TvltColorButton>("TvltColorButton", &TvltControl::StaticClassInfo())
          .Str("Caption", &TvltColorButton::Caption)
          .Int("Color", &TvltColorButton::Color, 0xC0C0C0)
          .Build();
  return info;
}

const TClassInfo& TvltEdit::StaticClassInfo() {
  // MaxLength passes no default argument, though its field starts at 0.
  static const TClassInfo info = TClassBuilder<TvltEdit>("TvltEdit", &TvltControl::StaticClassInfo())
                                     .Int("MaxLength", &TvltEdit::MaxLength)
                                     .Str("Text", &TvltEdit::Text)
                                     .Build();
  return info;
}

const TClassInfo& TvltLabel::StaticClassInfo() {
  // Font is a nested TFont published through Object. ParentColor and ParentFont default to true,
  // as their initializers do.
  static const TClassInfo info = TClassBuilder<TvltLabel>("TvltLabel", &TvltControl::StaticClassInfo())
                                     .Str("Caption", &TvltLabel::Caption)
                                     .Int("Color", &TvltLabel::Color)
                                     .Object("Font", &TvltLabel::Font)
                                     .Bool("ParentColor", &TvltLabel::ParentColor, true)
                                     .Bool("ParentFont", &TvltLabel::ParentFont, true)
                                     .Build();
  return info;
}

const TClassInfo& TvltGlassLabel::StaticClassInfo() {
  // Linked to TvltLabel's table, so it keeps the label's Font and Parent flags and adds
  // GlassColor, whose default equals its initializer.
  static const TClassInfo info =
      TClassBuilder<TvltGlassLabel>("TvltGlassLabel", &TvltLabel::StaticClassInfo())
          .Int("GlassColor", &TvltGlassLabel::GlassColor, 0xFFFFFF)
          .Build();
  return info;
}

const TClassInfo& TvltImageList::StaticClassInfo() {
  // Both defaults of 16 equal the header's initializers. Height is registered before Width here,
  // the reverse of the header's order.
  static const TClassInfo info =
      TClassBuilder<TvltImageList>("TvltImageList", &TComponent::StaticClassInfo())
          .Int("Height", &TvltImageList::Height, 16)
          .Int("Width", &TvltImageList::Width, 16)
          .Build();
  return info;
}

const TClassInfo& TvltScrollBox::StaticClassInfo() {
  // Like TvltBevel, this table adds no properties of its own.
  static const TClassInfo info =
      TClassBuilder<TvltScrollBox>("TvltScrollBox", &TvltControl::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TfrmCustomDirectivesBase::StaticClassInfo() {
  using F = TfrmCustomDirectivesBase;
  // The class derives from TComponent rather than TvltControl, so it registers its own geometry,
  // with std::nullopt as TvltControl does. It has no Visible or Hint, and adds Caption.
  static const TClassInfo info = TClassBuilder<F>("TfrmCustomDirectivesBase", &TComponent::StaticClassInfo())
                                     .Int("Left", &F::Left, std::nullopt)
                                     .Int("Top", &F::Top, std::nullopt)
                                     .Int("Width", &F::Width, std::nullopt)
                                     .Int("Height", &F::Height, std::nullopt)
                                     .Str("Caption", &F::Caption)
                                     .Build();
  return info;
}

}  // namespace kst::wdg
