// kstmodel: runs the model processor over one model file, for model authors who want to see
// what a file turns into without running the wizard.
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <atomic>
#include <csignal>
#include <memory>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KstFiles.h"
#include "KstStrings.h"
#include "KstToolMain.h"
#include "vltModelProcessor.h"

using namespace kst;

namespace {

constexpr const char* kUsage =
    "Usage: kstmodel [options] MODEL-FILE\n"
    "\n"
    "Runs the model processor over MODEL-FILE and prints the generated text: dd-switch\n"
    "conditionals decided, {#BEGIN}/{#END} loops expanded, {#VAR} values and counters filled\n"
    "in, per-item placeholders such as ooCommandEventName replaced.\n"
    "\n"
    "Options:\n"
    "  -d, --data FILE    the variables table (Data): Name=Value lines such as\n"
    "                     Command.Count=2 and Command.#0.Name=Open\n"
    "  -s, --ddir FILE    the switches table (DDir): Name=Value lines with 1 (defined) or\n"
    "                     0 (undefined), such as ddSafeBlocks=1\n"
    "  -o, --output FILE  write the result to FILE (replaced whole, never half-written;\n"
    "                     a symbolic link keeps pointing at the new file, a device or a\n"
    "                     pipe is written to as it is) instead of printing it\n"
    "  -q, --quiet        do not print warnings\n"
    "  -h, --help         show this help\n"
    "\n"
    "In the table files each line is one entry. In a value the two characters \\n stand\n"
    "for a line break and \\\\ for one backslash (so C:\\Projects\\\\new is C:\\Projects\\new);\n"
    "any other backslash stays as it is. Blank lines and lines starting with ';' are\n"
    "skipped. Both tables must hold at least one entry.\n"
    "\n"
    "'-' as MODEL-FILE or as a table file reads standard input (for one of them only);\n"
    "'-' as the output writes standard output. Each input may hold up to 256 MiB.\n"
    "\n"
    "Warnings (on standard error; the text is still produced): constructs that do not pair\n"
    "up, a construct whose parameter runs over a line break to a '}' on a later line, and\n"
    "a count entry (Name.Count) that is not a whole number from 0 to 2147483647, which\n"
    "makes a loop over that list run no times.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written or the processor\n"
    "reports an error, 2 on a usage error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kstmodel: %s\nTry 'kstmodel --help' for more information.\n",
               message.c_str());
  return 2;
}

std::string Shown(const std::string& path) { return path == "-" ? "standard input" : path; }

// A loop runs once per item of the count its list names; a count the processor cannot read
// as a whole number, or a negative one, silently makes the loop run no times.
bool IsCountName(std::string_view name) {
  constexpr std::string_view suffix = ".Count";
  // Most names end otherwise: their last letter tells without a comparison.
  return name.size() > suffix.size() && (name.back() | 0x20) == 't' &&
         SameText(name.substr(name.size() - suffix.size()), suffix);
}

// What one look along a table line finds: where it ends (its CR or LF, or the end of the
// text), where its first "=" stands (the end when it has none), whether a backslash
// follows that or a "{" stands anywhere in it, and its bytes below 32 (bit c for byte c).
struct LineScan {
  std::size_t end, equals;
  bool backslash = false, brace = false;
  std::uint32_t controls = 0;
};

// Looks along the line starting at p once, sixteen bytes at a time where the processor
// can: a table of a million lines is read in one pass instead of a search apiece for
// each character that matters.
LineScan ScanLine(std::string_view text, std::size_t p) {
  LineScan r{text.size(), text.size()};
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = p;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), eq = _mm_set1_epi8('='),
                slash = _mm_set1_epi8('\\'), brace = _mm_set1_epi8('{'),
                low = _mm_set1_epi8(31);
  for (; i + 16 <= size; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto bits = [&](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned breaks = bits(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)));
    const unsigned within = breaks ? (breaks & (0u - breaks)) - 1 : 0xFFFFu;
    unsigned slashes = bits(_mm_cmpeq_epi8(x, slash)) & within;
    if (r.equals == size) {
      if (const unsigned e = bits(_mm_cmpeq_epi8(x, eq)) & within) {
        const unsigned first = e & (0u - e);
        r.equals = i + static_cast<std::size_t>(__builtin_ctz(e));
        slashes &= ~((first << 1) - 1);  // those after it
      } else {
        slashes = 0;
      }
    }
    r.backslash = r.backslash || slashes != 0;
    r.brace = r.brace || (bits(_mm_cmpeq_epi8(x, brace)) & within) != 0;
    // Bytes up to 31: those the unsigned minimum with 31 leaves as they are.
    for (unsigned c = bits(_mm_cmpeq_epi8(_mm_min_epu8(x, low), x)) & within; c; c &= c - 1)
      r.controls |= std::uint32_t{1} << static_cast<unsigned char>(data[i + static_cast<std::size_t>(__builtin_ctz(c))]);
    if (breaks) {
      r.end = i + static_cast<std::size_t>(__builtin_ctz(breaks));
      if (r.equals > r.end) r.equals = r.end;
      return r;
    }
  }
