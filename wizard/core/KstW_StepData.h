// The answers of the description steps as plain data, without any window: what a page
// shows, what its section of Template.ini holds and what generation reads. Each step has
// one struct with its defaults, ReadSection / WriteSection spelling every key of its
// section (in the order the section keeps them), and the defaults a model's own plugin
// gives (ModelDefaults). The pages copy their controls to and from these structs; a
// command-line front end fills them from a template alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KstFileInfo.h"
#include "KstStrings.h"

namespace kst {

// ---- step 1: Declaration ------------------------------------------------------------------

struct TDeclarationData {
  std::string Radix;   // the plugin's basic identifier, e.g. MyPlugin
  std::string BinExt;  // the compiled plugin's extension without the dot, e.g. kst
};

// The names the new project bears, derived from the radix and the extension as they stand
// (untrimmed). All empty when the radix is empty.
struct TDeclarationNames {
  std::string ClassName;   // "kst" + radix
  std::string TClassName;  // "T" + class name
  std::string UnitName;    // radix + "_Pin"
  std::string ProjName;    // radix + ".dpr"
  std::string BinName;     // radix + "." + extension; empty without an extension
  std::string Preview;     // the class declaration in four CR LF separated lines
};
TDeclarationNames DeriveNames(std::string_view Radix, std::string_view BinExt);

void ReadSection(const TStringList& Values, TDeclarationData& Data);
void WriteSection(const TDeclarationData& Data, TStringList& Values);
// From the model plugin's file name (path removed): the radix is the name without its
// extension, the extension the rest without its dot ("Sample.kst": Sample, kst).
void ModelDefaults(const TvltPluginInfo& Info, TDeclarationData& Data);

// ---- step 2: Authoring --------------------------------------------------------------------

struct TAuthoringData {
  std::string Author;
  std::string Copyright;
  std::string Version;
  std::string DeepName;
  std::string Description;  // lines joined by CR LF
};

void ReadSection(const TStringList& Values, TAuthoringData& Data);
void WriteSection(const TAuthoringData& Data, TStringList& Values);
void ModelDefaults(const TvltPluginInfo& Info, TAuthoringData& Data);

// ---- step 3: Behavior ---------------------------------------------------------------------

// The allocation kinds of the plugin's ExtraInfo, by number.
inline constexpr int AllocationCount = 4;
extern const char* const AllocationNames[AllocationCount];  // "paUndefined" ... "paMixed"

struct TBehaviorData {
  int Allocation = 0;        // 0 paUndefined, 1 paResident, 2 paTransient, 3 paMixed; -1 none
  std::string MaxInstances;  // as typed; 1 makes the plugin single-instance
  std::string StrPairs;      // Name=Value lines joined by CR LF
};

void ReadSection(const TStringList& Values, TBehaviorData& Data);
void WriteSection(const TBehaviorData& Data, TStringList& Values);
// The model plugin's allocation (when it is a known kind), string pairs and instance count.
void ModelDefaults(const TvltPluginInfo& Info, TBehaviorData& Data);

// The instance count a model allows: without multi-instance support the plugin is
// single-instance whatever was asked ("1"); with it, Given as it stands.
std::string LockedMaxInstances(bool SupportsMultiInstance, std::string_view Given);
// MaxInstances read as a number: the trimmed text, 0 when it is not a whole number.
int MaxInstancesValue(std::string_view Text);
// The indicator beside MaxInstances: " SingleInstance" for 1, else " MultiInstance".
std::string SingleMultiCaption(std::string_view Text);

// ---- step 4: Messages ---------------------------------------------------------------------

struct TMessagesData {
  bool Hexa = false;               // show the IDs in hexadecimal
  bool Ignore = false;             // the IDs also become the plugin's ExpectedMessages
  std::string Base;                // counting base of new IDs; fixes their digit width
  std::vector<std::string> List;   // the IDs in their display form, in list order
};

void ReadSection(const TStringList& Values, TMessagesData& Data);
void WriteSection(const TMessagesData& Data, TStringList& Values);
// The model plugin's expected messages; Ignore is set when there are any. Base and Hexa
// stay as they are.
void ModelDefaults(const TvltPluginInfo& Info, TMessagesData& Data);

// ---- step 5: Commands ---------------------------------------------------------------------

// One parameter of a command.
struct TPamEntry {
  std::string Name;
  int PamType = 0;             // a number of the parameter type table (KstW_PamTypes.h)
  bool PamIsReceiver = false;  // a pointer to a receiver of the sender's, of that type
};

// One command of the new plugin.
struct TCmdEntry {
  std::string Name;
  std::vector<TPamEntry> Params;  // in order
  TvltImage Bitmap;               // the bitmap file's bytes; empty Data when there is none
  std::string BitmapName;         // the bitmap's path as typed (folder variables unexpanded)
  std::string Event;              // the handler's name
  std::string Caption;
  std::string Hint;               // lines joined by CR LF
  bool NullInAll = false;         // "Allow Null in All Params"
  bool CheckPamType = false;
  bool CheckPamCount = false;
  bool BuiltIn = false;           // the model's own plugin implements the command
  std::string PredefinedEvent;    // the model's handler name when built-in, else empty
};

struct TCommandsData {
  std::vector<TCmdEntry> Commands;  // in list order
};

// Bitmaps are not loaded here (their paths hold folder variables): see KstW_CmdBitmap.h.
// The built-in marks are not stored; a parameter type outside the table reads as Integer,
// and a receiver mark on a type that cannot be a receiver is dropped.
void ReadSection(const TStringList& Values, TCommandsData& Data);
// Nothing at all without commands.
void WriteSection(const TCommandsData& Data, TStringList& Values);
// The model plugin's own commands, each marked built-in with the model's handler name.
void ModelDefaults(const TvltPluginInfo& Info, TCommandsData& Data);
// Marks Cmd built-in when the model plugin (Info, may be null) has a command at the same
// position whose handler name is Cmd's Event, exactly.
void DetectBuiltIn(const TvltPluginInfo* Info, int Index, TCmdEntry& Cmd);
// Prefix followed by the smallest whole number n >= 1 that no item (trimmed, ignoring
// case) spells: "Command1", "Param2", "class3".
std::string BuildNewName(std::string_view Prefix, const std::vector<std::string>& Items);

// ---- step 6: Custom Classes ---------------------------------------------------------------

// A system class: a folder of the installation's class catalog, described by the INI file
// INFO/[Class].ini inside it.
struct TSysClassEntry {
  std::string ClassName;  // the folder's name
  std::string Author;
  std::string Description;
  std::string BaseClass = "UNDEFINED";  // the class a custom class of it descends from
  std::string BaseUnit = "UNDEFINED";   // the unit declaring BaseClass
  bool HoldsPluginAlias = false;        // its objects hold an alias of the plugin
  std::string Prefix = "class";         // the start of the names proposed for new objects
  std::string Packages[4];              // package lists for the IDE versions 5, 6, 7 and 8
};

// One custom class: an object of a system class.
struct TCClsEntry {
  const TSysClassEntry* SysClass = nullptr;  // not owned
  std::string ObjName;                       // the object's name, trimmed
  std::string ClassName;                     // "T" + ObjName
  std::string UnitName;                      // radix + "_" + ObjName
  std::string Preview;                       // the class declaration, three CR LF separated lines
};
// Recomputes the three derived fields from ObjName and the Declaration's radix (all empty
// when ObjName is).
void Calc_Derived_Fields(TCClsEntry& Entry, std::string_view Radix);

struct TCustomClassesData {
  std::vector<TCClsEntry> Classes;  // in list order
};

// The catalog entry named Name, ignoring case, or null.
const TSysClassEntry* FindSysClass(const std::vector<TSysClassEntry>& Catalog, std::string_view Name);
// The classes of the section whose system class the catalog holds, in the section's order;
// the others are dropped.
void ReadSection(const TStringList& Values, const std::vector<TSysClassEntry>& Catalog,
                 std::string_view Radix, TCustomClassesData& Data);
// Nothing at all without classes.
void WriteSection(const TCustomClassesData& Data, TStringList& Values);
// Orders the classes by object name, ignoring case, as the page's list keeps them.
void SortClasses(std::vector<TCClsEntry>& Classes);

// ---- step 7: General Directives -----------------------------------------------------------

struct TGeneralDirsData {
  bool DualMode = false;         // a stand-alone executable a host can also load; else DLLMode
  bool SafeBlocks = false;       // generate safe blocks
  bool ExceptionsInSMR = false;  // add an exception's message to the method's result
  bool ZeeZee = false;           // code markers telling where an exception came from
};

void ReadSection(const TStringList& Values, TGeneralDirsData& Data);
void WriteSection(const TGeneralDirsData& Data, TStringList& Values);
// What the model supports: without dual mode the plugin is a DLLMode library, without safe
// blocks none of the three safe-block options is on.
void LimitToModel(bool SupportsDualMode, bool SupportsSafeBlocks, TGeneralDirsData& Data);
// The two options that depend on safe blocks are off while safe blocks are.
void FollowSafeBlocks(TGeneralDirsData& Data);

// ---- step 9: Output -----------------------------------------------------------------------

struct TOutputData {
  std::string Folder;    // the output folder as typed (folder variables unexpanded)
  std::string HostProj;  // the host project's name
  bool CreateHost = false;
};

void ReadSection(const TStringList& Values, TOutputData& Data);
void WriteSection(const TOutputData& Data, TStringList& Values);

// ---- helpers ------------------------------------------------------------------------------

// Lines of a CR LF text as a list, a trailing line break starting no further line.
std::vector<std::string> TextLines(std::string_view Text);
// Lines joined by CR LF, without a break after the last.
std::string JoinLines(const std::vector<std::string>& Lines);

}  // namespace kst
