#include "vltModelProcessor.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <utility>

namespace kst {

namespace {

constexpr std::string_view kDirOpener = "{$";
constexpr std::string_view kPoundOpener = "{#";
constexpr std::string_view kDirKeywords[] = {"DEFINE", "UNDEF", "IFDEF", "IFNDEF", "ELSE", "ENDIF"};
constexpr std::string_view kPoundKeywords[] = {"BEGIN", "END", "VAR"};
constexpr std::string_view kFlagWords[] = {"ddFalse", "ddTrue"};
constexpr std::string_view kMarker = "{REMOVE_ME}";

enum : std::uint8_t { kDefine = 1, kUndef, kIfdef, kIfndef, kElse, kEndif };
enum : std::uint8_t { kBegin = 1, kEnd, kVar };

// Stops a run that goes beyond the processor's limits; Execute turns it into its error text.
class EModelLimit : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copy(S, pos, count) with a 1-based position, clipped to the string.
std::string_view Copy(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos < 1 || pos > s.size()) return {};
  return s.substr(pos - 1, count);
}

inline bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}

// int(x, d): the text read as a whole number, d when it is not one.
// Indexes and counts, read for every value filled in, are nearly always a few plain
// digits: those are read here, anything else as StrToIntDef reads it.
int IntOf(std::string_view s, int def) {
  if (!s.empty() && s.size() <= 9) {
    int v = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    if (i == s.size()) return v;
  }
  return StrToIntDef(s, def);
}

// A construct's text for output: the construct as written, also when it has no "}".
std::string RawConstruct(std::string_view S, std::size_t pos, std::size_t nextPos) {
  return std::string(Copy(S, pos, nextPos - pos));
}

// Shortens a construct for a message.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMax = 60;
  std::string s(text.substr(0, std::min(text.size(), kMax)));
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if (text.size() > kMax) s += "...";
  return s;
}

// The nodes one pass opens, kept on the processor's stack above the depth the pass found
// there (a nested pass stacks its own above them). Leaving the pass truncates the stack
// back, which releases what unbalanced text left open, also when an error unwinds.
template <class Node>
struct StackFrame {
  std::vector<std::unique_ptr<Node>>& stack;
  std::size_t base;
  explicit StackFrame(std::vector<std::unique_ptr<Node>>& s) : stack(s), base(s.size()) {}
  ~StackFrame() { stack.resize(base); }
  StackFrame(const StackFrame&) = delete;
  StackFrame& operator=(const StackFrame&) = delete;
  bool Open() const { return stack.size() > base; }
  Node* Current() const { return Open() ? stack.back().get() : nullptr; }
  Node* Outermost() const { return Open() ? stack[base].get() : nullptr; }
  Node& Push() {
    auto node = std::make_unique<Node>();
    node->Parent = Current();
    node->Level = node->Parent ? node->Parent->Level + 1 : 1;
    stack.push_back(std::move(node));
    return *stack.back();
  }
  void Pop() { stack.pop_back(); }
};

struct CursorGuard {
  IScreenCursor* cursor;
  explicit CursorGuard(IScreenCursor* c) : cursor(c) {
    if (cursor) cursor->Begin();
  }
  ~CursorGuard() {
    if (cursor) cursor->End();
  }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;
};

}  // namespace

// ---- scanners ---------------------------------------------------------------------------

// A pass scans left to right, so the position of the next "}" found for one construct
// still answers for every later construct that starts before it. Remembering it keeps a
// text full of constructs without "}" from being searched to its end again and again.
struct TvltModelProcessor::TScanCache {
  bool valid = false;
  std::size_t from = 0;
  std::size_t found = 0;

  std::size_t NextBrace(std::string_view S, std::size_t A) {
    if (valid && A >= from && (found == 0 || A <= found)) return found;
    valid = true;
    from = A;
    found = Pos("}", S, A);
    return found;
  }
};

namespace {

// A keyword (upper case) at the start of s, in any case. Only ASCII letters have cases
// here, so the openers and braces stand where they stand in an upper-cased copy: the scan
// needs no such copy.
bool StartsWithKeyword(std::string_view s, std::string_view keyword) {
  if (s.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != keyword[i]) return false;
  }
  return true;
}

// withText: fill in Text; a pass that needs only the parameter saves building it (and
// tells a construct without "}" by ConstructClosed).
template <class Result, std::size_t N, class Cache>
void ScanImpl(std::string_view S, std::size_t P, std::string_view opener,
              const std::string_view (&keywords)[N], Result& res, Cache* cache,
              bool withText = true) {
  // Cleared rather than made anew: the strings keep their buffers from one construct to
  // the next.
  res.Kind = 0;
  res.Pos = 0;
  res.NextPos = 0;
  res.Param.clear();
  res.Text.clear();
  if constexpr (requires { res.Options; }) res.Options.clear();
  std::size_t F = 0;
  std::size_t keywordLength = 0;
  for (;;) {
    if (P < 1) P = 1;
    if (P > S.size()) return;
    const std::size_t at = S.find(opener, P - 1);
    if (at == std::string_view::npos) return;
    F = at + 1;
    const std::string_view after = S.substr(F - 1 + opener.size());
    // Every keyword starts with a letter: anything else after the opener is no construct.
    const char lead = after.empty() ? '\0' : static_cast<char>(after.front() & ~0x20);
    for (std::size_t k = 0; k < N; ++k) {
      if (keywords[k].front() == lead && StartsWithKeyword(after, keywords[k])) {
        res.Kind = static_cast<std::uint8_t>(k + 1);
        res.Pos = F;
        keywordLength = keywords[k].size();
        break;
      }
    }
    if (res.Kind != 0) break;
    P = F + 2;
    if (P >= S.size()) return;
  }
  const std::size_t A = F + opener.size() + keywordLength;
  res.NextPos = A;
  const std::size_t C = cache ? cache->NextBrace(S, A) : Pos("}", S, A);
  if (C > 0) {
    std::string_view param = Copy(S, A, C - A);
    while (!param.empty() && static_cast<unsigned char>(param.front()) <= 32) param.remove_prefix(1);
    while (!param.empty() && static_cast<unsigned char>(param.back()) <= 32) param.remove_suffix(1);
    res.Param.assign(param);
    if (withText) res.Text.assign(Copy(S, F, C - F + 1));
    res.NextPos = C + 1;
  }
}

// Whether the construct found has its "}": it then ends in it, where one without ends
// after its keyword.
template <class Result>
bool ConstructClosed(std::string_view S, const Result& res) {
  return res.NextPos >= 2 && res.NextPos - 2 < S.size() && S[res.NextPos - 2] == '}';
}

void SplitOptions(TNextPoundResult& res) {
  const auto B = res.Param.find(' ');
  if (B == std::string::npos) return;
  res.Options = StringReplaceAll(std::string_view(res.Param).substr(B + 1), " ", "\r\n");
  res.Param.resize(B);
}

}  // namespace

TNextDirResult TvltModelProcessor::NextDir(std::string_view S, std::string_view, std::size_t P) {
  TNextDirResult res;
  ScanImpl(S, P, kDirOpener, kDirKeywords, res, static_cast<TScanCache*>(nullptr));
  return res;
}

TNextPoundResult TvltModelProcessor::NextPound(std::string_view S, std::string_view,
                                               std::size_t P) {
  TNextPoundResult res;
  ScanImpl(S, P, kPoundOpener, kPoundKeywords, res, static_cast<TScanCache*>(nullptr));
  SplitOptions(res);
  return res;
}

// ---- tables -----------------------------------------------------------------------------

void TvltModelProcessor::TNameIndex::Attach(TStringList& list, const TDataText* base) {
  list_ = &list;
  base_ = base && base->Count() > 0 ? base : nullptr;
  const bool located = base_ && !base_->Starts.empty();
  baseStarts_ = located ? base_->Starts.data() : nullptr;
  baseEnds_ = located ? base_->Ends.data() : nullptr;
  baseFile_ = located && base_->File ? base_->File->Bytes().data() : nullptr;
  sorted_ = list.Sorted();
  attachedCount_ = list.Count();
  changed_.assign(static_cast<std::size_t>(attachedCount_), false);
  savedLines_.clear();
  sortedCopy_.reset();
  if (sorted_) sortedCopy_ = std::make_unique<TStringList>(list);
  ++generation_;
  Rebuild();
}

void TvltModelProcessor::TNameIndex::Detach() {
  list_ = nullptr;
  base_ = nullptr;
  baseStarts_ = baseEnds_ = nullptr;
  baseFile_ = nullptr;
  slots_.clear();
  first_.clear();
  firstBase_.clear();
  hint_ = -1;
  changed_.clear();
  savedLines_.clear();
  sortedCopy_.reset();
  ++generation_;
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// The bytes of x equal to c, as the high bit of each such byte (exactly: no other byte
// is marked).
inline std::uint64_t BytesEqual(std::uint64_t x, unsigned char c) {
  const std::uint64_t y = x ^ (kOnes * c);
  const std::uint64_t t = ((y & (0x7F * kOnes)) + 0x7F * kOnes) | y;
  return ~(t | 0x7F * kOnes);
}

// Whether s holds c: the values set during a run are a few digits, too short to be worth
// a library search.
inline bool HoldsByte(std::string_view s, char c) {
  if (s.size() > 16) return s.find(c) != std::string_view::npos;
  for (const char x : s)
    if (x == c) return true;
  return false;
}

// Whether s holds a byte below 32, looked for eight bytes at a time: a byte below 0x20
// borrows through its high bit when 0x20 is taken from it, which no byte from 0x20 to 0x7F
// does, and bytes from 0x80 up are ruled out by their own high bit.
inline bool HasControlByte(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    if ((x - 0x20 * kOnes) & ~x & (0x80 * kOnes)) return true;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) < 32) return true;
  return false;
}

