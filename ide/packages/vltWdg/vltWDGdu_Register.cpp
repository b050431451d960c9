/*
 * Registers the widget set's design-time side with the IDE. Register_Wdg_Components puts eleven
 * classes on the "Veltrano Wdg" page and registers the directives form base class as a custom
 * module. Register_Wdg_Property_Editors expands a table into one registration per property name.
 * Each row names a class, a property type, an editor and one or more properties. It then adds the
 * string-list editor and hides properties by registering them without an editor.
 */
#include "vltWDGdu_Register.h"

#include "KstIdeRegistry.h"
#include "KstPropEditors.h"
#include "KstWizModel.h"
#include "WdgPropEditors.h"
#include "vltWdg_Classes.h"

namespace kst::ide {

using namespace kst::wdg;

void Register_Wdg_Components() {
  RegisterComponents("Veltrano Wdg",
                     {&TvltFileInfo::StaticClassInfo(), &TvltWizModel::StaticClassInfo(),
                      &TvltSchemeAnchor::StaticClassInfo(), &TvltScheme::StaticClassInfo(),
                      &TvltBevel::StaticClassInfo(), &TvltColorButton::StaticClassInfo(),
                      &TvltEdit::StaticClassInfo(), &TvltLabel::StaticClassInfo(),
                      &TvltGlassLabel::StaticClassInfo(), &TvltImageList::StaticClassInfo(),
                      &TvltScrollBox::StaticClassInfo()});
  // Registered as a module of kind TCustomModule, as the engine package does for its manager and
  // plugin classes.
  RegisterCustomModule(wdg::TfrmCustomDirectivesBase::StaticClassInfo(), "TCustomModule");
}

void Register_Wdg_Property_Editors() {
  // One row stands for one editor on several properties of the same class and type; Create is the
  // factory passed on unchanged.
  struct TRow {
    const TClassInfo* Class;
    const char* Type;
    std::vector<const char*> Names;
    const char* Editor;
    TPropertyEditorFactory Create;
  };
  // The hexadecimal and float factories are made once and shared by many rows; the rarer editors
  // get theirs inline.
  const auto hexa = EditorOf<TPropEditorHexa>();
  const auto flt = EditorOf<TPropEditorFloat>();
  const TClassInfo* ver = &TvltResVersionAsObjLang::StaticClassInfo();
  const TClassInfo* dir = &TvltPEDirectoryItem::StaticClassInfo();
  const TClassInfo* sec = &TvltPESectionsItem::StaticClassInfo();
  const TClassInfo* dos = &TvltPEDosHeader::StaticClassInfo();
  const TClassInfo* opt = &TvltPEOptionalHeader::StaticClassInfo();
  // The same name can come up for several classes, each in its own row: Characteristics is
  // Cardinal on the sections item and the PE file but Word on the file header, and Magic gets a
  // different editor on the DOS and optional headers.
  const std::vector<TRow> rows = {
      {ver, "Cardinal", {"FileOS"}, "TPropEditorPEVerFileOS", EditorOf<TPropEditorPEVerFileOS>()},
      {ver, "Cardinal", {"FileType"}, "TPropEditorPEVerFileType", EditorOf<TPropEditorPEVerFileType>()},
      {ver, "Cardinal", {"FileSubType"}, "TPropEditorPEVerFileSubType", EditorOf<TPropEditorPEVerFileSubType>()},
      {ver, "Cardinal", {"VersionSignature"}, "TPropEditorHexa", hexa},
      {ver, "Word", {"VersionLangCodePage", "VersionLangID"}, "TPropEditorHexa", hexa},
      {dir, "Cardinal", {"VirtualAddress"}, "TPropEditorHexa", hexa},
      {dir, "Double", {"PercentageOfDirectory", "PercentageOfImage"}, "TPropEditorFloat", flt},
      {sec, "Cardinal",
       {"Characteristics", "PointerToRawData", "PointerToLineNumbers", "PointerToRelocations", "VirtualAddress"},
       "TPropEditorHexa", hexa},
      {sec, "Double", {"PercentageOfSections", "PercentageOfImage"}, "TPropEditorFloat", flt},
      {&TvltPEMajMinVersion::StaticClassInfo(), "Word", {"MajorVersion", "MinorVersion"}, "TPropEditorHexa", hexa},
      {&TvltAsFile::StaticClassInfo(), "Integer", {"Attributes"}, "TPropEditorHexa", hexa},
      {&TvltAsPEFile::StaticClassInfo(), "Cardinal", {"Characteristics"}, "TPropEditorHexa", hexa},
      {&TvltAsPEFile::StaticClassInfo(), "Cardinal", {"Signature"}, "TPropEditorPESignature",
       EditorOf<TPropEditorPESignature>()},
      {dos, "Word",
       {"CheckSum", "FileAddressOfRelocationTable", "FileAddressOfNewExeHeader", "InitialCodeSegment",
        "InitialInstructionPointer", "InitialStackSegment", "InitialStackPointer", "OEMId", "OEMInfo"},
       "TPropEditorHexa", hexa},
      {dos, "Word", {"Magic"}, "TPropEditorPESignature", EditorOf<TPropEditorPESignature>()},
      {dos, "Word",
       {"ReservedWordA0", "ReservedWordA1", "ReservedWordA2", "ReservedWordA3", "ReservedWordB0",
        "ReservedWordB1", "ReservedWordB2", "ReservedWordB3", "ReservedWordB4", "ReservedWordB5",
        "ReservedWordB6", "ReservedWordB7", "ReservedWordB8", "ReservedWordB9"},
       "TPropEditorHexa", hexa},
      {&TvltPEFileHeader::StaticClassInfo(), "Word", {"Characteristics"}, "TPropEditorHexa", hexa},
      {&TvltPEFileHeader::StaticClassInfo(), "Word", {"Machine"}, "TPropEditorPEMachine",
       EditorOf<TPropEditorPEMachine>()},
      {&TvltPEFileHeader::StaticClassInfo(), "Cardinal", {"TimeDateStamp"}, "TPropEditorHexa", hexa},
      {opt, "Cardinal",
       {"AddressOfEntryPoint", "BaseOfCode", "BaseOfData", "CheckSum", "FileAlignment", "ImageBase",
        "LoaderFlags", "SectionAlignment", "Win32VersionValue"},
       "TPropEditorHexa", hexa},
      {opt, "Word", {"DllCharacteristics"}, "TPropEditorHexa", hexa},
      {opt, "Word", {"Magic"}, "TPropEditorPEMagic", EditorOf<TPropEditorPEMagic>()},
      {opt, "Word", {"SubSystem"}, "TPropEditorPESubSystem", EditorOf<TPropEditorPESubSystem>()},
  };
  // Each name in a row becomes one registration: the sections row with five names gives five, and
  // the reserved-words row of the DOS header gives fourteen.
  for (const TRow& r : rows)
    for (const char* name : r.Names) RegisterPropertyEditor(r.Type, r.Class, name, r.Editor, r.Create);
  // Registered with no class and no property name, unlike the rows above.
  RegisterPropertyEditor("TStrings", nullptr, "", "TPropEditorStrings", EditorOf<TPropEditorStrings>());

  // Hidden: registered without an editor.
  for (const TClassInfo* c : {&TvltFileInfo::StaticClassInfo(), &TvltScheme::StaticClassInfo(),
                              &TvltSchemeAnchor::StaticClassInfo()})
    RegisterPropertyEditor("Integer", c, "Tag", "", nullptr);
  // The glass label's Font, Color, ParentFont and ParentColor are hidden the same way as Tag, with
  // an empty editor name and a null factory.
  const TClassInfo* glass = &TvltGlassLabel::StaticClassInfo();
  RegisterPropertyEditor("TFont", glass, "Font", "", nullptr);
  RegisterPropertyEditor("Integer", glass, "Color", "", nullptr);
  RegisterPropertyEditor("Boolean", glass, "ParentFont", "", nullptr);
  RegisterPropertyEditor("Boolean", glass, "ParentColor", "", nullptr);
}

}  // namespace kst::ide
