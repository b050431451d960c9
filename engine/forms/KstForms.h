// Form files: the text form ("object Name: TClass ... end") and the binary form ("TPF0"),
// an object tree that both read into and write from, and the conversions between them.
//
// The binary form is the streamed form of a component tree: a signature, then one object
// (optional filer flags, class name, object name, properties, children). Every property
// value starts with a value-type byte (TValueType). Binary output is byte-identical to the
// original writer's: integers take the smallest width that holds them, strings of up to
// 255 bytes are short strings and longer ones long strings, strings holding a character
// above #127 written as #nnn are wide strings.
//
// The text form is laid out as the original writer lays it out (two spaces per nesting
// level, long strings broken into '+' lines of 64 characters, binary data in lines of 32
// bytes, CR LF line ends). The parser accepts what real files hold: CR LF, LF or CR, any
// case of keywords, #nnn codes, '' escapes and '+' continuations.
//
// All strings are bytes, never re-encoded; wide strings are UTF-16 code units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kst {

// ---- detection --------------------------------------------------------------------------

enum class TFormFormat { Text, Binary, Unknown };

// Text: starts, after blanks (and an optional UTF-8 byte order mark), with "object",
// "inherited" or "inline" in any case, followed by a blank. Binary: starts with "TPF0", or
// with a Windows resource header (FF 0A 00, name, flags, size) in front of "TPF0".
TFormFormat DetectFormFormat(std::string_view bytes);

// ---- values -----------------------------------------------------------------------------

// The value kinds of the binary form; the numbers are the bytes in the stream.
enum class TValueType : std::uint8_t {
  vaNull = 0,        // written "Null" in text (a null variant); also ends lists in the stream
  vaList = 1,        // ( value value ... )
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,    // 80-bit floating point, kept bit-exact
  vaString = 6,      // short string, up to 255 bytes
  vaIdent = 7,       // identifier (enumeration value, event handler, component reference)
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,     // { hex bytes }
  vaSet = 11,        // [a, b]
  vaLString = 12,    // long string, more than 255 bytes
  vaNil = 13,
  vaCollection = 14, // < item ... end >
  vaSingle = 15,     // 32-bit float, text suffix "s"
  vaCurrency = 16,   // 64-bit integer in units of 1/10000, text suffix "c"
  vaDate = 17,       // 64-bit float (days since 1899-12-30), text suffix "d"
  vaWString = 18,    // UTF-16 wide string
  vaInt64 = 19,
  vaUTF8String = 20, // UTF-8 string
};
const char* ValueTypeName(TValueType t);  // "vaInt8", ...

// An 80-bit extended value, stored as its ten little-endian bytes so that no value (not
// even one this machine cannot compute with) changes on its way through.
struct TExtended80 {
  std::array<std::uint8_t, 10> Bytes{};
  static TExtended80 FromLongDouble(long double v);
  long double ToLongDouble() const;
  friend bool operator==(const TExtended80&, const TExtended80&) = default;
};

struct TFormProperty;
struct TFormCollectionItem;

struct TFormValue {
  TValueType Type = TValueType::vaNull;
  std::int64_t Int = 0;       // vaInt8/16/32/64; vaCurrency (raw, value * 10000)
  TExtended80 Ext;            // vaExtended
  float Single = 0;           // vaSingle
  double Double = 0;          // vaDate
  std::string Str;            // vaString, vaLString, vaUTF8String (bytes), vaIdent, vaBinary
  std::u16string WStr;        // vaWString
  std::vector<std::string> Set;            // vaSet: element names
  std::vector<TFormValue> List;            // vaList
  std::vector<TFormCollectionItem> Items;  // vaCollection

  // Builders. Integer() picks the smallest width, String() a short or long string by
  // length, as the original writer does; the typed ones force a kind.
  static TFormValue Integer(std::int64_t v);
  static TFormValue IntegerOf(TValueType width, std::int64_t v);  // vaInt8..vaInt64
  static TFormValue Extended(long double v);
  static TFormValue ExtendedBits(const TExtended80& bits);
  static TFormValue SingleValue(float v);
  static TFormValue CurrencyRaw(std::int64_t unitsOf10000);
  static TFormValue Currency(double v);  // rounded to 1/10000
  static TFormValue Date(double v);
  static TFormValue String(std::string bytes);
  static TFormValue WideString(std::u16string units);
  static TFormValue Utf8String(std::string utf8);
  static TFormValue Ident(std::string name);
  static TFormValue Boolean(bool v);
  static TFormValue Nil();
  static TFormValue Null();
  static TFormValue SetOf(std::vector<std::string> elements);
  static TFormValue ListOf(std::vector<TFormValue> values);
  static TFormValue Strings(const std::vector<std::string>& lines);  // a string list
  static TFormValue Collection(std::vector<TFormCollectionItem> items);
  static TFormValue Binary(std::string bytes);

