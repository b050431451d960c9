#include "KstStrings.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "KstFiles.h"

namespace kst {

// ---- case and trimming -----------------------------------------------------------------

namespace {

// The loops below use these rather than the exported UpCase/LoCase: a call to an exported
// function of a shared library cannot be inlined, and these loops run over whole files.
inline char AsciiUp(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char AsciiLow(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

char UpCase(char c) { return AsciiUp(c); }
char LoCase(char c) { return AsciiLow(c); }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUp(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLow(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUp(a[i]) != AsciiUp(b[i])) return false;
  return true;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(prefix, s.substr(0, prefix.size()));
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && SameText(suffix, s.substr(s.size() - suffix.size()));
}

int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(UpCase(a[i]));
    const auto cb = static_cast<unsigned char>(UpCase(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// Collation weight of a byte for AnsiCompareText. Symbols come first in the order the
// Windows collation gives them, then digits, then letters (case folded), then bytes
// above 127 by value.
int CollationWeight(unsigned char c) {
  static const std::string_view kSymbols =
      "\t\n\v\f\r !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";
  if (c < 32 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') return c;
  const auto p = kSymbols.find(static_cast<char>(c));
  if (p != std::string_view::npos) return 32 + static_cast<int>(p);
  if (c >= '0' && c <= '9') return 100 + (c - '0');
  if (c >= 'a' && c <= 'z') return 200 + (c - 'a');
  if (c >= 'A' && c <= 'Z') return 200 + (c - 'A');
  if (c == '-' || c == '\'') return 0;  // handled apart, see below
  return 300 + c;
}

bool IsWordSortIgnored(char c) { return c == '-' || c == '\''; }

int CollateIgnoring(std::string_view a, std::string_view b, bool skipIgnored) {
  std::size_t i = 0, j = 0;
  for (;;) {
    if (skipIgnored) {
      while (i < a.size() && IsWordSortIgnored(a[i])) ++i;
      while (j < b.size() && IsWordSortIgnored(b[j])) ++j;
    }
    const bool ea = i >= a.size(), eb = j >= b.size();
    if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    int wa = CollationWeight(ca), wb = CollationWeight(cb);
    if (!skipIgnored) {
      // Second pass: a hyphen or apostrophe weighs less than any other character.
      if (IsWordSortIgnored(a[i])) wa = ca == '\'' ? -2 : -1;
      if (IsWordSortIgnored(b[j])) wb = cb == '\'' ? -2 : -1;
    }
    if (wa != wb) return wa < wb ? -1 : 1;
    ++i;
    ++j;
  }
}

}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
  const int r = CollateIgnoring(a, b, true);
  if (r != 0) return r;
  // Equal but for hyphens and apostrophes: the one with fewer of them comes first.
  const auto ignored = [](std::string_view s) {
    return std::count_if(s.begin(), s.end(), IsWordSortIgnored);
  };
  const auto ia = ignored(a), ib = ignored(b);
  if (ia != ib) return ia < ib ? -1 : 1;
  return CollateIgnoring(a, b, false);
}

static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::size_t Pos(std::string_view sub, std::string_view s, std::size_t from) {
  if (from < 1) from = 1;
  if (sub.empty() || from > s.size()) return 0;
  const auto p = s.find(sub, from - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                             bool ignoreCase) {
  if (from.empty()) return std::string(s);
  std::string r;
  r.reserve(s.size());
  const std::string hay = ignoreCase ? UpperCase(s) : std::string();
  const std::string needle = ignoreCase ? UpperCase(from) : std::string();
  const std::string_view h = ignoreCase ? std::string_view(hay) : s;
  const std::string_view n = ignoreCase ? std::string_view(needle) : from;
  std::size_t p = 0;
  for (;;) {
    const auto q = h.find(n, p);
    if (q == std::string_view::npos) break;
    r.append(s.substr(p, q - p));
    r.append(to);
    p = q + from.size();
  }
  r.append(s.substr(p));
  return r;
}

// ---- numbers ---------------------------------------------------------------------------

std::string IntToStr(long long v) { return std::to_string(v); }

std::string IntToHex(unsigned long long v, int digits) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string r;
  do {
    r.insert(r.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (static_cast<int>(r.size()) < digits)
    r.insert(0, static_cast<std::size_t>(digits) - r.size(), '0');
  return r;
}

bool TryStrToInt64(std::string_view s, long long& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  const unsigned long long limit =
      base == 16 ? std::numeric_limits<unsigned long long>::max()
                 : static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    if (v > (limit - static_cast<unsigned long long>(d)) / static_cast<unsigned long long>(base))
      return false;
    v = v * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(d);
  }
  if (base == 16) {
    // Hexadecimal digits give the bit pattern, as the platform reads "$FFFFFFFF" as -1.
    // Negated as unsigned: "-$8000000000000000" must not overflow.
    out = static_cast<long long>(neg ? 0 - v : v);
    return true;
  }
  if (!neg && v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
    return false;
  out = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
  return true;
}

bool TryStrToInt(std::string_view s, int& out) {
  long long v;
  if (!TryStrToInt64(s, v)) return false;
  // Hexadecimal texts up to eight digits denote the 32-bit pattern.
  std::string_view t = s;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  const bool hex = !t.empty() && (t.front() == '$' || (t.size() > 1 && t[0] == '0' &&
                                                       (t[1] == 'x' || t[1] == 'X')));
  if (hex) {
    const auto bits = static_cast<unsigned long long>(v);
    const unsigned long long mag = v < 0 ? 0 - bits : bits;
    if (mag > 0xFFFFFFFFULL) return false;
    out = static_cast<int>(static_cast<std::uint32_t>(v));
    return true;
  }
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

// ---- the C locale for numbers --------------------------------------------------------------

namespace {

locale_t CNumericLocale() {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

TCNumericScope::TCNumericScope() : previous_(nullptr) {
  if (const locale_t c = CNumericLocale()) previous_ = ::uselocale(c);
}

TCNumericScope::~TCNumericScope() {
  if (previous_) ::uselocale(static_cast<locale_t>(previous_));
}

// ---- Format ----------------------------------------------------------------------------

namespace {

[[noreturn]] void FormatError(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

std::string Pad(std::string body, int width, bool left) {
  if (width > 0 && static_cast<int>(body.size()) < width) {
    const std::string fill(static_cast<std::size_t>(width) - body.size(), ' ');
    body = left ? body + fill : fill + body;
  }
  return body;
}

std::string FormatFloat(double v, char type, int prec) {
  const TCNumericScope cNumbers;
  char buf[512];
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  switch (type) {
    case 'f':
      std::snprintf(buf, sizeof buf, "%.*f", prec < 0 ? 2 : std::min(prec, 18), v);
      return buf;
    case 'n': {
      std::snprintf(buf, sizeof buf, "%.*f", prec < 0 ? 2 : std::min(prec, 18), v);
      std::string s = buf;
      auto dot = s.find('.');
      std::size_t intEnd = dot == std::string::npos ? s.size() : dot;
      std::size_t intBegin = (s[0] == '-') ? 1 : 0;
      for (std::size_t k = intEnd; k > intBegin + 3; k -= 3) s.insert(k - 3, ",");
      return s;
    }
    case 'e': {
      // Mantissa with prec significant digits (default 15), exponent with sign and
      // at least three digits.
      const int p = prec < 0 ? 15 : std::clamp(prec, 1, 18);
      std::snprintf(buf, sizeof buf, "%.*E", p - 1, v);
      std::string s = buf;
      const auto e = s.find('E');
      std::string mant = s.substr(0, e);
      std::string ex = s.substr(e + 1);
      const char sign = ex[0];
      std::string digits = ex.substr(1);
      while (digits.size() < 3) digits.insert(digits.begin(), '0');
      return mant + "E" + sign + digits;
    }
    default: {  // 'g'
      const int p = prec < 0 ? 15 : std::clamp(prec, 1, 18);
      std::snprintf(buf, sizeof buf, "%.*G", p, v);
      return buf;
    }
  }
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return Format(fmt, std::vector<FormatArg>(args));
}

std::string Format(std::string_view fmt, const std::vector<FormatArg>& args) {
  std::string out;
  std::size_t argIndex = 0;
  std::size_t i = 0;
  auto nextNumber = [&](int& value) -> bool {
    // Reads digits or "*" at i; returns whether something was read.
    if (i < fmt.size() && fmt[i] == '*') {
      ++i;
      if (argIndex >= args.size()) FormatError(fmt);
      const auto* n = std::get_if<long long>(&args[argIndex++].v);
      if (!n) FormatError(fmt);
      // Bounded as a written number is: a stray huge width must not allocate gigabytes.
      value = static_cast<int>(std::clamp<long long>(*n, -1000000, 1000000));
      return true;
    }
    if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
    long long v = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
      v = std::min<long long>(v * 10 + (fmt[i] - '0'), 1000000);
      ++i;
    }
    value = static_cast<int>(v);
    return true;
  };
  while (i < fmt.size()) {
    const char c = fmt[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i >= fmt.size()) FormatError(fmt);
    if (fmt[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // [index ":"]
    {
      std::size_t k = i;
      long long n = 0;
      while (k < fmt.size() && fmt[k] >= '0' && fmt[k] <= '9') n = std::min<long long>(n * 10 + (fmt[k++] - '0'), 1000000);
      if (k > i && k < fmt.size() && fmt[k] == ':') {
        argIndex = static_cast<std::size_t>(n);
        i = k + 1;
      }
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1, prec = -1;
    nextNumber(width);
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      if (!nextNumber(prec)) prec = 0;
    }
    if (i >= fmt.size()) FormatError(fmt);
    const char type = LoCase(fmt[i++]);
    if (argIndex >= args.size()) FormatError(fmt);
    const FmtArg& a = args[argIndex++].v;
    std::string body;
    switch (type) {
      case 'd':
      case 'u': {
        const auto* v = std::get_if<long long>(&a);
        if (!v) FormatError(fmt);
        long long x = *v;
        if (type == 'u' && x < 0) x = static_cast<long long>(static_cast<std::uint32_t>(x));
        const bool neg = x < 0;
        const unsigned long long mag =
            neg ? static_cast<unsigned long long>(-(x + 1)) + 1ULL : static_cast<unsigned long long>(x);
        std::string digits = std::to_string(mag);
        if (prec > 0 && static_cast<int>(digits.size()) < prec)
          digits.insert(0, static_cast<std::size_t>(prec) - digits.size(), '0');
        body = neg ? "-" + digits : digits;
        break;
      }
      case 'x': {
        const auto* v = std::get_if<long long>(&a);
        if (!v) FormatError(fmt);
        const long long x = *v;
        const unsigned long long bits =
            (x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())
                ? static_cast<unsigned long long>(static_cast<std::uint32_t>(x))
                : static_cast<unsigned long long>(x);
        body = IntToHex(bits, prec > 0 ? prec : 0);
        break;
      }
      case 's': {
        const auto* v = std::get_if<std::string>(&a);
        if (!v) FormatError(fmt);
        body = (prec >= 0 && static_cast<std::size_t>(prec) < v->size()) ? v->substr(0, static_cast<std::size_t>(prec)) : *v;
        break;
      }
      case 'f':
      case 'e':
      case 'g':
      case 'n': {
        double d;
        if (const auto* fv = std::get_if<double>(&a)) d = *fv;
        else FormatError(fmt);
        body = FormatFloat(d, type, prec);
        break;
      }
      default:
        FormatError(fmt);
    }
    out += Pad(std::move(body), width, left);
  }
  return out;
}

// ---- string list -----------------------------------------------------------------------

TStringList::TStringList(std::initializer_list<std::string> lines) {
  for (const auto& l : lines) Add(l);
}

void TStringList::CheckIndex(int i) const {
  if (i < 0 || i >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& TStringList::operator[](int i) const {
  CheckIndex(i);
  return items_[static_cast<std::size_t>(i)].s;
}

std::string& TStringList::operator[](int i) {
  CheckIndex(i);
  return items_[static_cast<std::size_t>(i)].s;
}

void TStringList::Put(int i, std::string s) {
  CheckIndex(i);
  items_[static_cast<std::size_t>(i)].s = std::move(s);
}

void* TStringList::Objects(int i) const {
  CheckIndex(i);
  return items_[static_cast<std::size_t>(i)].obj;
}

void TStringList::PutObject(int i, void* obj) {
  CheckIndex(i);
  items_[static_cast<std::size_t>(i)].obj = obj;
}

int TStringList::AddObject(std::string s, void* obj) {
  if (!sorted_) {
    items_.push_back({std::move(s), obj});
    return Count() - 1;
  }
  int index;
  if (Find(s, index)) {
    switch (Duplicates) {
      case TDuplicates::dupIgnore:
        return index;
      case TDuplicates::dupError:
        throw std::runtime_error("String list does not allow duplicates");
      case TDuplicates::dupAccept:
        break;
    }
  }
  items_.insert(items_.begin() + index, Item{std::move(s), obj});
  return index;
}

void TStringList::AddStrings(const TStringList& other) {
  for (const auto& it : other.items_) AddObject(it.s, it.obj);
}

void TStringList::Insert(int i, std::string s, void* obj) {
  if (i < 0 || i > Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
  if (sorted_) throw std::runtime_error("Operation not allowed on sorted string list");
  items_.insert(items_.begin() + i, Item{std::move(s), obj});
}

void TStringList::Delete(int i) {
  CheckIndex(i);
  items_.erase(items_.begin() + i);
}

void TStringList::Exchange(int i, int j) {
  CheckIndex(i);
  CheckIndex(j);
  std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
}

void TStringList::Move(int from, int to) {
  CheckIndex(from);
  CheckIndex(to);
  Item it = std::move(items_[static_cast<std::size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(it));
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  if (CaseSensitive) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return AnsiCompareText(a, b);
}

int TStringList::IndexOf(std::string_view s) const {
  if (sorted_) {
    int idx;
    return Find(s, idx) ? idx : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CaseSensitive ? items_[static_cast<std::size_t>(i)].s == s
                      : SameText(items_[static_cast<std::size_t>(i)].s, s))
      return i;
  return -1;
}

int TStringList::IndexOfObject(const void* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].obj == obj) return i;
  return -1;
}

std::string TStringList::Text() const {
  std::size_t n = 0;
  for (const auto& it : items_) n += it.s.size() + 2;
  std::string r;
  r.reserve(n);
  for (const auto& it : items_) {
    r += it.s;
    r += "\r\n";
  }
  return r;
}

std::string TStringList::Join(std::string_view sep) const {
  std::string r;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) r += sep;
    r += items_[i].s;
  }
  return r;
}

void TStringList::SetText(std::string_view text) {
  items_.clear();
  std::vector<Item> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t q = p;
    while (q < text.size() && text[q] != '\r' && text[q] != '\n') ++q;
    lines.push_back({std::string(text.substr(p, q - p)), nullptr});
    // CR LF, a lone CR or a lone LF ends the line.
    if (q < text.size()) q += (text[q] == '\r' && q + 1 < text.size() && text[q + 1] == '\n') ? 2 : 1;
    p = q;
  }
  if (sorted_) {
    for (auto& l : lines) AddObject(std::move(l.s), nullptr);
  } else {
    items_ = std::move(lines);
  }
}

std::string TStringList::Names(int i) const {
  const std::string& s = (*this)[i];
  const auto p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
  const std::string& s = (*this)[i];
  const auto p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<std::size_t>(i)].s;
    const auto p = s.find('=');
    if (p == std::string::npos) continue;
    const std::string_view n(s.data(), p);
    if (CaseSensitive ? n == name : SameText(n, name)) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (i >= 0) {
    if (sorted_) {
      Delete(i);
      AddObject(std::move(line), nullptr);
    } else {
      items_[static_cast<std::size_t>(i)].s = std::move(line);
    }
  } else {
    Add(std::move(line));
  }
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    return CompareStrings(a.s, b.s) < 0;
  });
}

void TStringList::CustomSort(int (*compare)(const TStringList&, int, int)) {
  // The comparison works on indexes, so sort a permutation and apply it.
  std::vector<int> order(items_.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int k : order) sorted.push_back(items_[static_cast<std::size_t>(k)]);
  items_ = std::move(sorted);
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

bool TStringList::Find(std::string_view s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(items_[static_cast<std::size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::LoadFromFile(const std::string& path) {
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) throw std::runtime_error(err);
  SetText(bytes);
}

void TStringList::SaveToFile(const std::string& path) const {
  std::string err;
  if (!WriteFileAtomic(path, Text(), &err)) throw std::runtime_error(err);
}

std::vector<std::string> TStringList::ToVector() const {
  std::vector<std::string> r;
  r.reserve(items_.size());
  for (const auto& it : items_) r.push_back(it.s);
  return r;
}

bool TStringList::operator==(const TStringList& o) const {
  if (items_.size() != o.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].s != o.items_[i].s) return false;
  return true;
}

}  // namespace kst
