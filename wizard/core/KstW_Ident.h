// The identifier rules of the wizard: every name the developer types that ends up as an
// Object Pascal identifier in the generated project (the radix, command and parameter
// names, custom class names, output names) passes them. A name passes when it is a valid
// Pascal identifier, is not a reserved word and is not one of the class names the engine
// and the generated plugin already declare. Both lists compare whole names ignoring case:
// "Andy" passes although it begins with "and".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kst {

// At least one character; an ASCII letter or "_" first; then ASCII letters, digits or "_".
bool IsValidIdent(std::string_view Name);
// One of the 72 reserved words of the language ("begin", "XOR", "published" ...).
bool IsReservedWord(std::string_view Name);
// One of the 15 class names that a generated plugin cannot declare again ("TObject",
// "TvltKst", "TExtraInfo" ...).
bool IsReservedIdent(std::string_view Name);

// The lists themselves, lower-cased, in alphabetical order.
const std::vector<std::string>& ReservedWords();
const std::vector<std::string>& ReservedIdents();

// The three rules in the order the pages check them.
enum class TIdentVerdict { Ok, Invalid, ReservedWord, ReservedIdent };
TIdentVerdict CheckIdent(std::string_view Name);

}  // namespace kst
