// kstw: the wizard without a window. Lists the installation's templates and models, and
// generates a plugin project from a stored template, with answers changed on the command
// line and a dry run that shows what would be written. It drives the same generation core
// as the wizard's Generation page.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstStrings.h"
#include "KstVars.h"
#include "KstW_Catalog.h"
#include "KstW_GenTemplate.h"
#include "KstW_Generator.h"
#include "KstWizModel.h"

using namespace kst;

namespace {

constexpr const char* kUsage =
    "Usage: kstw list [--models]\n"
    "       kstw generate --template \"Group\\Name\" [--output DIR] [--set Section.Key=Value ...]\n"
    "                     [--host | --no-host] [--pretend] [--force]\n"
    "\n"
    "Generates Kestrel plugin projects from the wizard's stored templates, without a window.\n"
    "\n"
    "  list                 one line per template: group path and name, the model, and \"Ok\"\n"
    "                       or why the template cannot be used (tab-separated)\n"
    "  list --models        one line per model: its name and \"Ok\" or its problem\n"
    "  generate             applies the template, then each --set, checks every page's answers\n"
    "                       in step order, generates, and prints each file written\n"
    "    --template NAME    the template as the list shows it (\"Basic\\Tools\\Command tool\")\n"
    "    --output DIR       the output folder (else the template's)\n"
    "    --set S.K=V        a key of a page's section, as Template.ini spells it\n"
    "                       (--set Declaration.Radix=MyTool, --set \"Custom Directives.TraceCalls=1\")\n"
    "    --host, --no-host  generate the host project too, or not (else as the template says)\n"
    "    --pretend          write nothing; print each file marked new, changed or same\n"
    "    --force            replace files whose content differs (their old bytes are kept\n"
    "                       beside them as Name.~ext); without it such a run is refused\n"
    "\n"
    "The installation root is $KESTREL_ROOT, else the folder above this program's bin/.\n"
    "SOURCE_DATE_EPOCH, when set, fixes the date and time the generated files hold.\n"
    "Progress goes to standard error. Exit status: 0 success, 1 refused or failed, 2 usage.\n";

// Prints the reason and then the whole usage text to standard error, and returns 2, the exit
// status the usage text gives for a usage error.
int Usage(const std::string& why) {
  std::fprintf(stderr, "kstw: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// CR LF pairs go first so that a Windows line break becomes one space, not two: "a\r\nb" gives "a
// b", while a lone CR or LF is then replaced where it stands.
std::string OneLine(std::string s) {
  s = StringReplaceAll(s, "\r\n", " ");
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}


// ---- the catalog ----------------------------------------------------------------------------

// The wizard's catalog of models and templates, scanned and validated as the wizard does.
class Catalog {
 public:
  // The manager is wired in before the refresh, and every model and template is validated here, so
  // callers get entries that were already checked.
  Catalog() : man_(nullptr) {
    cat_.Manager = &man_;
    TKstMethodResult r = smrUnexpectedError;
    cat_.Refresh(r);
    for (auto& m : cat_.Models) cat_.ValidModel(m.get());
    for (auto& t : cat_.Templates) cat_.ValidTemplate(t.get());
  }
  ~Catalog() { cat_.CleanUp_Memory(); }
  // The group path and the name are joined with nothing in between; this is the text that list
  // prints and that --template is matched against with SameText.
  static std::string Label(const TTemplateInfo& t) { return t.GroupPath + t.Name; }
  // Tree order: groups and names as the drop-down list sorts them.
  std::vector<TTemplateInfo*> Templates() {
    std::vector<TTemplateInfo*> list;
    for (auto& t : cat_.Templates) list.push_back(t.get());
    std::sort(list.begin(), list.end(),
              [](const TTemplateInfo* a, const TTemplateInfo* b) { return AnsiCompareText(Label(*a), Label(*b)) < 0; });
    return list;
  }
  std::vector<TModelInfo*> Models() {
    std::vector<TModelInfo*> list;
    for (auto& m : cat_.Models) list.push_back(m.get());
    std::sort(list.begin(), list.end(),
              [](const TModelInfo* a, const TModelInfo* b) { return AnsiCompareText(a->Name, b->Name) < 0; });
    return list;
  }
  TKstWCatalog& Core() { return cat_; }

 private:
  // cat_ holds a pointer to man_, so man_ is declared first: members are destroyed in reverse
  // order, which means cat_ and its CleanUp_Memory in the destructor are done before man_ goes
  // away.
  TvltKstMan man_;
  TKstWCatalog cat_;
};

int List(bool wantModels) {
  Catalog catalog;
  if (wantModels) {
    // The message goes through OneLine so that each tab-separated record stays on a single output
    // line.
    for (const TModelInfo* m : catalog.Models()) std::printf("%s\t%s\n", m->Name.c_str(), OneLine(m->Msg).c_str());
    return 0;
  }
  for (const TTemplateInfo* t : catalog.Templates())
    std::printf("%s\t%s\t%s\n", Catalog::Label(*t).c_str(), t->ModelName.c_str(), OneLine(t->Msg).c_str());
  return 0;
}

// ---- generate -----------------------------------------------------------------------------

int Generate(const std::string& templ, const std::string& output, const std::vector<std::string>& sets,
             int host, bool pretend, bool force) {
  Catalog catalog;
  TTemplateInfo* t = nullptr;
  // There is no break, so if two labels match without regard to case, the later one in sorted
  // order wins.
  for (TTemplateInfo* c : catalog.Templates())
    if (SameText(Catalog::Label(*c), templ)) t = c;
  if (!t) {
    std::fprintf(stderr, "kstw: no template \"%s\"; `kstw list` shows them\n", templ.c_str());
    return 1;
  }
  // All three are checked before the code below dereferences the model and its component.
  if (!t->Valid || !t->Model || !t->Model->Component) {
    std::fprintf(stderr, "kstw: template \"%s\" cannot be used: %s\n", templ.c_str(), OneLine(t->Msg).c_str());
    return 1;
  }
  TModelInfo* model = t->Model;
  catalog.Core().CurrentTemplate = t;
  catalog.Core().CurrentModel = model;
  std::fprintf(stderr, "Applying template \"%s\" (model %s)...\n", Catalog::Label(*t).c_str(), model->Name.c_str());

  std::string text;
  ReadFileBytes(t->IniPath, text);
  TGenSections sections = TGenSections::FromText(text);
  // The model's own directives page spells its keys: a template that left them out gets
  // the page's defaults, so that --set can name them.
  if (TfrmCustomDirectivesBase* page = model->Component->CustomDirsPage) {
    TKstMethodResult r = smrUnexpectedError;
    page->ApplyTemplate(sections.Values[8], r);
    TStringList values;
    if (r.Success) page->MakeTemplate(values, r);
    if (r.Success) sections.Values[8] = values;
  }
  std::string error;
  // The sets are applied in command-line order, after the page defaults have been filled in; the
  // first one that fails ends the run before any validation or writing.
  for (const std::string& s : sets)
    if (!ApplySet(sections, s, error)) {
      std::fprintf(stderr, "kstw: %s\n", error.c_str());
      return 1;
    }
  // host is -1 when neither flag was given, which leaves the template's CreateHost as it is. With
  // --host, a HostProj that is empty or blank after trimming gets a default project.
  if (host >= 0) {
    TStringList& out = sections.Values[9];
    out.SetValue("CreateHost", host ? "1" : "0");
    if (host && Trim(out.Values("HostProj")).empty()) out.SetValue("HostProj", "ooPinProjHost");
  }
  if (!output.empty()) sections.Values[9].SetValue("Folder", output);

  std::fprintf(stderr, "Validating data on pages...\n");
  TGenModelInfo mi;
  mi.Support = &model->Component->PageSupport;
  mi.PluginInfo = model->PluginInfo;
  mi.ClassesDir = catalog.Core().ExpandEx("%WizardDxPath%/Classes/");
  // The lambda captures catalog by reference, so mi must not outlive this function.
  mi.Expand = [&catalog](std::string_view s) { return catalog.Core().ExpandEx(s); };
  TGenFields fields;
  int failed = 0;
  std::string advice;
  std::vector<std::string> notes;
  // On rejection, failed indexes GenStepNames for the page that refused. The advice is printed on
  // one line to standard output and in full to standard error.
  const bool accepted = FieldsFromSections(sections, mi, fields, failed, advice, &notes);
  for (const std::string& n : notes) std::fprintf(stderr, "kstw: %s\n", n.c_str());
  if (!accepted) {
    std::printf("%s: %s\n", GenStepNames[failed], OneLine(advice).c_str());
    std::fprintf(stderr, "Error validating page '%s':\n%s\n", GenStepNames[failed], advice.c_str());
    return 1;
  }

  TGenContext ctx;
  ctx.ModelName = model->Name;
  ctx.ModelRoot = model->Root;
  // The source folder is the model root with a slash ensured, then the model name and a trailing
  // slash.
  ctx.ModelSrcDir = IncludeSlash(model->Root) + model->Name + "/";
  ctx.Component = model->Component;
  ctx.TemplateName = t->Name;
  ctx.TemplateFolder = ExcludeTrailingPathDelimiter(t->Folder);
  ctx.MiscDir = catalog.Core().ExpandEx("%WizardPath%/dc/[Misc]/");
  ctx.ClassesDir = mi.ClassesDir;
  // fields is moved into the generator; from here on gen.Fields is the one to read.
  TKstGenerator gen(std::move(fields), ctx);
  // Progress goes to standard error, which keeps standard output for the list of file names.
  gen.OnTask = [](const std::string& task) { std::fprintf(stderr, "%s\n", task.c_str()); };
  TKstMethodResult res = smrUnexpectedError;
  const bool built = gen.Build(res);
  for (const TGenFailure& f : gen.Plan.Failures)
    std::fprintf(stderr, "kstw: %s: %s\n", f.File.c_str(), OneLine(f.Reason).c_str());
  // A build that reports success but recorded failures is refused too; nothing has been written
  // yet, because writing happens only in WritePlan.
  if (!built || !gen.Plan.Failures.empty()) {
    if (!res.Message.empty()) std::fprintf(stderr, "kstw: %s\n", OneLine(res.Message).c_str());
    std::fprintf(stderr, "kstw: generation failed; nothing was written\n");
    return 1;
  }
  // The plan is checked before the pretend branch, so a dry run is refused for the same reasons a
  // real run would be.
  if (!CheckPlan(gen.Plan, gen.Fields.OutputDir, error)) {
    std::fprintf(stderr, "kstw: %s\n", error.c_str());
    return 1;
  }
  if (pretend) {
    for (const TGenItem& i : gen.Plan.Items) std::printf("%s\t%s\n", ActionWord(i.Action), i.Target.c_str());
    return 0;
  }
  // Without --force, one Changed item is enough to refuse the whole run; every such file is listed
  // first, and nothing is written.
  if (!force) {
    std::vector<std::string> changed;
    for (const TGenItem& i : gen.Plan.Items)
      if (i.Action == TGenAction::Changed) changed.push_back(i.Target);
    if (!changed.empty()) {
      std::fprintf(stderr, "kstw: these files exist with other content (--force replaces them, keeping a backup):\n");
      for (const std::string& c : changed) std::fprintf(stderr, "  %s\n", c.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "Writing %zu files into %s...\n", gen.Plan.Items.size(), gen.Fields.OutputDir.c_str());
  const bool ok = WritePlan(gen.Plan, gen.Fields.OutputDir);
  for (const TGenItem& i : gen.Plan.Items) std::printf("%s\n", i.Target.c_str());
  for (const TGenFailure& f : gen.Plan.Failures)
    std::fprintf(stderr, "kstw: %s: %s\n", f.File.c_str(), OneLine(f.Reason).c_str());
  if (!ok) {
    std::fprintf(stderr, "kstw: generation failed\n");
    return 1;
  }
  std::fprintf(stderr, "Kestrel successfully created  !!\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // With no arguments at all, it is a usage error with status 2.
  if (args.empty()) return Usage("a command is needed");
  // --help or -h anywhere wins, even after a command, and is handled before any Qt object exists.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  // The model plugins hold widgets (their directives pages): a display is never needed.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's own notes (a missing runtime folder and the like) are no business of this tool's
  // output; its own messages go through stdio.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
  });
  // Qt is given only the program name, so it parses none of the tool's options. QApplication keeps
  // a reference to qargc, which lives as long as app because both are locals of main.
  int qargc = 1;
  QApplication app(qargc, argv);

  // The first argument is always the command; list and generate each parse only the arguments
  // after it.
  const std::string cmd = args[0];
  if (cmd == "list") {
    bool models = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--models") models = true;
      else return Usage("unknown option for list: " + args[i]);
    }
    return List(models);
  }
  if (cmd == "generate") {
    std::string templ, output;
    std::vector<std::string> sets;
    // -1 means neither --host nor --no-host was given; 1 and 0 are set by those flags.
    int host = -1;
    bool pretend = false, force = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // Takes the next argument as the value and steps past it; it returns false when the option
      // is the last argument.
      const auto value = [&](std::string& to) {
        if (i + 1 >= args.size()) return false;
        to = args[++i];
        return true;
      };
      if (a == "--template") {
        if (!value(templ)) return Usage("--template needs a name");
      } else if (a == "--output") {
        if (!value(output)) return Usage("--output needs a folder");
      } else if (a == "--set") {
        std::string s;
        if (!value(s)) return Usage("--set needs Section.Key=Value");
        sets.push_back(s);
      } else if (a == "--host") {
        host = 1;
      } else if (a == "--no-host") {
        host = 0;
      } else if (a == "--pretend") {
        pretend = true;
      } else if (a == "--force") {
        force = true;
      } else {
        return Usage("unknown option for generate: " + a);
      }
    }
    if (templ.empty()) return Usage("generate needs --template");
    // A relative folder is resolved against the current directory and normalized, and the trailing
    // delimiter is dropped: "out/../proj/" run in /work becomes /work/proj.
    if (!output.empty()) {
      std::error_code ec;
      output = std::filesystem::absolute(output, ec).lexically_normal().string();
      output = ExcludeTrailingPathDelimiter(output);
    }
    return Generate(templ, output, sets, host, pretend, force);
  }
  // Any command other than list or generate is a usage error.
  return Usage("unknown command: " + cmd);
}
