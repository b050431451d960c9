// The upgrader loading its files: texts and forms as they are, binary forms converted,
// and the files a project names.
#include "Renovator_Upgrader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstForms.h"
#include "KstStrings.h"
#include "KstVars.h"
#include "Renovator_Journal.h"
#include "Renovator_UpgraderKit.h"

namespace kst {

using namespace upgrader;

// ---- loading ---------------------------------------------------------------------------

std::string TRenovator::LoadFromFileEx(TUpgradeFile& file) {
  file.oldText.reset();
  file.diskBytes.reset();
  std::string bytes, err;
  if (!ReadFileBytes(file.path, bytes, &err)) {
    Problem("Cannot read " + err + ".");
    return {};
  }
  if (!EndsText(".dfm", file.path)) {
    file.oldText = std::move(bytes);
    return *file.oldText;
  }
  // A form: text as it is, binary converted to its text form (the bytes on disk are kept
  // for the backup), anything else empty.
  std::string text;
  switch (DetectFormFormat(bytes)) {
    case TFormFormat::Text:
      text = std::move(bytes);
      break;
    case TFormFormat::Binary: {
      std::string convErr;
      if (ObjectBinaryToText(bytes, text, convErr)) {
        file.diskBytes = std::move(bytes);
      } else {
        text.clear();
        log_.LogIt("File=" + file.path + "  " + convErr, 3);
        // Its project may well need upgrading: saying nothing would pass it over unseen.
        Problem("Cannot read the form " + file.path + ": " + ReasonOf(convErr, file.path) + ".");
      }
      break;
    }
    case TFormFormat::Unknown:
      if (!bytes.empty()) Problem("Cannot read the form " + file.path + ": it is neither a text nor a binary form.");
      break;
  }
  file.oldText = std::move(text);
  return *file.oldText;
}

std::vector<std::string> TRenovator::Get_Dependants(const std::string& projectPath) {
  std::vector<std::string> result;
  // Only a file is read: opening a pipe or a device that bears a project's name would wait
  // for ever. A name that leads nowhere is read, and reported as unreadable.
  struct stat st {};
  if (::stat(projectPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return result;
  std::string bytes, err;
  if (!ReadFileBytes(projectPath, bytes, &err)) {
    Problem("Cannot read " + err + ".");
    return result;
  }
  const TStringList lines(bytes);
  // The uses clause: "uses" at the start of the trimmed line or after a blank or "}", and
  // followed by a blank, "/", "{" or the end of the line; never on the first line.
  auto isUsesLine = [](const std::string& l) {
    for (auto p = l.find("uses"); p != std::string::npos; p = l.find("uses", p + 1)) {
      const bool before = p == 0 || l[p - 1] == ' ' || l[p - 1] == '}';
      const std::size_t e = p + 4;
      const bool after = e == l.size() || l[e] == ' ' || l[e] == '/' || l[e] == '{';
      if (before && after) return true;
    }
    return false;
  };
  int uses = -1;
  for (int i = 1; i < lines.Count() && uses < 0; ++i)
    if (isUsesLine(LowerCase(Trim(lines[i])))) uses = i;
  if (uses < 0) return result;
  const std::string folder = ExtractFilePath(projectPath);
  for (int i = uses + 1; i < lines.Count(); ++i) {
    const std::string t = Trim(lines[i]);
    const auto p = LowerCase(t).find(" in '");
    if (p == std::string::npos) continue;
    const auto start = p + 5;
    const auto end = t.find('\'', start);
    if (end == std::string::npos) continue;
    const std::string winPath = t.substr(start, end - start);
    if (winPath.empty()) continue;
    std::string path;
    if (winPath.size() >= 2 && winPath[1] == ':' &&
        ((winPath[0] >= 'A' && winPath[0] <= 'Z') || (winPath[0] >= 'a' && winPath[0] <= 'z'))) {
      path = WinPathToLocal(winPath);  // a drive path names no file here
    } else if (winPath[0] == '\\' || winPath[0] == '/') {
      path = ResolveWinPath("/", winPath.substr(1));  // from the root of the project's drive
    } else {
      path = ResolveWinPath(folder, winPath);
    }
    if (FileExists(path) && std::find(result.begin(), result.end(), path) == result.end())
      result.push_back(path);
  }
  return result;
}

void TRenovator::Read_DFM(TUpgradeFile& form) {
  const std::string text = LoadFromFileEx(form);
  if (text.empty()) {
    if (form.oldText) log_.LogIt(">>> File=" + form.path + "  Stg.Count=0", 7);
    return;
  }
  const TStringList lines(text);
  auto leading = [](const std::string& s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return n;
  };
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const std::size_t indent = leading(line);
    const std::string_view body = std::string_view(line).substr(indent);
    if (body.substr(0, 7) != "object " && body.substr(0, 7) != "inline ") continue;
    const auto colon = body.find(':');
    if (colon == std::string_view::npos) continue;
    std::string cls = Trim(body.substr(colon + 1));
    if (const auto b = cls.find_first_of(" ["); b != std::string::npos) cls.resize(b);
    const bool module = cls == "TvltKstMan" || (line.find(": Tkst") != std::string::npos &&
                                                 line.find(" kst") != std::string::npos);
    if (!module) continue;
    form.holdsModule = true;
    form.moduleName = Trim(body.substr(7, colon - 7));
    std::string about;
    bool aboutFound = false;
    for (int j = i + 1; j < lines.Count(); ++j) {
      const std::string& p = lines[j];
      const std::size_t pi = leading(p);
      if (pi == indent && Trim(p) == "end") break;
      if (pi != indent + 2) continue;
      auto value = [&](std::string_view name, std::string& out) {
        const std::string head = std::string(name) + " = '";
        if (p.compare(pi, head.size(), head) != 0) return false;
        const auto q1 = p.find('\'');
        const auto q2 = p.find('\'', q1 + 1);
        out = p.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
        return true;
      };
      if (!value("Version", form.moduleVersion) && !value("DeepName", form.moduleDeepName) &&
          value("About", about))
        aboutFound = true;
    }
    if (aboutFound) {
      const auto v = about.find(" v");
      form.engineVersion = EngineVersionOrdinal(v == std::string::npos ? std::string() : about.substr(v + 2));
      if (form.project) form.project->engineVersion = form.engineVersion;
    }
    break;
  }
}


}  // namespace kst
