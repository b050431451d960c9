/*
 * Implements the per-step checks. Most of them first set Advice to the undefined text, then walk
 * their entries in a fixed order. They return through Refuse at the first failure, which sets the
 * control name and the text together, or through Accept, which clears both. Names go through the
 * identifier rules and message IDs through the ID reader, so the checks agree with the pages.
 * Okay_Output also probes the folder with OutputWriteTest, which creates, writes, reads back and
 * deletes a file of its own.
 */
#include "KstW_Okay.h"

#include "KstW_Ident.h"
#include "KstW_MsgIDs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "KstFiles.h"

namespace kst {

namespace {
// Returns false so that a check can refuse in one return statement; Focus and Advice are always
// set together.
bool Refuse(std::string& Advice, std::string& Focus, const char* control, std::string text) {
  Focus = control;
  Advice = std::move(text);
  return false;
}
bool Accept(std::string& Advice, std::string& Focus) {
  Advice.clear();
  Focus.clear();
  return true;
}
}  // namespace

bool Okay_Declaration(TDeclarationData& Data, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  const std::string R = Trim(Data.Radix);
  if (R.empty()) return Refuse(Advice, Focus, "ediRadix", "Name Radix cannot be blank.");
  if (!IsValidIdent(R))
    return Refuse(Advice, Focus, "ediRadix", "Name Radix is not a valid Pascal identifier: '" + R + "'");
  if (IsReservedWord(R))
    return Refuse(Advice, Focus, "ediRadix", "Cannot use a Delphi reserved word as Name Radix: '" + R + "'");
  // The class names are built from the trimmed radix ("Foo" gives "kstFoo" and "TkstFoo"), and
  // both are looked up among the reserved class names.
  const TDeclarationNames names = DeriveNames(R, Data.BinExt);
  if (IsReservedIdent(names.ClassName) || IsReservedIdent(names.TClassName))
    return Refuse(Advice, Focus, "ediRadix",
                  "Name Radix '" + R + "' points to a reserved identifier: '" + names.TClassName + "'");
  Data.Radix = R;

  const std::string E = Trim(Data.BinExt);
  if (E.empty()) return Refuse(Advice, Focus, "ediBinExt", "Binary Extension cannot be blank.");
  if (!IsValidIdent(E))
    return Refuse(Advice, Focus, "ediBinExt", "Binary Extension is not a valid Pascal identifier: '" + E + "'");
  Data.BinExt = E;
  return Accept(Advice, Focus);
}

bool Okay_Authoring(const TAuthoringData&, std::string& Advice, std::string& Focus) {
  return Accept(Advice, Focus);
}

bool Okay_Behavior(TBehaviorData& Data, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  std::string S = Trim(Data.MaxInstances);
  // A blank counts as "0"; "abc" fails to parse and is forced to -1, so the one test below refuses
  // both unreadable input and negative input such as "-2".
  if (S.empty()) S = "0";
  int value = -1;
  if (!TryStrToInt(S, value)) value = -1;
  if (value < 0)
    return Refuse(Advice, Focus, "ediMaxInstances", "MaxInstances must hold an unsigned integer value.");
  // The trimmed text (or the "0" that replaced a blank) is written back, not a reformatted number.
  Data.MaxInstances = S;
  return Accept(Advice, Focus);
}

bool Okay_Messages(const TMessagesData& Data, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  // Reports the later of two equal IDs by its text as listed, e.g. "16" after "$10".
  if (const int i = FindDuplicateMsgID(Data.List); i >= 0)
    return Refuse(Advice, Focus, "lbxMessages",
                  "Message ID " + Data.List[static_cast<std::size_t>(i)] + " is listed more than once.");
  return Accept(Advice, Focus);
}

bool Okay_Commands(const TCommandsData& Data, std::string& Advice, std::string& Focus, int* Command, int* Param) {
  Advice = UndefinedAdvice;
  Focus.clear();
  if (Command) *Command = -1;
  if (Param) *Param = -1;
  for (std::size_t i = 0; i < Data.Commands.size(); ++i) {
    const TCmdEntry& c = Data.Commands[i];
    const int ci = static_cast<int>(i);
    // Records the refused command's index, and the parameter's index only for parameter failures
    // (-1 otherwise), before refusing.
    auto refuse = [&](const char* control, std::string text, int j = -1) {
      if (Command) *Command = ci;
      if (Param) *Param = j;
      return Refuse(Advice, Focus, control, std::move(text));
    };
    switch (CheckIdent(c.Name)) {
      case TIdentVerdict::Invalid:
        return refuse("ediCmdName", Format("Command #%d name \"%s\" is not a valid Pascal identifier.", {ci, c.Name}));
      case TIdentVerdict::ReservedWord:
        return refuse("ediCmdName", Format("Cannot use a Delphi reserved word as the Command name: \"%s\"", {c.Name}));
      case TIdentVerdict::ReservedIdent:
        return refuse("ediCmdName", Format("Command #%d name \"%s\" points to a reserved identifier.\"", {ci, c.Name}));
      case TIdentVerdict::Ok: break;
    }
    // The event is checked only when no predefined event is set, that is, for commands that were
    // not matched to the model.
    if (c.PredefinedEvent.empty()) {
      switch (CheckIdent(c.Event)) {
        case TIdentVerdict::Invalid:
          return refuse("ediCmdName",
                        Format("Command #%d event name \"%s\" is not a valid Pascal identifier.", {ci, c.Event}));
        case TIdentVerdict::ReservedWord:
          return refuse("ediCmdName",
                        Format("Cannot use a Delphi reserved word as the Command event name: \"%s\"", {c.Event}));
        case TIdentVerdict::ReservedIdent:
          return refuse("ediCmdName",
                        Format("Command #%d event name \"%s\" points to a reserved identifier.\"", {ci, c.Event}));
        case TIdentVerdict::Ok: break;
      }
    }
    // Parameter names are checked for form only; the first bad parameter of the first bad command
    // is reported.
    for (std::size_t j = 0; j < c.Params.size(); ++j)
      if (!IsValidIdent(c.Params[j].Name))
        return refuse("ediPamName",
                      Format("Parameter #%d name \"%s\" (of Command #%d name \"%s\") is not a valid Pascal identifier.",
                             {static_cast<int>(j), c.Params[j].Name, ci, c.Name}),
                      static_cast<int>(j));
  }
  return Accept(Advice, Focus);
}

bool Okay_CustomClasses(const TCustomClassesData& Data, std::string& Advice, std::string& Focus, int* Index) {
  Advice = UndefinedAdvice;
  Focus.clear();
  if (Index) *Index = -1;
  for (std::size_t i = 0; i < Data.Classes.size(); ++i) {
    const TCClsEntry& c = Data.Classes[i];
    const int ci = static_cast<int>(i);
    auto refuse = [&](std::string text) {
      if (Index) *Index = ci;
      return Refuse(Advice, Focus, "ediObjName", std::move(text));
    };
    if (!IsValidIdent(c.ObjName))
      return refuse(Format("Class #%d name \"%s\" is not a valid Pascal identifier.", {ci, c.ObjName}));
    // ClassName is the derived "T" + name, so it must be up to date (see Calc_Derived_Fields)
    // before this check.
    if (IsReservedWord(c.ObjName) || IsReservedWord(c.ClassName))
      return refuse(Format("Cannot use a Delphi reserved word as the Class #%d name: \"%s\"", {ci, c.ObjName}));
    if (IsReservedIdent(c.ObjName) || IsReservedIdent(c.ClassName))
      return refuse(Format("Class #%d name \"%s\" points to a reserved identifier.", {ci, c.ObjName}));
  }
  return Accept(Advice, Focus);
}

bool Okay_GeneralDirs(const TGeneralDirsData&, std::string& Advice, std::string& Focus) {
  return Accept(Advice, Focus);
}

namespace {

// Opens a file that did not exist before, never following a link.
int CreateNew(const std::string& path) {
  // O_EXCL makes creation fail with EEXIST when any file of that name exists, and O_NOFOLLOW
  // refuses a link in the last path component, so an existing file is never opened or truncated.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

std::string SystemMessage(int err) { return std::strerror(err); }

}  // namespace

bool OutputWriteTest(const std::string& Folder, std::string& Problem) {
  Problem.clear();
  const std::string dir = IncludeTrailingPathDelimiter(Folder);
  std::string path = dir + OutputTestName;
  int fd = CreateNew(path);
  // A file of that name is the developer's: the test takes a name no other file has.
  for (int n = 1; fd < 0 && errno == EEXIST && n <= 100; ++n) {
    path = dir + "Output_Test." + std::to_string(::getpid()) + "." + std::to_string(n) + ".txt";
    fd = CreateNew(path);
  }
  if (fd < 0) {
    Problem = "Cannot create file \"" + path + "\". " + SystemMessage(errno);
    return false;
  }
  // From here the file is ours: it goes whatever the outcome.
  const std::string stamp =
      std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "." + std::to_string(::getpid());
  const std::string line = stamp + "\r\n";
  bool ok = true;
  std::size_t done = 0;
  // write may return fewer bytes than asked or be interrupted, so the loop resumes from done; a
  // zero return sets no errno and is reported as ENOSPC.
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Problem = "Cannot write file \"" + path + "\". " + SystemMessage(n < 0 ? errno : ENOSPC);
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failing close can report a delayed write error, but it replaces Problem only if the writing
  // itself succeeded.
  if (::close(fd) != 0 && ok) {
    Problem = "Cannot write file \"" + path + "\". " + SystemMessage(errno);
    ok = false;
  }
  if (ok) {
    std::string back, err;
    if (!ReadFileBytes(path, back, &err)) {
      Problem = err;
      ok = false;
    } else {
      const std::vector<std::string> lines = TextLines(back);
      // TextLines splits on line breaks, so the CR LF written after the stamp leaves the stamp
      // alone on the first line.
      if (lines.empty() || lines[0] != stamp) {
        Problem = "Error writing to a test file.";
        ok = false;
      }
    }
  }
  ::unlink(path.c_str());  // a failure to remove it is not the folder's fault
  return ok;
}

bool Okay_Output(TOutputData& Data, const TExpandPath& Expand, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  const std::string T = Trim(Data.Folder);
  if (T.empty()) return Refuse(Advice, Focus, "ediFolder", "Output Directory cannot be blank.");
  // Without an Expand function the trimmed text is used as typed.
  const std::string D = Expand ? Expand(T) : T;
  // A Windows path ("C:\Out", "%WizardPath%\Out") names no folder here: the files would
  // land beside it under a name holding backslashes.
  if (D.empty() || D.find('\\') != std::string::npos || !DirectoryExists(D))
    return Refuse(Advice, Focus, "ediFolder", Format("Output Directory does not exist:\r\n%s", {D}));
  std::string problem;
  if (!OutputWriteTest(D, problem))
    return Refuse(Advice, Focus, "ediFolder", Format("Output Directory cannot be accessed:\r\n%s", {problem}));
  // The trimmed text is stored, not the expanded path D.
  Data.Folder = T;
  // The host name is checked and trimmed only when a host is to be created; otherwise it is left
  // as it is, even when blank.
  if (Data.CreateHost) {
    const std::string H = Trim(Data.HostProj);
    if (H.empty()) return Refuse(Advice, Focus, "ediHostProj", "Host project name cannot be blank.");
    if (!IsValidIdent(H))
      return Refuse(Advice, Focus, "ediHostProj", Format("Host Name \"%s\" is not a valid Pascal identifier.", {H}));
    if (IsReservedWord(H))
      return Refuse(Advice, Focus, "ediHostProj", Format("Cannot use a Delphi reserved word as the Host Name: \"%s\"", {H}));
    Data.HostProj = H;
  }
  return Accept(Advice, Focus);
}

}  // namespace kst
