// Pieces shared by the text and binary halves of the form code; not part of the API.
//
// The conversions write each value as they read it, without building a TFormValue: the
// pieces below are what both the tree writers and the conversions append, so that the two
// ways produce the same bytes.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "KstForms.h"

namespace kst::forms_detail {

std::size_t ResourceHeaderLength(std::string_view bytes, TFormResourceHeader* header);

// A byte or two of a form can stand for a value, property or item of a few hundred bytes
// in memory, so a hostile form could ask for gigabytes: the readers count what they hold
// and refuse beyond a generous multiple of the input, long before memory runs out. The
// conversions hold nothing but count the same, so that whatever converts also reads as a
// tree, and what does not fails with the same message at the same place.
constexpr std::size_t kHoldBase = std::size_t{16} << 20;
constexpr std::size_t kHoldPerByte = 32;
inline std::size_t HoldBudget(std::size_t inputSize) { return kHoldBase + kHoldPerByte * inputSize; }
inline std::string HoldMessage(std::size_t budget) {
  return "The form holds more values than its size allows (it would take more than " +
         std::to_string(budget >> 20) + " MiB in memory)";
}
inline std::string TextMessage(std::size_t budget) {
  return "The form's text would be larger than its size allows (more than " +
         std::to_string(budget >> 20) + " MiB)";
}

// ---- output -----------------------------------------------------------------------------

// Asks for memory of megabytes not yet touched to come in large pages where the system
// offers them: filling it then costs a handful of page faults instead of one per 4 KiB,
// which for a conversion is a good part of its time. Smaller ranges are left alone.
void AdviseLargePages(const void* p, std::size_t n);

// Copies n bytes, n mostly a name's few: with overlapping moves of fixed sizes, which cost
// a few instructions, where a copy of a size known only at run time is a call or a string
// instruction with a long start-up.
[[gnu::always_inline]] inline void CopyBytes(char* d, const char* s, std::size_t n) {
  if (n >= 8 && n <= 32) {
    std::uint64_t a, b;
    if (n > 16) {
      std::uint64_t c, e;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + 8, 8);
      std::memcpy(&c, s + n - 16, 8);
      std::memcpy(&e, s + n - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + 8, &b, 8);
      std::memcpy(d + n - 16, &c, 8);
      std::memcpy(d + n - 8, &e, 8);
      return;
    }
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0 && n < 4) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  } else if (n > 32) {
    std::memcpy(d, s, n);
  }
}

// A string appended to through a pointer. The conversions append millions of pieces of a
// few bytes, and each of std::string's appends is a call into the library; here a piece
// is a copy. The string's size runs ahead of what is written by a small step at a time,
// within the room reserved, and is cut back to what was written when this goes away.
class OutBuf {
 public:
  // The room reserved in s beyond its size is asked to come in large pages (see
  // AdviseLargePages).
  explicit OutBuf(std::string& s) : s_(s), base_(s.data()), used_(s.size()), room_(s.size()) {
    AdviseLargePages(s.data() + s.size(), s.capacity() - s.size());
  }
  ~OutBuf() { s_.resize(used_); }
  OutBuf(const OutBuf&) = delete;
  OutBuf& operator=(const OutBuf&) = delete;

  [[gnu::always_inline]] void push_back(char c) {
    if (used_ == room_) Grow(1);
    base_[used_++] = c;
  }
  [[gnu::always_inline]] void append(const char* p, std::size_t n) {
    if (room_ - used_ < n) Grow(n);
    CopyBytes(base_ + used_, p, n);
    used_ += n;
  }
  [[gnu::always_inline]] void append(std::size_t n, char c) {
    if (room_ - used_ < n) Grow(n);
    std::memset(base_ + used_, c, n);
    used_ += n;
  }
  OutBuf& operator+=(char c) {
    push_back(c);
    return *this;
  }
  OutBuf& operator+=(std::string_view v) {
    append(v.data(), v.size());
    return *this;
  }
  std::size_t size() const { return used_; }
  // Where up to n bytes may be written; Advance counts those that were.
  char* Room(std::size_t n) {
    if (room_ - used_ < n) Grow(n);
    return base_ + used_;
  }
  void Advance(std::size_t n) { used_ += n; }
  char& operator[](std::size_t i) { return base_[i]; }

 private:
  [[gnu::noinline]] void Grow(std::size_t n) {
    constexpr std::size_t kStep = std::size_t{64} << 10;
    const std::size_t want = used_ + n + kStep;
    if (want > s_.capacity()) s_.reserve(std::max(want, 2 * s_.capacity()));
    s_.resize(want);
    base_ = s_.data();
    room_ = s_.size();
  }

  std::string& s_;
  char* base_;
  std::size_t used_;
  std::size_t room_;
};

// ---- the binary form ------------------------------------------------------------------

