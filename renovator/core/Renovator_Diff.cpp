#include "Renovator_Diff.h"

#include <algorithm>
#include <cstdint>

namespace kst {

std::vector<std::string_view> SplitLinesKeepingEnds(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const auto q = text.find('\n', p);
    const std::size_t end = q == std::string_view::npos ? text.size() : q + 1;
    lines.push_back(text.substr(p, end - p));
    p = end;
  }
  return lines;
}

namespace {

enum class TOp : std::uint8_t { Equal, Delete, Insert };

// The shortest edit script between a and b (Myers' greedy algorithm). The common head and
// tail are taken off first, so the search, whose memory grows with the square of the number
// of differing lines, only ever sees the changed middle; an upgrade changes few lines. A
// middle so different that the search would outgrow its budget is shown as all of its old
// lines taken out and all of its new lines put in: longer, but just as right.
std::vector<TOp> EditScript(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const long n = static_cast<long>(a.size() - head - tail), m = static_cast<long>(b.size() - head - tail);
  auto A = [&](long i) { return a[head + i]; };
  auto B = [&](long j) { return b[head + j]; };

  std::vector<TOp> middle;
  if (n == 0 || m == 0) {
    middle.assign(n, TOp::Delete);
    middle.insert(middle.end(), m, TOp::Insert);
  } else {
    const long max = n + m, offset = max + 1;
    std::vector<long> v(2 * max + 3, 0);
    std::vector<std::vector<long>> trace;  // v's live window [-d, d] after each round d
    long found = -1;
    std::size_t kept = 0;
    constexpr std::size_t kBudget = std::size_t{1} << 22;  // entries of the trace, 32 MB
    for (long d = 0; d <= max && found < 0 && kept <= kBudget; ++d) {
      for (long k = -d; k <= d; k += 2) {
        long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                               : v[offset + k - 1] + 1;
        long y = x - k;
        while (x < n && y < m && A(x) == B(y)) ++x, ++y;
        v[offset + k] = x;
        if (x >= n && y >= m) {
          found = d;
          break;
        }
      }
      trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
      kept += 2 * d + 1;
    }
    if (found < 0) {
      middle.assign(n, TOp::Delete);
      middle.insert(middle.end(), m, TOp::Insert);
      std::reverse(middle.begin(), middle.end());  // undone below
    }
    // Walk back from the end, one round at a time.
    long x = found < 0 ? 0 : n, y = found < 0 ? 0 : m;
    for (long d = found; d > 0; --d) {
      const auto& prev = trace[d - 1];  // indices k + (d - 1)
      auto at = [&](long k) { return prev[k + d - 1]; };
      const long k = x - y;
      const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
      const long prevK = down ? k + 1 : k - 1;
      const long prevX = at(prevK), prevY = prevX - prevK;
      while (x > prevX && y > prevY) {
        middle.push_back(TOp::Equal);
        --x, --y;
      }
      middle.push_back(down ? TOp::Insert : TOp::Delete);
      if (down) --y;
      else --x;
    }
    while (x > 0 && y > 0) {
      middle.push_back(TOp::Equal);
      --x, --y;
    }
    std::reverse(middle.begin(), middle.end());
  }
  std::vector<TOp> ops(head, TOp::Equal);
  ops.insert(ops.end(), middle.begin(), middle.end());
  ops.insert(ops.end(), tail, TOp::Equal);
  return ops;
}

void PutLine(std::string& out, char sign, std::string_view line) {
  out += sign;
  out.append(line);
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// "l,n" as the format writes it: a single line without its count, an empty range at the
// line before it.
std::string Range(std::size_t start, std::size_t count) {
  if (count == 1) return std::to_string(start + 1);
  return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& oldName,
                        const std::string& newName, int context) {
  if (before == after) return {};
  const auto a = SplitLinesKeepingEnds(before), b = SplitLinesKeepingEnds(after);
  const std::vector<TOp> ops = EditScript(a, b);
  const std::size_t ctx = static_cast<std::size_t>(std::max(0, context));

  std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
  std::size_t i = 0;
  while (i < ops.size()) {
    while (i < ops.size() && ops[i] == TOp::Equal) ++i;
    if (i == ops.size()) break;
    // A hunk: from ctx lines before this change to ctx lines after the last change that
    // is at most 2 * ctx equal lines away from the one before it.
    const std::size_t first = i >= ctx ? i - ctx : 0;
    std::size_t last = i;  // one past the last change
    while (true) {
      while (last < ops.size() && ops[last] != TOp::Equal) ++last;
      std::size_t next = last;
      while (next < ops.size() && ops[next] == TOp::Equal) ++next;
      if (next == ops.size() || next - last > 2 * ctx) break;
      last = next;
    }
    const std::size_t end = std::min(ops.size(), last + ctx);
    // Line numbers at the hunk's start.
    std::size_t ai = 0, bi = 0;
    for (std::size_t j = 0; j < first; ++j) {
      if (ops[j] != TOp::Insert) ++ai;
      if (ops[j] != TOp::Delete) ++bi;
    }
    std::size_t an = 0, bn = 0;
    for (std::size_t j = first; j < end; ++j) {
      if (ops[j] != TOp::Insert) ++an;
      if (ops[j] != TOp::Delete) ++bn;
    }
    out += "@@ -" + Range(ai, an) + " +" + Range(bi, bn) + " @@\n";
    for (std::size_t j = first; j < end; ++j) {
      switch (ops[j]) {
        case TOp::Equal: PutLine(out, ' ', a[ai]); ++ai, ++bi; break;
        case TOp::Delete: PutLine(out, '-', a[ai++]); break;
        case TOp::Insert: PutLine(out, '+', b[bi++]); break;
      }
    }
    i = end;
  }
  return out;
}

}  // namespace kst
