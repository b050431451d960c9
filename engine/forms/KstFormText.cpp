// The text form: writer (laid out as the original writer lays it out) and parser.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KstForms.h"
#include "KstFormsInternal.h"
#include "KstStrings.h"

namespace kst {

namespace {

using namespace forms_detail;

// ---- numbers ----------------------------------------------------------------------------

// Digits and decimal exponent of v rounded to `digits` significant digits, trailing zeros
// dropped: 1234.5 -> ("12345", 3).
template <typename F>
void SignificantDigits(F v, int digits, bool& negative, std::string& mant, int& exp10) {
  char buf[64];
  if constexpr (sizeof(F) > sizeof(double))
    std::snprintf(buf, sizeof buf, "%.*Le", digits - 1, static_cast<long double>(v));
  else
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
  const char* p = buf;
  negative = *p == '-';
  if (negative) ++p;
  mant.clear();
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mant.push_back(*p);
  exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
}

// Fixed notation with at least `minDecimals` decimals (the digits decide when more are
// needed), or scientific "1.5E20" / "1E-30".
std::string LayOut(bool negative, const std::string& mant, int exp10, bool fixed, int minDecimals) {
  std::string s = negative ? "-" : "";
  if (fixed) {
    const int intDigits = exp10 + 1;
    if (intDigits <= 0) {
      s += "0";
    } else {
      for (int i = 0; i < intDigits; ++i)
        s += i < static_cast<int>(mant.size()) ? mant[static_cast<std::size_t>(i)] : '0';
    }
    std::string frac;
    for (int i = intDigits; i < static_cast<int>(mant.size()); ++i)
      frac += i < 0 ? '0' : mant[static_cast<std::size_t>(i)];
    if (static_cast<int>(frac.size()) < minDecimals)
      frac.append(static_cast<std::size_t>(minDecimals) - frac.size(), '0');
    if (!frac.empty()) s += "." + frac;
    return s;
  }
  s += mant[0];
  if (mant.size() > 1) s += "." + mant.substr(1);
  s += "E" + std::to_string(exp10);
  return s;
}

bool IsFinite(long double v) { return std::isfinite(v); }

std::string NonFinite(long double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// Extended values are written as the original writer writes them, in fixed notation with
// 18 decimals ("100.000000000000000000"), from 18 significant digits. Where 18 digits do
// not give back the same 80 bits, more are written (up to 21, which always do), and values
// that fixed notation cannot hold exactly use scientific notation: nothing is rounded away.
std::string ExtendedText(const TExtended80& e) {
  const TCNumericScope cNumbers;  // "." whatever the host's locale
  const long double v = e.ToLongDouble();
  if (!IsFinite(v)) return NonFinite(v);
  std::string best;
  for (int digits = 18; digits <= 21; ++digits) {
    bool neg = false;
    std::string mant;
    int exp10 = 0;
    SignificantDigits(v, digits, neg, mant, exp10);
    const bool fixed = mant == "0" || (exp10 < 18 && exp10 >= -18);
    best = LayOut(neg, mant, exp10, fixed, 18);
    const long double back = std::strtold(best.c_str(), nullptr);
    if (TExtended80::FromLongDouble(back) == e) return best;
  }
  return best;
}

// Single, date and currency values: the shortest digits that give back the same value, in
// the general notation of the platform's float formatting (fixed for exponents -5..14).
template <typename F>
std::string ShortestGeneral(F v) {
  const TCNumericScope cNumbers;
  if (!IsFinite(static_cast<long double>(v))) return NonFinite(static_cast<long double>(v));
  constexpr int maxDigits = std::numeric_limits<F>::max_digits10;
  std::string s;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    bool neg = false;
    std::string mant;
    int exp10 = 0;
    SignificantDigits(v, digits, neg, mant, exp10);
    s = LayOut(neg, mant, exp10, mant == "0" || (exp10 >= -5 && exp10 < 15), 0);
    F back;
    if constexpr (sizeof(F) == sizeof(float))
      back = std::strtof(s.c_str(), nullptr);
    else
      back = std::strtod(s.c_str(), nullptr);
    if (std::memcmp(&back, &v, sizeof(F)) == 0) return s;
  }
  return s;
}

// ---- writer -----------------------------------------------------------------------------

class TextWriter {
 public:
  // out is cut to what was written when the writer goes away.
  explicit TextWriter(std::string& out) : o_(out) {}

  void Object(const TFormObject& obj, int level) {
    Open(obj, level);
    for (const auto& c : obj.Children) Object(c, level + 1);
    Close(level);
  }

  // The object's first line and its properties; Close writes its "end".
  void Open(const TFormObject& obj, int level) {
    PutIndent(o_, level);
    o_ += obj.Kind == TFormObjectKind::Inherited ? "inherited "
          : obj.Kind == TFormObjectKind::Inline  ? "inline "
                                                 : "object ";
    if (!obj.Name.empty()) {
      o_ += obj.Name;
      o_ += ": ";
    }
    o_ += obj.ClassName;
    if (obj.ChildPos) {
      o_ += " [";
      PutDecimal(o_, obj.ChildPos->Int);
      o_ += ']';
    }
    o_ += kCRLF;
    for (const auto& p : obj.Properties) Property(p, level + 1);
  }
  void Close(int level) {
    PutIndent(o_, level);
    o_ += "end";
    o_ += kCRLF;
  }

