/*
 * Turns a run's answers and context into a plan of output files, then checks that plan and writes
 * it. Build first reads the default package list and fills the model processor's Data and DDir
 * tables. It then processes MakeRes.bat and rewrites the plugin form, then works through each
 * custom class folder and finally the model folder. Every file is either run through the processor
 * and the variable replacement or copied as read, and it becomes a TGenItem that Plan.Put files
 * under its target name. Processor state carries from file to file, so this call order matters.
 * CheckPlan must then set each item's Action before WritePlan, which skips only items marked Same.
 */
#include "KstW_Generator.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "KstFiles.h"
#include "KstForms.h"
#include "KstIniFile.h"
#include "KstModule.h"
#include "KstRegistry.h"
#include "KstStreaming.h"
#include "KstVars.h"
#include "KstWizModel.h"

namespace kst {

namespace {

// The Pascal type and the conversion routine per parameter type number.
const char* const kPascalTypes[17] = {
    "Integer",  "Boolean", "Char",    "Extended",   "ShortString", "Pointer",
    "PChar",    "TObject", "TClass",  "WideChar",   "PWideChar",   "AnsiString",
    "Currency", "Variant", "Variant", "WideString", "Int64"};
// Indexed by the same parameter type number as kPascalTypes; a receiver parameter ignores both
// tables and gets a pointer type with Var2Ptr.
const char* const kConversions[17] = {"Var2Int", "Var2Bol", "Var2Chr", "Var2Ext", "Var2Str", "Var2Ptr",
                                      "Var2PCh", "Var2Ptr", "Var2Ptr", "Var2WCh", "Var2PWc", "Var2Str",
                                      "Var2Ext", "Var2Vnt", "Var2Vnt", "Var2WSt", "Var2Int"};

// Compared with both the whole lowered name and its lowered extension, so "x.log" and a file named
// just ".log" are both left out.
const char* const kNeverCopied[] = {".log", ".exe", ".oop", ".kst", ".res", ".dcu", ".dsk"};
// Only files with these extensions go through the processor; every other included file is copied
// byte for byte.
const char* const kProcessed[] = {".dpr", ".pas", ".dfm", ".cfg", ".dof", ".rc", ".txt", ".inc", ".dv"};

template <std::size_t N>
bool InList(const std::string& s, const char* const (&list)[N]) {
  // Exact, case-sensitive comparison, so callers lower the name first.
  return std::any_of(std::begin(list), std::end(list), [&](const char* e) { return s == e; });
}

// substr clamps to the string's length, so a string shorter than the prefix simply compares
// unequal.
bool Starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The "1"/"0" spelling that every flag line in Data and DDir uses.
std::string B(bool v) { return v ? "1" : "0"; }

// The run's date and time; SOURCE_DATE_EPOCH (seconds, UTC), the reproducible-builds
// convention, fixes it so that regenerating unchanged answers changes no file.
std::string Now() {
  // Without the variable, or when it does not parse as an integer, the clock is read and shown in
  // local time.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  long long fixed = 0;
  // A fixed value is shown in UTC, so for example SOURCE_DATE_EPOCH=0 yields "01/01/1970 00:00:00"
  // on any machine.
  if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e && TryStrToInt64(e, fixed)) {
    t = static_cast<std::time_t>(fixed);
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  char buf[32];
  // Day/month/year order; the result always fits in the 32-byte buffer.
  std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
  return buf;
}

}  // namespace

// ---- the plan -----------------------------------------------------------------------------

void TGenPlan::Put(TGenItem Item) {
  // Keeps at most one item per target: a later item with the same target replaces the earlier one
  // in place, so the item keeps the position of its target's first appearance.
  for (TGenItem& i : Items)
    if (i.Target == Item.Target) {
      i = std::move(Item);
      return;
    }
  Items.push_back(std::move(Item));
}

// Linear search; because Put keeps targets unique, the first match is the only one.
const TGenItem* TGenPlan::Find(const std::string& Target) const {
  for (const TGenItem& i : Items)
    if (i.Target == Target) return &i;
  return nullptr;
}

const char* ActionWord(TGenAction Action) {
  switch (Action) {
    case TGenAction::New: return "new";
    case TGenAction::Changed: return "changed";
    case TGenAction::Same: return "same";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

// "Unit1.pas" becomes "Unit1.~pas". A name without an extension, or with a bare ".", just gets "~"
// appended, as "MakeRes" becomes "MakeRes~".
std::string BackupName(const std::string& Name) {
  const std::string ext = ExtractFileExt(Name);
  if (ext.size() < 2) return Name + "~";
  return Name.substr(0, Name.size() - ext.size()) + ".~" + ext.substr(1);
}

// ---- the run ------------------------------------------------------------------------------

TKstGenerator::TKstGenerator(TGenFields F, TGenContext C) : Fields(std::move(F)), Context(std::move(C)) {
  // Left empty unless a host is wanted, so ooHarborApp is then replaced by nothing.
  hostProj_ = Fields.CreateHost ? Fields.HostProj : std::string();
  // A date given in the context wins over the clock; the value is fixed once per generator, so
  // every file of a run shows the same time.
  dateTime_ = Context.DateTime.empty() ? Now() : Context.DateTime;
  // Data starts empty, so the lines that Prepare_ModelProcessor adds are the only ones in it.
  Processor.Data.SetText("");
}

TKstGenerator::~TKstGenerator() = default;

// Every task line is logged before the caller's own handler, if any, sees it.
void TKstGenerator::Task(const std::string& Text) {
  Log("Task:  " + Text, 7);
  if (OnTask) OnTask(Text);
}
void TKstGenerator::Advance(int Position) {
  if (OnAdvance) OnAdvance(Position);
}
void TKstGenerator::Log(const std::string& Text, int Kind) {
  if (OnLog) OnLog(Text, Kind);
}

// Fills the processor's tables once per run, before any file is processed. Lists become indexed
// keys such as "Command.#0.Param.#1.Name=x", and a Count line appears only when its list is
// non-empty. A second call would append duplicates. step records how far the call got, for the
// exception log.
void TKstGenerator::Prepare_ModelProcessor(TKstMethodResult& Res) {
  Res = smrUnexpectedError;
  int step = 0;
  try {
    TStringList& D = Processor.Data;
    TStringList& S = Processor.DDir;
    const auto num = [](std::size_t n) { return IntToStr(static_cast<long long>(n)); };
    step = 1;
    if (!Fields.CustomClasses.empty()) {
      D.Add("CustomClass.Count=" + num(Fields.CustomClasses.size()));
      for (std::size_t i = 0; i < Fields.CustomClasses.size(); ++i) {
        const TGenClass& c = Fields.CustomClasses[i];
        const std::string n = "CustomClass.#" + num(i) + ".";
        D.Add(n + "BaseUnit=" + c.BaseUnit);
        D.Add(n + "Name=" + c.ObjName);
        D.Add(n + "HoldsPluginAlias=" + B(c.HoldsPluginAlias));
      }
    }
    step = 2;
    if (!Fields.Commands.empty()) {
      D.Add("Command.Count=" + num(Fields.Commands.size()));
      for (std::size_t i = 0; i < Fields.Commands.size(); ++i) {
        const TGenCommand& c = Fields.Commands[i];
        const std::string n = "Command.#" + num(i) + ".";
        D.Add(n + "Name=" + c.Name);
        D.Add(n + "EventName=" + c.Event);
        D.Add(n + "Caption=" + c.Caption);
        D.Add(n + "Hint=" + c.Hint);
        D.Add(n + "BitmapName=" + c.BitmapName);
        D.Add(n + "NullInAll=" + B(c.NullInAll));
        D.Add(n + "CheckPamType=" + B(c.CheckPamType));
        D.Add(n + "CheckPamCount=" + B(c.CheckPamCount) + "  ");
        D.Add(n + "PredefinedEvent=" + c.PredefinedEvent);
        if (c.Params.empty()) continue;
        D.Add(n + "Param.Count=" + num(c.Params.size()));
        for (std::size_t j = 0; j < c.Params.size(); ++j) {
          const TGenParam& p = c.Params[j];
          const std::string m = n + "Param.#" + num(j) + ".";
          // A type number outside 0..16 falls back to Variant and Var2Vnt.
          const bool known = p.PamType >= 0 && p.PamType <= 16;
          D.Add(m + "Name=" + p.Name);
          // A receiver prefixes "^": type number 0 gives "^Integer" with Var2Ptr instead of
          // "Integer" with Var2Int.
          D.Add(m + "PascalType=" + (p.PamIsReceiver ? "^" : "") +
                (known ? kPascalTypes[p.PamType] : "Variant"));
          D.Add(m + "ConversionRoutine=" +
                (p.PamIsReceiver ? "Var2Ptr" : known ? kConversions[p.PamType] : "Var2Vnt"));
          D.Add(m + "DeclarationRemarks=" + (p.PamIsReceiver ? "// receiver for typed pointer param."
                                                              : "// param passed as value."));
          D.Add(m + "RetrievalRemarks=" + (p.PamIsReceiver ? "// sets the addr of typed pointer."
                                                            : "// obtains value passed in param."));
        }
      }
    }
    step = 3;
    if (!Fields.Messages.empty()) {
      D.Add("ExpectedMsg.Count=" + num(Fields.Messages.size()));
      for (std::size_t i = 0; i < Fields.Messages.size(); ++i)
        D.Add("ExpectedMsg.#" + num(i) + ".MsgID=" + Fields.Messages[i]);
    }
    step = 4;
    // ddModel is written as 0 here and set to 0 again before every execution.
    S.Add("ddModel=0");
    S.Add("ddCommands=" + B(!Fields.Commands.empty()));
    S.Add("ddCustomClasses=" + B(!Fields.CustomClasses.empty()));
    S.Add("ddExpectedMsgs=" + B(!Fields.Messages.empty()));
    // Single instance only when MaxInstances is exactly 1; 0 or 2 both give "0".
    S.Add("ddSingleInstance=" + B(Fields.MaxInstances == 1));
    S.Add("ddDualMode=" + B(Fields.DualMode));
    S.Add("ddCreateHost=" + B(Fields.CreateHost));
    S.Add("ddSafeBlocks=" + B(Fields.SafeBlocks));
    S.Add("ddExceptionsInSMR=" + B(Fields.ExceptionsInSMR));
    S.Add("ddZeeZee=" + B(Fields.ZeeZee));
    step = 5;
    // The page applies the stored directives first and then lists them. Each listed line is sorted
    // by its first three characters: dd_ and dv_ lines go to DDir, oo_ lines to Data, and any
    // other line is dropped.
    if (Context.Component && Context.Component->CustomDirsPage) {
      TfrmCustomDirectivesBase* page = Context.Component->CustomDirsPage;
      TKstMethodResult r = smrUnexpectedError;
      page->ApplyTemplate(Fields.CustomDirs, r);
      TStringList lines;
      page->GetDirectives(lines, r);
      for (int i = 0; i < lines.Count(); ++i) {
        const std::string prefix = lines[i].substr(0, 3);
        if (prefix == "dd_" || prefix == "dv_") S.Add(lines[i]);
        else if (prefix == "oo_") D.Add(lines[i]);
      }
    }
    step = 6;
    // Data is never left empty: a run with no lists and no oo_ lines still gets one placeholder
    // line.
    if (D.Count() == 0) D.Add("Dummy=Dummy");
    // Res turns Ok only when every step has passed; an exception leaves smrUnexpectedError with
    // the exception's text as its message.
    Res = smrOk;
  } catch (const std::exception& e) {
    Log("KST EXCEPTION at KstW_pagGeneration.Prepare_ModelProcessor." + IntToStr(step) + ": " + e.what(), 4);
    Res.Message = e.what();
  }
}

// Expands a multi-line value. Each line containing Key is replaced by one copy per non-empty line
// of Values, with only its first occurrence of Key swapped. For example "// ooPinDescription" with
// Values "a" and "b" becomes "// a" and "// b". Lines are walked from the bottom, so insertions
// never shift lines still to be visited. With no value lines the text is returned unchanged, key
// included.
std::string TKstGenerator::ReplaceStg(const std::string& Text, const std::string& Key,
                                      const std::string& Values) {
  if (Text.empty() || Key.empty() || Text.find(Key) == std::string::npos) return Text;
  TStringList vals(Values);
  if (vals.Count() == 0) return Text;
  TStringList lines(Text);
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const std::string line = lines[i];
    const auto k = line.find(Key);
    if (k == std::string::npos) continue;
    int at = i + 1;
    for (int v = 0; v < vals.Count(); ++v)
      if (!vals[v].empty()) lines.Insert(at++, line.substr(0, k) + vals[v] + line.substr(k + Key.size()));
    lines.Delete(i);
  }
  return lines.Text();
}

// Replacements run in table order over the growing text, so a value that itself contains a later
// key gets replaced again. With Process set, the result also goes through the processor, which
// overwrites Processor.Input. On an exception the text is returned as far as it was replaced.
std::string TKstGenerator::ReplaceVars(std::string t, bool Process) {
  int step = 0;
  try {
    const auto yn = [](bool b) { return std::string(LtYesNo[b ? 1 : 0]); };
    const std::pair<const char*, std::string> table[] = {
        {"ooModelFolder", Context.ModelRoot},
        {"ooModelName", Context.ModelName},
        {"ooTemplateFolder", Context.TemplateFolder + "/"},
        {"ooTemplateName", Context.TemplateName},
        {"ooOutputDir", Fields.OutputDir},
        {"ooCodeFormat", Fields.CodeFormat},
        {"ooDateTime", dateTime_},
        {"ooDelphiVersion", "7"},
        {"ooWizardDeepName", Context.WizardDeepName},
        {"ooWizardFileName", Context.WizardFileName},
        {"ooWizardVersion", Context.WizardVersion},
        {"ooKstVersion", "2.2.00"},
        {"ooDualMode", yn(Fields.DualMode)},
        {"ooCreateHost", yn(Fields.CreateHost)},
        {"ooSafeBlocks", yn(Fields.SafeBlocks)},
        {"ooExceptionsInSMR", yn(Fields.ExceptionsInSMR)},
        {"ooZeeZee", yn(Fields.ZeeZee)},
        {"ooPinProj", Fields.Radix},
        {"ooPinExt", Fields.BinExt},
        {"ooPinClass", Fields.PluginClass},
        {"ooPinUnitName", Fields.UnitName},
        {"ooPinDeepName", Fields.DeepName},
        {"ooPinVersion", Fields.Version},
        {"ooPinAuthor", Fields.Author},
        {"ooPinCopyright", Fields.Copyright},
    };
    for (const auto& [key, value] : table) {
      ++step;
      t = StringReplaceAll(t, key, value);
    }
    ++step;
    // The description may span several lines, so it is expanded line by line instead of being
    // replaced in place.
    t = ReplaceStg(t, "ooPinDescription", Fields.Description);
    ++step;
    t = StringReplaceAll(t, "ooPinMaxInstances", IntToStr(Fields.MaxInstances));
    ++step;
    // The host name may contain ooPinProj. It is resolved once and stored back, so later calls see
    // the final name.
    if (hostProj_.find("ooPinProj") != std::string::npos)
      hostProj_ = StringReplaceAll(hostProj_, "ooPinProj", Fields.Radix);
    t = StringReplaceAll(t, "ooHarborApp", hostProj_);
    ++step;
    // Process_File relies on this order: it renames first, which runs the processor over the name,
    // and only then loads the file's text into Input.
    if (Process) {
      Processor.Input.SetText(t);
      Processor.DDir.SetValue("ddModel", "0");
      std::string error;
      Processor.Execute(error);
      t = Processor.Output.Text();
    }
  } catch (const std::exception& e) {
    Log("KST EXCEPTION at KstW_pagGeneration.ReplaceVars." + IntToStr(step) + ": " + e.what(), 4);
  }
  return t;
}

// File names get the same variables and directives as file text; Trim removes surrounding
// whitespace from the processed result.
std::string TKstGenerator::Rename_File(const std::string& Name, bool Process) {
  return Trim(ReplaceVars(Name, Process));
}

// One file passes through these stages: read, processor, variables without the processor, package
// merge for .dof and .cfg, then Put. A failure both sets Res.Message and adds an entry to
// Plan.Failures.
void TKstGenerator::Process_File(const std::string& FileName, const std::string& FolderIn,
                                 int ProgressPos, TKstMethodResult& Res) {
  Res = smrUnexpectedError;
  int step = 1;
  try {
    // Folder is expected to end with a delimiter, because the source path is Folder + FileName.
    const std::string Folder = FolderIn.empty() ? Context.ModelSrcDir : FolderIn;
    step = 2;
    const std::string target = Rename_File(FileName, true);
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    step = 3;
    // Collapses a doubled delimiter, as in "dir/" + "/x" or a folder given with a trailing "//".
    const std::string source = StringReplaceAll(Folder + FileName, "//", "/");
    step = 4;
    std::string text, why;
    if (!ReadInputFile(source, text, &why)) {
      Res.Message = "Model source file not found: " + source;
      Plan.Failures.push_back({source, Res.Message});
      return;
    }
    step = 5;
    // Only these two model files have their ddModel define turned off before they are processed.
    if (FileName == "ooPinProj.dv" || FileName == "ooHarborApp.dv")
      text = StringReplaceAll(text, "{$DEFINE ddModel}", "{$undef ddModel}");
    Processor.Input.SetText(text);
    step = 6;
    Processor.DDir.SetValue("ddModel", "0");
    step = 7;
    std::string error;
    if (!Processor.Execute(error)) {
      Res.Message = "Error processing model source file: " + error;
      Plan.Failures.push_back({source, Res.Message});
      return;
    }
    step = 8;
    // The processor has already run, so this pass only substitutes variables.
    TStringList lines(ReplaceVars(Processor.Output.Text(), false));
    step = 9;
    if (ext == ".dof") {
      Task("Including items in Packages List from \"DefProj.dof\"...");
      // The first "Packages" line of any section, as a line list finds it.
      const int at = lines.IndexOfName("Packages");
      // A file with no Packages line gets the merged list (possibly just the defaults) as a new
      // line at its end.
      std::string p = at >= 0 ? lines.ValueFromIndex(at) : std::string();
      Log("DOF.PackagesList (original): '" + p + "'", 7);
      p = MergePackageLists(p);
      Log("DOF.PackagesList (merged):   '" + p + "'", 7);
      // The name is written back as it was spelled; only the value is replaced.
      if (at >= 0) lines[at] = lines.Names(at) + "=" + p;
      else lines.Add("Packages=" + p);
    }
    step = 10;
    if (ext == ".cfg" && lines.Count() > 0) {
      Task("Including items in Packages List from \"DefProj.cfg\"...");
      // Only the last -LU line is merged; a bare "-LU" with no list after it is left alone.
      int last = -1;
      for (int i = 0; i < lines.Count(); ++i)
        if (Starts(lines[i], "-LU")) last = i;
      if (last >= 0 && lines[last].size() > 3) {
        Log("CFG.PackagesList (original): '" + lines[last] + "'", 7);
        lines[last] = "-LU" + MergePackageLists(lines[last].substr(3));
        Log("CFG.PackagesList (merged):   '" + lines[last] + "'", 7);
      }
    }
    step = 11;
    TGenItem item;
    item.Source = source;
    item.Target = target;
    item.Bytes = lines.Text();
    Plan.Put(std::move(item));
    step = 12;
    Advance(ProgressPos);
    Res = smrOk;
  } catch (const std::exception& e) {
    Log("KST EXCEPTION at KstW_pagGeneration.Process_File." + IntToStr(step) + ": " + e.what(), 4);
    // A message set before the exception is kept in preference to the exception's text.
    if (Res.Message.empty()) Res.Message = e.what();
    Plan.Failures.push_back({FileName, Res.Message});
  }
}

// Walks one folder in name order. For each file it decides whether to include and process it, lets
// the component hook change that decision, and then records the file as left out, processes it or
// copies it. A single file's failure goes to Plan.Failures, not to Res, so the rest of the folder
// is still handled.
void TKstGenerator::Process_Files(const std::string& FolderIn, TKstMethodResult& Res) {
  Res = smrUnexpectedError;
  int step = 1;
  try {
    const std::string Folder = IncludeTrailingPathDelimiter(FolderIn.empty() ? Context.ModelSrcDir : FolderIn);
    step = 2;
    // Sorted, so that a run does not depend on the file system's order: the processor's
    // tables carry from file to file.
    std::vector<std::string> names = ListDirectory(Folder, false, true);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string lower = LowerCase(name);
      const std::string ext = LowerCase(ExtractFileExt(name));
      // The plugin form is left out here because Rewrite_Form produces it.
      if (lower == "oopinproj_pin.dfm") continue;
      // Host files, those with ooHarborApp in the name, are included only when a host is wanted.
      bool include = !InList(lower, kNeverCopied) && !InList(ext, kNeverCopied) &&
                     !(name.find("ooHarborApp") != std::string::npos && !Fields.CreateHost);
      bool process = include && InList(ext, kProcessed);
      const std::string source = Folder + name;
      // This target is what the hook and Copy_File see; Process_File works out its own target from
      // the name.
      std::string target = Fields.OutputDir + "/" + Rename_File(name, true);
      if (Context.Component) {
        TKstMethodResult hook = smrUnexpectedError;
        Context.Component->DoModelFile(source, target, process, include, hook);
      }
      if (!include) {
        Plan.LeftOut.push_back(source);
        continue;
      }
      if (process) {
        TKstMethodResult own = smrUnexpectedError;
        Process_File(name, Folder, 0, own);
      } else {
        Copy_File(source, target);
      }
    }
    step = 3;
    Res = smrOk;
  } catch (const std::exception& e) {
    Log("KST EXCEPTION at KstW_pagGeneration.Process_Files." + IntToStr(step) + ": " + e.what(), 4);
    Res.Message = e.what();
  }
}

// Stores the file's bytes unchanged, with Processed false; a file that cannot be read is recorded
// in Failures and left out of the plan.
void TKstGenerator::Copy_File(const std::string& Source, const std::string& Target) {
  TGenItem item;
  item.Source = ExpandIEVPath(Source);
  item.Processed = false;
  std::string why;
  if (!ReadInputFile(item.Source, item.Bytes, &why)) {
    Plan.Failures.push_back({item.Source, why.empty() ? "could not be read" : why});
    return;
  }
  // The target is named relative to the output folder, as every planned file is; a hook
  // that sends a file elsewhere is checked with the plan.
  std::string t = ExpandIEVPath(Target);
  const std::string out = IncludeTrailingPathDelimiter(Fields.OutputDir);
  // With OutputDir "/out", "/out/img/a.bmp" becomes "img/a.bmp". A target elsewhere stays
  // absolute, and Inside later refuses it.
  item.Target = Starts(t, out) ? t.substr(out.size()) : t;
  Plan.Put(std::move(item));
}

// Looks up the installed tool's folders in the registry, finds DefProj.dof beside the application
// ignoring letter case, and returns its Packages value. Any missing piece, any exception, or a
// value without ";" yields "".
std::string TKstGenerator::GetDefaultPackagesList() {
  std::string list;
  try {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly("\\Software\\Borland\\Delphi\\7.0")) return list;
    std::string root = WinPathToLocal(reg.ReadString("RootDir"));
    while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    if (root.empty() || !DirectoryExists(root)) return list;
    std::string app = WinPathToLocal(reg.ReadString("App"));
    const std::string binDir = StringReplaceAll(ExtractFilePath(app), "//", "/");
    const std::string dof = FindPathIgnoringCase(binDir + "DefProj.dof");
    if (!FileExists(dof)) return list;
    TIniFile ini(dof);
    const std::string value = ini.ReadString("Directories", "Packages", "");
    if (value.find(';') != std::string::npos) list = value;
  } catch (const std::exception&) {
  }
  return list;
}

