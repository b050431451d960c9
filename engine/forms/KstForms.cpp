// Form values, object helpers, detection and the conversions built on the text and binary
// halves (KstFormText.cpp, KstFormBinary.cpp).
#include "KstForms.h"

#include <sys/mman.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "KstFormsInternal.h"
#include "KstStrings.h"

namespace kst {

// The ten-byte copies in TExtended80 assume the x87 extended layout, so the build stops here on
// targets where long double is a plain double or a 128-bit quad.
static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended type");

// ---- values -----------------------------------------------------------------------------

const char* ValueTypeName(TValueType t) {
  // Entry i names the TValueType whose numeric value is i, so this table's order must follow the
  // enumeration's values.
  static const char* const names[] = {
      "vaNull",   "vaList",  "vaInt8",   "vaInt16",   "vaInt32",      "vaExtended", "vaString",
      "vaIdent",  "vaFalse", "vaTrue",   "vaBinary",  "vaSet",        "vaLString",  "vaNil",
      "vaCollection", "vaSingle", "vaCurrency", "vaDate", "vaWString", "vaInt64", "vaUTF8String"};
  const auto i = static_cast<std::size_t>(t);
  // Values past the end of the table give "unknown" instead of reading beyond it.
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "unknown";
}

TExtended80 TExtended80::FromLongDouble(long double v) {
  TExtended80 e;
  // Only the ten meaningful bytes are kept; the padding that long double storage may carry (to 12
  // or 16 bytes) is dropped.
  std::memcpy(e.Bytes.data(), &v, 10);
  return e;
}

long double TExtended80::ToLongDouble() const {
  // Zeroing first leaves any padding bytes beyond the ten copied ones defined.
  long double v = 0;
  std::memcpy(&v, Bytes.data(), 10);
  return v;
}

TFormValue TFormValue::Integer(std::int64_t v) {
  // Picks the narrowest width that holds v: 100 gives vaInt8, 200 gives vaInt16, 40000 gives
  // vaInt32, 3000000000 stays vaInt64.
  TValueType t = TValueType::vaInt64;
  if (v >= -128 && v <= 127)
    t = TValueType::vaInt8;
  else if (v >= -32768 && v <= 32767)
    t = TValueType::vaInt16;
  else if (v >= INT32_MIN && v <= INT32_MAX)
    t = TValueType::vaInt32;
  return IntegerOf(t, v);
}

TFormValue TFormValue::IntegerOf(TValueType width, std::int64_t v) {
  TFormValue r;
  r.Type = width;
  // The value is cast down to the requested width without a range check, so IntegerOf(vaInt8, 300)
  // stores 44 on two's-complement targets; any width that is not Int8, Int16 or Int32 is stored as
  // vaInt64.
  switch (width) {
    case TValueType::vaInt8: r.Int = static_cast<std::int8_t>(v); break;
    case TValueType::vaInt16: r.Int = static_cast<std::int16_t>(v); break;
    case TValueType::vaInt32: r.Int = static_cast<std::int32_t>(v); break;
    default: r.Type = TValueType::vaInt64; r.Int = v; break;
  }
  return r;
}

TFormValue TFormValue::Extended(long double v) { return ExtendedBits(TExtended80::FromLongDouble(v)); }

TFormValue TFormValue::ExtendedBits(const TExtended80& bits) {
  TFormValue r;
  r.Type = TValueType::vaExtended;
  r.Ext = bits;
  return r;
}

TFormValue TFormValue::SingleValue(float v) {
  TFormValue r;
  r.Type = TValueType::vaSingle;
  r.Single = v;
  return r;
}

TFormValue TFormValue::CurrencyRaw(std::int64_t unitsOf10000) {
  TFormValue r;
  r.Type = TValueType::vaCurrency;
  r.Int = unitsOf10000;
  return r;
}

TFormValue TFormValue::Currency(double v) {
  // Scales to units of 1/10000 in long double and rounds with the current rounding mode (to
  // nearest by default): 1.23456 becomes 12345.6, stored as 12346.
  return CurrencyRaw(static_cast<std::int64_t>(std::nearbyint(static_cast<long double>(v) * 10000)));
}

TFormValue TFormValue::Date(double v) {
  TFormValue r;
  r.Type = TValueType::vaDate;
  r.Double = v;
  return r;
}

TFormValue TFormValue::String(std::string bytes) {
  TFormValue r;
  // The tag follows the byte length: 255 bytes stay vaString, 256 or more become vaLString.
  r.Type = bytes.size() > 255 ? TValueType::vaLString : TValueType::vaString;
  r.Str = std::move(bytes);
  return r;
}

TFormValue TFormValue::WideString(std::u16string units) {
  TFormValue r;
  r.Type = TValueType::vaWString;
  r.WStr = std::move(units);
  return r;
}

TFormValue TFormValue::Utf8String(std::string utf8) {
  TFormValue r;
  r.Type = TValueType::vaUTF8String;
  r.Str = std::move(utf8);
  return r;
}

TFormValue TFormValue::Ident(std::string name) {
  TFormValue r;
  r.Type = TValueType::vaIdent;
  r.Str = std::move(name);
  return r;
}

TFormValue TFormValue::Boolean(bool v) {
  TFormValue r;
  r.Type = v ? TValueType::vaTrue : TValueType::vaFalse;
  return r;
}

TFormValue TFormValue::Nil() {
  TFormValue r;
  r.Type = TValueType::vaNil;
  return r;
}

// Null is just a default-constructed value.
TFormValue TFormValue::Null() { return TFormValue{}; }

TFormValue TFormValue::SetOf(std::vector<std::string> elements) {
  TFormValue r;
  r.Type = TValueType::vaSet;
  r.Set = std::move(elements);
  return r;
}

TFormValue TFormValue::ListOf(std::vector<TFormValue> values) {
  TFormValue r;
  r.Type = TValueType::vaList;
  r.List = std::move(values);
  return r;
}

TFormValue TFormValue::Strings(const std::vector<std::string>& lines) {
  TFormValue r;
  r.Type = TValueType::vaList;
  r.List.reserve(lines.size());
  // Each line goes through String, so lines longer than 255 bytes become vaLString entries inside
  // the list.
  for (const auto& l : lines) r.List.push_back(String(l));
  return r;
}

TFormValue TFormValue::Collection(std::vector<TFormCollectionItem> items) {
  TFormValue r;
  r.Type = TValueType::vaCollection;
  r.Items = std::move(items);
  return r;
}

TFormValue TFormValue::Binary(std::string bytes) {
  TFormValue r;
  r.Type = TValueType::vaBinary;
  r.Str = std::move(bytes);
  return r;
}

bool TFormValue::IsInteger() const {
  return Type == TValueType::vaInt8 || Type == TValueType::vaInt16 ||
         Type == TValueType::vaInt32 || Type == TValueType::vaInt64;
}

bool TFormValue::IsString() const {
  return Type == TValueType::vaString || Type == TValueType::vaLString ||
         Type == TValueType::vaWString || Type == TValueType::vaUTF8String;
}

bool TFormValue::IsFloat() const {
  return Type == TValueType::vaExtended || Type == TValueType::vaSingle ||
         Type == TValueType::vaCurrency || Type == TValueType::vaDate;
}

std::string TFormValue::AsString() const {
  if (Type == TValueType::vaWString) {
    std::string s;
    s.reserve(WStr.size());
    for (char16_t c : WStr) s.push_back(c < 256 ? static_cast<char>(c) : '?');
    return s;
  }
  // Every other type returns Str as stored, which covers Ident, UTF-8 and Binary values too.
  return Str;
}

long double TFormValue::AsFloat() const {
  // Currency is unscaled by 10000 (12346 becomes 1.2346); integer types and any other type fall to
  // the default and convert Int.
  switch (Type) {
    case TValueType::vaExtended: return Ext.ToLongDouble();
    case TValueType::vaSingle: return Single;
    case TValueType::vaDate: return Double;
    case TValueType::vaCurrency: return static_cast<long double>(Int) / 10000;
    default: return static_cast<long double>(Int);
  }
}

bool TFormValue::AsStrings(std::vector<std::string>& lines) const {
  if (Type != TValueType::vaList) return false;
  // The result is built in a local so that a list holding any non-string leaves lines untouched;
  // an empty list succeeds and clears lines.
  std::vector<std::string> out;
  out.reserve(List.size());
  for (const auto& v : List) {
    if (!v.IsString()) return false;
    out.push_back(v.AsString());
  }
  lines = std::move(out);
  return true;
}

bool operator==(const TFormValue& a, const TFormValue& b) {
  // Types must match exactly, so vaInt8 5 and vaInt16 5 compare unequal.
  if (a.Type != b.Type) return false;
  switch (a.Type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
    case TValueType::vaCurrency: return a.Int == b.Int;
    case TValueType::vaExtended: return a.Ext == b.Ext;
    // Single and Date compare bit patterns, so a NaN equals an identical NaN while 0.0 and -0.0
    // differ.
    case TValueType::vaSingle: return std::memcmp(&a.Single, &b.Single, sizeof(float)) == 0;
    case TValueType::vaDate: return std::memcmp(&a.Double, &b.Double, sizeof(double)) == 0;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
    case TValueType::vaIdent:
    case TValueType::vaBinary: return a.Str == b.Str;
    case TValueType::vaWString: return a.WStr == b.WStr;
    case TValueType::vaSet: return a.Set == b.Set;
    case TValueType::vaList: return a.List == b.List;
    case TValueType::vaCollection: return a.Items == b.Items;
    // Null, Nil, False and True carry no payload, so equal tags are enough.
    default: return true;
  }
}

const TFormProperty* TFormCollectionItem::FindProperty(std::string_view name) const {
  // Only the first property that SameText matches is returned; later duplicates are never found
  // through this lookup.
  for (const auto& p : Properties)
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

// ---- objects ----------------------------------------------------------------------------

const TFormProperty* TFormObject::FindProperty(std::string_view name) const {
  for (const auto& p : Properties)
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

// Non-const twin of the lookup above, used by SetProperty to overwrite in place.
TFormProperty* TFormObject::FindProperty(std::string_view name) {
  for (auto& p : Properties)
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const TFormObject* TFormObject::FindChild(std::string_view name) const {
  for (const auto& c : Children)
    if (SameText(c.Name, name)) return &c;
  return nullptr;
}

TFormProperty& TFormObject::SetProperty(std::string_view name, TFormValue value) {
  // An existing property keeps its position and only its value is replaced; a new name is appended
  // at the end.
  if (TFormProperty* p = FindProperty(name)) {
    p->Value = std::move(value);
    return *p;
  }
  Properties.push_back(TFormProperty{std::string(name), std::move(value)});
  // The returned reference points into Properties and is invalidated by any later append that
  // reallocates the vector.
  return Properties.back();
}

std::string TFormError::ToString() const {
  // A non-negative byte offset wins over line and column; with no offset and a line of 0 only the
  // message is returned.
  if (Offset >= 0) return "offset " + std::to_string(Offset) + ": " + Message;
  if (Line > 0)
    return "line " + std::to_string(Line) + ", column " + std::to_string(Column) + ": " + Message;
  return Message;
}

// ---- detection --------------------------------------------------------------------------

namespace forms_detail {

void AdviseLargePages(const void* p, std::size_t n) {
#ifdef MADV_HUGEPAGE
  // madvise needs page-aligned addresses, so the range is widened to 4096-byte boundaries: p at
  // 0x1234 with n of 3 MiB gives from 0x1000 and to rounded up past 0x301234.
  constexpr std::uintptr_t kPage = 4096;
  // Regions under 2 MiB are skipped because they cannot fill one huge page.
  if (n < (std::size_t{2} << 20)) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = begin & ~(kPage - 1);
  const std::uintptr_t to = (begin + n + kPage - 1) & ~(kPage - 1);
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint: failure is fine
#else
  (void)p;
  (void)n;
#endif
}

// Length of the resource header in front of "TPF0", or 0 when there is none. A header that
// starts right but is cut short or does not lead to "TPF0" is not one.
std::size_t ResourceHeaderLength(std::string_view b, TFormResourceHeader* header) {
  // The header must open with bytes FF 0A 00, followed by a NUL-terminated name, two flag bytes
  // and four size bytes.
  if (b.size() < 3 || static_cast<unsigned char>(b[0]) != 0xFF || b[1] != 0x0A || b[2] != 0)
    return 0;
  const std::size_t zero = b.find('\0', 3);
  if (zero == std::string_view::npos) return 0;
  // After the name's NUL come the 2 flag and 4 size bytes: a name "AB" at offsets 3 and 4 puts the
  // NUL at 5, so end is 12 and "TPF0" must sit at 12 to 15.
  const std::size_t end = zero + 1 + 2 + 4;
  if (end + 4 > b.size() || b.substr(end, 4) != "TPF0") return 0;
  if (header) {
    header->Name = std::string(b.substr(3, zero - 3));
    // Flags and DataSize are read little-endian.
    header->Flags = static_cast<std::uint16_t>(static_cast<unsigned char>(b[zero + 1]) |
                                               static_cast<unsigned char>(b[zero + 2]) << 8);
    header->DataSize = 0;
    // Walking from the highest byte down and shifting left assembles the four size bytes
    // little-endian.
    for (int i = 3; i >= 0; --i)
      header->DataSize = header->DataSize << 8 | static_cast<unsigned char>(b[zero + 3 + i]);
  }
  return end;
}

}  // namespace forms_detail

TFormFormat DetectFormFormat(std::string_view b) {
  // Binary is checked first, either bare "TPF0" or a resource header that leads to it.
  if (b.substr(0, 4) == "TPF0" || forms_detail::ResourceHeaderLength(b, nullptr) > 0)
    return TFormFormat::Binary;
  std::size_t i = 0;
  // A UTF-8 byte order mark and leading whitespace are skipped before the keyword test.
  if (b.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) ++i;
  for (std::string_view kw : {std::string_view("object"), std::string_view("inherited"),
                              std::string_view("inline")}) {
    // The strict comparison requires at least one byte after the keyword, so a file ending right
    // after "object" is not Text; i never exceeds the size, so the subtraction cannot wrap.
    if (b.size() - i > kw.size() && SameText(b.substr(i, kw.size()), kw)) {
      const char c = b[i + kw.size()];
      // The keyword must be followed by whitespace, so "objects" or "object:" leave the format
      // Unknown.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return TFormFormat::Text;
    }
  }
  return TFormFormat::Unknown;
}

// ---- conversions ------------------------------------------------------------------------

bool ReadForm(std::string_view bytes, TFormObject& root, TFormError& error, TFormFormat* format) {
  const TFormFormat f = DetectFormFormat(bytes);
  // The detected format is reported even when it is Unknown and reading fails.
  if (format) *format = f;
  switch (f) {
    case TFormFormat::Binary: return ReadFormBinary(bytes, root, error);
    case TFormFormat::Text: return ParseFormText(bytes, root, error);
    default:
      // Line and column are zero and the offset is negative, so ToString prints just the message.
      error = TFormError{"Not a form file: neither a text form (object ... end) nor a binary form (TPF0)",
                         0, 0, -1};
      return false;
  }
}

bool ObjectTextToBinary(std::string_view text, std::string& binary, std::string& error) {
  TFormError e;
  // The last argument selects plain binary here and a resource-headed binary in
  // ObjectTextToResource; otherwise the two wrappers behave the same.
  if (!ConvertFormTextToBinary(text, binary, e, false)) {
    error = e.ToString();
    return false;
  }
  return true;
}

bool ObjectTextToResource(std::string_view text, std::string& binary, std::string& error) {
  TFormError e;
  if (!ConvertFormTextToBinary(text, binary, e, true)) {
    error = e.ToString();
    return false;
  }
  return true;
}

// As with the other wrappers, the structured error is flattened by ToString, so an offset or line
// position ends up inside the message text.
bool ObjectBinaryToText(std::string_view binary, std::string& text, std::string& error) {
  TFormError e;
  if (!ConvertFormBinaryToText(binary, text, e)) {
    error = e.ToString();
    return false;
  }
  return true;
}

}  // namespace kst