  void Value(const TFormValue& v, int level) {
    switch (v.Type) {
      case TValueType::vaNull: o_ += "Null"; break;
      case TValueType::vaList:
        o_ += '(';
        for (const auto& e : v.List) {
          if (e.Type == TValueType::vaNull) continue;  // cannot live inside a list
          PutNewLine(o_, level + 1);
          Value(e, level + 1);
        }
        o_ += ')';
        break;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64: PutDecimal(o_, v.Int); break;
      case TValueType::vaExtended: o_ += ExtendedText(v.Ext); break;
      case TValueType::vaSingle: o_ += ShortestGeneral(v.Single) + "s"; break;
      // The text holds the stored 64-bit count of 1/10000 units, written whole.
      case TValueType::vaCurrency: PutDecimal(o_, v.Int); o_ += 'c'; break;
      case TValueType::vaDate: o_ += ShortestGeneral(v.Double) + "d"; break;
      case TValueType::vaString:
      case TValueType::vaLString: PutByteString(o_, v.Str, level + 1); break;
      case TValueType::vaWString: PutWideString(o_, v.WStr, level + 1); break;
      case TValueType::vaUTF8String: {
        std::u16string units;
        Utf8ToUtf16(v.Str, units);
        PutWideString(o_, units, level + 1);
        break;
      }
      case TValueType::vaIdent: o_ += v.Str; break;
      case TValueType::vaFalse: o_ += "False"; break;
      case TValueType::vaTrue: o_ += "True"; break;
      case TValueType::vaNil: o_ += "nil"; break;
      case TValueType::vaBinary: PutHexData(o_, v.Str, level + 1); break;
      case TValueType::vaSet:
        o_ += '[';
        for (std::size_t i = 0; i < v.Set.size(); ++i) {
          if (i) o_ += ", ";
          o_ += v.Set[i];
        }
        o_ += ']';
        break;
      case TValueType::vaCollection:
        o_ += '<';
        for (const auto& item : v.Items) {
          PutNewLine(o_, level + 1);
          o_ += "item";
          if (item.Order) {
            o_ += " [";
            PutDecimal(o_, item.Order->Int);
            o_ += ']';
          }
          o_ += kCRLF;
          for (const auto& p : item.Properties) Property(p, level + 2);
          PutIndent(o_, level + 1);
          o_ += "end";
        }
        o_ += '>';
        break;
    }
  }

 private:
  void Property(const TFormProperty& p, int level) {
    PutIndent(o_, level);
    o_ += p.Name;
    o_ += " = ";
    Value(p.Value, level);
    o_ += kCRLF;
  }

  OutBuf o_;
};

// ---- parser -----------------------------------------------------------------------------

// The scanner's innermost loops: where in [q, end) a run of name characters, of blanks or
// of a string's characters stops. Sixteen bytes are looked at a time where there are
// sixteen left.

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9');
}

#if defined(__SSE2__)
// Bytes of v in [low, low + count), for low + count <= 128.
inline __m128i InRange(__m128i v, char low, int count) {
  const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(128 - low)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}
inline const char* FirstUnset(const char* q, int mask) {
  return q + __builtin_ctz(~static_cast<unsigned>(mask));
}
#endif

// Letters, digits and '_'.
const char* SkipNameChars(const char* q, const char* end) {
#if defined(__SSE2__)
  for (; end - q >= 16; q += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i letter = InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
    const __m128i name = _mm_or_si128(_mm_or_si128(letter, InRange(v, '0', 10)),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    const int mask = _mm_movemask_epi8(name);
    if (mask != 0xFFFF) return FirstUnset(q, mask);
  }
#endif
  while (q < end && IsNameChar(*q)) ++q;
  return q;
}

const char* SkipSpaces(const char* q, const char* end) {
#if defined(__SSE2__)
  for (; end - q >= 16; q += 16) {
    const int mask = _mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), _mm_set1_epi8(' ')));
    if (mask != 0xFFFF) return FirstUnset(q, mask);
  }
#endif
  while (q < end && *q == ' ') ++q;
  return q;
}

// Up to a quote or a line break.
const char* SkipQuotedChars(const char* q, const char* end) {
#if defined(__SSE2__)
  for (; end - q >= 16; q += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0) return q + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (q < end && *q != '\'' && *q != '\r' && *q != '\n') ++q;
  return q;
}

// Bytes of a string that turned wide: each byte stands for the character of that code.
std::u16string Latin1ToUtf16(const std::string& bytes) {
  std::u16string u;
  u.reserve(bytes.size());
  for (unsigned char c : bytes) u.push_back(c);
  return u;
}

enum class Tok { End, Symbol, Integer, Float, String, Char };

struct Token {
  Tok Kind = Tok::End;
  char Ch = 0;             // Tok::Char
  std::string_view Text;   // Symbol, Integer, Float (the number's characters)
  char FloatSuffix = 0;    // 's', 'c', 'd' or 0
  std::int64_t Int = 0;    // Integer
  // String: the pieces in order; a piece is raw bytes from quotes or one #code.
  bool Wide = false;       // some #code above 127
  std::string Bytes;       // the string as bytes (codes up to 255 as bytes)
  std::u16string Units;    // when Wide: the string as UTF-16, raw bytes as their own code
  int Line = 0, Column = 0;
};

// Where Convert's bytes go: a string, or nowhere when only checking.
struct StringOut {
  static constexpr bool kWrites = true;
  OutBuf& S;
  void Byte(std::uint8_t b) { PutByte(S, b); }
  void LE(std::uint64_t v, int n) { PutLE(S, v, n); }
  void Short(std::string_view v) { PutShortString(S, v); }
  void Integer(std::int64_t v) { PutInteger(S, v); }
  void Raw(const char* p, std::size_t n) { S.append(p, n); }
  std::size_t Size() const { return S.size(); }
  void Patch32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) S[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
};
struct NoOut {
  static constexpr bool kWrites = false;
  void Byte(std::uint8_t) {}
  void LE(std::uint64_t, int) {}
  void Short(std::string_view) {}
  void Integer(std::int64_t) {}
  void Raw(const char*, std::size_t) {}
  std::size_t Size() const { return 0; }
  void Patch32(std::size_t, std::uint32_t) {}
};