// Hashes a name eight bytes at a time. With fold, names that differ only in the case of
// ASCII letters hash alike: bit 5 of every byte is set, which is all that tells an upper-
// case letter from its lower-case one (a few other bytes then meet too, '@' and '`' say;
// names are compared after the hash anyway). With stopAtEquals the name is the part of s
// before its first "=" (all of s when it has none), found on the way, and *eq is set to
// where it ends: the same hash as of that part alone.
template <bool stopAtEquals>
std::uint32_t HashName(std::string_view s, bool fold, std::size_t* eq = nullptr) {
  const std::uint64_t caseBits = fold ? 0x20 * kOnes : 0;
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  const auto mix = [&](std::uint64_t x) {
    h = (h ^ (x | caseBits)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  };
  std::size_t n = s.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    if constexpr (stopAtEquals) {
      if (const std::uint64_t m = BytesEqual(x, '=')) {
        n = i + static_cast<std::size_t>(__builtin_ctzll(m)) / 8;
        break;
      }
    }
    mix(x);
  }
  if constexpr (stopAtEquals) {
    for (std::size_t j = i; j < n; ++j)
      if (s[j] == '=') n = j;
    *eq = n;
  }
  if (i < n) {
    // The last bytes: the eight bytes ending with them, shifted down, where the name has
    // eight (a copy of a length known only now would be a library call), else one by one.
    std::uint64_t x = 0;
    if (n >= 8) {
      std::memcpy(&x, s.data() + n - 8, 8);
      x >>= 8 * (8 - (n - i));
    } else {
      for (std::size_t k = n; k > i; --k) x = (x << 8) | static_cast<unsigned char>(s[k - 1]);
    }
    mix(x);
  }
  h ^= n;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

}  // namespace

std::uint32_t TvltModelProcessor::TNameIndex::HashOf(std::string_view name) const {
  return HashName<false>(name, !list_->CaseSensitive);
}