// With defaults a, b and model list "b;c;;d", the model list becomes b, c, d. B is dropped because
// it matches a default, compared ignoring case, which leaves "c;d;a;b;". An empty or all-default
// model list returns just the defaults, "a;b;". Model entries always come before the defaults.
std::string TKstGenerator::MergePackageLists(const std::string& ModelList) const {
  std::string merged;
  for (int i = 0; i < DefaultPackages.Count(); ++i) merged += DefaultPackages[i] + ";";
  std::vector<std::string> l;
  {
    std::size_t from = 0;
    while (from <= ModelList.size()) {
      const auto to = ModelList.find(';', from);
      const std::string e = ModelList.substr(from, to == std::string::npos ? std::string::npos : to - from);
      if (!e.empty()) l.push_back(e);
      if (to == std::string::npos) break;
      from = to + 1;
    }
  }
  if (l.empty()) return merged;
  l.erase(std::remove_if(l.begin(), l.end(), [&](const std::string& e) {
            for (int i = 0; i < DefaultPackages.Count(); ++i)
              if (SameText(e, DefaultPackages[i])) return true;
            return false;
          }),
          l.end());
  if (l.empty()) return merged;
  std::string r;
  for (const std::string& e : l) r += e + ";";
  for (int i = 0; i < DefaultPackages.Count(); ++i) r += DefaultPackages[i] + ";";
  while (r.find(";;") != std::string::npos) r = StringReplaceAll(r, ";;", ";");
  return r;
}