  bool IsInteger() const;   // any integer width
  bool IsString() const;    // short, long, wide or UTF-8 string
  bool IsFloat() const;     // extended, single, currency, date
  // The string as bytes: short/long strings as they are, UTF-8 strings as UTF-8, wide
  // strings with characters up to 255 as single bytes (others become '?').
  std::string AsString() const;
  long double AsFloat() const;  // any number; currency as its value (raw / 10000)
  // A list of strings (a string list) as lines; false when this is not one.
  bool AsStrings(std::vector<std::string>& lines) const;

  friend bool operator==(const TFormValue&, const TFormValue&);
};

struct TFormProperty {
  std::string Name;  // qualified: "Font.Style", "ExtraInfo.StrPairs.Strings"
  TFormValue Value;
  friend bool operator==(const TFormProperty&, const TFormProperty&) = default;
};

struct TFormCollectionItem {
  std::optional<TFormValue> Order;  // "item [n]": an integer value, or none
  std::vector<TFormProperty> Properties;
  const TFormProperty* FindProperty(std::string_view name) const;  // ignoring case
  friend bool operator==(const TFormCollectionItem&, const TFormCollectionItem&) = default;
};

// ---- objects ----------------------------------------------------------------------------

enum class TFormObjectKind { Object, Inherited, Inline };

struct TFormObject {
  TFormObjectKind Kind = TFormObjectKind::Object;
  std::string Name;       // may be empty
  std::string ClassName;
  std::optional<TFormValue> ChildPos;  // "object Name: TClass [n]": an integer value
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;

  // Lookups ignore case, as the platform's property and component names do.
  const TFormProperty* FindProperty(std::string_view name) const;
  TFormProperty* FindProperty(std::string_view name);
  const TFormObject* FindChild(std::string_view name) const;  // direct children only
  // Sets a property, replacing the value of an existing one or appending a new one.
  TFormProperty& SetProperty(std::string_view name, TFormValue value);

  friend bool operator==(const TFormObject&, const TFormObject&) = default;
};

// The Windows 16-bit resource header that binary form files may carry in front of
// "TPF0": FF, type 10 (RCDATA) as a word, the resource name (upper-case class name) as a
// zero-terminated string, memory flags, data size.
struct TFormResourceHeader {
  std::string Name;
  std::uint16_t Flags = 0x1030;  // moveable, pure, discardable
  // The size of the form that a header read from a file declares; WriteFormResource writes
  // the real size whatever this holds.
  std::uint32_t DataSize = 0;
};

// ---- reading and writing ----------------------------------------------------------------

// Where a form failed to read. Text: 1-based line and column; binary: byte offset from the
// start of the given bytes (the resource header included).
struct TFormError {
  std::string Message;
  int Line = 0;
  int Column = 0;
  std::int64_t Offset = -1;
  // "line 3, column 7: Expected '='" / "offset 128: String runs past the end of the data"
  std::string ToString() const;
};

// Nesting of objects, lists and collections is bounded so that hostile input cannot blow
// the stack; real forms stay far below this.
constexpr int kMaxFormNesting = 512;

bool ParseFormText(std::string_view text, TFormObject& root, TFormError& error);
// Writes the text form, CR LF line ends, ending with "end" and CR LF.
std::string WriteFormText(const TFormObject& root);

// Reads a binary form, with or without the resource header (returned in *header when
// present; *hasHeader tells which). Bytes after the form are not looked at. A form whose
// names or values the text form could not hold (a name that is not an identifier, an
// infinite number) is refused, so that what reads also converts to text and back.
bool ReadFormBinary(std::string_view bytes, TFormObject& root, TFormError& error,
                    TFormResourceHeader* header = nullptr, bool* hasHeader = nullptr);
// The same, for a whole file: the form must fill the bytes exactly. Bytes after the root
// object are an error naming their offset; with a resource header, the size it declares
// decides where the form ends, and a form that ends elsewhere is an error as well.
bool ReadFormBinaryExact(std::string_view bytes, TFormObject& root, TFormError& error,
                         TFormResourceHeader* header = nullptr, bool* hasHeader = nullptr);
// "TPF0" and the object.
std::string WriteFormBinary(const TFormObject& root);
// The resource header (name defaults to the upper-cased class name of root) and the form.
std::string WriteFormResource(const TFormObject& root, const TFormResourceHeader* header = nullptr);

// Reads either form, telling which it was.
bool ReadForm(std::string_view bytes, TFormObject& root, TFormError& error,
              TFormFormat* format = nullptr);

// The conversions of the original streaming system. Errors are TFormError::ToString().
bool ObjectTextToBinary(std::string_view text, std::string& binary, std::string& error);
// Accepts the resource header in front of the binary form.
bool ObjectBinaryToText(std::string_view binary, std::string& text, std::string& error);
// Text to binary with the resource header in front, as binary form files are stored.
bool ObjectTextToResource(std::string_view text, std::string& binary, std::string& error);

// How a value is written in the text form ("12", "'abc'#13#10", "[a, b]", ...), as it
// follows "Name = " on a property line indented by 2 * nesting blanks (1 = a property of
// the root object). Multi-line values use CR LF.
std::string FormValueToText(const TFormValue& value, int nesting = 1);

}  // namespace kst
