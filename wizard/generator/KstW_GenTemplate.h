// A stored template as a generation run without windows reads it: the sections of the
// nine description steps as Name=Value lines, changed key by key from the command line,
// checked step by step with the pages' own checks, and turned into the run's answers.
#pragma once

#include <string>
#include <vector>

#include "KstStrings.h"
#include "KstW_Generator.h"
#include "KstW_Okay.h"

namespace kst {

class TvltPageSupport;
struct TvltPluginInfo;

// The names of the description steps, numbered from 1, as Template.ini names its sections.
inline constexpr int GenStepCount = 9;
extern const char* const GenStepNames[GenStepCount + 1];

struct TGenSections {
  TStringList Values[GenStepCount + 1];  // [1] Declaration ... [9] Output
  // Reads every step's section of a Template.ini text.
  static TGenSections FromText(const std::string& IniText);
};

// The keys a step's section knows (those the step writes, and for the command and class
// lists their per-item keys as they stand in Values).
std::vector<std::string> KnownKeys(int Step, const TStringList& Values);

// Applies "Section.Key=Value" (the section as Template.ini spells it, any letter case; the
// key as the page writes it). False with the reason in Error: a malformed assignment, an
// unknown section, or a key that the page does not know (its keys listed).
bool ApplySet(TGenSections& Sections, const std::string& Assignment, std::string& Error);

// What the model offers a run, for the steps a model may lock.
struct TGenModelInfo {
  const TvltPageSupport* Support = nullptr;     // null: everything supported
  const TvltPluginInfo* PluginInfo = nullptr;   // the model plugin's own commands, may be null
  std::string ClassesDir;                       // the system class catalog, with "/"
  TExpandPath Expand;  // the catalog's expansion of folder variables; empty: the engine's
};

// The run's answers from the sections: every step read through its step data and checked
// in step order with its page's own check, so that a window and a command line read and
// refuse alike. False at the first refusal, with the step's number in FailedStep and its
// advice. What a page would leave out while reading (a custom class whose system class is
// not installed, a command bitmap that cannot be loaded) is left out here too, with a line
// in Notes (when given) saying what and why.
bool FieldsFromSections(TGenSections& Sections, const TGenModelInfo& Model, TGenFields& Fields,
                        int& FailedStep, std::string& Advice, std::vector<std::string>* Notes = nullptr);

}  // namespace kst