// Rebuilds the plugin form. Text edits first strip the model's commands and components and set
// aside event lines and dropped components. The text is then read into a component, the answers
// are written into it and it is written back out. Later text edits rename the object, attach
// command events and put the set-aside lines back.
void TKstGenerator::Rewrite_Form(TKstMethodResult& Res) {
  Res = smrUnexpectedError;
  const std::string formName = "ooPinProj_Pin.dfm";
  Task("Loading model's plugin file...");
  std::string text, why;
  if (!ReadInputFile(Context.ModelSrcDir + formName, text, &why)) {
    Res.Message = Format("Model source file '%s' could not be read: %s", {formName, why});
    return;
  }
  TStringList lines(text);
  if (lines.Count() > 0) {
    const auto p = lines[0].find("TooPinClass");
    // Only the first occurrence on the first line is replaced; 11 is the length of "TooPinClass".
    if (p != std::string::npos) lines[0].replace(p, 11, "TvltKst");
  }
  Advance(19);
  // Deletes from line i through the first line equal to last, inclusive; if no such line follows,
  // it deletes to the end.
  const auto deleteFrom = [&](int i, const std::string& last) {
    while (i < lines.Count()) {
      const std::string gone = lines[i];
      lines.Delete(i);
      if (gone == last) break;
    }
  };
  Task("Removing model's built-in commands...");
  // Scans from the bottom; the i < Count guard is needed because deleting a block shrinks the list
  // beneath the loop.
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (i < lines.Count() && lines[i] == "  Commands = <") deleteFrom(i, "    end>");
  Task("Removing model-specific components...");
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (i < lines.Count() && lines[i].find(" object ") != std::string::npos &&
        lines[i].find(": TvltWizModel") != std::string::npos)
      deleteFrom(i, "  end");
  Task("Storing model's predefined event handlers...");
  TStringList stored;
  // Only lines at the top object's two-space indentation count. They are collected from the bottom
  // up, ahead of the component blocks.
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (Starts(lines[i], "  On")) {
      stored.Add(lines[i]);
      lines.Delete(i);
    }
  Advance(20);
  Task("Storing model's dropped components...");
  // Each top-level "  object" block moves to stored whole, in its own line order, through its
  // closing "  end".
  for (int i = lines.Count() - 1; i >= 0; --i) {
    if (i >= lines.Count() || !Starts(lines[i], "  object ")) continue;
    while (i < lines.Count()) {
      const std::string moved = lines[i];
      stored.Add(moved);
      lines.Delete(i);
      if (moved == "  end") break;
    }
  }
  Task("Changing design-time only properties...");
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (Starts(lines[i], "  DeepName = ") || Starts(lines[i], "  Version = ")) lines.Delete(i);
  while (lines.Count() < 2) lines.Add("");
  lines.Insert(2, "  Version = '" + StringReplaceAll(Fields.Version, "'", "''") + "'");
  lines.Insert(2, "  DeepName = '" + StringReplaceAll(Fields.DeepName, "'", "''") + "'");

  Task("Converting model's plugin DFM into a component...");
  TvltKst plugin(nullptr);
  std::string error;
  if (!ReadComponentFromBytes(lines.Text(), plugin, TReadOptions{}, error)) {
    Res.Message = Format("Model source file '%s' could not be read into component: %s", {formName, error});
    return;
  }
  Advance(21);
  Task("Changing model's plugin values...");
  plugin.Author = Fields.Author;
  plugin.Copyright = Fields.Copyright;
  plugin.Description = Fields.Description;
  // The allocation is clamped into 0..3 before the cast.
  plugin.ExtraInfo.Allocation = static_cast<TPluginAllocation>(std::clamp(Fields.Allocation, 0, 3));
  plugin.ExtraInfo.StrPairs.SetText(Fields.StrPairs);
  // MaxInstances is narrowed to 16 bits.
  plugin.MaxInstances = static_cast<std::uint16_t>(Fields.MaxInstances);
  plugin.ExpectedMessages.Clear();
  if (Fields.IgnoreUnexpected)
    for (const std::string& m : Fields.Messages) plugin.ExpectedMessages.Add(m);
  Advance(22);
  plugin.Commands.Clear();
  for (const TGenCommand& c : Fields.Commands) {
    TCommand* item = plugin.Commands.Add();
    // A command without bitmap bytes keeps the component's default image.
    if (!c.Bitmap.empty()) item->Bitmap.SetImage(c.Bitmap);
    item->Caption = c.Caption;
    // The form writer spells a line break inside a string as #13#10 itself; the hint
    // keeps its real line breaks.
    item->Hint = c.Hint;
    item->Name = c.Name;
    item->CheckParamType = c.CheckPamType;
    item->CheckParamCount = c.CheckPamCount;
    item->AllowNullInAllParams = c.NullInAll;
    for (const TGenParam& pa : c.Params) {
      TCommandParam* param = item->Params.Add();
      param->ParamName = pa.Name;
      // A receiver is stored as type 5, the entry that kPascalTypes names "Pointer".
      param->ParamType = static_cast<TParamType>(pa.PamIsReceiver ? 5 : pa.PamType);
    }
  }
  Advance(23);
  Task("Converting model's plugin component back to DFM...");
  try {
    lines.SetText(ComponentToText(plugin));
  } catch (const std::exception& e) {
    Res.Message = Format("Error converting plugin object: %s", {std::string(e.what())});
    return;
  }
  Advance(24);
  Task("Adjusting model's plugin object name and class...");
  if (lines.Count() > 0) {
    // 26 is the length of "object ooPinClass: TvltKst"; the name and class become the plugin class
    // and that class prefixed with "T".
    const auto q = lines[0].find("object ooPinClass: TvltKst");
    if (q != std::string::npos)
      lines[0].replace(q, 26, "object " + Fields.PluginClass + ": T" + Fields.PluginClass);
  }
  Advance(25);
  // For each command from last to first, the walk moves up from the list's closing line to the
  // nearest "    item" and inserts that command's OnCommand under it. This relies on the writer
  // emitting one item per command, in order. With two commands, the second item is found first and
  // then the first.
  if (!Fields.Commands.empty()) {
    Task("Adding plugin commands...");
    const int begin = lines.IndexOf("  Commands = <");
    int end = -1;
    for (int i = begin; begin >= 0 && i < lines.Count(); ++i)
      if (lines[i] == "    end>") {
        end = i;
        break;
      }
    if (begin >= 0 && end >= 0 && end < lines.Count() - 1) {
      int pos = end;
      for (int c = static_cast<int>(Fields.Commands.size()) - 1; c >= 0; --c) {
        while (pos > 0 && lines[pos] != "    item") --pos;
        if (lines[pos] == "    item" && !Fields.Commands[c].Event.empty())
          lines.Insert(pos + 1, "      OnCommand = " + Fields.Commands[c].Event);
        if (pos > 0) --pos;
      }
    }
  }
  Task("Restoring predefined event handlers...");
  // Each line goes in just above the last line, so the stored lines come back in stored's order,
  // ahead of the final line.
  for (int i = 0; i < stored.Count(); ++i) lines.Insert(std::max(0, lines.Count() - 1), stored[i]);
  Task("Saving model's plugin DFM file...");
  TGenItem item;
  item.Source = Context.ModelSrcDir + formName;
  // The form's target is named after the unit, not after the model's file name.
  item.Target = Fields.UnitName + ".dfm";
  item.Bytes = lines.Text();
  Plan.Put(std::move(item));
  Advance(26);
  Res = smrOk;
}

