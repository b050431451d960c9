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

int Usage(const std::string& why) {
  std::fprintf(stderr, "kstw: %s\n%s", why.c_str(), kUsage);
  return 2;
}

std::string OneLine(std::string s) {
  s = StringReplaceAll(s, "\r\n", " ");
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string ModelsRoot() { return KstRootPath() + "/Wizard/Dx/Models/"; }
std::string TemplatesRoot() { return KstRootPath() + "/Wizard/dc/Templates/"; }

// ---- models -------------------------------------------------------------------------------

struct Model {
  std::string Name;
  std::string Msg = "Ok";
  bool Valid = false;
  TvltKst* Plugin = nullptr;
  TvltWizModel* Component = nullptr;
  TvltCustomFileInfo Info;
};

class Models {
 public:
  Models() : man_(nullptr) {}
  ~Models() {
    for (auto& [k, m] : models_)
      if (m->Plugin) man_.UnloadPlugin(m->Plugin);
  }
  // The model named Name (any letter case), loaded and checked.
  Model* Get(const std::string& Name) {
    for (const std::string& folder : ListDirectory(ModelsRoot(), true, false))
      if (SameText(folder, Name)) return Load(folder);
    return nullptr;
  }
  Model* Load(const std::string& Folder) {
    auto& m = models_[Folder];
    if (m) return m.get();
    m = std::make_unique<Model>();
    m->Name = Folder;
    const std::string dir = ModelsRoot() + Folder + "/";
    const std::pair<const char*, const char*> files[] = {
        {"ooPinProj.ooP", "Plugin binary file is missing: \"%s\""},
        {"ooPinProj.dpr", "Plugin project file is missing: \"%s\""},
        {"ooPinProj_Pin.pas", "Plugin object unit file is missing: \"%s\""},
        {"ooPinProj_Pin.dfm", "Plugin object resource file is missing: \"%s\""}};
    for (const auto& [file, msg] : files)
      if (!FileExists(dir + file)) {
        m->Msg = Format(msg, {std::string(file)});
        return m.get();
      }
    m->Info.Options = {io_AsPlugin};
    m->Info.FileName = dir + "ooPinProj.ooP";
    if (!m->Info.Analyse().Success || !m->Info.IsPlugin) {
      m->Msg = "Could not obtain info from Model's compiled plugin: 'ooPinProj.ooP'";
      return m.get();
    }
    const TvltBorDfm* form = m->Info.AsBorFile.FindClass("TooPinClass");
    if (!form || form->Text.find(": TvltWizModel") == std::string::npos) {
      m->Msg = "Model's compiled plugin must hold a TvltWizModel component: 'ooPinProj.ooP'";
      return m.get();
    }
    const TKstMethodResult r = man_.LoadPlugin(false, dir + "ooPinProj.ooP", m->Plugin);
    if (!r.Success || !m->Plugin) {
      m->Msg = "Model's compiled plugin could not be loaded: 'ooPinProj.ooP'\r\nERROR:\r\n" + r.Message;
      m->Plugin = nullptr;
      return m.get();
    }
    for (int i = 0; i < m->Plugin->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TvltWizModel*>(m->Plugin->Components(i))) {
        m->Component = c;
        break;
      }
    if (!m->Component) {
      m->Msg = "Could not locate required TvltWizModel component in model's loaded plugin: 'ooPinProj.ooP'";
      man_.UnloadPlugin(m->Plugin);
      m->Plugin = nullptr;
      return m.get();
    }
    m->Valid = true;
    return m.get();
  }

 private:
  TvltKstMan man_;
  std::map<std::string, std::unique_ptr<Model>> models_;
};

// ---- templates ----------------------------------------------------------------------------

struct Template {
  std::string Key, Label, Name, ModelName, Folder, Msg = "Ok";
  bool Valid = false;
};

std::vector<Template> ScanTemplates(Models& models) {
  std::vector<Template> list;
  std::vector<std::string> folders = ListDirectory(TemplatesRoot(), true, false);
  for (const std::string& key : folders) {
    if (key.empty() || key[0] == '.') continue;
    Template t;
    t.Key = key;
    t.Folder = TemplatesRoot() + key;
    TStringList parts(StringReplaceAll(key, "~", "\r\n"));
    for (int i = 0; i < parts.Count(); ++i) {
      const std::string p = Trim(parts[i]);
      if (i + 1 < parts.Count()) t.Label += p + "\\";
      else t.Name = p;
    }
    t.Label += t.Name;
    const std::string ini = FindPathIgnoringCase(t.Folder + "/Template.ini");
    if (!FileExists(ini)) {
      t.Msg = "Template's settings file not found.";
    } else {
      TIniFile f(ini);
      t.ModelName = f.ReadString("Template", "Model", "");
      const std::string name = f.ReadString("Template", "Name", "");
      Model* m = t.ModelName.empty() ? nullptr : models.Get(t.ModelName);
      if (t.ModelName.empty()) t.Msg = "Template's has no model assigned.";
      else if (!m) t.Msg = Format("Template's model (%s) does not exist.", {t.ModelName});
      else if (!m->Valid) t.Msg = "Template's model has an error.";
      else if (name.empty() || name != t.Name)
        t.Msg = Format("Template's internal name (%s) does not match folder name.", {name});
      else t.Valid = true;
      if (m) t.ModelName = m->Name;
    }
    list.push_back(std::move(t));
  }
  // Tree order: groups and names as the drop-down list sorts them.
  std::sort(list.begin(), list.end(),
            [](const Template& a, const Template& b) { return AnsiCompareText(a.Label, b.Label) < 0; });
  return list;
}

int List(bool wantModels) {
  Models models;
  if (wantModels) {
    std::vector<std::string> folders = ListDirectory(ModelsRoot(), true, false);
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    for (const std::string& f : folders) {
      Model* m = models.Load(f);
      std::printf("%s\t%s\n", m->Name.c_str(), OneLine(m->Msg).c_str());
    }
    return 0;
  }
  for (const Template& t : ScanTemplates(models))
    std::printf("%s\t%s\t%s\n", t.Label.c_str(), t.ModelName.c_str(), OneLine(t.Msg).c_str());
  return 0;
}

// ---- generate -----------------------------------------------------------------------------

int Generate(const std::string& templ, const std::string& output, const std::vector<std::string>& sets,
             int host, bool pretend, bool force) {
  Models models;
  const std::vector<Template> all = ScanTemplates(models);
  const Template* t = nullptr;
  for (const Template& c : all)
    if (SameText(c.Label, templ)) t = &c;
  if (!t) {
    std::fprintf(stderr, "kstw: no template \"%s\"; `kstw list` shows them\n", templ.c_str());
    return 1;
  }
  if (!t->Valid) {
    std::fprintf(stderr, "kstw: template \"%s\" cannot be used: %s\n", templ.c_str(), OneLine(t->Msg).c_str());
    return 1;
  }
  Model* model = models.Get(t->ModelName);
  std::fprintf(stderr, "Applying template \"%s\" (model %s)...\n", t->Label.c_str(), model->Name.c_str());

  std::string text;
  ReadFileBytes(FindPathIgnoringCase(t->Folder + "/Template.ini"), text);
  TGenSections sections = TGenSections::FromText(text);
  std::string error;
  for (const std::string& s : sets)
    if (!ApplySet(sections, s, error)) {
      std::fprintf(stderr, "kstw: %s\n", error.c_str());
      return 1;
    }
  if (host >= 0) {
    TStringList& out = sections.Values[9];
    out.SetValue("CreateHost", host ? "1" : "0");
    if (host && Trim(out.Values("HostProj")).empty()) out.SetValue("HostProj", "ooPinProjHost");
  }
  if (!output.empty()) sections.Values[9].SetValue("Folder", output);

  std::fprintf(stderr, "Validating data on pages...\n");
  TGenModelInfo mi;
  mi.Support = &model->Component->PageSupport;
  mi.PluginInfo = &model->Info.PluginInfo;
  mi.ClassesDir = KstRootPath() + "/Wizard/Dx/Classes/";
  TGenFields fields;
  int failed = 0;
  std::string advice;
  if (!FieldsFromSections(sections, mi, fields, failed, advice)) {
    std::printf("%s: %s\n", GenStepNames[failed], OneLine(advice).c_str());
    std::fprintf(stderr, "Error validating page '%s':\n%s\n", GenStepNames[failed], advice.c_str());
    return 1;
  }
  if (!DirectoryExists(fields.OutputDir)) {
    std::fprintf(stderr, "kstw: the output folder does not exist: %s\n", fields.OutputDir.c_str());
    return 1;
  }

  TGenContext ctx;
  ctx.ModelName = model->Name;
  ctx.ModelRoot = ModelsRoot();
  ctx.ModelSrcDir = ModelsRoot() + model->Name + "/";
  ctx.Component = model->Component;
  ctx.TemplateName = t->Name;
  ctx.TemplateFolder = t->Folder;
  ctx.MiscDir = KstRootPath() + "/Wizard/dc/[Misc]/";
  ctx.ClassesDir = mi.ClassesDir;
  TKstGenerator gen(std::move(fields), ctx);
  gen.OnTask = [](const std::string& task) { std::fprintf(stderr, "%s\n", task.c_str()); };
  TKstMethodResult res = smrUnexpectedError;
  const bool built = gen.Build(res);
  for (const TGenFailure& f : gen.Plan.Failures)
    std::fprintf(stderr, "kstw: %s: %s\n", f.File.c_str(), OneLine(f.Reason).c_str());
  if (!built || !gen.Plan.Failures.empty()) {
    if (!res.Message.empty()) std::fprintf(stderr, "kstw: %s\n", OneLine(res.Message).c_str());
    std::fprintf(stderr, "kstw: generation failed; nothing was written\n");
    return 1;
  }
  if (!CheckPlan(gen.Plan, gen.Fields.OutputDir, error)) {
    std::fprintf(stderr, "kstw: %s\n", error.c_str());
    return 1;
  }
  if (pretend) {
    for (const TGenItem& i : gen.Plan.Items) std::printf("%s\t%s\n", ActionWord(i.Action), i.Target.c_str());
    return 0;
  }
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
  if (args.empty()) return Usage("a command is needed");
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
  int qargc = 1;
  QApplication app(qargc, argv);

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
    int host = -1;
    bool pretend = false, force = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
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
    if (!output.empty()) {
      std::error_code ec;
      output = std::filesystem::absolute(output, ec).lexically_normal().string();
      output = ExcludeTrailingPathDelimiter(output);
    }
    return Generate(templ, output, sets, host, pretend, force);
  }
  return Usage("unknown command: " + cmd);
}
