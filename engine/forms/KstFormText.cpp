// The text form: writer (laid out as the original writer lays it out) and parser.
#include <cerrno>
#include <cmath>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "KstForms.h"
#include "KstFormsInternal.h"
#include "KstStrings.h"

namespace kst {

namespace {

constexpr const char* kCRLF = "\r\n";
// Strings longer than this are broken into '+' lines of this many characters.
constexpr std::size_t kLineLength = 64;
// Binary data is written in lines of this many bytes.
constexpr std::size_t kBytesPerLine = 32;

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
std::string ExtendedToText(const TExtended80& e) {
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

// ---- strings ----------------------------------------------------------------------------

// Writes a string as quoted runs of printable characters and #nnn codes for the others,
// breaking it into '+' lines of 64 characters when it is longer than that (on a new line,
// one level deeper). The apostrophe itself is written #39, as the original writer does.
template <typename Unit, typename Printable>
void WriteQuoted(std::string& o, const Unit* s, std::size_t len, int level, Printable printable) {
  if (len == 0) {
    o += "''";
    return;
  }
  const std::string indent(static_cast<std::size_t>(level) * 2, ' ');
  if (len > kLineLength) {
    o += kCRLF;
    o += indent;
  }
  std::size_t i = 0, lineStart = 0;
  while (i < len) {
    bool lineBreak = false;
    if (printable(s[i])) {
      const std::size_t j = i;
      do ++i;
      while (i < len && printable(s[i]) && i - lineStart < kLineLength);
      if (i - lineStart >= kLineLength) lineBreak = true;
      o += '\'';
      for (std::size_t k = j; k < i; ++k) o += static_cast<char>(s[k]);
      o += '\'';
    } else {
      o += '#';
      o += std::to_string(static_cast<unsigned>(s[i]));
      ++i;
      if (i - lineStart >= kLineLength) lineBreak = true;
    }
    if (lineBreak && i < len) {
      o += " +";
      o += kCRLF;
      o += indent;
      lineStart = i;
    }
  }
}

void WriteByteString(std::string& o, const std::string& s, int level) {
  // Bytes above 127 are characters of the file's code page and stay as they are.
  WriteQuoted(o, reinterpret_cast<const unsigned char*>(s.data()), s.size(), level,
              [](unsigned char c) { return c >= 32 && c != '\''; });
}

void WriteWideString(std::string& o, const std::u16string& s, int level) {
  WriteQuoted(o, s.data(), s.size(), level,
              [](char16_t c) { return c >= 32 && c < 128 && c != u'\''; });
}

// UTF-8 to UTF-16; a byte that does not start a valid sequence stands for itself.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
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
  return out;
}

// ---- writer -----------------------------------------------------------------------------

class TextWriter {
 public:
  explicit TextWriter(std::string& out) : o_(out) {}

  void Object(const TFormObject& obj, int level) {
    Open(obj, level);
    for (const auto& c : obj.Children) Object(c, level + 1);
    Close(level);
  }

  // The object's first line and its properties; Close writes its "end".
  void Open(const TFormObject& obj, int level) {
    Indent(level);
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
      o_ += std::to_string(obj.ChildPos->Int);
      o_ += ']';
    }
    o_ += kCRLF;
    for (const auto& p : obj.Properties) Property(p, level + 1);
  }
  void Close(int level) {
    Indent(level);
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
          NewLine(level + 1);
          Value(e, level + 1);
        }
        o_ += ')';
        break;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64: o_ += std::to_string(v.Int); break;
      case TValueType::vaExtended: o_ += ExtendedToText(v.Ext); break;
      case TValueType::vaSingle: o_ += ShortestGeneral(v.Single) + "s"; break;
      // The text holds the stored 64-bit count of 1/10000 units, written whole.
      case TValueType::vaCurrency: o_ += std::to_string(v.Int) + "c"; break;
      case TValueType::vaDate: o_ += ShortestGeneral(v.Double) + "d"; break;
      case TValueType::vaString:
      case TValueType::vaLString: WriteByteString(o_, v.Str, level + 1); break;
      case TValueType::vaWString: WriteWideString(o_, v.WStr, level + 1); break;
      case TValueType::vaUTF8String: WriteWideString(o_, Utf8ToUtf16(v.Str), level + 1); break;
      case TValueType::vaIdent: o_ += v.Str; break;
      case TValueType::vaFalse: o_ += "False"; break;
      case TValueType::vaTrue: o_ += "True"; break;
      case TValueType::vaNil: o_ += "nil"; break;
      case TValueType::vaBinary: Binary(v.Str, level + 1); break;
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
          NewLine(level + 1);
          o_ += "item";
          if (item.Order) {
            o_ += " [";
            o_ += std::to_string(item.Order->Int);
            o_ += ']';
          }
          o_ += kCRLF;
          for (const auto& p : item.Properties) Property(p, level + 2);
          Indent(level + 1);
          o_ += "end";
        }
        o_ += '>';
        break;
    }
  }

 private:
  void Indent(int level) { o_.append(static_cast<std::size_t>(level) * 2, ' '); }
  void NewLine(int level) {
    o_ += kCRLF;
    Indent(level);
  }
  void Property(const TFormProperty& p, int level) {
    Indent(level);
    o_ += p.Name;
    o_ += " = ";
    Value(p.Value, level);
    o_ += kCRLF;
  }
  void Binary(const std::string& data, int level) {
    static const char hex[] = "0123456789ABCDEF";
    o_ += '{';
    const bool multiLine = data.size() >= kBytesPerLine;
    for (std::size_t i = 0; i < data.size(); i += kBytesPerLine) {
      if (multiLine) NewLine(level);
      const std::size_t n = std::min(kBytesPerLine, data.size() - i);
      for (std::size_t k = 0; k < n; ++k) {
        const auto b = static_cast<unsigned char>(data[i + k]);
        o_ += hex[b >> 4];
        o_ += hex[b & 15];
      }
    }
    o_ += '}';
  }

  std::string& o_;
};

