// Whether a step's answers are acceptable, and if not why: the checks behind the pages'
// Okay, usable without any window so that every front end refuses with the same advice.
// Each returns true and clears Advice when the data is acceptable; otherwise it returns
// false with the advice text in Advice and, in Focus, the name of the control that holds
// the offending entry. A check that tidies an entry (trimming) leaves it tidied in Data,
// so far as the check got: the caller shows what it left.
#pragma once

#include <string>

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

}  // namespace kst
