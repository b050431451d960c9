// One generation run, without any window: the pages' answers (a snapshot of their fields),
// the model processor's tables, the global placeholders, the model's files processed or
// copied, and the model plugin's form rewritten into the new plugin's form. The run is
// made as a plan in memory first ({source, target, bytes, action}); the plan is then
// checked (every target inside the output folder, what would change) and only then
// written, each file whole or not at all. The Generation page and kstw are two front ends
// of this one core.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KstMethodResult.h"
#include "KstStrings.h"
#include "vltModelProcessor.h"

namespace kst {

class TvltWizModel;

// ---- the pages' answers, as a run reads them ---------------------------------------------

struct TGenParam {
  std::string Name;
  int PamType = 0;  // the parameter type number, 0..16
  bool PamIsReceiver = false;
};

struct TGenCommand {
  std::string Name, Event, Caption, Hint, BitmapName;
  std::string Bitmap;  // the picture file's bytes; empty when the command has none
  bool NullInAll = false, CheckPamType = false, CheckPamCount = false;
  std::string PredefinedEvent;  // the model's own handler for a built-in command, else empty
  std::vector<TGenParam> Params;
};

struct TGenClass {
  std::string ObjName;
  std::string SysClassName;  // the system class's folder name
  std::string BaseUnit = "UNDEFINED";
  bool HoldsPluginAlias = false;
};

// Get_Page_Fields' snapshot.
struct TGenFields {
  std::string Radix, BinExt, PluginClass, UnitName;
  std::string DeepName, Version, Author, Copyright, Description;
  int MaxInstances = 0;
  std::string StrPairs;
  int Allocation = 0;
  bool DualMode = false, SafeBlocks = false, ExceptionsInSMR = false, ZeeZee = false;
  std::vector<std::string> Messages;
  bool IgnoreUnexpected = false;
  std::vector<TGenCommand> Commands;
  std::vector<TGenClass> CustomClasses;
  bool CreateHost = false;
  std::string OutputDir;  // expanded, without a trailing "/"
  std::string HostProj;   // empty unless CreateHost
  std::string CodeFormat;
  TStringList CustomDirs;  // the model's custom directives page's template values
};

// What a run knows besides the answers: the model, the template and the installation.
struct TGenContext {
  std::string ModelName;
  std::string ModelRoot;    // the models root, with a trailing "/"
  std::string ModelSrcDir;  // the model's folder, with a trailing "/"
  TvltWizModel* Component = nullptr;  // the loaded model's component (hook, directives page)
  std::string TemplateName;
  std::string TemplateFolder;  // without a trailing "/"
  std::string MiscDir;         // dc/[Misc]/
  std::string ClassesDir;      // Dx/Classes/
  std::string WizardDeepName = "Kestrel Wizard";
  std::string WizardFileName = "KstW.kst";
  std::string WizardVersion = "4.0";
  std::string DateTime;  // "" = now, in the default date-time text
};

// ---- the plan -----------------------------------------------------------------------------

enum class TGenAction { New, Changed, Same };

struct TGenItem {
  std::string Source;  // the model file it came from
  std::string Target;  // relative to the output folder
  std::string Bytes;
  bool Processed = true;  // through the processor (false: copied as it is)
  TGenAction Action = TGenAction::New;
};

struct TGenFailure {
  std::string File;
  std::string Reason;
};

struct TGenPlan {
  std::vector<TGenItem> Items;          // in the order the run made them
  std::vector<TGenFailure> Failures;    // every file that could not be made or written
  std::vector<std::string> LeftOut;     // model files left out by rule or by the hook
  // Adds or, for a target already planned, replaces the bytes (the later run wins).
  void Put(TGenItem Item);
  const TGenItem* Find(const std::string& Target) const;
};

const char* ActionWord(TGenAction Action);  // "new", "changed", "same"

// The name the previous bytes of a replaced file keep, as the IDE names its backups: "~"
// in front of the extension (Unit1.pas -> Unit1.~pas); a name without one gets "~" at its end.
std::string BackupName(const std::string& Name);

// ---- the run ------------------------------------------------------------------------------

class TKstGenerator {
 public:
  TKstGenerator(TGenFields Fields, TGenContext Context);
  ~TKstGenerator();

  // Progress: the task text (SayAndLog) and the gauge position (Advance; 0 = one step).
  std::function<void(const std::string& Task)> OnTask;
  std::function<void(int Position)> OnAdvance;
  // Log lines (kind 7 notes, kind 4 exceptions).
  std::function<void(const std::string& Text, int Kind)> OnLog;

  TGenFields Fields;
  TGenContext Context;
  TStringList DefaultPackages;  // the IDE's default packages, one a line
  TvltModelProcessor Processor;

  // Fills the processor's tables for the run.
  void Prepare_ModelProcessor(TKstMethodResult& Res);
  std::string ReplaceVars(std::string Text, bool Process);
  static std::string ReplaceStg(const std::string& Text, const std::string& Key,
                                const std::string& Values);
  std::string Rename_File(const std::string& Name, bool Process);
  // Process_File and Process_Files put their results in Plan.
  void Process_File(const std::string& FileName, const std::string& Folder, int ProgressPos,
                    TKstMethodResult& Res);
  void Process_Files(const std::string& Folder, TKstMethodResult& Res);
  void Copy_File(const std::string& Source, const std::string& Target);
  // The IDE's default package list from the registry stand-in's IDE folder and its
  // DefProj.dof, ";"-separated, or "".
  static std::string GetDefaultPackagesList();
  std::string MergePackageLists(const std::string& ModelList) const;
  // The model plugin's form rewritten into the new plugin's form.
  void Rewrite_Form(TKstMethodResult& Res);

  // The whole run in memory: MakeRes.bat, the form, the custom classes, the model files.
  // False (with Res.Message) when the run stopped; Plan.Failures lists what failed.
  bool Build(TKstMethodResult& Res);

  TGenPlan Plan;

 private:
  void Task(const std::string& Text);
  void Advance(int Position);
  void Log(const std::string& Text, int Kind);
  std::string hostProj_;
  std::string dateTime_;
};

// Classifies every planned file against the output folder (new, changed, same) and
// refuses a target that would leave the folder: false with the reason in Error.
bool CheckPlan(TGenPlan& Plan, const std::string& OutputDir, std::string& Error);
// Writes every new or changed file whole (a replaced file's previous bytes kept under
// BackupName); failures are added to Plan.Failures. True when every file was written.
bool WritePlan(TGenPlan& Plan, const std::string& OutputDir);

}  // namespace kst