bool TvltModelProcessor::TNameIndex::SameName(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  if (list_->CaseSensitive) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

void TvltModelProcessor::TNameIndex::Rebuild() {
  slots_.clear();
  first_.clear();
  firstBase_.clear();
  hint_ = -1;
  used_ = 0;
  controls_ = 0;
  braces_ = sorted_;  // a sorted list's lines are not looked at here
  // A sorted list is searched by its own means; only the base text is indexed then.
  if (sorted_ && !base_) return;
  const int count = sorted_ ? 0 : list_->Count();
  const int baseCount = base_ ? static_cast<int>(base_->Count()) : 0;
  const std::size_t total = static_cast<std::size_t>(count) + static_cast<std::size_t>(baseCount);
  // Half as many slots again as lines, and some: filled to two thirds, the table grows when
  // it reaches three quarters (Insert); linear probing stays short at that load, and a
  // table of a million lines costs 12 MB instead of the 16 a power of two would take.
  const std::size_t size = total + total / 2 + 64;
  slots_.assign(size, Slot{});
  first_.assign(static_cast<std::size_t>(list_->Count()), false);
  firstBase_.assign(static_cast<std::size_t>(baseCount), false);
  // Lines are hashed a batch at a time and each batch is placed sorted by the region of
  // the table its lines land in, so that a big table is written in one sweep per batch
  // instead of at random, which keeps indexing a large table linear in practice; a batch
  // is small enough to cost nothing beside the table. The list's lines come first, then
  // the base text's, and batches and lines within a region keep their order: lines with
  // the same name share a home slot and are placed in line order, so the first of them is
  // met first, and the first line with a name wins, as in the list. A line after one with
  // the same hash is taken for a later line of the same name without comparing the two:
  // that only keeps FindNear from answering with it, and Find, which compares the names,
  // answers instead. Comparing would read lines of the table all over again.
  constexpr std::size_t kBatch = std::size_t{1} << 18;
  int shift = 0;
  while ((size >> shift) > 4096) ++shift;
  const auto region = [&](std::uint32_t h) { return Home(h) >> shift; };
  std::vector<Slot> batch, ordered;
  std::vector<std::uint32_t> start((size >> shift) + 2);
  batch.reserve(std::min(total, kBatch));
  const auto place = [&] {
    std::fill(start.begin(), start.end(), 0);
    for (const Slot& e : batch) ++start[region(e.hash) + 1];
    for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    ordered.resize(batch.size());
    for (const Slot& e : batch) ordered[start[region(e.hash)]++] = e;  // stable
    for (const Slot& e : ordered) {
      std::size_t i = Home(e.hash);
      bool first = true;
      for (; slots_[i].line >= 0; i = Next(i))
        if (slots_[i].hash == e.hash) first = false;
      slots_[i] = e;
      SetFirst(e.line, first);
      ++used_;
    }
    batch.clear();
  };
  const auto add = [&](int line) {
    const std::string_view s = LineAt(line);
    std::size_t eq = 0;
    const std::uint32_t h = HashName<true>(s, !list_->CaseSensitive, &eq);
    if (eq < s.size()) batch.push_back(Slot{h, line});
    // The line is at hand: note its control bytes (most lines hold none).
    controls_ |= TDataText::ControlBytesOf(s);
    braces_ = braces_ || s.find('{') != std::string_view::npos;
    if (batch.size() == kBatch) place();
  };
  for (int i = 0; i < count; ++i) add(i);
  if (base_ && base_->Hashes.size() == base_->Count() && !list_->CaseSensitive) {
    // Hashed as the table was read: its lines need not be read again.
    for (int i = 0; i < baseCount; ++i) {
      batch.push_back(Slot{base_->Hashes[static_cast<std::size_t>(i)], kBase + i});
      if (batch.size() == kBatch) place();
    }
    controls_ |= base_->ControlBytes;
    braces_ = braces_ || base_->Braces;
  } else {
    // A table kept in its file is read through once here: what has been read goes back.
    for (int i = 0; i < baseCount; ++i) {
      add(kBase + i);
      if ((i + 1) % static_cast<int>(kBatch) == 0)
        base_->Release(static_cast<std::size_t>(i + 1) - kBatch, static_cast<std::size_t>(i));
    }
    if (base_) base_->Release(0, base_->Count());
  }
  place();
}

std::uint32_t TvltModelProcessor::TDataText::NameHash(std::string_view name) {
  return HashName<false>(name, true);
}

std::uint32_t TvltModelProcessor::TDataText::ControlBytesOf(std::string_view entry) {
  std::uint32_t bytes = 0;
  if (HasControlByte(entry))
    for (const unsigned char c : entry)
      if (c < 32) bytes |= std::uint32_t{1} << c;
  return bytes;
}

// Indexes a line under its name, unless it has none or an earlier line has the same one.
void TvltModelProcessor::TNameIndex::Insert(int line, bool unnamedBefore) {
  first_.resize(static_cast<std::size_t>(list_->Count()), false);
  const std::string_view s = LineAt(line);
  const auto eq = s.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view name = s.substr(0, eq);
  if (!unnamedBefore && Find(name) >= 0) return;
  first_[static_cast<std::size_t>(line)] = true;
  if (4 * (used_ + 1) > 3 * slots_.size()) {
    Rebuild();  // grows the table; the line itself is indexed by it
    return;
  }
  const std::uint32_t h = HashOf(name);
  std::size_t i = Home(h);
  while (slots_[i].line >= 0) i = Next(i);
  slots_[i] = Slot{h, line};
  ++used_;
}

int TvltModelProcessor::TNameIndex::Find(std::string_view name) const {
  if (sorted_) {
    const int i = list_->IndexOfName(name);
    if (i >= 0 || !base_) return i;
  }
  if (slots_.empty()) return -1;
  const std::uint32_t h = HashOf(name);
  for (std::size_t i = Home(h); slots_[i].line >= 0; i = Next(i)) {
    if (slots_[i].hash != h) continue;
    // The line's name is exactly `name` when its first "=" follows it and `name` holds
    // none (a name holding "=" never matches; asked only once a line looks like a match).
    const std::string_view s = LineAt(slots_[i].line);
    if (s.size() > name.size() && s[name.size()] == '=' && SameName(s.substr(0, name.size()), name))
      return name.find('=') == std::string_view::npos ? slots_[i].line : -1;
  }
  return -1;
}

// The fields of one item stand on neighbouring lines and are read one after another,
// and the next item follows: the lines after the previous field found are tried before
// the hash table, which saves the cache misses of a large table (a line's text lies next
// to the one before it in memory, a slot of the table anywhere). A line found there
// counts only when it is the first line with its name, so the result is always Find's.
int TvltModelProcessor::TNameIndex::FindNear(std::string_view name, bool plain) const {
  if (!sorted_ && hint_ >= 0) {
    // The cheap tests first: most lines tried differ in the length of their name.
    const std::size_t n = name.size();
    const auto at = [&](int j) {
      const std::string_view s = LineAt(j);
      return s.size() > n && s[n] == '=' &&
             (std::memcmp(s.data(), name.data(), n) == 0 || SameName(s.substr(0, n), name)) &&
             IsFirst(j) && (plain || name.find('=') == std::string_view::npos);
    };
    const int last = std::min(hint_ + 16, LastOf(hint_));
    for (int j = hint_ + 1; j <= last; ++j)
      if (at(j)) return hint_ = j;
    // A body reads an item's fields in its own order, not the table's: a field read again,
    // or one that stands before the last one read, lies a little way back.
    const int first = std::max(hint_ - 64, IsBase(hint_) ? kBase : 0);
    for (int j = hint_; j >= first; --j)
      if (at(j)) return hint_ = j;
  }
  const int i = Find(name);
  if (i >= 0) hint_ = i;
  return i;
}

std::string_view TvltModelProcessor::TNameIndex::ViewNear(std::string_view name, bool plain) const {
  const int i = FindNear(name, plain);
  if (i < 0) return std::string_view();
  // The line found under the name has its "=" right after it.
  const std::string_view s = LineAt(i);
  return s.substr(name.size() + 1);
}

std::string_view TvltModelProcessor::TNameIndex::ViewAt(int line) const {
  const std::string_view s = LineAt(line);
  const auto eq = s.find('=');
  return eq == std::string_view::npos ? std::string_view() : s.substr(eq + 1);
}

// A line found under a name has its "=" right after the name: no need to look for it.
std::string_view TvltModelProcessor::TNameIndex::ViewAt(int line, std::size_t nameSize) const {
  const std::string_view s = LineAt(line);
  if (s.size() > nameSize && s[nameSize] == '=') return s.substr(nameSize + 1);
  return ViewAt(line);
}

std::string_view TvltModelProcessor::TNameIndex::View(std::string_view name) const {
  const int i = Find(name);
  return i < 0 ? std::string_view() : ViewAt(i, name.size());
}

void TvltModelProcessor::TNameIndex::Set(std::string_view name, std::string_view value) {
  if (value.empty()) throw std::logic_error("TNameIndex::Set: empty value");
  if (sorted_) {
    list_->SetValue(name, value);
    return;
  }
  Put(name, value, Find(name));
}

// Set for an unsorted list, with what Find gave for the name.
void TvltModelProcessor::TNameIndex::Put(std::string_view name, std::string_view value, int i) {
  braces_ = braces_ || HoldsByte(value, '{');
  std::string line = std::string(name) + "=" + std::string(value);
  if (i >= 0 && !IsBase(i)) {
    Changing(i);
    list_->Put(i, std::move(line));
    return;
  }
  const int added = list_->Add(std::move(line));
  if (i >= 0) {
    // The base text is never changed: the new line takes the place of the base line in
    // the index, as if the base line itself had been rewritten.
    std::size_t k = Home(HashOf(name));
    while (slots_[k].line != i) k = Next(k);
    slots_[k].line = added;
    SetFirst(i, false);
    first_.resize(static_cast<std::size_t>(list_->Count()), false);
    first_[static_cast<std::size_t>(added)] = true;
    ++generation_;  // memos of the base line are stale
    return;
  }
  // A name holding "=" never matches, but the new line answers to the part before it:
  // only then may an earlier line have its name.
  Insert(added, name.find('=') == std::string_view::npos);
}

void TvltModelProcessor::TNameIndex::Changing(int line) {
  if (line < attachedCount_ && !changed_[static_cast<std::size_t>(line)]) {
    changed_[static_cast<std::size_t>(line)] = true;
    savedLines_.push_back({line, (*list_)[line]});
  }
}

bool TvltModelProcessor::TNameIndex::IsLineOf(std::int64_t line, std::string_view name) const {
  if (line < 0) return false;
  if (line >= kBase) {
    if (!base_ || line - kBase >= static_cast<std::int64_t>(base_->Count())) return false;
  } else if (line >= list_->Count()) {
    return false;
  }
  const int i = static_cast<int>(line);
  if (!IsFirst(i)) return false;
  const std::string_view s = LineAt(i);
  return s.size() > name.size() && s[name.size()] == '=' &&
         SameName(s.substr(0, name.size()), name) && name.find('=') == std::string_view::npos;
}

int TvltModelProcessor::TNameIndex::Find(std::string_view name, Memo& memo) const {
  if (sorted_) return Find(name);
  const bool valid = memo.generation == generation_ && memo.line >= 0;
  if (valid && memo.name == name) return memo.line;
  // The same field of the next item, or the next item's count, usually stands as far on
  // from the last one as that stood from the one before: one comparison instead of the
  // index. Otherwise straight to the index: these names are asked for between an item's
  // fields, and searching near the last field would both miss and move the place where
  // the next field is looked for.
  int i = -1;
  if (valid && memo.step != 0 && IsLineOf(std::int64_t{memo.line} + memo.step, name))
    i = memo.line + memo.step;
  else
    i = Find(name);
  if (i >= 0) {
    memo.step = valid ? i - memo.line : 0;
    memo.name = name;
    memo.line = i;
    memo.generation = generation_;
  }
  return i;
}

std::string_view TvltModelProcessor::TNameIndex::ViewFirst(std::string_view name,
                                                           Memo& memo) const {
  const int i = Find(name, memo);
  if (i < 0) return std::string_view();
  hint_ = i;
  return ViewAt(i, name.size());
}

void TvltModelProcessor::TNameIndex::Set(std::string_view name, std::string_view value,
                                         Memo& memo) {
  if (value.empty() || sorted_) {
    Set(name, value);
    return;
  }
  const int i = Find(name, memo);
  if (i < 0 || IsBase(i)) {
    Put(name, value, i);
    return;
  }
  Changing(i);
  braces_ = braces_ || HoldsByte(value, '{');
  std::string& line = (*list_)[i];
  // The line keeps the name as it was last written: only the value changes when the
  // name stands there already, as it does for a loop's index set item after item.
  if (line.size() > name.size() && line[name.size()] == '=' &&
      std::string_view(line).substr(0, name.size()) == name) {
    line.resize(name.size() + 1);
  } else {
    line.assign(name);
    line += '=';
  }
  line += value;
}

void TvltModelProcessor::TNameIndex::Undo() {
  if (sortedCopy_) {
    list_->Assign(*sortedCopy_);
  } else {
    while (list_->Count() > attachedCount_) list_->Delete(list_->Count() - 1);
    for (auto& s : savedLines_) list_->Put(s.line, std::move(s.old));
  }
  savedLines_.clear();
  changed_.assign(static_cast<std::size_t>(attachedCount_), false);
  ++generation_;
  Rebuild();
}

// ---- construction -----------------------------------------------------------------------

TvltModelProcessor::TvltModelProcessor() = default;
TvltModelProcessor::~TvltModelProcessor() = default;

// ---- Execute ----------------------------------------------------------------------------

bool TvltModelProcessor::Execute(std::string& ErrorText) {
  std::string text;
  if (!Execute(ErrorText, text)) return false;
  Output.SetText(text);
  return true;
}

bool TvltModelProcessor::Execute(std::string& ErrorText, std::string& OutputText) {
  OutputText.clear();
  return Run(ErrorText, &OutputText, nullptr);
}

bool TvltModelProcessor::Execute(std::string& ErrorText, const TSink& Sink) {
  return Run(ErrorText, nullptr, &Sink);
}

bool TvltModelProcessor::Run(std::string& ErrorText, std::string* Whole, const TSink* Sink) {
  ErrorText.clear();
  Output.Clear();
  if (Input.Count() == 0) {  // its text is empty
    ErrorText = "Property \"Input\" cannot be empty.";
    return false;
  }
  if (Data.Count() == 0 && DataText.Count() == 0) {  // its text is empty
    ErrorText = "Property \"Data\" cannot be empty.";
    return false;
  }
  if (DDir.Count() == 0) {  // its text is empty
    ErrorText = "Property \"DDir\" cannot be empty.";
    return false;
  }

  CursorGuard cursor(ScreenCursor);
  const std::string input = Input.Text();
  workLimit_ = WorkLimit;
  if (workLimit_ == 0) {
    std::size_t dataSize = 0;
    for (const auto& item : Data) dataSize += item.s.size() + 2;
    // A table kept in its file counts with the file's bytes, as it did when they were read.
    dataSize += DataText.Text.size() + 2 * DataText.Count();
    if (DataText.File) dataSize += DataText.File->Bytes().size();
    workLimit_ = std::max<std::size_t>(std::size_t{256} << 20, 8 * (input.size() + dataSize));
  }
  work_ = 0;
  loopDepth_ = 0;
  ++indexVersion_;  // the tables may have changed since the last run
  ++commandVersion_;
  sink_ = Sink;
  handedOver_ = 0;
  nextHandOver_ = std::max<std::size_t>(PieceBytes, 1);
  data_.Attach(Data, &DataText);
  ddir_.Attach(DDir);
  executing_ = true;
  struct Finish {
    TvltModelProcessor& p;
    ~Finish() {
      p.executing_ = false;
      p.data_.Detach();
      p.ddir_.Detach();
      p.dirStack_.clear();
      p.sink_ = nullptr;
      p.piece_ = std::string();
    }
  } finish{*this};

  const auto restore = [&] {
    Output.Clear();
    data_.Undo();
    ddir_.Undo();
  };
  try {
    // Values are text, never model: their braces travel as a byte that neither the
    // model nor the tables hold, so the marker cleanup and the directive pass pass them by.
    valueBrace_ = '{';
    bracesHidden_ = false;
    {
      bool used[32] = {};
      // Most lines hold no control byte at all: the lowest byte tells, in a loop the
      // compiler runs many bytes at a time.
      const auto note = [&](std::string_view s) {
        unsigned char lowest = 255;
        for (unsigned char c : s) lowest = std::min(lowest, c);
        if (lowest < 32)
          for (unsigned char c : s)
            if (c < 32) used[c] = true;
      };
      note(input);
      for (const auto& item : Data) note(item.s);
      // The compact table's were noted as it was indexed.
      for (unsigned c = 0; c < 32; ++c)
        if (data_.ControlBytes() & (std::uint32_t{1} << c)) used[c] = true;
      markByte_ = 0;
      for (char c : {'\x01', '\x02', '\x03', '\x04', '\x05', '\x06', '\x07', '\x0e', '\x0f',
                     '\x10', '\x11', '\x12', '\x13', '\x14', '\x15', '\x16', '\x17'}) {
        if (used[static_cast<unsigned char>(c)]) continue;
        if (valueBrace_ == '{') {
          valueBrace_ = c;
        } else {
          markByte_ = c;
          break;
        }
      }
      // The place of a construct taken out is marked with one more such byte where there
      // is one, else with a text no model holds in practice.
      marker_ = markByte_ != 0 ? std::string(1, markByte_) : std::string(kMarker);
    }
    const std::string T = TranslatePlaceholders(input);
    std::string R;
    if (!T.empty()) RunBlocks(*PlanBlocks(T), T, -1, R);
    FinishPiece(R);
    if (Whole) {
      *Whole = std::move(R);
    } else if (!R.empty() && !(*Sink)(R)) {
      throw EModelLimit("The result could not be written.");
    }
  } catch (const EModelLimit& e) {
    if (Whole) Whole->clear();
    restore();
    ErrorText = e.what();
    return false;
  } catch (...) {
    restore();
    throw;
  }
  return true;
}

void TvltModelProcessor::Charge(std::size_t bytes) {
  work_ += bytes;
  if (work_ > workLimit_)
    throw EModelLimit(Format(
        "The model expands to more than %d MB of text; look for a loop nested in a loop over "
        "the same list, or for a very large Count entry in Data.",
        {static_cast<long long>(workLimit_ >> 20)}));
}

namespace {
bool OnlyCrLf(std::string_view s);  // with the marker cleanup, below
}  // namespace

// The block pass ends in the marker cleanup, which leaves every line followed by CR LF:
// the text is then what Output would give back, and the directive pass goes over it.
void TvltModelProcessor::FinishPiece(std::string& T, bool* Closed) {
  // Lines that hold no mark come out of the cleanup as they are, when they already end in
  // CR LF: then only the marked lines need a look, as after the directive pass.
  if (markByte_ != 0 && OnlyCrLf(T) && T.find(kMarker) == std::string::npos)
    CleanupMarkedLines(T);
  else if (!T.empty())
    CleanupMarkers(T);
  ProcessDirectivesInPlace(T, Closed);
  if (Closed && !*Closed) return;
  if (bracesHidden_) std::replace(T.begin(), T.end(), valueBrace_, '{');
}

// Every pass after the block pass works line by line or conditional by conditional, so
// whole lines holding whole conditionals, each construct with its "}", come out of them
// the same alone as within the whole text: such a front part of the result is finished
// and handed over while the loops go on. Where the front part ends inside a conditional,
// the next try waits until the text has doubled, so that trying costs no more than the
// text itself.
void TvltModelProcessor::HandOver(std::string& R) {
  if (!sink_ || R.size() < nextHandOver_) return;
  const std::size_t lf = R.rfind('\n');
  const std::size_t cut = lf == std::string::npos ? 0 : lf + 1;
  if (cut == 0) {
    nextHandOver_ = 2 * R.size();
    return;
  }
  // The passes run over a copy of the front part, noting the switches they change: when
  // it turns out not to be closed, the copy is dropped and the switches put back.
  piece_.assign(R.data(), cut);
  std::vector<std::pair<int, std::string>> changed;
  struct Log {
    TvltModelProcessor& p;
    ~Log() { p.ddirLog_ = nullptr; }
  } log{*this};
  ddirLog_ = &changed;
  bool closed = true;
  FinishPiece(piece_, &closed);
  ddirLog_ = nullptr;
  if (!closed) {
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) DDir.Put(it->first, it->second);
    nextHandOver_ = 2 * R.size();
    return;
  }
  R.erase(0, cut);
  handedOver_ += cut;
  nextHandOver_ = std::max<std::size_t>(PieceBytes, 1);
  if (!piece_.empty() && !(*sink_)(piece_)) throw EModelLimit("The result could not be written.");
}

