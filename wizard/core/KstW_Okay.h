// Whether a step's answers are acceptable, and if not why: the checks behind the pages'
// Okay, usable without any window so that every front end refuses with the same advice.
// Each returns true and clears Advice when the data is acceptable; otherwise it returns
// false with the advice text in Advice and, in Focus, the name of the control that holds
// the offending entry. A check that tidies an entry (trimming) leaves it tidied in Data,
// so far as the check got: the caller shows what it left.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "KstW_StepData.h"

namespace kst {

// The advice every check starts from: what stays when a check is interrupted.
inline constexpr const char* UndefinedAdvice = "Undefined Error";

// The radix must be a usable identifier whose class names are not taken; the extension
// must have identifier form. Both are trimmed.
bool Okay_Declaration(TDeclarationData& Data, std::string& Advice, std::string& Focus);
// Every authoring field is optional.
bool Okay_Authoring(const TAuthoringData& Data, std::string& Advice, std::string& Focus);
// MaxInstances must be a whole number of at least 0; a blank one becomes "0".
bool Okay_Behavior(TBehaviorData& Data, std::string& Advice, std::string& Focus);
// The list only ever holds normalised IDs; an ID listed twice (typed over another, or
// brought so by a template) would be answered twice by the generated plugin: refused.
bool Okay_Messages(const TMessagesData& Data, std::string& Advice, std::string& Focus);

// Command names must be usable identifiers; an ordinary command's event name too (a
// built-in command keeps the model's handler). Parameter names need identifier form only.
// Command and Param (when given) receive the positions of the refused command and
// parameter, -1 when none.
bool Okay_Commands(const TCommandsData& Data, std::string& Advice, std::string& Focus, int* Command = nullptr,
                   int* Param = nullptr);
// Every class name must be a usable identifier, and so must its class name ("T" + name).
// Index (when given) receives the position of the refused class, -1 when none.
bool Okay_CustomClasses(const TCustomClassesData& Data, std::string& Advice, std::string& Focus,
                        int* Index = nullptr);
// The general directives are always acceptable.
bool Okay_GeneralDirs(const TGeneralDirsData& Data, std::string& Advice, std::string& Focus);

// How a front end expands the folder variables of a path the developer typed.
using TExpandPath = std::function<std::string(std::string_view)>;

// The name of the file the output folder's write test writes and removes.
inline constexpr const char* OutputTestName = "Output_Test.txt";
// Writes a line into a new file in Folder, reads it back and removes the file. A file of
// the test's name that already exists is the developer's: it is never written or removed,
// the test then uses a name of its own. False with the reason in Problem.
bool OutputWriteTest(const std::string& Folder, std::string& Problem);

// The output folder must be given, exist and take a file; with a host application the
// host's name must be a usable identifier. Both are trimmed; the folder keeps its
// variables.
bool Okay_Output(TOutputData& Data, const TExpandPath& Expand, std::string& Advice, std::string& Focus);

}  // namespace kst
