// renovator: finds old plugin and host projects under a folder and upgrades them, from the
// command line. The report goes to standard output exactly as the pane shows it; progress,
// log messages and errors go to standard error.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KstFiles.h"
#include "KstStrings.h"
#include "Renovator_Journal.h"
#include "Renovator_Upgrader.h"

namespace {

using namespace kst;

// Number of the signal that asked to stop, 0 while none is pending. OnInterrupt sets it,
// TCliView::ProcessMessages turns it into an abort and clears it, and main reads it to pick exit
// status 128 + signal.
volatile std::sig_atomic_t gInterrupted = 0;

// Ctrl-C, a terminal that goes away and a polite kill all stop the task at its next safe
// point: a run that is cut off there leaves its journal and files in order. A second one
// ends the program at once.
void OnInterrupt(int sig) {
  gInterrupted = sig;
  // Restoring the default action means a second signal of the same kind is no longer caught, so
  // the system ends the process at once.
  std::signal(sig, SIG_DFL);
}
const char* kUsage =
    "Usage: renovator <command> [options] <root folder>\n"
    "\n"
    "Finds the plugin and host projects under a folder that were written for earlier\n"
    "versions of the Kestrel engine, and upgrades their project, option, unit and form\n"
    "files to engine 2.2.00.\n"
    "\n"
    "Commands:\n"
    "  scan        report what would change in which file; change nothing\n"
    "  apply       scan, then rewrite every file that needs changes, keeping its original\n"
    "              as <file>_ and listing the rewritten files in <root>/.renovator-journal\n"
    "              (written before the first file is touched)\n"
    "  revert      give back the originals of the files the journal lists\n"
    "  clean-up    accept the changes the journal lists: delete their backups\n"
    "\n"
    "Options:\n"
    "  --no-subdirs               scan the root folder only, not its subfolders\n"
    "  --no-loadplugin-warning    do not add the review warning to lines using LoadPlugin\n"
    "  --allow-outside            also upgrade files that a project reaches outside the\n"
    "                             root folder (through a link or a path with '..'); give\n"
    "                             it to revert and clean-up too for those files. Without it\n"
    "                             such files are reported and left alone.\n"
    "  -v, --verbose              also print the log's trace messages\n"
    "  -h, --help                 show this help and exit\n"
    "\n"
    "A file that changed since the scan, is read-only, or whose backup cannot be written,\n"
    "is left as it is and named in the report. Owner, group and mode of a rewritten file\n"
    "are kept where the system allows. Forms stored in binary are written back as text\n"
    "forms. A run that was killed (even by a power cut or a full disk) leaves every file as\n"
    "it was or upgraded with its backup; revert and clean-up finish what it left.\n"
    "Journal entries that lead outside the root folder, hold control characters, or do\n"
    "not match the file they name are refused and touch nothing.\n"
    "\n"
    "Exit status: 0 done; 1 a file or folder could not be handled, or no journal for\n"
    "revert/clean-up; 2 wrong usage; 128 + the signal's number when stopped by a signal\n"
    "(130 Ctrl-C, 129 hang-up, 143 terminate).\n";

// Progress and messages on standard error: one line redrawn in place on a terminal,
// a line per activity otherwise.
class TCliView : public IRenovatorView {
 public:
  // Whether standard error is a terminal is checked once. It chooses between redrawing one status
  // line in place and printing a line per activity.
  explicit TCliView(bool verbose) : verbose_(verbose), tty_(::isatty(STDERR_FILENO) == 1) {}
  // Set by main after the renovator is built. Until then ProcessMessages cannot abort anything.
  TRenovator* renovator = nullptr;