#endif
  for (; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '\n' || c == '\r') break;
    if (c == '=' && r.equals == size) r.equals = i;
    else if (c == '\\' && r.equals != size) r.backslash = true;
    if (c == '{') r.brace = true;
    if (c < 32) r.controls |= std::uint32_t{1} << c;
  }
  r.end = i;
  if (r.equals > r.end) r.equals = r.end;
  return r;
}

// Reads a Name=Value table file into table; on failure returns false with a message naming
// the file (and the line, for a malformed entry). Warnings about its entries, naming the
// file and line, go to warnings. Lines are split as the string list splits a text (CR LF, a
// lone CR or a lone LF ends a line). The entries stay where they are in the file, which is
// mapped rather than copied: the table records where each begins and ends, and only an
// entry whose value holds an escape is rewritten, into the table's own text. So a table of
// a million entries costs two offsets per entry, and the pages of the file read through
// here are handed back as the reading goes on.
bool LoadTable(const std::string& path, TvltModelProcessor::TDataText& table, std::string& error,
               std::vector<std::string>& warnings) {
  using Table = TvltModelProcessor::TDataText;
  table = Table();
  auto file = std::make_shared<TInputBytes>();
  if (!file->Open(path, &error)) return false;
  table.File = file;
  const std::string_view bytes = file->Bytes();
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  // A table saved as UTF-8 by an editor on Windows may start with a byte order mark.
  std::size_t p = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // Room for as many entries as the file could hold (an entry and its line break take
  // three bytes at least), so that the offsets are never moved while they grow: memory
  // never written to costs address space only.
  const std::size_t most = size / 3 + 1;
  table.Starts.reserve(most);
  table.Ends.reserve(most);
  table.Hashes.reserve(most);
  constexpr std::size_t kReleaseEvery = std::size_t{8} << 20;
  std::size_t released = 0;
  for (int lineNo = 1; p < size; ++lineNo) {
    if (p - released >= kReleaseEvery) {
      file->Release(released, p);
      released = p;
    }
    const LineScan scan = ScanLine(bytes, p);
    std::size_t q = scan.end;
    const std::string_view line(data + p, q - p);
    const std::size_t lineStart = p;
    if (q < size) q += (data[q] == '\r' && q + 1 < size && data[q + 1] == '\n') ? 2 : 1;
    p = q;
    std::size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
    if (first == line.size() || line[first] == ';') continue;
    const std::size_t eq = scan.equals - lineStart;
    if (scan.equals == scan.end || eq == 0) {
      error = Shown(path) + ":" + IntToStr(lineNo) + ": expected Name=Value, found \"" +
              std::string(line) + "\"";
      return false;
    }
    const std::string_view raw = line.substr(eq + 1);
    if (!scan.backslash) {
      table.Starts.push_back(static_cast<std::uint32_t>(lineStart));
      table.Ends.push_back(static_cast<std::uint32_t>(lineStart + line.size()));
      table.ControlBytes |= scan.controls;
    } else {
      // "\n" becomes CR LF, "\\\\" one backslash.
      std::string& text = table.Text;
      table.Starts.push_back(Table::kInText | static_cast<std::uint32_t>(text.size()));
      text.append(line.substr(0, eq + 1));
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
          text += raw[++i] == 'n' ? "\r\n" : "\\";
        } else {
          text += raw[i];
        }
      }
      if (text.size() >= Table::kInText) {
        error = Shown(path) + ": too large to read";
        return false;
      }
      table.Ends.push_back(static_cast<std::uint32_t>(text.size()));
      // The line breaks its escapes stand for are bytes of the entry too.
      table.ControlBytes |= Table::ControlBytesOf(table.Entry(table.Count() - 1));
    }
    const std::string_view entry = table.Entry(table.Count() - 1);
    table.Hashes.push_back(Table::NameHash(entry.substr(0, eq)));
    table.Braces = table.Braces || scan.brace;
    if (IsCountName(entry.substr(0, eq))) {
      int count = 0;
      if (!TryStrToInt(entry.substr(eq + 1), count) || count < 0)
        warnings.push_back(Shown(path) + ":" + IntToStr(lineNo) + ": warning: " +
                           std::string(entry) +
                           " is not a count (a whole number from 0 to 2147483647); a loop "
                           "over this list runs no times");
    }
  }
  file->Release(released, size);

  return true;
}

// For the signal handler: the temporary output file while the result is being written,
// and the table file mapped at the time.
std::atomic<const char*> gTemporaryOutput{nullptr};
std::atomic<const char*> gMappedPath{""};