// ---- parser -----------------------------------------------------------------------------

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

class TextParser {
 public:
  explicit TextParser(std::string_view text, forms_detail::ObjectSink* sink = nullptr)
      : s_(text), sink_(sink), budget_(forms_detail::HoldBudget(text.size())) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = lineStart_ = 3;
  }

  bool Parse(TFormObject& root) {
    if (!Next()) return false;
    if (!ParseObject(root, 0)) return false;
    // Only blanks (and the padding some editors leave) may follow the last "end".
    if (tok_.Kind != Tok::End) return Fail(tok_, "Text after the end of the form");
    return true;
  }

  const TFormError& Error() const { return err_; }

 private:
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
    return Fail(tok_, forms_detail::HoldMessage(budget_));
  }
  bool Expected(const std::string& what) { return Fail(tok_, "Expected " + what + " but found " + Describe(tok_)); }

  // ---- tokens
  void SkipBlanks() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n') {
        ++p_;
        NewLineAt(p_);
      } else if (c == '\r') {
        ++p_;
        if (p_ < s_.size() && s_[p_] == '\n') ++p_;
        NewLineAt(p_);
      } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++p_;
      } else if (c == '\0' || c == '\x1A') {
        // NUL padding and the old end-of-file mark count as blanks.
        ++p_;
      } else {
        break;
      }
    }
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
    Token& t = tok_;
    t.Kind = Tok::End;
    t.Ch = 0;
    t.Text = {};
    t.FloatSuffix = 0;
    t.Int = 0;
    t.Wide = false;
    t.Bytes.clear();
    t.Units.clear();
    t.Line = line_;
    t.Column = Col();
    if (p_ >= s_.size()) return true;
    const char c = s_[p_];
    const std::size_t start = p_;
    if (IsAlpha(c)) {
      while (p_ < s_.size() && (IsAlpha(s_[p_]) || IsDigit(s_[p_]))) ++p_;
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

  bool Number(Token& t) {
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
      while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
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
      if (p_ < s_.size() && std::strchr("sScCdD", s_[p_]) && s_[p_] != '\0') {
        t.Kind = Tok::Float;
        t.FloatSuffix = static_cast<char>(s_[p_] | 0x20);
        ++p_;
      }
      if (t.Kind == Tok::Integer) {
        errno = 0;
        const std::string digits(t.Text);
        char* end = nullptr;
        const long long v = std::strtoll(digits.c_str(), &end, 10);
        if (errno == ERANGE) return Fail(t, "Integer out of range: " + digits);
        t.Int = v;
      }
    }
    if (t.Text.empty()) t.Text = s_.substr(start, p_ - start);
    if (p_ < s_.size() && (IsAlpha(s_[p_]) || IsDigit(s_[p_])))
      return Fail(line_, Col(), "Invalid number " + std::string(s_.substr(start, p_ + 1 - start)));
    return true;
  }

  bool String(Token& t) {
    t.Kind = Tok::String;
    for (;;) {
      if (p_ < s_.size() && s_[p_] == '\'') {
        ++p_;
        for (;;) {
          if (p_ >= s_.size() || s_[p_] == '\r' || s_[p_] == '\n')
            return Fail(t, "Unterminated string");
          const char c = s_[p_++];
          if (c == '\'') {
            if (p_ < s_.size() && s_[p_] == '\'') {
              ++p_;
            } else {
              break;
            }
          }
          t.Bytes += c;
          if (t.Wide) t.Units += static_cast<char16_t>(static_cast<unsigned char>(c));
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
          t.Units = Latin1ToUtf16(t.Bytes);
        }
        t.Bytes += static_cast<char>(code & 0xFF);
        if (t.Wide) t.Units += static_cast<char16_t>(code);
      } else {
        return true;
      }
    }
  }

  bool IsSymbol(std::string_view word) const { return tok_.Kind == Tok::Symbol && SameText(tok_.Text, word); }
  bool IsChar(char c) const { return tok_.Kind == Tok::Char && tok_.Ch == c; }
  bool ObjectStart() const { return IsSymbol("object") || IsSymbol("inherited") || IsSymbol("inline"); }

  bool Name(std::string& out, const char* what) {
    if (tok_.Kind != Tok::Symbol) return Expected(what);
    if (tok_.Text.size() > 255) return Fail(tok_, std::string(what) + " longer than 255 characters");
    out = std::string(tok_.Text);
    return Next();
  }

  bool IntegerIn(std::optional<TFormValue>& out, const char* what) {
    // "[n]" after an object header or an item.
    if (!Next()) return false;
    if (tok_.Kind != Tok::Integer) return Expected(std::string("an integer ") + what);
    out = TFormValue::Integer(tok_.Int);
    if (!Next()) return false;
    if (!IsChar(']')) return Expected("']'");
    return Next();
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
    std::string first;
    if (!Name(first, "an object name or class name")) return false;
    if (IsChar(':')) {
      if (!Next()) return false;
      obj.Name = std::move(first);
      if (!Name(obj.ClassName, "a class name")) return false;
    } else {
      obj.ClassName = std::move(first);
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
    if (sink_) {
      // Streaming: the object goes out now, its children one by one as they are read, and
      // only the names for messages are kept.
      sink_->Open(obj, depth);
      obj.Properties.clear();
      held_ = 0;
    }
    while (!IsSymbol("end")) {
      if (!ObjectStart()) {
        if (tok_.Kind == Tok::End) return Fail(tok_, "Missing 'end' of object " + (obj.Name.empty() ? obj.ClassName : obj.Name));
        return Expected("'object', 'inherited', 'inline' or 'end'");
      }
      if (sink_) {
        // One object per level, reused, so that its buffers are too.
        if (scratch_.size() <= static_cast<std::size_t>(depth + 1)) scratch_.resize(depth + 2);
        if (!ParseObject(forms_detail::Reset(scratch_[depth + 1]), depth + 1)) return false;
        continue;
      }
      if (!Hold(sizeof(TFormObject))) return false;
      obj.Children.emplace_back();
      if (!ParseObject(obj.Children.back(), depth + 1)) return false;
    }
    if (sink_) sink_->Close(depth);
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
        if (SameText(tok_.Text, "True")) v = TFormValue::Boolean(true);
        else if (SameText(tok_.Text, "False")) v = TFormValue::Boolean(false);
        else if (SameText(tok_.Text, "nil")) v = TFormValue::Nil();
        else if (SameText(tok_.Text, "Null")) v = TFormValue::Null();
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
    // The hex digits follow the '{' directly; blanks and line breaks may separate them.
    std::string data;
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
      data += static_cast<char>(HexVal(c) << 4 | HexVal(s_[p_ + 1]));
      p_ += 2;
    }
    v = TFormValue::Binary(std::move(data));
    return Next();
  }

  std::string_view s_;
  std::size_t p_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  Token tok_;
  TFormError err_;
  forms_detail::ObjectSink* sink_ = nullptr;
  std::size_t budget_;
  std::size_t held_ = 0;
  std::deque<TFormObject> scratch_;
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

namespace forms_detail {

bool ParseFormTextTo(std::string_view text, ObjectSink& sink, TFormError& error) {
  TextParser p(text, &sink);
  TFormObject obj;
  if (!p.Parse(obj)) {
    error = p.Error();
    return false;
  }
  return true;
}

void TextOpen(std::string& out, const TFormObject& obj, int level) {
  TextWriter(out).Open(obj, level);
}
void TextClose(std::string& out, int level) { TextWriter(out).Close(level); }

}  // namespace forms_detail

std::string WriteFormText(const TFormObject& root) {
  std::string out;
  TextWriter w(out);
  w.Object(root, 0);
  return out;
}

std::string FormValueToText(const TFormValue& value, int nesting) {
  std::string out;
  TextWriter w(out);
  w.Value(value, nesting);
  return out;
}

}  // namespace kst