class TextParser {
 public:
  explicit TextParser(std::string_view text) : s_(text), budget_(HoldBudget(text.size())) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = lineStart_ = 3;
  }

  // Reads the whole tree.
  bool Parse(TFormObject& root) {
    if (!Next()) return false;
    if (!ParseObject(root, 0)) return false;
    return AtEnd();
  }

  // Writes the binary form to out as the text is read (the resource header in front with
  // withHeader), holding no values. Reading the tree and writing it gives the same bytes
  // and the same errors.
  bool Convert(std::string& out, bool withHeader) {
    withHeader_ = withHeader;
    OutBuf buf(out);
    StringOut o{buf};
    if (!Next()) return false;
    if (!EmitObject(o, 0)) return false;
    return AtEnd();
  }

  // Only checks that the text reads, as Convert would, writing nothing: the strings' bytes
  // are not even gathered.
  bool Check() {
    gather_ = false;
    NoOut o;
    if (!Next()) return false;
    if (!EmitObject(o, 0)) return false;
    return AtEnd();
  }

  const TFormError& Error() const { return err_; }

 private:
  // Only blanks (and the padding some editors leave) may follow the last "end".
  bool AtEnd() {
    if (tok_.Kind != Tok::End) return Fail(tok_, "Text after the end of the form");
    return true;
  }

  // ---- errors and positions
  bool Fail(int line, int col, std::string msg) {
    if (err_.Message.empty()) {
      err_.Message = std::move(msg);
      err_.Line = line;
      err_.Column = col;
    }
    return false;
  }
  bool Fail(const Token& t, std::string msg) { return Fail(t.Line, t.Column, std::move(msg)); }
  int Col() const { return static_cast<int>(p_ - lineStart_) + 1; }
  static std::string Describe(const Token& t) {
    switch (t.Kind) {
      case Tok::End: return "end of file";
      case Tok::Symbol: return "'" + std::string(t.Text) + "'";
      case Tok::Integer:
      case Tok::Float: return "number " + std::string(t.Text);
      case Tok::String: return "a string";
      case Tok::Char:
        if (static_cast<unsigned char>(t.Ch) < 32 || static_cast<unsigned char>(t.Ch) > 126)
          return "character #" + std::to_string(static_cast<unsigned char>(t.Ch));
        return std::string("'") + t.Ch + "'";
    }
    return "?";
  }
  // What the parser holds, counted against a budget (see forms_detail::HoldBudget): a
  // list of one-digit numbers takes two bytes of text a value and far more in memory.
  bool Hold(std::size_t bytes) {
    held_ += bytes;
    if (held_ <= budget_) return true;
    return Fail(tok_, HoldMessage(budget_));
  }
  bool Expected(const std::string& what) { return Fail(tok_, "Expected " + what + " but found " + Describe(tok_)); }

  // ---- tokens
  void SkipBlanks() {
    const char* const begin = s_.data();
    const char* q = begin + p_;
    const char* const end = begin + s_.size();
    while (q < end) {
      const char c = *q;
      if (c == ' ') {
        // Mostly one blank between two tokens of a line; indentation is a run.
        ++q;
        if (q < end && *q == ' ') q = SkipSpaces(q + 1, end);
      } else if (c == '\n') {
        ++q;
        NewLineAt(static_cast<std::size_t>(q - begin));
      } else if (c == '\r') {
        ++q;
        if (q < end && *q == '\n') ++q;
        NewLineAt(static_cast<std::size_t>(q - begin));
      } else if (c == '\t' || c == '\f' || c == '\v') {
        ++q;
      } else if (c == '\0' || c == '\x1A') {
        // NUL padding and the old end-of-file mark count as blanks.
        ++q;
      } else {
        break;
      }
    }
    p_ = static_cast<std::size_t>(q - begin);
  }
  void NewLineAt(std::size_t pos) {
    ++line_;
    lineStart_ = pos;
  }
  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
  static int HexVal(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

  bool Next() {
    SkipBlanks();
    // The token is filled in place: a fresh one each time would free and allocate its
    // string buffers for every token of the file.
    // Each kind sets the fields it has; the others keep what an earlier token left.
    Token& t = tok_;
    t.Kind = Tok::End;
    t.Line = line_;
    t.Column = Col();
    if (p_ >= s_.size()) return true;
    const char c = s_[p_];
    const std::size_t start = p_;
    if (IsAlpha(c)) {
      p_ = static_cast<std::size_t>(SkipNameChars(s_.data() + p_ + 1, s_.data() + s_.size()) - s_.data());
      t.Kind = Tok::Symbol;
      t.Text = s_.substr(start, p_ - start);
    } else if (IsDigit(c) || (c == '-' && p_ + 1 < s_.size() && (IsDigit(s_[p_ + 1]) || s_[p_ + 1] == '$')) ||
               c == '$') {
      if (!Number(t)) return false;
    } else if (c == '\'' || c == '#') {
      if (!String(t)) return false;
    } else {
      ++p_;
      t.Kind = Tok::Char;
      t.Ch = c;
    }
    return true;
  }

  [[gnu::noinline]] bool Number(Token& t) {
    t.Text = {};
    t.FloatSuffix = 0;
    t.Int = 0;
    const std::size_t start = p_;
    bool neg = false;
    if (s_[p_] == '-') neg = true, ++p_;
    if (s_[p_] == '$') {
      ++p_;
      std::uint64_t v = 0;
      const std::size_t digits = p_;
      while (p_ < s_.size() && IsHex(s_[p_])) {
        if (v >> 60) return Fail(t, "Integer out of range");
        v = v * 16 + static_cast<unsigned>(HexVal(s_[p_++]));
      }
      if (p_ == digits) return Fail(t, "Invalid hexadecimal number");
      t.Kind = Tok::Integer;
      // Hexadecimal numbers are bit patterns: $FFFFFFFFFFFFFFFF is -1.
      t.Int = static_cast<std::int64_t>(neg ? 0 - v : v);
    } else {
      // The value is gathered on the way; only with more than 18 digits can it overflow,
      // and those are counted again below.
      std::uint64_t value = 0;
      const std::size_t digits = p_;
      {
        const char* const text = s_.data();
        const std::size_t size = s_.size();
        std::size_t q = p_;
        for (; q < size && IsDigit(text[q]); ++q) value = value * 10 + static_cast<unsigned>(text[q] - '0');
        p_ = q;
      }
      const std::size_t digitCount = p_ - digits;
      t.Kind = Tok::Integer;
      if (p_ < s_.size() && (s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E')) {
        t.Kind = Tok::Float;
        if (s_[p_] == '.') {
          ++p_;
          while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
          ++p_;
          if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
          if (p_ >= s_.size() || !IsDigit(s_[p_])) return Fail(t, "Invalid floating point number");
          while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
        }
      }
      t.Text = s_.substr(start, p_ - start);
      if (p_ < s_.size() && ((s_[p_] | 0x20) == 's' || (s_[p_] | 0x20) == 'c' || (s_[p_] | 0x20) == 'd')) {
        t.Kind = Tok::Float;
        t.FloatSuffix = static_cast<char>(s_[p_] | 0x20);
        ++p_;
      }
      if (t.Kind == Tok::Integer) {
        // Decimal digits with an optional '-', from -2^63 to 2^63 - 1.
        if (digitCount > 18) {
          const std::uint64_t limit = neg ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
          value = 0;
          for (std::size_t k = neg ? 1 : 0; k < t.Text.size(); ++k) {
            const auto digit = static_cast<std::uint64_t>(t.Text[k] - '0');
            if (value > (limit - digit) / 10) return Fail(t, "Integer out of range: " + std::string(t.Text));
            value = value * 10 + digit;
          }
        }
        t.Int = static_cast<std::int64_t>(neg ? 0 - value : value);
      }
    }
    if (t.Text.empty()) t.Text = s_.substr(start, p_ - start);
    if (p_ < s_.size() && (IsAlpha(s_[p_]) || IsDigit(s_[p_])))
      return Fail(line_, Col(), "Invalid number " + std::string(s_.substr(start, p_ + 1 - start)));
    return true;
  }

  [[gnu::noinline]] bool String(Token& t) {
    t.Kind = Tok::String;
    t.Wide = false;
    t.Bytes.clear();
    t.Units.clear();
    for (;;) {
      if (p_ < s_.size() && s_[p_] == '\'') {
        ++p_;
        for (;;) {
          // A run up to the closing quote; '' inside stands for one quote.
          const std::size_t run = p_;
          p_ = static_cast<std::size_t>(SkipQuotedChars(s_.data() + p_, s_.data() + s_.size()) - s_.data());
          if (p_ >= s_.size() || s_[p_] != '\'') return Fail(t, "Unterminated string");
          ++p_;
          const bool quote = p_ < s_.size() && s_[p_] == '\'';
          const std::size_t end = quote ? p_ : p_ - 1;
          if (gather_) t.Bytes.append(s_.data() + run, end - run);
          if (t.Wide && gather_)
            for (std::size_t k = run; k < end; ++k)
              t.Units += static_cast<char16_t>(static_cast<unsigned char>(s_[k]));
          if (!quote) break;
          ++p_;
        }
      } else if (p_ < s_.size() && s_[p_] == '#') {
        const int col = Col();
        ++p_;
        std::uint32_t code = 0;
        const std::size_t digits = p_;
        if (p_ < s_.size() && s_[p_] == '$') {
          ++p_;
          while (p_ < s_.size() && IsHex(s_[p_]) && code <= 0xFFFF)
            code = code * 16 + static_cast<unsigned>(HexVal(s_[p_++]));
          if (p_ == digits + 1) return Fail(line_, col, "Invalid character code");
        } else {
          while (p_ < s_.size() && IsDigit(s_[p_]) && code <= 0xFFFF)
            code = code * 10 + static_cast<unsigned>(s_[p_++] - '0');
          if (p_ == digits) return Fail(line_, col, "Invalid character code");
        }
        if (code > 0xFFFF) return Fail(line_, col, "Character code out of range");
        if (code > 127 && !t.Wide) {
          // Only wide strings need the UTF-16 copy; it starts with what came before.
          t.Wide = true;
          t.Units.clear();
          for (unsigned char b : t.Bytes) t.Units += static_cast<char16_t>(b);
        }
        if (gather_) {
          t.Bytes += static_cast<char>(code & 0xFF);
          if (t.Wide) t.Units += static_cast<char16_t>(code);
        }
      } else {
        return true;
      }
    }
  }

  // word in lower case: letters only, so that c | 0x20 is c in lower case.
  static bool IsWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if ((text[i] | 0x20) != word[i]) return false;
    return true;
  }
  bool IsSymbol(std::string_view word) const { return tok_.Kind == Tok::Symbol && IsWord(tok_.Text, word); }
  bool IsChar(char c) const { return tok_.Kind == Tok::Char && tok_.Ch == c; }
  bool ObjectStart() const { return IsSymbol("object") || IsSymbol("inherited") || IsSymbol("inline"); }

  // The name stays in the text, which outlives the parser.
  bool Name(std::string_view& out, const char* what) {
    if (tok_.Kind != Tok::Symbol) return Expected(what);
    if (tok_.Text.size() > 255) return Fail(tok_, std::string(what) + " longer than 255 characters");
    out = tok_.Text;
    return Next();
  }

  bool IntegerIn(std::int64_t& out, const char* what) {
    // "[n]" after an object header or an item.
    if (!Next()) return false;
    if (tok_.Kind != Tok::Integer) return Expected(std::string("an integer ") + what);
    out = tok_.Int;
    if (!Next()) return false;
    if (!IsChar(']')) return Expected("']'");
    return Next();
  }
  bool IntegerIn(std::optional<TFormValue>& out, const char* what) {
    std::int64_t v = 0;
    if (!IntegerIn(v, what)) return false;
    out = TFormValue::Integer(v);
    return true;
  }

  bool ParseObject(TFormObject& obj, int depth) {
    if (depth > kMaxFormNesting) return Fail(tok_, "Objects nested too deeply");
    if (IsSymbol("object"))
      obj.Kind = TFormObjectKind::Object;
    else if (IsSymbol("inherited"))
      obj.Kind = TFormObjectKind::Inherited;
    else if (IsSymbol("inline"))
      obj.Kind = TFormObjectKind::Inline;
    else
      return Expected("'object', 'inherited' or 'inline'");
    if (!Next()) return false;
    std::string_view first, second;
    if (!Name(first, "an object name or class name")) return false;
    if (IsChar(':')) {
      if (!Next()) return false;
      obj.Name = std::string(first);
      if (!Name(second, "a class name")) return false;
      obj.ClassName = std::string(second);
    } else {
      obj.ClassName = std::string(first);
    }
    if (IsChar('[')) {
      if (!IntegerIn(obj.ChildPos, "child position")) return false;
    }
    while (!IsSymbol("end") && !ObjectStart()) {
      if (tok_.Kind == Tok::End) return Fail(tok_, "Missing 'end' of object " + (obj.Name.empty() ? obj.ClassName : obj.Name));
      if (!Hold(sizeof(TFormProperty))) return false;
      obj.Properties.emplace_back();
      if (!Property(obj.Properties.back(), depth)) return false;
    }
    while (!IsSymbol("end")) {
      if (!ObjectStart()) {
        if (tok_.Kind == Tok::End) return Fail(tok_, "Missing 'end' of object " + (obj.Name.empty() ? obj.ClassName : obj.Name));
        return Expected("'object', 'inherited', 'inline' or 'end'");
      }
      if (!Hold(sizeof(TFormObject))) return false;
      obj.Children.emplace_back();
      if (!ParseObject(obj.Children.back(), depth + 1)) return false;
    }
    return Next();
  }

  bool Property(TFormProperty& prop, int depth) {
    if (tok_.Kind != Tok::Symbol) return Expected("a property name");
    prop.Name = std::string(tok_.Text);
    if (!Next()) return false;
    while (IsChar('.')) {
      if (!Next()) return false;
      if (tok_.Kind != Tok::Symbol) return Expected("a property name after '.'");
      prop.Name += '.';
      prop.Name += tok_.Text;
      if (!Next()) return false;
    }
    if (prop.Name.size() > 255) return Fail(tok_, "Property name longer than 255 characters");
    if (!IsChar('=')) return Expected("'='");
    if (!Next()) return false;
    return Value(prop.Value, depth);
  }

  bool Value(TFormValue& v, int depth) {
    Token start;  // where the value began, for messages about it as a whole
    start.Line = tok_.Line;
    start.Column = tok_.Column;
    switch (tok_.Kind) {
      case Tok::Integer:
        v = TFormValue::Integer(tok_.Int);
        return Next();
      case Tok::Float:
        if (!FloatValue(v)) return false;
        return Next();
      case Tok::String: return StringValue(v);
      case Tok::Symbol: {
        if (IsWord(tok_.Text, "true")) v = TFormValue::Boolean(true);
        else if (IsWord(tok_.Text, "false")) v = TFormValue::Boolean(false);
        else if (IsWord(tok_.Text, "nil")) v = TFormValue::Nil();
        else if (IsWord(tok_.Text, "null")) v = TFormValue::Null();
        else {
          // Identifiers may name a component of another form: "DataModule1.Table1".
          std::string id(tok_.Text);
          if (!Next()) return false;
          while (IsChar('.')) {
            if (!Next()) return false;
            if (tok_.Kind != Tok::Symbol) return Expected("an identifier after '.'");
            id += '.';
            id += tok_.Text;
            if (!Next()) return false;
          }
          if (id.size() > 255) return Fail(start, "Identifier longer than 255 characters");
          v = TFormValue::Ident(std::move(id));
          return true;
        }
        return Next();
      }
      case Tok::Char: break;
      case Tok::End: return Fail(tok_, "Expected a value but found end of file");
    }
    switch (tok_.Ch) {
      case '[': {
        v = TFormValue::SetOf({});
        if (!Next()) return false;
        if (IsChar(']')) return Next();
        for (;;) {
          if (tok_.Kind != Tok::Symbol) return Expected("a set element");
          if (tok_.Text.size() > 255) return Fail(tok_, "Set element longer than 255 characters");
          if (!Hold(sizeof(std::string))) return false;
          v.Set.emplace_back(tok_.Text);
          if (!Next()) return false;
          if (IsChar(']')) return Next();
          if (!IsChar(',')) return Expected("',' or ']'");
          if (!Next()) return false;
        }
      }
      case '(': {
        if (depth + 1 > kMaxFormNesting) return Fail(tok_, "Values nested too deeply");
        v = TFormValue::ListOf({});
        if (!Next()) return false;
        while (!IsChar(')')) {
          if (tok_.Kind == Tok::End) return Fail(start, "Unterminated list: ')' missing");
          if (!Hold(sizeof(TFormValue))) return false;
          v.List.emplace_back();
          if (!Value(v.List.back(), depth + 1)) return false;
          if (v.List.back().Type == TValueType::vaNull)
            return Fail(start, "A list cannot hold Null");
        }
        return Next();
      }
      case '<': {
        if (depth + 1 > kMaxFormNesting) return Fail(tok_, "Values nested too deeply");
        v = TFormValue::Collection({});
        if (!Next()) return false;
        while (!IsChar('>')) {
          if (!IsSymbol("item")) {
            if (tok_.Kind == Tok::End) return Fail(start, "Unterminated collection: '>' missing");
            return Expected("'item' or '>'");
          }
          if (!Hold(sizeof(TFormCollectionItem))) return false;
          TFormCollectionItem item;
          if (!Next()) return false;
          if (IsChar('[')) {
            const Token at = tok_;
            if (!IntegerIn(item.Order, "item order")) return false;
            if (item.Order->Type == TValueType::vaInt64) return Fail(at, "Item order out of range");
          }
          while (!IsSymbol("end")) {
            if (tok_.Kind == Tok::End) return Fail(start, "Unterminated collection item: 'end' missing");
            if (!Hold(sizeof(TFormProperty))) return false;
            item.Properties.emplace_back();
            if (!Property(item.Properties.back(), depth + 1)) return false;
          }
          v.Items.push_back(std::move(item));
          if (!Next()) return false;
        }
        return Next();
      }
      case '{': return BinaryValue(v);
      default: break;
    }
    return Expected("a value");
  }

  bool FloatValue(TFormValue& v) {
    const TCNumericScope cNumbers;  // "1.5" is 1.5 whatever the host's locale
    const std::string text(tok_.Text);
    // A number too large for its kind is refused rather than turned into an infinity
    // that the text form could not give back.
    const auto tooLarge = [&] { return Fail(tok_, "Floating point number out of range: " + text); };
    switch (tok_.FloatSuffix) {
      case 's': {
        const float f = std::strtof(text.c_str(), nullptr);
        if (std::isinf(f)) return tooLarge();
        v = TFormValue::SingleValue(f);
        break;
      }
      case 'd': {
        const double d = std::strtod(text.c_str(), nullptr);
        if (std::isinf(d)) return tooLarge();
        v = TFormValue::Date(d);
        break;
      }
      case 'c': {
        // The text holds the count of 1/10000 units; whole counts are taken exactly.
        errno = 0;
        char* end = nullptr;
        const long long raw = std::strtoll(text.c_str(), &end, 10);
        if (end && *end == '\0' && errno == 0) {
          v = TFormValue::CurrencyRaw(raw);
        } else {
          const long double x = std::nearbyint(std::strtold(text.c_str(), nullptr));
          if (!(x >= -9.2233720368547758e18L && x < 9.2233720368547758e18L))
            return Fail(tok_, "Currency value out of range: " + text);
          v = TFormValue::CurrencyRaw(static_cast<std::int64_t>(x));
        }
        break;
      }
      default: {
        const long double x = std::strtold(text.c_str(), nullptr);
        if (std::isinf(x)) return tooLarge();
        v = TFormValue::Extended(x);
        break;
      }
    }
    return true;
  }

  // A string and its '+' continuations. It becomes a wide string when any piece holds a
  // character code above 127, else a short or long string by length.
  bool StringValue(TFormValue& v) {
    std::string bytes = std::move(tok_.Bytes);
    std::u16string units = std::move(tok_.Units);
    bool wide = tok_.Wide;
    if (!Next()) return false;
    while (IsChar('+')) {
      if (!Next()) return false;
      if (tok_.Kind != Tok::String) return Expected("a string after '+'");
      if (tok_.Wide && !wide) {
        wide = true;
        units = Latin1ToUtf16(bytes);
      }
      if (wide)
        units += tok_.Wide ? tok_.Units : Latin1ToUtf16(tok_.Bytes);
      else
        bytes += tok_.Bytes;
      if (!Next()) return false;
    }
    v = wide ? TFormValue::WideString(std::move(units)) : TFormValue::String(std::move(bytes));
    return true;
  }

  bool BinaryValue(TFormValue& v) {
    std::string data;
    {
      OutBuf buf(data);
      StringOut out{buf};
      if (!HexData(out)) return false;
    }
    v = TFormValue::Binary(std::move(data));
    return Next();
  }

  // The bytes of "{...}", handed to out; the token after it is not read yet.
  template <typename Out>
  bool HexData(Out& out) {
    // The hex digits follow the '{' directly; blanks and line breaks may separate them.
    const int line = tok_.Line, col = tok_.Column;
    for (;;) {
      SkipBlanks();
      if (p_ >= s_.size()) return Fail(line, col, "Unterminated binary data: '}' missing");
      const char c = s_[p_];
      if (c == '}') {
        ++p_;
        break;
      }
      if (!IsHex(c)) return Fail(line_, Col(), "Invalid character in binary data");
      if (p_ + 1 >= s_.size() || !IsHex(s_[p_ + 1])) {
        // A digit short only when the pair really stops; "{0G}" is a wrong character.
        const char d = p_ + 1 < s_.size() ? s_[p_ + 1] : '}';
        if (d != '}' && !std::memchr(" \t\f\v\r\n\x1A", d, 7) && d != '\0') {
          ++p_;
          return Fail(line_, Col(), "Invalid character in binary data");
        }
        return Fail(line_, Col(), "Odd number of hexadecimal digits in binary data");
      }
      out.Byte(static_cast<std::uint8_t>(HexVal(c) << 4 | HexVal(s_[p_ + 1])));
      p_ += 2;
    }
    return true;
  }

  // ---- Convert: the same grammar, each value written out as it is read. Every check of
  // the tree's reading is made here too, in the same order, and Hold counts what the tree
  // would hold.

  // The resource header in front of a form whose size is not known yet; Close fills it in.
  void OpenResource(OutBuf& o, std::string_view className) {
    o += '\xFF';
    o += '\x0A';
    o += '\0';
    const std::string name = UpperCase(className);
    o += name;
    o += '\0';
    const std::uint16_t flags = TFormResourceHeader{}.Flags;
    PutLE(o, flags, 2);
    sizeAt_ = o.size();
    o.append(4, '\0');
    o += "TPF0";
  }

  template <typename Out>
  bool EmitObject(Out& o, int depth) {
    if (depth > kMaxFormNesting) return Fail(tok_, "Objects nested too deeply");
    TFormObjectKind kind;
    if (IsSymbol("object"))
      kind = TFormObjectKind::Object;
    else if (IsSymbol("inherited"))
      kind = TFormObjectKind::Inherited;
    else if (IsSymbol("inline"))
      kind = TFormObjectKind::Inline;
    else
      return Expected("'object', 'inherited' or 'inline'");
    if (!Next()) return false;
    std::string_view name, className;
    if (!Name(className, "an object name or class name")) return false;
    if (IsChar(':')) {
      if (!Next()) return false;
      name = className;
      if (!Name(className, "a class name")) return false;
    }
    bool hasPos = false;
    std::int64_t pos = 0;
    if (IsChar('[')) {
      if (!IntegerIn(pos, "child position")) return false;
      hasPos = true;
    }
    if constexpr (Out::kWrites) {
      if (depth == 0 && withHeader_) OpenResource(o.S, className);
    }
    std::uint8_t flags = 0;
    if (kind == TFormObjectKind::Inherited) flags |= 1;
    if (kind == TFormObjectKind::Inline) flags |= 4;
    if (hasPos) flags |= 2;
    if (flags) {
      o.Byte(static_cast<std::uint8_t>(0xF0 | flags));
      if (hasPos) o.Integer(pos);
    }
    o.Short(className);
    o.Short(name);
    while (!IsSymbol("end") && !ObjectStart()) {
      if (tok_.Kind == Tok::End) return Fail(tok_, "Missing 'end' of object " + std::string(name.empty() ? className : name));
      if (!Hold(sizeof(TFormProperty))) return false;
      if (!EmitProperty(o, depth)) return false;
    }
    o.Byte(0);
    // The object's values are out; the tree would let go of them here too.
    held_ = 0;
    while (!IsSymbol("end")) {
      if (!ObjectStart()) {
        if (tok_.Kind == Tok::End) return Fail(tok_, "Missing 'end' of object " + std::string(name.empty() ? className : name));
        return Expected("'object', 'inherited', 'inline' or 'end'");
      }
      if (!EmitObject(o, depth + 1)) return false;
    }
    o.Byte(0);
    if constexpr (Out::kWrites) {
      if (depth == 0 && withHeader_) o.Patch32(sizeAt_, static_cast<std::uint32_t>(o.S.size() - sizeAt_ - 4));
    }
    return Next();
  }

  template <typename Out>
  bool EmitProperty(Out& o, int depth) {
    if (tok_.Kind != Tok::Symbol) return Expected("a property name");
    std::string_view name = tok_.Text;
    if (name.size() <= 255 && p_ + 3 <= s_.size() && s_[p_] == ' ' && s_[p_ + 1] == '=' &&
        s_[p_ + 2] == ' ') {
      // As the writer lays a property out: the '=' needs no token of its own.
      p_ += 3;
      o.Short(name);
      if (!Next()) return false;
      bool null = false;
      return EmitValue(o, depth, null);
    }
    if (!DottedName(name, "a property name after '.'")) return false;
    if (name.size() > 255) return Fail(tok_, "Property name longer than 255 characters");
    if (!IsChar('=')) return Expected("'='");
    o.Short(name);
    if (!Next()) return false;
    bool null = false;
    return EmitValue(o, depth, null);
  }

  // null: the value was Null, which a list cannot hold.
  template <typename Out>
  bool EmitValue(Out& o, int depth, bool& null) {
    // Where the value began, for messages about it as a whole.
    const int startLine = tok_.Line, startColumn = tok_.Column;
    switch (tok_.Kind) {
      case Tok::Integer:
        o.Integer(tok_.Int);
        return Next();
      case Tok::Float: {
        TFormValue v;
        if (!FloatValue(v)) return false;
        o.Byte(static_cast<std::uint8_t>(v.Type));
        switch (v.Type) {
          case TValueType::vaSingle: {
            std::uint32_t u;
            std::memcpy(&u, &v.Single, 4);
            o.LE(u, 4);
            break;
          }
          case TValueType::vaDate: {
            std::uint64_t u;
            std::memcpy(&u, &v.Double, 8);
            o.LE(u, 8);
            break;
          }
          case TValueType::vaCurrency: o.LE(static_cast<std::uint64_t>(v.Int), 8); break;
          default: o.Raw(reinterpret_cast<const char*>(v.Ext.Bytes.data()), 10); break;
        }
        return Next();
      }
      case Tok::String: return EmitString(o);
      case Tok::Symbol: {
        const std::string_view t = tok_.Text;
        if (IsWord(t, "true")) o.Byte(static_cast<std::uint8_t>(TValueType::vaTrue));
        else if (IsWord(t, "false")) o.Byte(static_cast<std::uint8_t>(TValueType::vaFalse));
        else if (IsWord(t, "nil")) o.Byte(static_cast<std::uint8_t>(TValueType::vaNil));
        else if (IsWord(t, "null")) {
          o.Byte(static_cast<std::uint8_t>(TValueType::vaNull));
          null = true;
        } else {
          // Identifiers may name a component of another form: "DataModule1.Table1".
          std::string_view id = t;
          if (!DottedName(id, "an identifier after '.'")) return false;
          if (id.size() > 255) return Fail(startLine, startColumn, "Identifier longer than 255 characters");
          o.Byte(static_cast<std::uint8_t>(TValueType::vaIdent));
          o.Short(id);
          return true;
        }
        return Next();
      }
      case Tok::Char: break;
      case Tok::End: return Fail(tok_, "Expected a value but found end of file");
    }
    switch (tok_.Ch) {
      case '[': {
        o.Byte(static_cast<std::uint8_t>(TValueType::vaSet));
        if (!Next()) return false;
        for (bool first = true;; first = false) {
          if (first && IsChar(']')) break;
          if (tok_.Kind != Tok::Symbol) return Expected("a set element");
          if (tok_.Text.size() > 255) return Fail(tok_, "Set element longer than 255 characters");
          if (!Hold(sizeof(std::string))) return false;
          o.Short(tok_.Text);
          if (!Next()) return false;
          if (IsChar(']')) break;
          if (!IsChar(',')) return Expected("',' or ']'");
          if (!Next()) return false;
        }
        o.Byte(0);
        return Next();
      }
      case '(': {
        if (depth + 1 > kMaxFormNesting) return Fail(tok_, "Values nested too deeply");
        o.Byte(static_cast<std::uint8_t>(TValueType::vaList));
        if (!Next()) return false;
        while (!IsChar(')')) {
          if (tok_.Kind == Tok::End) return Fail(startLine, startColumn, "Unterminated list: ')' missing");
          if (!Hold(sizeof(TFormValue))) return false;
          bool elementNull = false;
          if (!EmitValue(o, depth + 1, elementNull)) return false;
          if (elementNull) return Fail(startLine, startColumn, "A list cannot hold Null");
        }
        o.Byte(0);
        return Next();
      }
      case '<': {
        if (depth + 1 > kMaxFormNesting) return Fail(tok_, "Values nested too deeply");
        o.Byte(static_cast<std::uint8_t>(TValueType::vaCollection));
        if (!Next()) return false;
        while (!IsChar('>')) {
          if (!IsSymbol("item")) {
            if (tok_.Kind == Tok::End) return Fail(startLine, startColumn, "Unterminated collection: '>' missing");
            return Expected("'item' or '>'");
          }
          if (!Hold(sizeof(TFormCollectionItem))) return false;
          if (!Next()) return false;
          if (IsChar('[')) {
            const Token at = tok_;
            std::int64_t order = 0;
            if (!IntegerIn(order, "item order")) return false;
            if (IntegerType(order) == TValueType::vaInt64) return Fail(at, "Item order out of range");
            o.Integer(order);
          }
          o.Byte(static_cast<std::uint8_t>(TValueType::vaList));
          while (!IsSymbol("end")) {
            if (tok_.Kind == Tok::End) return Fail(startLine, startColumn, "Unterminated collection item: 'end' missing");
            if (!Hold(sizeof(TFormProperty))) return false;
            if (!EmitProperty(o, depth + 1)) return false;
          }
          o.Byte(0);
          if (!Next()) return false;
        }
        o.Byte(0);
        return Next();
      }
      case '{': {
        // The size goes in front of the bytes; it is known once they are.
        o.Byte(static_cast<std::uint8_t>(TValueType::vaBinary));
        const std::size_t sizeAt = o.Size();
        o.LE(0, 4);
        if (!HexData(o)) return false;
        o.Patch32(sizeAt, static_cast<std::uint32_t>(o.Size() - sizeAt - 4));
        return Next();
      }
      default: break;
    }
    return Expected("a value");
  }

  // As StringValue, with the pieces gathered in buffers kept from value to value.
  template <typename Out>
  bool EmitString(Out& o) {
    if constexpr (!Out::kWrites) {
      // Checking: the pieces and their '+' are all there is to look at.
      for (;;) {
        if (!Next()) return false;
        if (!IsChar('+')) return true;
        if (!Next()) return false;
        if (tok_.Kind != Tok::String) return Expected("a string after '+'");
      }
    }
    std::swap(bytes_, tok_.Bytes);
    std::swap(units_, tok_.Units);
    bool wide = tok_.Wide;
    if (!Next()) return false;
    while (IsChar('+')) {
      if (!Next()) return false;
      if (tok_.Kind != Tok::String) return Expected("a string after '+'");
      if (tok_.Wide && !wide) {
        wide = true;
        units_.clear();
        for (unsigned char c : bytes_) units_ += static_cast<char16_t>(c);
      }
      if (wide) {
        if (tok_.Wide)
          units_ += tok_.Units;
        else
          for (unsigned char c : tok_.Bytes) units_ += static_cast<char16_t>(c);
      } else {
        bytes_ += tok_.Bytes;
      }
      if (!Next()) return false;
    }
    if (wide) {
      o.Byte(static_cast<std::uint8_t>(TValueType::vaWString));
      o.LE(units_.size(), 4);
      for (char16_t c : units_) o.LE(c, 2);
    } else if (bytes_.size() > 255) {
      o.Byte(static_cast<std::uint8_t>(TValueType::vaLString));
      o.LE(bytes_.size(), 4);
      o.Raw(bytes_.data(), bytes_.size());
    } else {
      o.Byte(static_cast<std::uint8_t>(TValueType::vaString));
      o.Short(bytes_);
    }
    return true;
  }

  // Reads on after the first part of a name, the token just taken: the parts a '.' joins
  // to it ("Font.Style", "DataModule1.Table1") make the name, put together in name_. what
  // is the part expected after a '.'.
  bool DottedName(std::string_view& name, const char* what) {
    if (!Next()) return false;
    if (!IsChar('.')) return true;
    name_.assign(name);
    while (IsChar('.')) {
      if (!Next()) return false;
      if (tok_.Kind != Tok::Symbol) return Expected(what);
      name_ += '.';
      name_ += tok_.Text;
      if (!Next()) return false;
    }
    name = name_;
    return true;
  }

  std::string_view s_;
  std::size_t p_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  Token tok_;
  TFormError err_;
  std::size_t budget_;
  std::size_t held_ = 0;
  bool gather_ = true;  // whether string tokens gather their bytes
  bool withHeader_ = false;
  std::size_t sizeAt_ = 0;  // the resource header's size field
  std::string name_;        // a dotted name being put together
  std::string bytes_;       // a string value being put together
  std::u16string units_;
};

}  // namespace