[[gnu::always_inline]] inline void PutByte(OutBuf& o, std::uint8_t b) { o.push_back(static_cast<char>(b)); }
// The low n bytes of v, little-endian.
[[gnu::always_inline]] inline void PutLE(OutBuf& o, std::uint64_t v, int n) {
  char buf[8];
  for (int i = 0; i < n; ++i) buf[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  o.append(buf, static_cast<std::size_t>(n));
}
// Names are short strings; longer ones cannot be stored and are cut at 255 bytes, as the
// original writer does (the text parser refuses them before they get here).
[[gnu::always_inline]] inline void PutShortString(OutBuf& o, std::string_view s) {
  const std::size_t n = s.size() > 255 ? 255 : s.size();
  PutByte(o, static_cast<std::uint8_t>(n));
  o.append(s.data(), n);
}
// The smallest integer kind that holds v, as TFormValue::Integer picks it.
inline TValueType IntegerType(std::int64_t v) {
  if (v >= -128 && v <= 127) return TValueType::vaInt8;
  if (v >= -32768 && v <= 32767) return TValueType::vaInt16;
  if (v >= INT32_MIN && v <= INT32_MAX) return TValueType::vaInt32;
  return TValueType::vaInt64;
}
[[gnu::always_inline]] inline void PutInteger(OutBuf& o, std::int64_t v) {
  const TValueType t = IntegerType(v);
  PutByte(o, static_cast<std::uint8_t>(t));
  const int width = t == TValueType::vaInt8 ? 1 : t == TValueType::vaInt16 ? 2 : t == TValueType::vaInt32 ? 4 : 8;
  PutLE(o, static_cast<std::uint64_t>(v), width);
}

// ---- the text form --------------------------------------------------------------------

inline constexpr std::string_view kCRLF = "\r\n";
// Strings longer than this are broken into '+' lines of this many characters.
constexpr std::size_t kLineLength = 64;
// Binary data is written in lines of this many bytes.
constexpr std::size_t kBytesPerLine = 32;

[[gnu::always_inline]] inline void PutIndent(OutBuf& o, int level) { o.append(static_cast<std::size_t>(level) * 2, ' '); }
[[gnu::always_inline]] inline void PutNewLine(OutBuf& o, int level) {
  o += kCRLF;
  PutIndent(o, level);
}
inline void PutDecimal(OutBuf& o, std::int64_t v) {
  constexpr std::size_t kMost = 20;  // 19 digits and a sign
  char* const at = o.Room(kMost);
  o.Advance(static_cast<std::size_t>(std::to_chars(at, at + kMost, v).ptr - at));
}

// Writes a string as quoted runs of printable characters and #nnn codes for the others,
// breaking it into '+' lines of 64 characters when it is longer than that (on a new line,
// one level deeper). The apostrophe itself is written #39, as the original writer does.
template <typename Unit, typename Printable>
void PutQuoted(OutBuf& o, const Unit* s, std::size_t len, int level, Printable printable) {
  if (len == 0) {
    o += "''";
    return;
  }
  if (len > kLineLength) PutNewLine(o, level);
  std::size_t i = 0, lineStart = 0;
  while (i < len) {
    bool lineBreak = false;
    if (printable(s[i])) {
      const std::size_t j = i;
      do ++i;
      while (i < len && printable(s[i]) && i - lineStart < kLineLength);
      if (i - lineStart >= kLineLength) lineBreak = true;
      o += '\'';
      if constexpr (sizeof(Unit) == 1) {
        o.append(reinterpret_cast<const char*>(s + j), i - j);
      } else {
        char run[kLineLength];  // a run never passes the line length
        for (std::size_t k = j; k < i; ++k) run[k - j] = static_cast<char>(s[k]);
        o.append(run, i - j);
      }
      o += '\'';
    } else {
      o += '#';
      PutDecimal(o, static_cast<unsigned>(s[i]));
      ++i;
      if (i - lineStart >= kLineLength) lineBreak = true;
    }
    if (lineBreak && i < len) {
      o += " +";
      PutNewLine(o, level);
      lineStart = i;
    }
  }
}

// Bytes above 127 are characters of the file's code page and stay as they are.
inline void PutByteString(OutBuf& o, std::string_view s, int level) {
  PutQuoted(o, reinterpret_cast<const unsigned char*>(s.data()), s.size(), level,
            [](unsigned char c) { return c >= 32 && c != '\''; });
}
inline void PutWideString(OutBuf& o, std::u16string_view s, int level) {
  PutQuoted(o, s.data(), s.size(), level, [](char16_t c) { return c >= 32 && c < 128 && c != u'\''; });
}

// "{0A0B}", or lines of 32 bytes one level deeper when there are 32 or more.
inline void PutHexData(OutBuf& o, std::string_view data, int level) {
  static const char hex[] = "0123456789ABCDEF";
  o += '{';
  const bool multiLine = data.size() >= kBytesPerLine;
  for (std::size_t i = 0; i < data.size(); i += kBytesPerLine) {
    if (multiLine) PutNewLine(o, level);
    const std::size_t n = std::min(kBytesPerLine, data.size() - i);
    char line[2 * kBytesPerLine];
    for (std::size_t k = 0; k < n; ++k) {
      const auto b = static_cast<unsigned char>(data[i + k]);
      line[2 * k] = hex[b >> 4];
      line[2 * k + 1] = hex[b & 15];
    }
    o.append(line, 2 * n);
  }
  o += '}';
}

// UTF-8 to UTF-16 into out; a byte that does not start a valid sequence stands for itself.
void Utf8ToUtf16(std::string_view s, std::u16string& out);

// Numbers as the text form writes them (without their "s" or "d" suffix); see
// KstFormText.cpp.
std::string ExtendedToText(const TExtended80& e);
std::string SingleToText(float v);
std::string DateToText(double v);

}  // namespace kst::forms_detail
