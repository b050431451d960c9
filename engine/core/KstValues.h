// The open arrays that messages and commands carry: a list of tagged values (integer,
// Boolean, character, floating point, string, pointer, object, null), and the readers
// that turn one entry into the type a handler wants (Var2Int, Var2Str, ...).
//
// Texts are bytes, as everywhere in the engine: the "wide" readers (Var2WCh, Var2WSt,
// Var2PWc) read the same bytes as their narrow counterparts. Objects travel as opaque
// pointers (a QWidget* for the dock panels; the engine links no widget library).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kst {

enum class TKstValueKind : std::uint8_t {
  vkNull,
  vkInteger,
  vkBoolean,
  vkChar,
  vkFloat,
  vkString,
  vkPointer,
  vkObject,
};
// "Null", "Integer", "Boolean", "Char", "Float", "String", "Pointer", "Object"
const char* ValueKindName(TKstValueKind kind);

class TKstValue {
 public:
  TKstValue() = default;  // null
  TKstValue(std::nullptr_t) {}
  TKstValue(int v) : kind_(TKstValueKind::vkInteger), int_(v) {}
  TKstValue(long v) : kind_(TKstValueKind::vkInteger), int_(v) {}
  TKstValue(long long v) : kind_(TKstValueKind::vkInteger), int_(v) {}
  TKstValue(unsigned v) : kind_(TKstValueKind::vkInteger), int_(v) {}
  TKstValue(unsigned long v) : kind_(TKstValueKind::vkInteger), int_(static_cast<long long>(v)) {}
  TKstValue(unsigned long long v) : kind_(TKstValueKind::vkInteger), int_(static_cast<long long>(v)) {}
  TKstValue(bool v) : kind_(TKstValueKind::vkBoolean), int_(v ? 1 : 0) {}
  TKstValue(char c) : kind_(TKstValueKind::vkChar), int_(static_cast<unsigned char>(c)), str_(1, c) {}
  TKstValue(double v) : kind_(TKstValueKind::vkFloat), float_(v) {}
  TKstValue(const char* s) : kind_(s ? TKstValueKind::vkString : TKstValueKind::vkNull), str_(s ? s : "") {}
  TKstValue(std::string s) : kind_(TKstValueKind::vkString), str_(std::move(s)) {}
  TKstValue(std::string_view s) : kind_(TKstValueKind::vkString), str_(s) {}

  static TKstValue Null() { return {}; }
  static TKstValue Ptr(const void* p) {
    TKstValue v;
    v.kind_ = TKstValueKind::vkPointer;
    v.ptr_ = const_cast<void*>(p);
    return v;
  }
  static TKstValue Obj(const void* object) {
    TKstValue v;
    v.kind_ = TKstValueKind::vkObject;
    v.ptr_ = const_cast<void*>(object);
    return v;
  }
  // A plain function (such as a host's busy callbacks) passed as a pointer.
  template <class R, class... A>
  static TKstValue Code(R (*fn)(A...)) {
    return Ptr(reinterpret_cast<const void*>(fn));
  }

  TKstValueKind Kind() const { return kind_; }
  bool IsNull() const { return kind_ == TKstValueKind::vkNull; }
  // The raw slots; the Var2 readers below convert between kinds.
  long long RawInt() const { return int_; }
  double RawFloat() const { return float_; }
  const std::string& RawStr() const { return str_; }
  void* RawPtr() const { return ptr_; }

  bool operator==(const TKstValue& o) const;

 private:
  TKstValueKind kind_ = TKstValueKind::vkNull;
  long long int_ = 0;
  double float_ = 0;
  void* ptr_ = nullptr;
  std::string str_;  // strings; a character is kept here too so that Var2PCh can point at it
};

// The open array of a message or command; the highest index is size() - 1.
using TKstParams = std::vector<TKstValue>;

// The readers. A null entry reads as 0, False, #0, 0.0, "" or nil. Conversions a handler
// can rely on: numbers and Booleans between each other, numbers and Booleans from text
// ("12", "$1F", "True", "Yes", "1"), text from anything. A value that cannot be converted
// throws EConvertError naming the value's kind, which the handler's guard reports.
bool VarIsNull(const TKstValue& v);
long long Var2Int(const TKstValue& v);
bool Var2Bol(const TKstValue& v);
char Var2Chr(const TKstValue& v);
double Var2Ext(const TKstValue& v);
std::string Var2Str(const TKstValue& v);
void* Var2Ptr(const TKstValue& v);         // pointers and objects (a string gives its bytes)
const char* Var2PCh(const TKstValue& v);   // points into the value; nil for null
char Var2WCh(const TKstValue& v);
std::string Var2WSt(const TKstValue& v);
const char* Var2PWc(const TKstValue& v);
TKstValue Var2Vnt(const TKstValue& v);     // the entry itself

// Typed conveniences over Var2Ptr for objects and callbacks.
template <class T>
T* Var2Obj(const TKstValue& v) {
  return static_cast<T*>(Var2Ptr(v));
}
template <class F>
F* Var2Code(const TKstValue& v) {
  return reinterpret_cast<F*>(Var2Ptr(v));
}

}  // namespace kst