// Runs the whole generation in its required order and stops at the first step whose Res fails.
bool TKstGenerator::Build(TKstMethodResult& Res) {
  int step = 4;
  try {
    const std::string defaults = GetDefaultPackagesList();
    std::string d = defaults;
    // Trailing characters other than digits, "_" and lowercase letters are trimmed, so "vcl;rtl;"
    // becomes "vcl;rtl" before it is split into lines.
    while (!d.empty()) {
      const char c = d.back();
      if ((c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z')) break;
      d.pop_back();
    }
    DefaultPackages.SetText(StringReplaceAll(d, ";", "\r\n"));
    Advance(5);
    step = 8;
    Task("Preparing Model Processor...");
    Advance(16);
    step = 9;
    Prepare_ModelProcessor(Res);
    if (!Res.Success) {
      Res.Message = "Error preparing model procesor:\r\n" + Res.Message;
      return false;
    }
    Advance(17);
    step = 10;
    Task("Processing system files...");
    Process_File("MakeRes.bat", Context.MiscDir, 18, Res);
    if (!Res.Success) return false;
    step = 11;
    Rewrite_Form(Res);
    if (!Res.Success) return false;
    step = 25;
    Task("Processing custom classes...");
    // Classes run from last to first, and CustomClass.Index tells the processor which class is
    // current. Because Put replaces by target, a target made by several classes ends up with the
    // first class's bytes, and model files processed later replace those too.
    for (int i = static_cast<int>(Fields.CustomClasses.size()) - 1; i >= 0; --i) {
      Processor.Data.SetValue("CustomClass.Index", IntToStr(i));
      Process_Files(Context.ClassesDir + Fields.CustomClasses[i].SysClassName + "/", Res);
      if (!Res.Success) return false;
    }
    Advance(27);
    step = 26;
    Task("Processing model files...");
    // If the model folder holds this file, Process_Files processes it again, and Put keeps the
    // later bytes at this item's position.
    Process_File("ooPinProj.dpr", Context.ModelSrcDir, 28, Res);
    if (!Res.Success) return false;
    Process_Files(Context.ModelSrcDir, Res);
    if (!Res.Success) return false;
    // True here does not mean every file was read: failures of single files stay in Plan.Failures.
    Advance(100);
    return true;
  } catch (const std::exception& e) {
    Log("KST EXCEPTION at KstW_pagGeneration.btnGenerate_OnClick." + IntToStr(step) + ": " + e.what(), 4);
    Res = smrUnexpectedError;
    Res.Message = e.what();
    return false;
  }
}

// ---- checking and writing -----------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// The target's full path when it stays inside the output folder (links and ".." resolved),
// else "".
std::string Inside(const std::string& OutputDir, const std::string& Target) {
  // Absolute targets are refused outright. weakly_canonical resolves links and ".." in the part
  // that exists. Comparing with root + "/" refuses the root itself and siblings such as "/out2"
  // beside "/out". The path returned is the lexical one, so "/out" with "a/../b.pas" gives
  // "/out/b.pas".
  if (Target.empty() || Target[0] == '/') return {};
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(OutputDir), ec);
  if (ec) return {};
  const fs::path full = fs::weakly_canonical(root / Target, ec);
  if (ec) return {};
  const std::string r = root.string() + "/";
  const std::string f = full.string();
  if (f.size() <= r.size() || f.compare(0, r.size(), r) != 0) return {};
  return (fs::path(OutputDir) / Target).lexically_normal().string();
}

}  // namespace

