// kstmodel: runs the model processor over one model file, for model authors who want to see
// what a file turns into without running the wizard.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KstFiles.h"
#include "KstStrings.h"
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
    "  -o, --output FILE  write the result to FILE (replaced whole, never half-written)\n"
    "                     instead of printing it\n"
    "  -q, --quiet        do not warn about constructs that do not pair up\n"
    "  -h, --help         show this help\n"
    "\n"
    "In the table files each line is one entry; the two characters \\n in a value stand for\n"
    "a line break. Blank lines and lines starting with ';' are skipped. Both tables must\n"
    "hold at least one entry.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written or the processor\n"
    "reports an error, 2 on a usage error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kstmodel: %s\nTry 'kstmodel --help' for more information.\n",
               message.c_str());
  return 2;
}

// Reads a Name=Value table file into list; on failure returns false with a message naming
// the file (and the line, for a malformed entry).
bool LoadTable(const std::string& path, TStringList& list, std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, &error)) return false;
  // A table saved as UTF-8 by an editor on Windows may start with a byte order mark.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  TStringList lines;
  lines.SetText(bytes);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = path + ":" + IntToStr(i + 1) + ": expected Name=Value, found \"" + line + "\"";
      return false;
    }
    list.Add(line.substr(0, eq + 1) + StringReplaceAll(line.substr(eq + 1), "\\n", "\r\n"));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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

  TvltModelProcessor processor;
  std::string error;
  std::string model;
  if (!ReadFileBytes(modelPath, model, &error)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  if (!dataPath.empty() && !LoadTable(dataPath, processor.Data, error)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  if (!ddirPath.empty() && !LoadTable(ddirPath, processor.DDir, error)) {
    std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
    return 1;
  }
  processor.Input.SetText(model);

  if (!quiet)
    for (const auto& w : TvltModelProcessor::BalanceWarnings(processor.Input.Text()))
      std::fprintf(stderr, "kstmodel: %s: warning: %s\n", modelPath.c_str(), w.c_str());

  if (!processor.Execute(error)) {
    std::string hint;
    if (processor.Input.Count() == 0) hint = " (the model file is empty)";
    else if (processor.Data.Count() == 0)
      hint = dataPath.empty() ? " (give a --data file with at least one Name=Value line)"
                              : " (" + dataPath + " holds no entry)";
    else if (processor.DDir.Count() == 0)
      hint = ddirPath.empty() ? " (give a --ddir file with at least one Name=Value line)"
                              : " (" + ddirPath + " holds no entry)";
    std::fprintf(stderr, "kstmodel: %s: %s%s\n", modelPath.c_str(), error.c_str(), hint.c_str());
    return 1;
  }

  const std::string text = processor.Output.Text();
  if (!outputPath.empty()) {
    if (!WriteFileAtomic(outputPath, text, &error)) {
      std::fprintf(stderr, "kstmodel: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kstmodel: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
