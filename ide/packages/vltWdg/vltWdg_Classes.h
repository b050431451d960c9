// The widget set's components as the IDE's designer knows them: their published values, so
// that forms holding them can be read, shown in the Object Inspector and written back. The
// widgets themselves (painting, reading files) belong to the widget set's run-time library;
// here are only the class tables the design-time package registers.
#pragma once

#include <cstdint>
#include <string>

#include "KstComponents.h"

namespace kst::wdg {

// A font nested by value in TvltLabel. KST_CLASS declares the StaticClassInfo that
// vltWdg_Classes.cpp defines for this class and for each class below.
class TFont : public TPersistent {
  KST_CLASS(TFont)
 public:
  std::string Name = "MS Sans Serif";
  // Size starts at 8, the same value TFont's table passes as Size's default.
  int Size = 8;
  int Color = 0;
  int Height = -11;
};

// ---- the executable file's headers ------------------------------------------------------------

class TvltPEMajMinVersion : public TPersistent {
  KST_CLASS(TvltPEMajMinVersion)
 public:
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
};

class TvltPEDosHeader : public TPersistent {
  KST_CLASS(TvltPEDosHeader)
 public:
  // This initializer and the default passed for Magic in the table are the same value.
  std::uint16_t Magic = 0x5A4D;
  std::uint16_t CheckSum = 0;
  std::uint16_t FileAddressOfRelocationTable = 0;
  std::uint16_t FileAddressOfNewExeHeader = 0;
  std::uint16_t InitialCodeSegment = 0;
  std::uint16_t InitialInstructionPointer = 0;
  std::uint16_t InitialStackSegment = 0;
  std::uint16_t InitialStackPointer = 0;
  std::uint16_t OEMId = 0;
  std::uint16_t OEMInfo = 0;
  // These arrays are published one element at a time by WordElement, with loop bounds that repeat
  // these sizes. Resizing an array means changing its loop in vltWdg_Classes.cpp too.
  std::uint16_t ReservedWordA[4] = {};
  std::uint16_t ReservedWordB[10] = {};
};

class TvltPEFileHeader : public TPersistent {
  KST_CLASS(TvltPEFileHeader)
 public:
  std::uint16_t Machine = 0;
  std::uint16_t NumberOfSections = 0;
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t Characteristics = 0;
};

class TvltPEOptionalHeader : public TPersistent {
  KST_CLASS(TvltPEOptionalHeader)
 public:
  std::uint16_t Magic = 0;
  // Held by value, so it lives as long as the header. The table publishes it through Object.
  TvltPEMajMinVersion LinkerVersion;
  std::uint32_t AddressOfEntryPoint = 0;
  std::uint32_t BaseOfCode = 0;
  std::uint32_t BaseOfData = 0;
  std::uint32_t ImageBase = 0;
  std::uint32_t SectionAlignment = 0;
  std::uint32_t FileAlignment = 0;
  std::uint32_t Win32VersionValue = 0;
  std::uint32_t CheckSum = 0;
  std::uint16_t SubSystem = 0;
  std::uint16_t DllCharacteristics = 0;
  std::uint32_t LoaderFlags = 0;
};

class TvltPEDirectoryItem : public TCollectionItem {
  KST_CLASS(TvltPEDirectoryItem)
 public:
  // Takes the collection the item belongs to and hands it to TCollectionItem.
  explicit TvltPEDirectoryItem(TCollection* c) : TCollectionItem(c) {}
  std::string DirectoryName;
  std::uint32_t VirtualAddress = 0;
  std::uint32_t Size = 0;
  // Both percentages are doubles, published through Float.
  double PercentageOfDirectory = 0;
  double PercentageOfImage = 0;
};

class TvltPESectionsItem : public TCollectionItem {
  KST_CLASS(TvltPESectionsItem)
 public:
  explicit TvltPESectionsItem(TCollection* c) : TCollectionItem(c) {}
  std::string SectionName;
  std::uint32_t VirtualAddress = 0;
  std::uint32_t PointerToRawData = 0;
  std::uint32_t PointerToRelocations = 0;
  std::uint32_t PointerToLineNumbers = 0;
  std::uint32_t Characteristics = 0;
  double PercentageOfSections = 0;
  double PercentageOfImage = 0;
};

// Holds TvltPEDirectoryItem entries. It inherits TOwnedCollection's constructor, which takes the
// owner; TvltAsPEFile passes itself as that owner.
class TvltPEDirectories : public TOwnedCollection<TvltPEDirectoryItem> {
  KST_CLASS(TvltPEDirectories)
 public:
  using TOwnedCollection::TOwnedCollection;
};

class TvltPESections : public TOwnedCollection<TvltPESectionsItem> {
  KST_CLASS(TvltPESections)
 public:
  using TOwnedCollection::TOwnedCollection;
};

class TvltAsFile : public TPersistent {
  KST_CLASS(TvltAsFile)
 public:
  std::string FileName;
  int Attributes = 0;
};

class TvltAsPEFile : public TvltAsFile {
  KST_CLASS(TvltAsPEFile)
 public:
  // Gives both collections this file object as their owner. Directories and Sections are
  // initialized after the members declared before them.
  TvltAsPEFile() : Directories(this), Sections(this) {}
  std::uint32_t Signature = 0;
  std::uint32_t Characteristics = 0;
  TvltPEDosHeader DosHeader;
  TvltPEFileHeader FileHeader;
  TvltPEOptionalHeader OptionalHeader;
  TvltPEDirectories Directories;
  TvltPESections Sections;
};

// The fixed part of a version resource and its object language.
class TvltResVersionAsObjLang : public TPersistent {
  KST_CLASS(TvltResVersionAsObjLang)
 public:
  // The table passes this same value as VersionSignature's default.
  std::uint32_t VersionSignature = 0xFEEF04BD;
  std::uint32_t FileOS = 0;
  std::uint32_t FileType = 0;
  std::uint32_t FileSubType = 0;
  std::uint16_t VersionLangID = 0;
  std::uint16_t VersionLangCodePage = 0;
  std::string FileVersion;
  std::string ProductVersion;
  std::string FileDescription;
};

// ---- components on the palette ------------------------------------------------------------------

class TvltFileInfo : public TComponent {
  KST_CLASS(TvltFileInfo)
 public:
  explicit TvltFileInfo(TComponent* AOwner) : TComponent(AOwner) {}
  std::string FileName;
  std::string PathToPEInfoLib;
  // Held by value, so both are created and destroyed with the component.
  TvltAsPEFile AsPEFile;
  TvltResVersionAsObjLang VersionInfo;
};

class TvltSchemeAnchor : public TComponent {
  KST_CLASS(TvltSchemeAnchor)
 public:
  explicit TvltSchemeAnchor(TComponent* AOwner) : TComponent(AOwner) {}
  std::string SchemeName;
};

class TvltScheme : public TComponent {
  KST_CLASS(TvltScheme)
 public:
  explicit TvltScheme(TComponent* AOwner) : TComponent(AOwner) {}
  std::string SchemeName;
  // BackColor starts at 0xFFFFFF, and the table passes the same value as its default.
  int BackColor = 0xFFFFFF;
  int ForeColor = 0;
  // A string list published through Strings rather than as a single value.
  TStringList Items;
};

// A visual control: position, size and visibility.
class TvltControl : public TComponent {
  KST_CLASS(TvltControl)
 public:
  explicit TvltControl(TComponent* AOwner) : TComponent(AOwner) {}
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  // Visible starts true, which is also its default in TvltControl's table.
  bool Visible = true;
  std::string Hint;
};

class TvltBevel : public TvltControl {
  KST_CLASS(TvltBevel)
 public:
  using TvltControl::TvltControl;
};

class TvltColorButton : public TvltControl {
  KST_CLASS(TvltColorButton)
 public:
  using TvltControl::TvltControl;
  std::string Caption;
  // The table passes this same color as Color's default.
  int Color = 0xC0C0C0;
};

class TvltEdit : public TvltControl {
  KST_CLASS(TvltEdit)
 public:
  using TvltControl::TvltControl;
  std::string Text;
  int MaxLength = 0;
};

class TvltLabel : public TvltControl {
  KST_CLASS(TvltLabel)
 public:
  using TvltControl::TvltControl;
  std::string Caption;
  // Held by value and published through Object. ParentFont and ParentColor start true, matching
  // their table defaults.
  TFont Font;
  int Color = 0;
  bool ParentFont = true;
  bool ParentColor = true;
};

// A label painted over a glass surface: its font and colours come from the glass.
class TvltGlassLabel : public TvltLabel {
  KST_CLASS(TvltGlassLabel)
 public:
  using TvltLabel::TvltLabel;
  // The table passes this same value as GlassColor's default.
  int GlassColor = 0xFFFFFF;
};

class TvltImageList : public TComponent {
  KST_CLASS(TvltImageList)
 public:
  explicit TvltImageList(TComponent* AOwner) : TComponent(AOwner) {}
  // Width and Height both start at 16, matching the defaults in the table.
  int Width = 16;
  int Height = 16;
};

class TvltScrollBox : public TvltControl {
  KST_CLASS(TvltScrollBox)
 public:
  using TvltControl::TvltControl;
};

// The base form of a model's custom-directives page, as a module the designer opens.
class TfrmCustomDirectivesBase : public TComponent {
  KST_CLASS(TfrmCustomDirectivesBase)
 public:
  explicit TfrmCustomDirectivesBase(TComponent* AOwner) : TComponent(AOwner) {}
  std::string Caption;
  // The geometry is declared here because this class derives from TComponent rather than
  // TvltControl.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

}  // namespace kst::wdg