// ---- placeholders -----------------------------------------------------------------------

std::string TvltModelProcessor::TranslatePlaceholders(const std::string& S) {
  if (S.empty()) return {};
  static const std::pair<std::string_view, std::string_view> kPlaceholders[] = {
      {"ooCustomClassName", "{#var CustomClass.Name}"},
      {"ooCommandEventName", "{#var Command.EventName}"},
      {"ooCommandHint", "{#var Command.Hint}"},
      {"ooCommandParamIndex", "{#var Command.Param.Index}"},
      {"ooCommandParamName", "{#var Command.Param.Name}"},
      {"ooCommandParamPascalType", "{#var Command.Param.PascalType}"},
      {"ooCommandParamVType", "{#var Command.Param.VType}"},
      {"ooCommandParamDeclarationRemarks", "{#var Command.Param.DeclarationRemarks}"},
      {"ooCommandParamRetrievalRemarks", "{#var Command.Param.RetrievalRemarks}"},
      {"ooCommandParamConversionRoutine", "{#var Command.Param.ConversionRoutine}"},
      {"ooMsgID", "{#var ExpectedMsg.MsgID}"},
  };
  std::string T = S;
  for (const auto& [word, construct] : kPlaceholders)
    if (T.find(word) != std::string::npos) T = StringReplaceAll(T, word, construct);
  return T;
}

void TvltModelProcessor::SetFlagWord(std::string& T, std::string_view FlagName, bool Value) {
  if (T.find(FlagName) == std::string::npos) return;
  const std::string from = " " + std::string(FlagName) + "}";
  const std::string to = " " + std::string(kFlagWords[Value ? 1 : 0]) + "}";
  T = StringReplaceAll(T, from, to);
}

// ---- names ------------------------------------------------------------------------------

// Name shapes, tried in this order (prefix tests are case-sensitive, lookups ignore case):
//   no "."            Key N; a list when Data has N.Count (Count from it), else N's value;
//   "Command.Param"   the current command's parameters (Command.#c.Param), and with a
//                     further ".x" the current parameter's field Command.#c.Param.#p.x;
//   "Command.x"       the current command's field Command.#c.x;
//   "List.x"          the current item's field List.#i.x.
TResolvedName TvltModelProcessor::ResolveName(std::string_view N) {
  const bool standalone = !executing_;
  if (standalone) {
    data_.Attach(Data, &DataText);  // called on its own: index the table as it is now
    ++indexVersion_;
  }
  struct Detach {
    TNameIndex& index;
    bool active;
    ~Detach() {
      if (active) index.Detach();
    }
  } detach{data_, standalone};
  TResolvedView v;
  Resolve(N, v);
  return TResolvedName{v.Key, std::string(v.Value), v.Count};
}

