// Text helpers with the behaviour that the tool set's file formats and algorithms are
// written in: byte strings (never re-encoded), ASCII-only case rules, blank trimming,
// Format patterns, integer conversion, and a string list with Name=Value access.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kst {

// ---- case and trimming -----------------------------------------------------------------

char UpCase(char c);
char LoCase(char c);
std::string UpperCase(std::string_view s);   // ASCII letters only; other bytes unchanged
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive equality
bool StartsText(std::string_view prefix, std::string_view s);  // case-insensitive prefix
bool EndsText(std::string_view suffix, std::string_view s);
// Byte-wise comparison after upper-casing ASCII letters: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
// Case-insensitive collation used when lists are sorted: punctuation before digits before
// letters, letters compared without regard to case, hyphens and apostrophes weighed last
// (so "co-op" sorts beside "coop").
int AnsiCompareText(std::string_view a, std::string_view b);

// Trimming removes every character up to and including the blank (codes 0..32).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// 1-based position of sub in s at or after `from`, 0 when absent.
std::size_t Pos(std::string_view sub, std::string_view s, std::size_t from = 1);
// Replaces every occurrence (case-sensitive unless ignoreCase).
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                             bool ignoreCase = false);

// ---- numbers ---------------------------------------------------------------------------

std::string IntToStr(long long v);
std::string IntToHex(unsigned long long v, int digits);   // upper-case digits
// Reads a whole number as the platform does: leading blanks, optional sign, decimal or
// hexadecimal with "$" or "0x", nothing after the digits, within 32-bit range.
bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, long long& out);
int StrToIntDef(std::string_view s, int def);
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
int StrToInt(std::string_view s);  // throws EConvertError "'x' is not a valid integer value"

// While one of these lives, the C library's number conversions on this thread (printf's
// and strtod's decimal point) follow the "C" locale. Numbers in files and in the texts of
// the tool set always use "."; a Qt program takes the user's locale at start-up, where the
// decimal point may be ",", and "1.5" would otherwise read as 1.
class TCNumericScope {
 public:
  TCNumericScope();
  ~TCNumericScope();
  TCNumericScope(const TCNumericScope&) = delete;
  TCNumericScope& operator=(const TCNumericScope&) = delete;

 private:
  void* previous_;
};

// ---- Format ----------------------------------------------------------------------------

// One argument of Format: a whole number, a floating point number or a text.
using FmtArg = std::variant<long long, double, std::string>;
struct FormatArg {
  FmtArg v;
  FormatArg(int x) : v(static_cast<long long>(x)) {}
  FormatArg(unsigned x) : v(static_cast<long long>(x)) {}
  FormatArg(long x) : v(static_cast<long long>(x)) {}
  FormatArg(long long x) : v(x) {}
  FormatArg(unsigned long x) : v(static_cast<long long>(x)) {}
  FormatArg(unsigned long long x) : v(static_cast<long long>(x)) {}
  FormatArg(double x) : v(x) {}
  FormatArg(const char* s) : v(std::string(s)) {}
  FormatArg(std::string s) : v(std::move(s)) {}
  FormatArg(std::string_view s) : v(std::string(s)) {}
};
// The classic Format: "%" [index ":"] ["-"] [width] ["." precision] type, where type is
// d, u, x, s, f, e, g, n or %; width and precision may be "*". %d with a precision pads
// with zeros ("%.3d" of 7 gives 007, of -7 gives -007); %x writes upper-case digits;
// f, e, g and n write "." as the decimal point, whatever the locale.
// A pattern that does not fit its arguments throws EConvertError.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);
std::string Format(std::string_view fmt, const std::vector<FormatArg>& args);

// ---- string list -----------------------------------------------------------------------

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// An ordered list of byte strings, each with an optional object pointer, as the
// platform's string list: its text puts CR LF after every line; Name=Value access looks
// names up ignoring case; an empty value removes the line.
class TStringList {
 public:
  struct Item {
    std::string s;
    void* obj = nullptr;
  };

  TStringList() = default;
  explicit TStringList(std::string_view text) { SetText(text); }
  TStringList(std::initializer_list<std::string> lines);

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::string& operator[](int i) const;
  std::string& operator[](int i);
  const std::string& Strings(int i) const { return (*this)[i]; }
  void Put(int i, std::string s);
  void* Objects(int i) const;
  void PutObject(int i, void* obj);

  int Add(std::string s) { return AddObject(std::move(s), nullptr); }
  int AddObject(std::string s, void* obj);
  void AddStrings(const TStringList& other);
  void Insert(int i, std::string s, void* obj = nullptr);
  void Delete(int i);
  void Exchange(int i, int j);
  void Move(int from, int to);
  void Clear() { items_.clear(); }
  void Assign(const TStringList& other) { items_ = other.items_; }

  // Index of a line equal to s (ignoring case unless CaseSensitive), or -1.
  int IndexOf(std::string_view s) const;
  int IndexOfObject(const void* obj) const;

  // Text: every line followed by CR LF. Setting accepts CR, LF or CR LF breaks; a break
  // at the very end does not start another line.
  std::string Text() const;
  void SetText(std::string_view text);
  // Lines joined by sep with no trailing separator.
  std::string Join(std::string_view sep) const;

  // Name=Value access.
  std::string Names(int i) const;           // text before the first '=' ("" without '=')
  std::string ValueFromIndex(int i) const;  // text after the first '='
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);  // empty value deletes
  bool HasName(std::string_view name) const { return IndexOfName(name) >= 0; }

  // Sorting with the list's comparison (AnsiCompareText unless CaseSensitive).
  void Sort();
  void CustomSort(int (*compare)(const TStringList&, int, int));
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  bool CaseSensitive = false;
  // In a sorted list: index of s, or where it would go (returns whether found).
  bool Find(std::string_view s, int& index) const;
  int CompareStrings(std::string_view a, std::string_view b) const;

  // Files: read as bytes, lines split as in SetText; written with CR LF after every line,
  // through a temporary file renamed over the target. Both throw std::runtime_error with
  // the file name and reason on failure.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

  std::vector<Item>::const_iterator begin() const { return items_.begin(); }
  std::vector<Item>::const_iterator end() const { return items_.end(); }
  std::vector<std::string> ToVector() const;

  bool operator==(const TStringList& o) const;

 private:
  void CheckIndex(int i) const;
  std::vector<Item> items_;
  bool sorted_ = false;
};

}  // namespace kst