  void ShowDoing(const std::string& text) override {
    // Repeating the current activity is ignored, so its progress and message are not reset.
    if (text == doing_) return;
    doing_ = text;
    max_ = position_ = 0;
    msg_.clear();
    // On a non-terminal each new activity gets one line, except "idle", which is not announced.
    if (!tty_ && text != "idle") {
      std::fflush(stdout);
      std::fprintf(stderr, "renovator: %s...\n", text.c_str());
    }
    // Forced, so a new activity shows at once even within 100 ms of the last draw.
    Redraw(true);
  }
  void ShowMsg(const std::string& text) override {
    msg_ = text;
    Redraw(false);
  }
  void AddLine(const std::string& line) override {
    // The status line is erased first, so a report line does not land after a half-drawn status.
    ClearStatus();
    // Buffered: a report of thousands of lines costs a few writes. Standard output is
    // flushed before anything goes to standard error, so the two keep their order.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  void SetProgressMax(int max) override { max_ = max; }
  void SetProgress(int position) override {
    position_ = position;
    // Off a terminal, progress is printed only at each new tenth, and only for tasks of at least
    // 100 steps. For example, max 250 and position 75 give 10*75/250 = 3, printed as "30%". The
    // tenth 10 (done) is never printed. The 10LL product keeps large counts from overflowing int.
    if (!tty_ && max_ >= 100 && position > 0) {
      const int tenth = static_cast<int>(10LL * position / max_);
      // lastTenth_ only rises within a task; TaskEnded sets it back to 0 for the next one.
      if (tenth > lastTenth_ && tenth < 10) {
        lastTenth_ = tenth;
        std::fflush(stdout);
        std::fprintf(stderr, "renovator: %s %d%%\n", doing_.c_str(), tenth * 10);
      }
    }
    Redraw(false);
  }
  void ProcessMessages() override {
    // This is the only place where a pending signal becomes an abort. gInterrupted is cleared
    // afterwards, but interrupted and stopSignal keep the outcome for main's exit status. A signal
    // arriving after an abort stays in gInterrupted.
    if (gInterrupted && renovator && !renovator->Aborted()) {
      renovator->Abort();
      stopSignal = gInterrupted;
      gInterrupted = 0;
      interrupted = true;
    }
  }
  void ShowError(const std::string& message) override {
    ClearStatus();
    std::fflush(stdout);
    std::fprintf(stderr, "renovator: %s\n", message.c_str());
  }
  void TaskEnded(TRenovatorTask) override {
    ClearStatus();
    lastTenth_ = 0;
  }
  // Messages of kind 7 are dropped unless --verbose was given.
  void Log(const std::string& text, int kind) {
    if (kind == 7 && !verbose_) return;
    ClearStatus();
    std::fflush(stdout);
    std::fprintf(stderr, "renovator: %s\n", text.c_str());
  }

  bool interrupted = false;
  // Stays SIGINT unless ProcessMessages records another signal.
  int stopSignal = SIGINT;  // the signal that stopped the task

 private:
  // Draws are throttled to one per 100 ms unless forced. The percentage is capped at 100: max 40
  // and position 10 show "25%".
  void Redraw(bool force) {
    if (!tty_ || doing_.empty() || doing_ == "idle") return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    std::string line = doing_;
    if (max_ > 0) {
      line += ' ';
      line += std::to_string(std::min(100, static_cast<int>(100LL * position_ / max_)));
      line += '%';
    }
    if (!msg_.empty()) line += "  " + msg_;
    winsize ws{};
    // One column narrower than the terminal, so the line never wraps and "\r" still returns to its
    // start. When the width cannot be read, 79 is used.
    const std::size_t width = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 ? ws.ws_col - 1 : 79;
    if (line.size() > width) line.resize(width);
    std::fflush(stdout);
    // Carriage return plus erase-to-end-of-line, so a shorter line leaves nothing of the longer
    // one before it.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void ClearStatus() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

  bool verbose_, tty_;
  bool shown_ = false;
  std::string doing_, msg_;
  int max_ = 0, position_ = 0, lastTenth_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

class TCliLog : public IRenovatorLog {
 public:
  explicit TCliLog(TCliView& view) : view_(view) {}
  void LogIt(const std::string& text, int kind) override { view_.Log(text, kind); }
  std::string YesNo(bool value) override { return value ? "Yes" : "No"; }

 private:
  TCliView& view_;
};

// Every usage error ends with status 2, as the help text promises.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "renovator: %s\nTry 'renovator --help' for more information.\n", problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the locale from the environment.
  std::setlocale(LC_ALL, "");
  std::string command, root;
  TScanOptions options;
  bool verbose = false, allowOutside = false;
  // Options may come anywhere. The first plain word is the command and the second is the root. A
  // lone "-" counts as a plain word. Arguments are handled in order, so -h only wins if no earlier
  // argument was wrong.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--no-subdirs") options.subdirs = false;
    else if (a == "--no-loadplugin-warning") options.loadPluginMustBeReviewed = false;
    else if (a == "--allow-outside") allowOutside = true;
    else if (a == "-v" || a == "--verbose") verbose = true;
    else if (a.size() > 1 && a[0] == '-') return Usage("unknown option '" + a + "'");
    else if (command.empty()) command = a;
    else if (root.empty()) root = a;
    else return Usage("unexpected argument '" + a + "'");
  }
  if (command.empty()) return Usage("no command given");
  if (command != "scan" && command != "apply" && command != "revert" && command != "clean-up")
    return Usage("unknown command '" + command + "'");
  if (root.empty()) return Usage("no root folder given");
  {
    std::error_code ec;
    // The root is made absolute and normalized. If that fails, it is used as given.
    const auto abs = std::filesystem::absolute(root, ec);
    if (!ec) root = abs.lexically_normal().string();
  }
  root = IncludeTrailingPathDelimiter(root);

  options.allowOutsideRoot = allowOutside;
  // Handlers are installed only after the arguments are accepted, so usage errors end normally.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnInterrupt);
  TCliView view(verbose);
  TCliLog log(view);
  TRenovator renovator(view, log);
  view.renovator = &renovator;
  renovator.CleanUp_Controls();
  // True if ProcessMessages already aborted, or if a signal arrived after its last check.
  auto interrupted = [&] { return view.interrupted || gInterrupted != 0; };

  // An unusable root ends the run with status 1 before anything is scanned or touched.
  if (const std::string problem = TRenovator::RootFolderProblem(root); !problem.empty()) {
    std::fprintf(stderr, "renovator: %s\n", problem.c_str());
    return 1;
  }
  bool ok = true;
  if (command == "scan" || command == "apply") {
    ok = renovator.Scan(root, options);
    // A stopped scan never goes on to apply. A still-pending signal takes precedence over the one
    // that caused the abort. Ctrl-C gives 128 + 2 = 130.
    if (interrupted()) return 128 + (gInterrupted ? static_cast<int>(gInterrupted) : view.stopSignal);
    // Apply() is called before "&& ok", so it runs even after a scan that reported problems.
    // Either failure then yields status 1.
    if (command == "apply" && renovator.CanApply()) ok = renovator.Apply() && ok;
  } else {
    ok = command == "revert" ? renovator.RevertJournal(root, allowOutside) : renovator.CleanUpJournal(root, allowOutside);
  }
  // The report is flushed before the summary on standard error, so the two keep their order.
  std::fflush(stdout);
  if (!renovator.Problems().empty())
    std::fprintf(stderr, "renovator: %zu file%s could not be handled; see the report\n",
                 renovator.Problems().size(), renovator.Problems().size() == 1 ? "" : "s");
  // A stop during apply, revert or clean-up outranks the ok result.
  if (interrupted()) return 128 + (gInterrupted ? static_cast<int>(gInterrupted) : view.stopSignal);
  return ok ? 0 : 1;
}