// The key is built in r.Key, which keeps its buffer from one name to the next; the value
// is a view into Data, valid until Data changes.
void TvltModelProcessor::Resolve(std::string_view N, TResolvedView& r) {
  // Literals as views: appended without measuring them each time.
  using namespace std::string_view_literals;
  std::string& key = r.Key;
  key.clear();
  r.Value = {};
  r.Count = 0;
  const auto lookup = [&](std::string_view name) { return data_.View(name); };
  const auto field = [&](std::string_view name) { return data_.ViewNear(name); };
  const auto remembered = [&](std::string_view name, TNameIndex::Memo& memo) {
    const int i = data_.Find(name, memo);
    return i < 0 ? std::string_view() : data_.ViewAt(i, name.size());
  };
  const auto number = [&](int n) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    key.append(buf, static_cast<std::size_t>(res.ptr - buf));
  };
  if (N.find('.') == std::string_view::npos) {
    key = N;
    key += ".Count"sv;
    const int i = data_.Find(key);
    const std::size_t keySize = key.size();
    key.resize(N.size());
    if (i >= 0) {
      r.Value = data_.ViewAt(i, keySize);
      r.Count = IntOf(r.Value, 0);
    } else {
      r.Value = lookup(N);
    }
  } else if (StartsWith(N, "Command.Param")) {
    // A field of the current parameter, while no loop has moved on since the last one.
    const bool paramField = N.size() > 14 && N[13] == '.' && N != "Command.Param.Index";
    if (paramField && paramPrefix_.version == indexVersion_) {
      key = paramPrefix_.prefix;
      key += N.substr(14);
      r.Value = field(key);
      return;
    }
    const int c = IntOf(remembered("Command.Index", commandIndex_), -1);
    if (c > -1) {
      key = "Command.#"sv;
      number(c);
      key += ".Param"sv;
      const std::size_t params = key.size();
      key += ".Count"sv;
      const std::string_view count = remembered(key, paramCount_);
      key.resize(params);
      if (IntOf(count, 0) > 0) {
        r.Value = count;
        r.Count = IntOf(count, 0);
        if (StartsWith(N, "Command.Param.")) {
          key += ".Index"sv;
          const std::string_view index = remembered(key, paramIndex_);
          if (N == "Command.Param.Index") {
            r.Value = index;
            r.Count = 0;
          } else {
            key.resize(params);
            const int p = IntOf(index, 0);
            if (p > -1) {
              key += ".#"sv;
              number(p);
              key += '.';
              paramPrefix_.prefix = key;
              paramPrefix_.version = indexVersion_;
              key += N.substr(std::string_view("Command.Param.").size());
              r.Value = field(key);
              r.Count = 0;
            }
          }
        }
      } else {
        key.clear();
      }
    }
  } else if (StartsWith(N, "Command.")) {
    if (commandPrefix_.version == indexVersion_) {
      key = commandPrefix_.prefix;
      key += N.substr(std::string_view("Command.").size());
      r.Value = field(key);
      return;
    }
    const int c = IntOf(remembered("Command.Index", commandIndex_), -1);
    if (c > -1) {
      key = "Command.#"sv;
      number(c);
      key += '.';
      commandPrefix_.prefix = key;
      commandPrefix_.version = indexVersion_;
      key += N.substr(std::string_view("Command.").size());
      r.Value = field(key);
    }
  } else {
    const auto dot = N.find('.');
    const std::string_view list = N.substr(0, dot);
    if (listPrefix_.version == indexVersion_ && listPrefix_.list == list) {
      key = listPrefix_.prefix;
      key += N.substr(dot + 1);
      r.Value = field(key);
      return;
    }
    key = list;
    key += ".Index"sv;
    const int i = IntOf(lookup(key), 0);
    key.resize(dot);
    if (i > -1) {
      key += ".#"sv;
      number(i);
      key += '.';
      listPrefix_.list = list;
      listPrefix_.prefix = key;
      listPrefix_.version = indexVersion_;
      key += N.substr(dot + 1);
      r.Value = field(key);
    } else {
      key.clear();
    }
  }
}

// ---- block pass -------------------------------------------------------------------------

// What a pass over one text does, in order. Text ranges are 0-based into that text.
struct TvltModelProcessor::TBlockLoop {
  std::string Name;  // the list it runs over
  std::string Body;
  // The body read once per shape an item can give it: with the per-item flag false or
  // true, or as written for a list without one.
  std::unique_ptr<TBlockPlan> Shapes[3];
  std::string ShapeTexts[3];
  // Where its index was set last: a loop in a loop runs again for every item of the outer
  // one, and its index entries stand at a steady distance from one another.
  TNameIndex::Memo IndexMemo;
};

struct TvltModelProcessor::TBlockPlan {
  enum OpKind : std::uint8_t { kCopy, kMark, kValue, kLoop, kFail };
  struct Op {
    explicit Op(OpKind kind) : Kind(kind) {}
    OpKind Kind;
    std::size_t From = 0, Count = 0;     // kCopy
    std::unique_ptr<TBlockNode> Node;    // kValue
    std::unique_ptr<TBlockLoop> Loop;    // kLoop
    std::string Error;                   // kFail
  };
  std::vector<Op> Ops;
};

std::unique_ptr<TvltModelProcessor::TBlockPlan> TvltModelProcessor::PlanBlocks(std::string_view S) {
  auto plan = std::make_unique<TBlockPlan>();
  if (S.empty()) return plan;
  auto& ops = plan->Ops;
  std::size_t P = 1;
  // The loops open in this text: where each BEGIN stands and ends, and its list.
  struct Open {
    std::size_t Pos, Last;
    std::string Name;
  };
  std::vector<Open> open;
  TScanCache cache;
  TNextPoundResult N;
  const auto copy = [&](std::size_t from, std::size_t to) {  // S[from, to), 1-based
    if (to > from && from <= S.size()) {
      TBlockPlan::Op op(TBlockPlan::kCopy);
      op.From = from - 1;
      op.Count = std::min(to - from, S.size() - (from - 1));
      ops.push_back(std::move(op));
    }
  };
  const auto mark = [&] { ops.emplace_back(TBlockPlan::kMark); };

  for (;;) {
    ScanImpl(S, P, kPoundOpener, kPoundKeywords, N, &cache);
    if (N.Kind == 0) {
      // A loop still open here (unbalanced text) keeps its construct and everything
      // after it as written, so nothing of the model is lost.
      copy(open.empty() ? P : open.front().Pos, S.size() + 1);
      break;
    }
    SplitOptions(N);
    switch (N.Kind) {
      case kBegin: {
        if (static_cast<int>(open.size()) + 1 > MaxNesting) {
          TBlockPlan::Op op(TBlockPlan::kFail);
          op.Error = Format("Loops are nested more than %d deep at \"%s\".",
                            {MaxNesting, Shown(RawConstruct(S, N.Pos, N.NextPos))});
          ops.push_back(std::move(op));
          return plan;
        }
        if (open.empty()) copy(P, N.Pos);
        open.push_back(Open{N.Pos, N.NextPos - 1, N.Param});
        break;
      }
      case kEnd: {
        if (open.empty()) {
          // A stray END is dropped like any construct (its line vanishes when it held
          // nothing else); the text before it is kept.
          copy(P, N.Pos);
          mark();
          break;
        }
        if (open.size() == 1) {
          TBlockPlan::Op op(TBlockPlan::kLoop);
          op.Loop = std::make_unique<TBlockLoop>();
          op.Loop->Name = std::move(open.back().Name);
          op.Loop->Body = std::string(Copy(S, open.back().Last + 1, N.Pos - open.back().Last - 1));
          ops.push_back(std::move(op));
        }
        open.pop_back();
        break;
      }
      case kVar: {
        if (!open.empty()) break;  // part of an open loop's body, processed with each item
        auto node = std::make_unique<TBlockNode>();
        node->Kind = N.Kind;
        node->Name = N.Param;
        node->Level = 1;
        node->BeginPos = N.Pos;
        node->BeginLast = N.NextPos - 1;
        node->BeginText = N.Text;
        if (!N.Options.empty()) {
          node->Options.SetText(N.Options);
          const int except = node->Options.IndexOfName("Except");
          if (except >= 0)
            node->Excepts.SetText(
                StringReplaceAll(node->Options.ValueFromIndex(except), "|", "\r\n"));
          const int initial = node->Options.IndexOfName("InitialValue");
          if (initial >= 0)
            node->InitialValue = IntToStr(IntOf(node->Options.ValueFromIndex(initial), 0));
          const int step = node->Options.IndexOfName("Step");
          if (step >= 0) node->Step = IntToStr(IntOf(node->Options.ValueFromIndex(step), 0));
          node->Context = node->Options.Values("Context");
        }
        {
          const std::string_view name = node->Name;
          if (name.size() > 14 && name.starts_with("Command.Param.") &&
              name != "Command.Param.Index") {
            node->FieldOf = 1;
            node->FieldAt = 14;
            node->FieldPlain = name.find('=') == std::string_view::npos;
          } else if (name.size() > 8 && name.starts_with("Command.") &&
                     !name.starts_with("Command.Param")) {
            node->FieldOf = 2;
            node->FieldAt = 8;
            node->FieldPlain = name.find('=') == std::string_view::npos;
          }
        }
        copy(P, N.Pos);  // AppendVarValue marks the construct's place where that matters
        TBlockPlan::Op op(TBlockPlan::kValue);
        op.Node = std::move(node);
        ops.push_back(std::move(op));
        break;
      }
      default:
        break;
    }
    P = N.NextPos;
  }
  return plan;
}

void TvltModelProcessor::RunBlocks(const TBlockPlan& Plan, std::string_view S, int ItemIndex,
                                   std::string& R) {
  for (const auto& op : Plan.Ops) {
    switch (op.Kind) {
      case TBlockPlan::kCopy:
        Charge(op.Count);
        R.append(S.substr(op.From, op.Count));
        break;
      case TBlockPlan::kMark:
        Charge(marker_.size());
        R += marker_;
        break;
      case TBlockPlan::kValue:
        AppendVarValue(*op.Node, ItemIndex, R);
        break;
      case TBlockPlan::kLoop:
        ExpandLoop(*op.Loop, R);
        break;
      case TBlockPlan::kFail:
        throw EModelLimit(op.Error);
    }
  }
}