namespace {

// What stands at a path when it is neither nothing nor a plain file ("a pipe", "a device",
// ...); empty otherwise. A link counts as what it points to. Replacing such a thing with a
// plain file would take it away from whoever uses it, so a run never does.
std::string OtherThanPlainFile(const std::string& path) {
  // fs::status follows links; an error or a missing path counts as nothing standing there.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
  switch (st.type()) {
    case fs::file_type::fifo: return "a pipe";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::directory: return "a folder";
    default: return "something else";
  }
}

std::string NotPlainMessage(const std::string& path, const std::string& kind) {
  return "Cannot replace \"" + path + "\": it is " + kind + ", not a plain file.";
}

}  // namespace

// Stops at the first refusal. Otherwise it marks every item New, Same (identical bytes) or
// Changed, which WritePlan depends on. Write permission is checked only when at least one item
// will be written.
bool CheckPlan(TGenPlan& Plan, const std::string& OutputDir, std::string& Error) {
  Error.clear();
  if (!DirectoryExists(OutputDir)) {
    Error = "Output folder does not exist: " + OutputDir;
    return false;
  }
  for (TGenItem& item : Plan.Items) {
    const std::string path = Inside(OutputDir, item.Target);
    if (path.empty()) {
      Error = "Target file name leaves the output folder: \"" + item.Target + "\" (from " + item.Source + ")";
      return false;
    }
    if (const std::string kind = OtherThanPlainFile(path); !kind.empty()) {
      Error = NotPlainMessage(path, kind);
      return false;
    }
    std::string old;
    if (!FileExists(path)) item.Action = TGenAction::New;
    else if (ReadInputFile(path, old) && old == item.Bytes) item.Action = TGenAction::Same;
    else item.Action = TGenAction::Changed;
    // A replaced file keeps its previous bytes beside it: that place must take a file too.
    if (item.Action == TGenAction::Changed)
      if (const std::string kind = OtherThanPlainFile(BackupName(path)); !kind.empty()) {
        Error = NotPlainMessage(BackupName(path), kind);
        return false;
      }
  }
  const bool writes = std::any_of(Plan.Items.begin(), Plan.Items.end(),
                                  [](const TGenItem& i) { return i.Action != TGenAction::Same; });
  if (writes && ::access(OutputDir.c_str(), W_OK) != 0) {
    Error = "Output folder cannot be written to: " + OutputDir;
    return false;
  }
  return true;
}

