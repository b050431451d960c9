/*
 * Decides whether a typed name may serve as an Object Pascal identifier. IsValidIdent checks the
 * name's form, and two sorted, lower-cased lists are searched for a whole-name match that ignores
 * case. CheckIdent applies the checks in a fixed order and reports the first one that fails, so a
 * name is looked up in the lists only once its form is valid.
 */
#include "KstW_Ident.h"

#include <algorithm>

#include "KstStrings.h"

namespace kst {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whole-entry lookup: a name matches an entry only when it equals it entirely, so a name
// that holds blanks can never match two entries at once.
bool InList(const std::vector<std::string>& list, std::string_view Name) {
  if (Name.empty()) return false;
  // binary_search needs the list sorted in the same lower-case form the name is turned into here;
  // an unsorted list would miss entries without any error.
  return std::binary_search(list.begin(), list.end(), LowerCase(Name));
}

}  // namespace

const std::vector<std::string>& ReservedWords() {
  // Nothing sorts this list, so its 72 entries are written already lower-cased and in alphabetical
  // order; a new word must go in at its place.
  static const std::vector<std::string> words = {
      "and",          "array",          "as",        "asm",          "at",        "automated",
      "begin",        "case",           "class",     "const",        "constructor", "destructor",
      "dispinterface", "div",           "do",        "downto",       "else",      "end",
      "except",       "exports",        "file",      "finalization", "finally",   "for",
      "function",     "goto",           "if",        "implementation", "in",      "inherited",
      "initialization", "inline",       "interface", "is",           "label",     "library",
      "mod",          "nil",            "not",       "object",       "of",        "on",
      "or",           "out",            "packed",    "private",      "procedure", "program",
      "property",     "protected",      "public",    "published",    "raise",     "record",
      "repeat",       "resourcestring", "set",       "shl",          "shr",       "string",
      "then",         "threadvar",      "to",        "try",          "type",      "unit",
      "until",        "uses",           "var",       "while",        "with",      "xor"};
  return words;
}

const std::vector<std::string>& ReservedIdents() {
  // Built once on first use: the mixed-case names are lowered and sorted here, so entries can be
  // added in any order and spelling.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v = {"TObject",      "TComponent", "TPersistent", "TForm",
                                  "TFrame",       "TDataModule", "TLog",       "TvltKst",
                                  "TvltKstMan",   "TMenuMerging", "TCommands", "TCommand",
                                  "TCommandParams", "TCommandParam", "TExtraInfo"};
    for (std::string& s : v) s = LowerCase(s);
    std::sort(v.begin(), v.end());
    return v;
  }();
  return names;
}

bool IsValidIdent(std::string_view Name) {
  if (Name.empty()) return false;
  if (!IsAsciiLetter(Name.front()) && Name.front() != '_') return false;
  // Only ASCII counts, so any byte of a multibyte character fails: "Café" is invalid.
  return std::all_of(Name.begin() + 1, Name.end(), [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsReservedWord(std::string_view Name) { return InList(ReservedWords(), Name); }

bool IsReservedIdent(std::string_view Name) { return InList(ReservedIdents(), Name); }

TIdentVerdict CheckIdent(std::string_view Name) {
  if (!IsValidIdent(Name)) return TIdentVerdict::Invalid;
  if (IsReservedWord(Name)) return TIdentVerdict::ReservedWord;
  if (IsReservedIdent(Name)) return TIdentVerdict::ReservedIdent;
  return TIdentVerdict::Ok;
}

}  // namespace kst