void TvltModelProcessor::ExpandLoop(TBlockLoop& Loop, std::string& R) {
  TResolvedView list;
  Resolve(Loop.Name, list);
  const int count = list.Count;
  const std::string indexName = list.Key + ".Index";
  const bool commands = Loop.Name == "Command";
  const bool classes = Loop.Name == "CustomClass";
  // Places in the result counted from its very start: the front part of it may have been
  // handed over meanwhile.
  const auto produced = [&] { return handedOver_ + R.size(); };
  const std::size_t start = produced();
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(++d) {}
    ~Depth() { --depth; }
  } depth(loopDepth_);
  const bool outermost = loopDepth_ == 1;
  std::string name;  // scratch for the per-item entry names
  char number[16];
  bool producedOne = false;
  TNameIndex::Memo& indexMemo = Loop.IndexMemo;
  TNameIndex::Memo firstMemo, secondMemo;
  const auto itemEntry = [&](std::string_view listName, int item, std::string_view field,
                             TNameIndex::Memo& memo) {
    name = listName;
    name += ".#";
    name.append(number, std::to_chars(number, number + sizeof number, item).ptr);
    name += field;
    return data_.ViewFirst(name, memo);
  };
  // Whether this loop's item decides where Resolve finds the current command's fields
  // ("Command.#I.") or the current parameter's ("Command.#c.Param.#I.", while no loop in
  // its body has moved on to another command): set here, Resolve need not work it out.
  const bool commandFields = commands && list.Key == "Command";
  const bool paramFields = Loop.Name == "Command.Param" && list.Count > 0;
  const std::uint64_t commandVersion = commandVersion_;
  for (int I = 0; I < count; ++I) {
    ++indexVersion_;
    if (SameText(indexName, "Command.Index")) ++commandVersion_;
    const std::string_view itemNumber(number, std::to_chars(number, number + sizeof number, I).ptr);
    data_.Set(indexName, itemNumber, indexMemo);
    if (commandFields) {
      commandPrefix_.prefix.assign("Command.#").append(itemNumber) += '.';
      commandPrefix_.version = indexVersion_;
    } else if (paramFields && commandVersion == commandVersion_) {
      paramPrefix_.prefix.assign(list.Key).append(".#").append(itemNumber) += '.';
      paramPrefix_.version = indexVersion_;
    }
    if (commands && !itemEntry("Command", I, ".PredefinedEvent", firstMemo).empty()) {
      Charge(1);  // a skipped item still costs a turn
      continue;
    }
    int shape = 2;
    std::string_view flag;
    if (commands) {
      // Compared as text, as the table holds it.
      shape = itemEntry("Command", I, ".Param.Count", secondMemo) > "0";
      flag = "ddCommand.Params";
    } else if (classes) {
      shape = itemEntry("CustomClass", I, ".HoldsPluginAlias", secondMemo) == "1";
      flag = "ddCustomClass.HoldsPluginAlias";
    }
    if (!Loop.Shapes[shape]) {
      Loop.ShapeTexts[shape] = Loop.Body;
      if (shape < 2) SetFlagWord(Loop.ShapeTexts[shape], flag, shape == 1);
      Loop.Shapes[shape] = PlanBlocks(Loop.ShapeTexts[shape]);
    }
    Charge(2 * marker_.size());
    const bool outerFirst = firstItem_;
    const bool firstProduced = !producedOne;
    firstItem_ = firstProduced;
    producedOne = true;
    const std::size_t itemStart = R.size();
    R += marker_;
    RunBlocks(*Loop.Shapes[shape], Loop.ShapeTexts[shape], I, R);
    R += marker_;
    firstItem_ = outerFirst;
    // A long loop sweeps the table item by item: the pages read for the items before
    // are not needed again soon, and go back every so often.
    if (outermost && (I + 1) % 256 == 0) DataText.Release(0, DataText.Count());
    if (outermost && sink_) {
      HandOver(R);
    } else if (firstProduced && outermost && count - I > 16) {
      // The items of a long loop over the whole text are likely alike: room for all of
      // them at once saves regrowing the whole text time and again, each time holding the
      // old and the new copy. Never beyond what the limit lets the run produce; room that
      // turns out not to be needed is never touched.
      const std::size_t perItem = R.size() - itemStart;
      const std::size_t left = workLimit_ > work_ ? workLimit_ - work_ : 0;
      const std::size_t room =
          std::min(perItem * static_cast<std::size_t>(count - I - 1), left) + perItem;
      if (R.size() + room > R.capacity()) R.reserve(R.size() + room + room / 16);
    }
  }
  // A loop that produced nothing still marks its place, so that the lines its BEGIN and
  // END stood on vanish instead of leaving an empty line.
  if (produced() == start) {
    Charge(marker_.size());
    R += marker_;
  }
}

void TvltModelProcessor::AppendVarValue(const TBlockNode& Node, int ItemIndex, std::string& R) {
  // Compared as views: a literal's length is known, where comparing with a char pointer
  // measures it on every value filled in.
  using namespace std::string_view_literals;
  // The construct's place is marked, as every construct taken out is, so that a line left
  // with nothing but marks and blanks goes. A value that is not blank keeps its line in
  // any case, and the mark would only be taken out again: it is left out then (and still
  // counted, as the text a run produces is).
  Charge(marker_.size());
  const std::string_view name = Node.Name;
  if (name == "ZeeZee"sv || name == "Integer"sv) {
    const std::string valueName = Node.Name + ".Value";
    const std::string stepName = Node.Name + ".Step";
    int V;
    if (ItemIndex >= 0 && firstItem_) {
      const std::string initial = Node.InitialValue.empty() ? "0" : Node.InitialValue;
      data_.Set(valueName, initial, counterValue_);
      data_.Set(stepName, Node.Step.empty() ? "2" : Node.Step, counterStep_);
      V = IntOf(initial, 0);
    } else {
      const auto remembered = [&](const std::string& n, TNameIndex::Memo& memo) {
        const int i = data_.Find(n, memo);
        return i < 0 ? std::string_view() : data_.ViewAt(i, n.size());
      };
      // Wraps around as the 32-bit counter of the original tables would.
      V = static_cast<int>(
          static_cast<std::uint32_t>(IntOf(remembered(valueName, counterValue_), 0)) +
          static_cast<std::uint32_t>(IntOf(remembered(stepName, counterStep_), 0)));
      data_.Set(valueName, IntToStr(V), counterValue_);
    }
    // "zz:=%.3d;" for ZeeZee (at least three digits, after the sign), the plain number
    // for Integer: written straight into the result, once for every item.
    char digits[16];
    const std::uint32_t magnitude =
        V < 0 ? 0u - static_cast<std::uint32_t>(V) : static_cast<std::uint32_t>(V);
    const std::size_t count =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    const bool zz = name == "ZeeZee"sv;
    const std::size_t zeros = zz && count < 3 ? 3 - count : 0;
    Charge((zz ? 5 : 0) + (V < 0) + zeros + count);
    if (zz) R += "zz:="sv;
    if (V < 0) R += '-';
    R.append(zeros, '0');
    R.append(digits, count);
    if (zz) R += ';';
    return;
  }
  // A field of the current command or parameter, while the loops have not moved on since
  // its place was worked out: its key put together on the stack and looked up straight
  // away; everything else as Resolve resolves it.
  std::string_view value;
  const TPrefixCache* prefix = Node.FieldOf == 1   ? &paramPrefix_
                               : Node.FieldOf == 2 ? &commandPrefix_
                                                   : nullptr;
  const std::string_view field = std::string_view(Node.Name).substr(Node.FieldAt);
  char key[256];
  if (prefix && prefix->version == indexVersion_ &&
      prefix->prefix.size() + field.size() <= sizeof key) {
    std::memcpy(key, prefix->prefix.data(), prefix->prefix.size());
    std::memcpy(key + prefix->prefix.size(), field.data(), field.size());
    value = data_.ViewNear(std::string_view(key, prefix->prefix.size() + field.size()),
                           Node.FieldPlain);
  } else {
    Resolve(Node.Name, scratch_);
    value = scratch_.Value;
  }
  if (value.empty() || (Node.Excepts.Count() > 0 && Node.Excepts.IndexOf(value) >= 0)) {
    R += marker_;
    return;
  }
  const bool comma = std::string_view(Node.Context) == "UnitUsesClause"sv;
  Charge(value.size() + comma);
  if (static_cast<unsigned char>(value.front()) <= 32 &&
      std::all_of(value.begin(), value.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 32; }))
    R += marker_;
  const std::size_t at = R.size();
  R += value;
  if (valueBrace_ != '{' && data_.MayHoldBraces() && value.find('{') != std::string_view::npos) {
    std::replace(R.begin() + static_cast<std::ptrdiff_t>(at), R.end(), '{', valueBrace_);
    bracesHidden_ = true;
  }
  if (comma) R += ',';
}