bool ParseFormText(std::string_view text, TFormObject& root, TFormError& error) {
  TextParser p(text);
  TFormObject obj;
  if (!p.Parse(obj)) {
    error = p.Error();
    return false;
  }
  root = std::move(obj);
  return true;
}

bool ConvertFormTextToBinary(std::string_view text, std::string& binary, TFormError& error,
                             bool withHeader) {
  binary.clear();
  // The binary form is about three quarters of the text; one reservation saves the copies
  // of growing.
  binary.reserve(text.size() - text.size() / 4 + 64);
  if (!withHeader) binary.append("TPF0", 4);
  TextParser p(text);
  if (!p.Convert(binary, withHeader)) {
    error = p.Error();
    binary.clear();
    return false;
  }
  return true;
}

bool CheckFormText(std::string_view text, TFormError& error) {
  TextParser p(text);
  if (!p.Check()) {
    error = p.Error();
    return false;
  }
  return true;
}

std::string WriteFormText(const TFormObject& root) {
  std::string out;
  TextWriter(out).Object(root, 0);
  return out;
}

std::string FormValueToText(const TFormValue& value, int nesting) {
  std::string out;
  TextWriter(out).Value(value, nesting);
  return out;
}

namespace forms_detail {

void Utf8ToUtf16(std::string_view s, std::u16string& out) {
  out.clear();
  out.reserve(s.size());
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char c = byte(i);
    std::uint32_t cp = c;
    std::size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    bool ok = n == 1 || i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (ok && n > 1 && ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                        (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) n = 1, cp = c;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
}

std::string ExtendedToText(const TExtended80& e) { return ExtendedText(e); }
std::string SingleToText(float v) { return ShortestGeneral(v); }
std::string DateToText(double v) { return ShortestGeneral(v); }

}  // namespace forms_detail

}  // namespace kst