// A run stopped by a signal leaves no half-written temporary file behind. SIGBUS comes from
// reading the mapped table after another program cut the file short.
extern "C" void OnSignal(int sig) {
  if (const char* tmp = gTemporaryOutput.load()) ::unlink(tmp);
  if (sig == SIGBUS) {
    const char* parts[] = {"kstmodel: ", gMappedPath.load(),
                           ": the file was cut short while it was being read; nothing was "
                           "written\n"};
    for (const char* part : parts)
      if (::write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
    ::_exit(1);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int Main(int argc, char** argv) {
  std::string modelPath, dataPath, ddirPath, outputPath;
  bool quiet = false;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--name=value" or "--name value" / "-n value".
    const auto takeValue = [&](std::string_view longName, std::string_view shortName,
                               std::string& target) -> int {
      if (a == shortName || a == longName) {
        if (i + 1 >= args.size()) return UsageError("option " + a + " needs a file name");
        target = args[++i];
        return 0;
      }
      if (a.size() > longName.size() && a.compare(0, longName.size(), longName) == 0 &&
          a[longName.size()] == '=') {
        target = a.substr(longName.size() + 1);
        return 0;
      }
      return -1;
    };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "-q" || a == "--quiet") {
      quiet = true;
      continue;
    }
    int r;
    if ((r = takeValue("--data", "-d", dataPath)) >= 0 ||
        (r = takeValue("--ddir", "-s", ddirPath)) >= 0 ||
        (r = takeValue("--output", "-o", outputPath)) >= 0) {
      if (r != 0) return r;
      continue;
    }
    if (a.size() > 1 && a[0] == '-') return UsageError("unknown option " + a);
    if (!modelPath.empty()) return UsageError("only one model file, please (got " + modelPath +
                                              " and " + a + ")");
    modelPath = a;
  }
  if (modelPath.empty()) return UsageError("no model file given");
  if ((modelPath == "-") + (dataPath == "-") + (ddirPath == "-") > 1)
    return UsageError("standard input ('-') can stand for one input only");

  // From here on a signal leaves nothing behind (see OnSignal).
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGBUS, SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);

  TvltModelProcessor processor;
  std::string error;
  std::string model;
  std::vector<std::string> tableWarnings;
  if (!ReadInputFile(modelPath, model, &error)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  // The variables table can be large (an entry per field of every item): it stays one
  // buffer. The switches table is small and goes to DDir.
  gMappedPath = dataPath.c_str();
  if (!dataPath.empty() && !LoadTable(dataPath, processor.DataText, error, tableWarnings)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> ignored;  // the switches table holds no counts
  if (!ddirPath.empty()) {
    TvltModelProcessor::TDataText ddir;
    gMappedPath = ddirPath.c_str();
    if (!LoadTable(ddirPath, ddir, error, ignored)) {
      std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
      return 1;
    }
    for (std::size_t i = 0; i < ddir.Count(); ++i) processor.DDir.Add(std::string(ddir.Entry(i)));
  }
  gMappedPath = dataPath.c_str();  // the switches' file is let go of with its table
  processor.Input.SetText(model);

  if (!quiet) {
    for (const auto& w : tableWarnings) std::fprintf(stderr, "kstmodel: %s\n", w.c_str());
    for (const auto& w : TvltModelProcessor::BalanceWarnings(processor.Input.Text()))
      std::fprintf(stderr, "kstmodel: %s: warning: %s\n", Shown(modelPath).c_str(), w.c_str());
  }

  // The result goes to its file piece by piece as the run produces it.
  TOutputFile out;
  if (!out.Open(outputPath.empty() ? "-" : outputPath, &error)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  gTemporaryOutput = out.TemporaryPath();
  struct Unhook {
    ~Unhook() { gTemporaryOutput = nullptr; }
  } unhook;
  std::string writeError;
  const TvltModelProcessor::TSink sink = [&](std::string_view piece) {
    return out.Write(piece, &writeError);
  };
  if (!processor.Execute(error, sink)) {
    if (!writeError.empty()) {
      std::fprintf(stderr, "kstmodel: %s\n", writeError.c_str());
      return 1;
    }
    std::string hint;
    if (processor.Input.Count() == 0) hint = " (the model file is empty)";
    else if (processor.Data.Count() == 0 && processor.DataText.Count() == 0)
      hint = dataPath.empty() ? " (give a --data file with at least one Name=Value line)"
                              : " (" + Shown(dataPath) + " holds no entry)";
    else if (processor.DDir.Count() == 0)
      hint = ddirPath.empty() ? " (give a --ddir file with at least one Name=Value line)"
                              : " (" + Shown(ddirPath) + " holds no entry)";
    std::fprintf(stderr, "kstmodel: %s: %s%s\n", Shown(modelPath).c_str(), error.c_str(),
                 hint.c_str());
    return 1;
  }
  gTemporaryOutput = nullptr;
  if (!out.Commit({}, &error)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  return RunToolMain("kstmodel", [&] { return Main(argc, argv); });
}