// ---- directive pass ---------------------------------------------------------------------

std::string TvltModelProcessor::ProcessDirectives(const std::string& S) {
  std::string R;
  DirectivePass(S, nullptr, R);
  return R;
}

void TvltModelProcessor::ProcessDirectivesInPlace(std::string& T, bool* Closed) {
  std::string R;
  // With one-byte marks the pass never writes more than it has read (a construct it takes
  // out leaves at most a mark, and what it keeps it keeps as it is), so the result can be
  // written over the text from the front: the whole result is not held twice.
  if (!DirectivePass(T, markByte_ != 0 ? &T : nullptr, R, Closed)) T = std::move(R);
  if (Closed && !*Closed) return;
  const bool oldMarks = T.find(kMarker) != std::string::npos;
  if (markByte_ != 0 && !oldMarks)
    CleanupMarkedLines(T);
  else if (oldMarks || T.find(marker_) != std::string::npos)
    CleanupMarkers(T);
}

// The cleanup of a text whose every line ends in CR LF and whose marks are mark bytes (the
// text after the directive pass: it came out of the cleanup before it, and the pass, which
// takes out whole constructs only, kept it that way). Only the lines holding a mark need a
// look: the text between them moves as it is, in one piece.
void TvltModelProcessor::CleanupMarkedLines(std::string& T) const {
  char* data = T.data();
  const std::size_t size = T.size();
  const char mark = markByte_;
  std::size_t w = 0;  // written so far, at the front of T
  std::size_t p = 0;  // read so far
  const auto move = [&](std::size_t from, std::size_t to) {
    if (to > from && w != from) std::memmove(data + w, data + from, to - from);
    w += to - from;
  };
  while (p < size) {
    const void* found = std::memchr(data + p, mark, size - p);
    if (!found) {
      move(p, size);
      break;
    }
    const std::size_t m = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    const void* before = m > p ? ::memrchr(data + p, '\n', m - p) : nullptr;
    const std::size_t start =
        before ? static_cast<std::size_t>(static_cast<const char*>(before) - data) + 1 : p;
    move(p, start);
    const void* after = std::memchr(data + m, '\n', size - m);
    const std::size_t lf = after ? static_cast<std::size_t>(static_cast<const char*>(after) - data) : size;
    const std::size_t end = lf < size && lf > start && data[lf - 1] == '\r' ? lf - 1 : lf;
    p = lf < size ? lf + 1 : size;
    const std::string_view line(data + start, end - start);
    if (OnlyMarkers(line, false)) continue;
    w += StripMarkers(data + w, line, false);
    data[w++] = '\r';
    data[w++] = '\n';
  }
  T.resize(w);
}

bool TvltModelProcessor::DirectivePass(const std::string& S, std::string* Over, std::string& R,
                                       bool* Closed) {
  // No charge here: this pass only ever takes text out, so the expansion bounds it.
  if (S.empty()) {
    if (Over) Over->clear();
    return Over != nullptr;
  }
  // Writing over S (Over is S itself) goes on while what is written stays within what has
  // been read; should a piece not fit, the result so far moves to R and the rest follows
  // it there. S beyond what was written is never changed, so it reads the same either way.
  bool over = Over != nullptr;
  std::size_t w = 0;
  const auto put = [&](std::string_view piece, std::size_t read) {  // read: S[0, read) done
    if (over && w + piece.size() > read) {
      R.reserve(w + (S.size() - read) + piece.size() + S.size() / 16);
      R.assign(S.data(), w);
      over = false;
    }
    if (!over) {
      R.append(piece);
    } else {
      if (!piece.empty()) std::memmove(Over->data() + w, piece.data(), piece.size());
      w += piece.size();
    }
  };
  std::size_t P = 1;
  StackFrame<TDirNode> frame(dirStack_);
  TScanCache cache;
  TNextDirResult N;
  const auto append = [&](std::size_t from, std::size_t to) {  // S[from, to), 1-based
    if (to > from) put(Copy(S, from, to - from), std::min(to - 1, S.size()));
  };

  for (;;) {
    ScanImpl(S, P, kDirOpener, kDirKeywords, N, &cache, false);
    if (Closed && (N.Kind == 0 ? frame.Open() : !ConstructClosed(S, N))) *Closed = false;
    if (N.Kind == 0) {
      // A conditional still open here (unbalanced text) keeps its construct and
      // everything after it as written.
      const TDirNode* open = frame.Outermost();
      append(open ? open->IfPos : P, S.size() + 1);
      break;
    }
    switch (N.Kind) {
      case kDefine:
      case kUndef: {
        const int i = ddir_.Find(N.Param);
        if (i >= 0) {
          if (ddirLog_) ddirLog_->emplace_back(i, DDir[i]);
          ddir_.Set(N.Param, N.Kind == kDefine ? "1" : "0");
        }
        if (!frame.Open()) append(P, N.NextPos);
        break;
      }
      case kIfdef:
      case kIfndef: {
        TDirNode& node = frame.Push();
        if (node.Level > MaxNesting)
          throw EModelLimit(Format("Conditionals are nested more than %d deep at \"%s\".",
                                   {MaxNesting, Shown(RawConstruct(S, N.Pos, N.NextPos))}));
        node.Kind = N.Kind;
        node.Name = N.Param;
        if (N.Param == "ddTrue")
          node.Condition = true;
        else
          node.Condition = ddir_.View(N.Param) == (N.Kind == kIfdef ? "1" : "0");
        node.IsDD = StartsWith(N.Param, "dd");
        node.IfPos = N.Pos;
        node.IfLast = N.NextPos - 1;
        if (node.Level == 1) append(P, N.Pos);
        break;
      }
      case kElse: {
        TDirNode* node = frame.Current();
        if (!node) {
          // No conditional of ours is open: this ELSE belongs to the compiler (for
          // example inside {$IF} ... {$IFEND}) and stays as written.
          append(P, N.NextPos);
          break;
        }
        node->ElsePos = N.Pos;
        node->ElseLast = N.NextPos - 1;
        break;
      }
      case kEndif: {
        TDirNode* node = frame.Current();
        if (!node) {
          // A stray ENDIF is dropped like any construct; the text before it is kept.
          append(P, N.Pos);
          put(marker_, N.NextPos - 1);
          break;
        }
        node->EndPos = N.Pos;
        node->EndLast = N.NextPos - 1;
        if (node->Level == 1) {
          const std::size_t read = N.NextPos - 1;
          ConditionalOutput(S, *node, [&](std::string_view piece) { put(piece, read); });
        }
        frame.Pop();
        break;
      }
      default:
        break;
    }
    P = N.NextPos;
  }
  if (over) Over->resize(w);
  return over;
}

void TvltModelProcessor::ConditionalOutput(const std::string& S, const TDirNode& Node,
                                           const std::function<void(std::string_view)>& Out) {
  const auto construct = [&](std::size_t pos, std::size_t last) {
    return Copy(S, pos, last + 1 - pos);
  };
  const std::size_t trueEnd = Node.ElsePos ? Node.ElsePos : Node.EndPos;
  const std::string_view trueText = Copy(S, Node.IfLast + 1, trueEnd - Node.IfLast - 1);
  const std::string_view falseText =
      Node.ElsePos ? Copy(S, Node.ElseLast + 1, Node.EndPos - Node.ElseLast - 1)
                   : std::string_view();
  // Both branches are processed, in order, whichever is chosen: nested conditionals are
  // resolved and DEFINE/UNDEF in them take effect as they are met. A branch holding no
  // directive at all comes out of that as it is.
  std::string t, f;
  const auto pass = [this](std::string_view text, std::string& out) -> std::string_view {
    if (text.find(kDirOpener) == std::string_view::npos) return text;
    out = ProcessDirectives(std::string(text));
    return out;
  };
  const std::string_view T = pass(trueText, t);
  const std::string_view F = pass(falseText, f);
  if (Node.IsDD) {
    Out(marker_);
    Out(Node.Condition ? T : F);
    Out(marker_);
    return;
  }
  Out(construct(Node.IfPos, Node.IfLast));
  Out(T);
  if (Node.ElsePos) Out(construct(Node.ElsePos, Node.ElseLast));
  Out(F);
  Out(construct(Node.EndPos, Node.EndLast));
}

// ---- marker cleanup ---------------------------------------------------------------------

// A line that held nothing but constructs goes; any other line stays with the marks taken
// out, so text that shared a line with a construct keeps its place. A mark is the run's
// mark byte, or the text {REMOVE_ME} (the mark of old, and the mark when the run found
// no byte free); where the model itself holds that text, it goes like a mark. The text
// cannot run across a mark byte, so taking both out gives what one left-to-right
// replacement of the text did when every mark was written as text.
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The first of data[0, n) equal to a, b or c, or n when there is none. The texts searched
// here are lines of a few dozen bytes, short for a library search apiece: sixteen bytes
// are compared at a time where the processor can, one at a time elsewhere.
inline std::size_t FindAnyOf3(const char* data, std::size_t n, char a, char b, char c) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                     _mm_cmpeq_epi8(x, vc));
    if (const int m = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#endif
  for (; i < n; ++i)
    if (data[i] == a || data[i] == b || data[i] == c) return i;
  return n;
}