// Writes every item not marked Same, creating subfolders as needed, and carries on past failures,
// recording each one. A replaced file's earlier bytes go to its backup name first. The result is
// false also when Plan.Failures already held entries from building.
bool WritePlan(TGenPlan& Plan, const std::string& OutputDir) {
  bool ok = true;
  for (const TGenItem& item : Plan.Items) {
    if (item.Action == TGenAction::Same) continue;
    // Resolved again here rather than taken from the check, so a plan is never written outside the
    // folder.
    const std::string path = Inside(OutputDir, item.Target);
    if (path.empty()) {
      Plan.Failures.push_back({item.Target, "the name leaves the output folder"});
      ok = false;
      continue;
    }
    std::string why;
    if (!ForceDirectories(ExtractFileDir(path), &why)) {
      Plan.Failures.push_back({path, why});
      ok = false;
      continue;
    }
    // Checked again: something may have taken the name since the plan was checked.
    if (const std::string kind = OtherThanPlainFile(path); !kind.empty()) {
      Plan.Failures.push_back({path, NotPlainMessage(path, kind)});
      ok = false;
      continue;
    }
    if (item.Action == TGenAction::Changed && FileExists(path)) {
      if (const std::string kind = OtherThanPlainFile(BackupName(path)); !kind.empty()) {
        Plan.Failures.push_back({path, "its backup could not be saved: " + NotPlainMessage(BackupName(path), kind)});
        ok = false;
        continue;
      }
      std::string old;
      // The backup is written only when the existing bytes were read and differ from the new ones;
      // both writes replace the file atomically.
      if (ReadInputFile(path, old, &why) && old != item.Bytes &&
          !WriteFileAtomic(BackupName(path), old, &why)) {
        Plan.Failures.push_back({path, "its backup could not be saved: " + why});
        ok = false;
        continue;
      }
    }
    if (!WriteFileAtomic(path, item.Bytes, &why)) {
      Plan.Failures.push_back({path, Format("Target file (%s) could not be saved: %s", {path, why})});
      ok = false;
    }
  }
  return ok && Plan.Failures.empty();
}

}  // namespace kst
