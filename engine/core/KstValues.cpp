#include "KstValues.h"

#include <cmath>
#include <cstdlib>

#include "KstStrings.h"

namespace kst {

const char* ValueKindName(TKstValueKind kind) {
  switch (kind) {
    case TKstValueKind::vkNull: return "Null";
    case TKstValueKind::vkInteger: return "Integer";
    case TKstValueKind::vkBoolean: return "Boolean";
    case TKstValueKind::vkChar: return "Char";
    case TKstValueKind::vkFloat: return "Float";
    case TKstValueKind::vkString: return "String";
    case TKstValueKind::vkPointer: return "Pointer";
    case TKstValueKind::vkObject: return "Object";
  }
  return "?";
}

bool TKstValue::operator==(const TKstValue& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case TKstValueKind::vkNull: return true;
    case TKstValueKind::vkInteger:
    case TKstValueKind::vkBoolean:
    case TKstValueKind::vkChar: return int_ == o.int_;
    case TKstValueKind::vkFloat: return float_ == o.float_;
    case TKstValueKind::vkString: return str_ == o.str_;
    case TKstValueKind::vkPointer:
    case TKstValueKind::vkObject: return ptr_ == o.ptr_;
  }
  return false;
}

namespace {

[[noreturn]] void CannotRead(const TKstValue& v, const char* as) {
  throw EConvertError(std::string("Parameter value of kind ") + ValueKindName(v.Kind()) +
                      " cannot be read as " + as);
}

// "True", "Yes", "Y", "T", "1" / "False", "No", "N", "F", "0", "": the spellings a host
// or a settings file uses.
bool TextToBool(const std::string& s, bool& out) {
  const std::string t = UpperCase(Trim(s));
  if (t == "TRUE" || t == "YES" || t == "Y" || t == "T" || t == "1") return out = true, true;
  if (t == "FALSE" || t == "NO" || t == "N" || t == "F" || t == "0" || t.empty()) return out = false, true;
  return false;
}

}  // namespace

bool VarIsNull(const TKstValue& v) { return v.IsNull(); }

long long Var2Int(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return 0;
    case TKstValueKind::vkInteger:
    case TKstValueKind::vkBoolean:
    case TKstValueKind::vkChar: return v.RawInt();
    case TKstValueKind::vkFloat: {
      const double f = v.RawFloat();
      if (!std::isfinite(f) || f >= 9.2e18 || f <= -9.2e18) CannotRead(v, "an integer (out of range)");
      return std::llrint(f);
    }
    case TKstValueKind::vkString: {
      long long n = 0;
      if (!TryStrToInt64(Trim(v.RawStr()), n))
        throw EConvertError("'" + v.RawStr() + "' is not a valid integer value");
      return n;
    }
    default: CannotRead(v, "an integer");
  }
}

bool Var2Bol(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return false;
    case TKstValueKind::vkInteger:
    case TKstValueKind::vkBoolean: return v.RawInt() != 0;
    case TKstValueKind::vkFloat: return v.RawFloat() != 0;
    case TKstValueKind::vkChar:
    case TKstValueKind::vkString: {
      bool b = false;
      if (!TextToBool(v.RawStr(), b))
        throw EConvertError("'" + v.RawStr() + "' is not a valid boolean value");
      return b;
    }
    case TKstValueKind::vkPointer:
    case TKstValueKind::vkObject: return v.RawPtr() != nullptr;
  }
  return false;
}

char Var2Chr(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return '\0';
    case TKstValueKind::vkChar: return v.RawStr()[0];
    case TKstValueKind::vkString: return v.RawStr().empty() ? '\0' : v.RawStr()[0];
    case TKstValueKind::vkInteger:
      if (v.RawInt() < 0 || v.RawInt() > 255) CannotRead(v, "a character (out of range)");
      return static_cast<char>(v.RawInt());
    default: CannotRead(v, "a character");
  }
}

double Var2Ext(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return 0;
    case TKstValueKind::vkFloat: return v.RawFloat();
    case TKstValueKind::vkInteger:
    case TKstValueKind::vkBoolean: return static_cast<double>(v.RawInt());
    case TKstValueKind::vkString: {
      const std::string t = Trim(v.RawStr());
      char* end = nullptr;
      const TCNumericScope cNumbers;
      const double d = t.empty() ? 0 : std::strtod(t.c_str(), &end);
      if (t.empty() || *end) throw EConvertError("'" + v.RawStr() + "' is not a valid floating point value");
      return d;
    }
    default: CannotRead(v, "a floating point number");
  }
}

std::string Var2Str(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return {};
    case TKstValueKind::vkInteger: return IntToStr(v.RawInt());
    case TKstValueKind::vkBoolean: return v.RawInt() ? "True" : "False";
    case TKstValueKind::vkChar:
    case TKstValueKind::vkString: return v.RawStr();
    case TKstValueKind::vkFloat: return Format("%g", {v.RawFloat()});
    case TKstValueKind::vkPointer:
    case TKstValueKind::vkObject:
      return "$" + IntToHex(reinterpret_cast<std::uintptr_t>(v.RawPtr()), 2 * sizeof(void*));
  }
  return {};
}

void* Var2Ptr(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return nullptr;
    case TKstValueKind::vkPointer:
    case TKstValueKind::vkObject: return v.RawPtr();
    case TKstValueKind::vkString:
    case TKstValueKind::vkChar: return const_cast<char*>(v.RawStr().c_str());
    default: CannotRead(v, "a pointer");
  }
}

const char* Var2PCh(const TKstValue& v) {
  switch (v.Kind()) {
    case TKstValueKind::vkNull: return nullptr;
    case TKstValueKind::vkString:
    case TKstValueKind::vkChar: return v.RawStr().c_str();
    case TKstValueKind::vkPointer: return static_cast<const char*>(v.RawPtr());
    default: CannotRead(v, "a text pointer");
  }
}

char Var2WCh(const TKstValue& v) { return Var2Chr(v); }
std::string Var2WSt(const TKstValue& v) { return Var2Str(v); }
const char* Var2PWc(const TKstValue& v) { return Var2PCh(v); }
TKstValue Var2Vnt(const TKstValue& v) { return v; }

}  // namespace kst