// Whether every line break of s is CR LF and s ends in one (or is empty).
bool OnlyCrLf(std::string_view s) {
  if (!s.empty() && (s.size() < 2 || s.substr(s.size() - 2) != "\r\n")) return false;
  const char* data = s.data();
  const std::size_t n = s.size();
  for (std::size_t i = 0;;) {
    i += FindAnyOf3(data + i, n - i, '\r', '\n', '\r');
    if (i == n) return true;
    if (data[i] != '\r' || i + 1 == n || data[i + 1] != '\n') return false;
    i += 2;
  }
}

// Where the line starting at p ends (at the next CR or LF, or at the end), and whether a
// mark byte stands in it before that.
std::size_t LineEnd(const char* data, std::size_t p, std::size_t size, char mark, bool& marked) {
  marked = false;
  for (;;) {
    p += FindAnyOf3(data + p, size - p, '\n', '\r', mark != 0 ? mark : '\n');
    if (p == size || data[p] == '\n' || data[p] == '\r') return p;
    marked = true;
    ++p;
  }
}

}  // namespace

// The line, trimmed, is nothing but marks one after the other.
bool TvltModelProcessor::OnlyMarkers(std::string_view line, bool oldMarks) const {
  const char b = markByte_;
  while (!line.empty() && IsBlank(line.front()) && (b == 0 || line.front() != b))
    line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back()) && (b == 0 || line.back() != b))
    line.remove_suffix(1);
  if (line.empty()) return false;
  for (;;) {
    if (b != 0 && !line.empty() && line.front() == b)
      line.remove_prefix(1);
    else if (oldMarks && line.substr(0, kMarker.size()) == kMarker)
      line.remove_prefix(kMarker.size());
    else
      break;
  }
  return line.empty();
}

// Writes the line with every mark taken out to out, which may be the line's own start
// or any place before it; returns the length written.
std::size_t TvltModelProcessor::StripMarkers(char* out, std::string_view line,
                                             bool oldMarks) const {
  std::size_t w = 0;
  if (!oldMarks && markByte_ != 0) {
    // Only mark bytes to take out, a few in a short line: byte by byte, forwards (out is
    // never ahead of what is read).
    const char mark = markByte_;
    for (const char c : line)
      if (c != mark) out[w++] = c;
    return w;
  }
  const auto put = [&](std::string_view piece) {
    if (!piece.empty()) std::memmove(out + w, piece.data(), piece.size());
    w += piece.size();
  };
  for (;;) {
    const auto m = markByte_ != 0 ? line.find(markByte_) : std::string_view::npos;
    std::string_view piece = line.substr(0, m);
    while (oldMarks) {
      const auto k = piece.find(kMarker);
      if (k == std::string_view::npos) break;
      put(piece.substr(0, k));
      piece.remove_prefix(k + kMarker.size());
    }
    put(piece);
    if (m == std::string_view::npos) break;
    line.remove_prefix(m + 1);
  }
  return w;
}

// Works in place: a line never grows except where a lone CR or LF becomes CR LF, and
// while what is written stays behind what is still to be read, the text is rewritten in
// its own buffer. Should a line break outgrow that room, the rest goes through a copy.
void TvltModelProcessor::CleanupMarkers(std::string& R) const {
  // Lines end at CR LF, a lone CR or a lone LF; a break at the very end starts no line.
  // A mark never spans a line break, so taking the marks out line by line gives what
  // taking them out of the joined text would.
  char* data = R.data();
  const std::size_t size = R.size();
  std::size_t w = 0;  // written so far, at the front of R
  std::string tail;   // the rest, once it no longer fits in place
  bool copying = false;
  // The mark of old is looked for in a line only when the text holds it at all.
  const bool oldMarks = R.find(kMarker) != std::string::npos;
  const auto keep = [this, oldMarks](char* out, std::string_view line, bool marked) {
    if (marked) return StripMarkers(out, line, oldMarks);
    if (!line.empty() && out != line.data()) std::memmove(out, line.data(), line.size());
    return line.size();
  };
  for (std::size_t p = 0; p < size;) {
    bool marked = false;
    std::size_t q = LineEnd(data, p, size, markByte_, marked);
    const std::string_view line(data + p, q - p);
    if (q < size) q += (data[q] == '\r' && q + 1 < size && data[q + 1] == '\n') ? 2 : 1;
    p = q;
    if (!marked && oldMarks) marked = line.find(kMarker) != std::string_view::npos;
    if (marked && OnlyMarkers(line, oldMarks)) continue;
    if (copying) {
      const std::size_t at = tail.size();
      tail.resize(at + line.size());
      tail.resize(at + keep(tail.data() + at, line, marked));
      tail += "\r\n";
      continue;
    }
    w += keep(data + w, line, marked);
    if (w + 2 > q) {
      // A lone break, or none at the very end: the break no longer fits in place.
      copying = true;
      tail.reserve(size - q + 2);
      tail += "\r\n";
      continue;
    }
    data[w++] = '\r';
    data[w++] = '\n';
  }
  R.resize(w);
  if (copying) R += tail;
}

// ---- balance warnings -------------------------------------------------------------------

std::vector<std::string> TvltModelProcessor::BalanceWarnings(std::string_view S) {
  std::vector<std::pair<std::size_t, std::string>> found;  // line, message
  // Line numbers of positions met in increasing order.
  struct Lines {
    std::string_view s;
    std::size_t pos = 1, line = 1;
    std::size_t At(std::size_t p) {
      for (; pos < p && pos <= s.size(); ++pos) {
        const char c = s[pos - 1];
        if (c == '\n' || (c == '\r' && !(pos < s.size() && s[pos] == '\n'))) ++line;
      }
      return line;
    }
  };
  const auto warn = [&](std::size_t line, const std::string& what) {
    found.emplace_back(line, what);
  };
  const auto unclosed = [&](std::size_t line, std::string_view s, std::size_t pos,
                            std::size_t next, bool hasBrace) {
    if (!hasBrace)
      warn(line, "\"" + Shown(RawConstruct(s, pos, next)) + "\" has no closing \"}\"");
  };
  // A parameter reaches to the next "}", wherever it is: a construct whose "}" was left out
  // takes the lines up to a later one as its name or options.
  const auto overLineBreak = [&](std::size_t line, Lines& lines, const std::string& text,
                                 std::size_t next) {
    const std::size_t brk = text.find_first_of("\r\n");
    if (brk == std::string::npos) return;
    warn(line, "\"" + Shown(text.substr(0, brk)) + "\" runs over a line break: everything up to "
               "the \"}\" on line " + IntToStr(static_cast<long long>(lines.At(next - 1))) +
               " is taken as its parameter");
  };

  {
    Lines lines{S};
    TScanCache cache;
    std::vector<std::pair<std::size_t, std::string>> open;  // line, construct
    TNextPoundResult N;
    for (std::size_t P = 1;; P = N.NextPos) {
      ScanImpl(S, P, kPoundOpener, kPoundKeywords, N, &cache);
      if (N.Kind == 0) break;
      const std::size_t line = lines.At(N.Pos);
      unclosed(line, S, N.Pos, N.NextPos, !N.Text.empty());
      overLineBreak(line, lines, N.Text, N.NextPos);
      if (N.Kind == kBegin) {
        open.emplace_back(line, N.Text.empty() ? RawConstruct(S, N.Pos, N.NextPos) : N.Text);
      } else if (N.Kind == kEnd) {
        if (open.empty())
          warn(line, "\"" + Shown(N.Text) + "\" has no matching {#BEGIN} and is dropped");
        else
          open.pop_back();
      }
    }
    for (const auto& [line, text] : open)
      warn(line, "\"" + Shown(text) + "\" is never closed by {#END}; it is copied as written");
  }
  {
    Lines lines{S};
    TScanCache cache;
    std::vector<std::pair<std::size_t, std::string>> open;
    TNextDirResult N;
    for (std::size_t P = 1;; P = N.NextPos) {
      ScanImpl(S, P, kDirOpener, kDirKeywords, N, &cache);
      if (N.Kind == 0) break;
      const std::size_t line = lines.At(N.Pos);
      unclosed(line, S, N.Pos, N.NextPos, !N.Text.empty());
      overLineBreak(line, lines, N.Text, N.NextPos);
      if (N.Kind == kIfdef || N.Kind == kIfndef) {
        open.emplace_back(line, N.Text.empty() ? RawConstruct(S, N.Pos, N.NextPos) : N.Text);
      } else if (N.Kind == kEndif) {
        if (open.empty())
          warn(line, "\"" + Shown(N.Text) +
                         "\" has no matching {$IFDEF} or {$IFNDEF} and is dropped");
        else
          open.pop_back();
      }
    }
    for (const auto& [line, text] : open)
      warn(line, "\"" + Shown(text) + "\" is never closed by {$ENDIF}; it is copied as written");
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> warnings;
  warnings.reserve(found.size());
  for (const auto& [line, what] : found)
    warnings.push_back("line " + IntToStr(static_cast<long long>(line)) + ": " + what);
  return warnings;
}

}  // namespace kst
