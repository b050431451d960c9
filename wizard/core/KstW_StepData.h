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

#include "KstStrings.h"

namespace kst {

struct TvltPluginInfo;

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

// ---- helpers ------------------------------------------------------------------------------

// Lines of a CR LF text as a list, a trailing line break starting no further line.
std::vector<std::string> TextLines(std::string_view Text);
// Lines joined by CR LF, without a break after the last.
std::string JoinLines(const std::vector<std::string>& Lines);

}  // namespace kst
