#include "KstLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstModule.h"
#include "KstVars.h"

namespace kst {

const TEnumInfo& LogKindType() {
  static const TEnumInfo info{"TLogKind",
                              {"lkAction", "lkWarning", "lkError", "lkData", "lkException",
                               "lkCommand", "lkMessage", "lkTrace", "lkUser"}};
  return info;
}

std::string LogKindName(TLogKind kind) {
  static const char* const names[] = {"Action",  "Warning", "Error", "Data", "Exception",
                                      "Command", "Message", "Trace", "User"};
  if (kind <= lkUser) return names[kind];
  return "Kind" + std::to_string(static_cast<int>(kind));
}

const TClassInfo& TLog::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TLog>("TLog", &TPersistent::StaticClassInfo())
                                     .Str("DumpFile", &TLog::DumpFile)
                                     .Bool("DumpOn", &TLog::DumpOn, false)
                                     .Set("ItemsToLog", &TLog::ItemsToLog, LogKindType(), AllLogKinds)
                                     .Build();
  return info;
}

std::string TLog::FormatLine(std::chrono::system_clock::time_point time, TLogKind kind,
                             std::string_view text) {
  const auto secs = std::chrono::system_clock::to_time_t(time);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%d ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms),
                static_cast<int>(kind));
  std::string line = stamp;
  line += LogKindName(kind);
  line += "] ";
  line.append(text);
  return line;
}

std::string TLog::DumpFilePath() const {
  std::string f = ExpandIEVPath(Trim(DumpFile));
  if (f.empty()) f = ExtractFileName(ChangeFileExt(OriginalExeName(), "")) + ".log";
  if (f[0] != '/') f = ExpandIEV("%PluginsPath%") + "/" + f;
  return f;
}

void TLog::LogIt(std::string_view text, TLogKind kind) {
  if (kind <= lkUser && !ItemsToLog.Contains(kind)) return;
  TLogEntry e;
  e.Time = std::chrono::system_clock::now();
  e.Kind = kind;
  e.Text = std::string(text);
  e.Line = FormatLine(e.Time, kind, text);
  if (DumpOn) {
    try {
      const std::string path = DumpFilePath();
      std::string err;
      if (!ForceDirectories(ExtractFileDir(path), &err)) {
        LastError = err;
      } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) {
          LastError = path + ": " + std::strerror(errno);
        } else {
          const std::string out = e.Line + "\n";
          if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            LastError = path + ": " + std::strerror(errno);
          ::close(fd);
        }
      }
    } catch (const std::exception& ex) {
      LastError = ex.what();
    }
  }
  if (OnEntry) {
    try {
      OnEntry(e);
    } catch (...) {
      // a failing listener must not turn logging into a failure
    }
  }
  entries_.push_back(std::move(e));
  while (entries_.size() > MaxEntries && !entries_.empty()) entries_.pop_front();
}

TLog& KstProcessLog() {
  static TLog* log = [] {
    auto* l = new TLog;  // lives until the process ends, so that late loggers find it
    l->OnEntry = [](const TLogEntry& e) {
      if (e.Kind == lkError || e.Kind == lkException) std::fprintf(stderr, "%s\n", e.Line.c_str());
    };
    return l;
  }();
  return *log;
}

// ---- the exception guard ----------------------------------------------------------------------

std::string KstCurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

std::string KstExceptionText(std::string_view label, std::string_view message) {
  std::string text = "KST EXCEPTION at ";
  text.append(label).append(": ").append(message);
  return text;
}

void KstGuardFailResult(std::string_view message, TKstMethodResult* result) {
  if (result) {
    result->Message.append(": ").append(message);
    result->Success = false;
  }
}

void KstGuardLog(const TvltKstBase* via, const std::string& text) {
  try {
    if (via)
      via->LogIt(text, lkException);
    else
      KstProcessLog().LogIt(text, lkException);
  } catch (...) {
    // nothing may leave the guard
  }
}

void KstGuardFailed(const TvltKstBase* via, std::string_view label, std::string_view message,
                    TKstMethodResult* result) {
  KstGuardLog(via, KstExceptionText(label, message));
  KstGuardFailResult(message, result);
}

}  // namespace kst
