// The bundled installation, generated as the wizard generates it: each model's text files
// through the model processor and the global placeholders with the tables a generation
// run fills (for the switch combinations that change what a model writes, and for every
// bundled template), the model's form rewritten into the new plugin's form, the custom
// class folders processed per class. Then every Pascal source must parse with Free
// Pascal's own parser, every form must convert to binary, and nothing of the model
// language may be left over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <QImage>
#include <QWidget>

#include "EngineTestUtil.h"
#include "KstFileInfo.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstIniFile.h"
#include "KstManager.h"
#include "KstStreaming.h"
#include "KstStrings.h"
#include "KstTestApp.h"
#include "KstVars.h"
#include "KstWizModel.h"
#include "vltModelProcessor.h"

using namespace kst;
using kst::test::RunCommand;
using kst::test::ShellQuote;
using kst::test::Slurp;
using kst::test::TempDir;

namespace {

const std::string kRoot = KST_ROOT_DIR;
const std::string kModels = kRoot + "/Wizard/Dx/Models/";
const std::string kClasses = kRoot + "/Wizard/Dx/Classes/";
const std::string kMisc = kRoot + "/Wizard/dc/[Misc]/";
const std::string kTemplates = kRoot + "/Wizard/dc/Templates/";

// ---- what the pages hand to a generation run ------------------------------------------

struct Param {
  std::string Name;
  int Type = 0;  // the parameter type numbering, 0..16
  bool Receiver = false;
};
struct Command {
  std::string Name, Event, Caption, Hint;
  bool NullInAll = false, CheckPamType = true, CheckPamCount = true;
  std::string PredefinedEvent;  // set for a model's built-in command
  std::vector<Param> Params;
};
struct CustomClass {
  std::string ObjName, SysClass;
};
struct Settings {
  std::string Radix = "MyPlugin", BinExt = "kst";
  std::string DeepName = "My Plugin", Version = "1.0", Author = "Kestrel Tests";
  std::string Copyright = "Copyright (C) Kestrel Tests";
  std::string Description = "First line of the description.\r\n\r\nLast line.";
  int MaxInstances = 0;
  int Allocation = 0;
  std::string StrPairs;
  bool DualMode = false, SafeBlocks = false, ExceptionsInSMR = false, ZeeZee = false;
  bool IgnoreUnexpected = false;
  std::vector<std::string> Messages;
  std::vector<Command> Commands;
  std::vector<CustomClass> Classes;
  bool CreateHost = false;
  std::string HostProj;
  TStringList CustomDirs;  // the Custom Directives section handed to the model's page
};

// Pascal type and conversion routine per parameter type.
const char* const kPascalTypes[17] = {
    "Integer", "Boolean",  "Char",      "Extended",   "ShortString", "Pointer",
    "PChar",   "TObject",  "TClass",    "WideChar",   "PWideChar",   "AnsiString",
    "Currency", "Variant", "Variant",   "WideString", "Int64"};
const char* const kConversions[17] = {
    "Var2Int", "Var2Bol", "Var2Chr", "Var2Ext", "Var2Str", "Var2Ptr", "Var2PCh", "Var2Ptr", "Var2Ptr",
    "Var2WCh", "Var2PWc", "Var2Str", "Var2Ext", "Var2Vnt", "Var2Vnt", "Var2WSt", "Var2Int"};

// ---- the model plugins, loaded once per test program as the catalog loads them ------------

struct LoadedModel {
  TvltKstMan Manager{nullptr};
  TvltKst* Plugin = nullptr;
  TvltWizModel* Component = nullptr;
};

LoadedModel& Model(const std::string& name) {
  TestApp();
  static std::map<std::string, std::unique_ptr<LoadedModel>> models;
  auto& m = models[name];
  if (!m) {
    m = std::make_unique<LoadedModel>();
    const TKstMethodResult r =
        m->Manager.LoadPlugin(false, kModels + name + "/ooPinProj.ooP", m->Plugin);
    EXPECT_TRUE(r.Success) << name << ": " << r.Message;
    if (m->Plugin)
      for (int i = 0; i < m->Plugin->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TvltWizModel*>(m->Plugin->Components(i))) {
          m->Component = c;
          break;
        }
  }
  return *m;
}

bool Starts(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }

// ---- one generation run ------------------------------------------------------------------

class Generation {
 public:
  Generation(std::string modelName, const Settings& s, std::string outDir)
      : modelName_(std::move(modelName)), s_(s), out_(std::move(outDir)) {
    modelDir_ = kModels + modelName_ + "/";
    hostProj_ = s_.HostProj;
  }

  void Run() {
    LoadedModel& model = Model(modelName_);
    ASSERT_NE(model.Component, nullptr) << modelName_;
    component_ = model.Component;
    Prepare();
    Process_File("MakeRes.bat", kMisc);
    RewriteForm();
    for (int i = static_cast<int>(s_.Classes.size()) - 1; i >= 0; --i) {
      proc_.Data.SetValue("CustomClass.Index", IntToStr(i));
      Process_Files(kClasses + s_.Classes[i].SysClass + "/");
    }
    Process_File("ooPinProj.dpr", modelDir_);
    Process_Files(modelDir_);
  }

 private:
  // The tables of a run, in the order a run adds them.
  void Prepare() {
    TStringList& D = proc_.Data;
    TStringList& S = proc_.DDir;
    if (!s_.Classes.empty()) {
      D.Add("CustomClass.Count=" + IntToStr(static_cast<int>(s_.Classes.size())));
      for (std::size_t i = 0; i < s_.Classes.size(); ++i) {
        TIniFile info(kClasses + s_.Classes[i].SysClass + "/INFO/[Class].ini");
        const std::string n = "CustomClass.#" + IntToStr(static_cast<int>(i)) + ".";
        D.Add(n + "BaseUnit=" + info.ReadString("Main", "BaseUnit", "UNDEFINED"));
        D.Add(n + "Name=" + s_.Classes[i].ObjName);
        D.Add(n + "HoldsPluginAlias=" +
              std::string(info.ReadString("Main", "HoldsPluginAlias", "") == "1" ? "1" : "0"));
      }
    }
    if (!s_.Commands.empty()) {
      D.Add("Command.Count=" + IntToStr(static_cast<int>(s_.Commands.size())));
      for (std::size_t i = 0; i < s_.Commands.size(); ++i) {
        const Command& c = s_.Commands[i];
        const std::string n = "Command.#" + IntToStr(static_cast<int>(i)) + ".";
        D.Add(n + "Name=" + c.Name);
        D.Add(n + "EventName=" + c.Event);
        D.Add(n + "Caption=" + c.Caption);
        D.Add(n + "Hint=" + c.Hint);
        D.Add(n + "BitmapName=");
        D.Add(n + "NullInAll=" + std::string(c.NullInAll ? "1" : "0"));
        D.Add(n + "CheckPamType=" + std::string(c.CheckPamType ? "1" : "0"));
        D.Add(n + "CheckPamCount=" + std::string(c.CheckPamCount ? "1  " : "0  "));
        D.Add(n + "PredefinedEvent=" + c.PredefinedEvent);
        if (c.Params.empty()) continue;
        D.Add(n + "Param.Count=" + IntToStr(static_cast<int>(c.Params.size())));
        for (std::size_t j = 0; j < c.Params.size(); ++j) {
          const Param& p = c.Params[j];
          const std::string m = n + "Param.#" + IntToStr(static_cast<int>(j)) + ".";
          const bool known = p.Type >= 0 && p.Type <= 16;
          D.Add(m + "Name=" + p.Name);
          D.Add(m + "PascalType=" + std::string(p.Receiver ? "^" : "") +
                (known ? kPascalTypes[p.Type] : "Variant"));
          D.Add(m + "ConversionRoutine=" +
                std::string(p.Receiver ? "Var2Ptr" : known ? kConversions[p.Type] : "Var2Vnt"));
          D.Add(m + "DeclarationRemarks=" +
                std::string(p.Receiver ? "// receiver for typed pointer param."
                                       : "// param passed as value."));
          D.Add(m + "RetrievalRemarks=" +
                std::string(p.Receiver ? "// sets the addr of typed pointer."
                                       : "// obtains value passed in param."));
        }
      }
    }
    if (!s_.Messages.empty()) {
      D.Add("ExpectedMsg.Count=" + IntToStr(static_cast<int>(s_.Messages.size())));
      for (std::size_t i = 0; i < s_.Messages.size(); ++i)
        D.Add("ExpectedMsg.#" + IntToStr(static_cast<int>(i)) + ".MsgID=" + s_.Messages[i]);
    }
    const auto flag = [&](const char* name, bool on) {
      S.Add(std::string(name) + "=" + (on ? "1" : "0"));
    };
    flag("ddModel", false);
    flag("ddCommands", !s_.Commands.empty());
    flag("ddCustomClasses", !s_.Classes.empty());
    flag("ddExpectedMsgs", !s_.Messages.empty());
    flag("ddSingleInstance", s_.MaxInstances == 1);
    flag("ddDualMode", s_.DualMode);
    flag("ddCreateHost", s_.CreateHost);
    flag("ddSafeBlocks", s_.SafeBlocks);
    flag("ddExceptionsInSMR", s_.ExceptionsInSMR);
    flag("ddZeeZee", s_.ZeeZee);
    // The model's own directives, from its page as the template left it.
    if (TfrmCustomDirectivesBase* page = component_->CustomDirsPage) {
      TKstMethodResult r = smrUnexpectedError;
      page->ApplyTemplate(s_.CustomDirs, r);
      EXPECT_TRUE(r.Success) << r.Message;
      TStringList lines;
      page->GetDirectives(lines, r);
      EXPECT_TRUE(r.Success) << r.Message;
      for (int i = 0; i < lines.Count(); ++i) {
        const std::string prefix = lines[i].substr(0, 3);
        if (prefix == "dd_" || prefix == "dv_") S.Add(lines[i]);
        else if (prefix == "oo_") D.Add(lines[i]);
      }
    }
    if (D.Count() == 0) D.Add("Dummy=Dummy");
  }

  // Replaces the lines holding Key once per non-empty value line.
  static std::string ReplaceStg(const std::string& text, const std::string& key,
                                const std::string& values) {
    if (text.empty() || key.empty() || text.find(key) == std::string::npos) return text;
    TStringList vals(values);
    if (vals.Count() == 0) return text;
    TStringList lines(text);
    for (int i = lines.Count() - 1; i >= 0; --i) {
      const std::string line = lines[i];
      const auto k = line.find(key);
      if (k == std::string::npos) continue;
      int at = i + 1;
      for (int v = 0; v < vals.Count(); ++v)
        if (!vals[v].empty())
          lines.Insert(at++, line.substr(0, k) + vals[v] + line.substr(k + key.size()));
      lines.Delete(i);
    }
    return lines.Text();
  }

  std::string ReplaceVars(std::string t, bool process) {
    const auto yn = [](bool b) { return std::string(LtYesNo[b ? 1 : 0]); };
    const std::pair<const char*, std::string> table[] = {
        {"ooModelFolder", kModels},
        {"ooModelName", modelName_},
        {"ooTemplateFolder", "/templates/Test~Template/"},
        {"ooTemplateName", "Template"},
        {"ooOutputDir", out_},
        {"ooCodeFormat", ""},
        {"ooDateTime", "13.12.2026 01:00:00"},
        {"ooDelphiVersion", "7"},
        {"ooWizardDeepName", "Kestrel Wizard"},
        {"ooWizardFileName", "KstW.kst"},
        {"ooWizardVersion", "4.0"},
        {"ooKstVersion", "2.2.00"},
        {"ooDualMode", yn(s_.DualMode)},
        {"ooCreateHost", yn(s_.CreateHost)},
        {"ooSafeBlocks", yn(s_.SafeBlocks)},
        {"ooExceptionsInSMR", yn(s_.ExceptionsInSMR)},
        {"ooZeeZee", yn(s_.ZeeZee)},
        {"ooPinProj", s_.Radix},
        {"ooPinExt", s_.BinExt},
        {"ooPinClass", "kst" + s_.Radix},
        {"ooPinUnitName", s_.Radix + "_Pin"},
        {"ooPinDeepName", s_.DeepName},
        {"ooPinVersion", s_.Version},
        {"ooPinAuthor", s_.Author},
        {"ooPinCopyright", s_.Copyright},
    };
    for (const auto& [key, value] : table) t = StringReplaceAll(t, key, value);
    t = ReplaceStg(t, "ooPinDescription", s_.Description);
    t = StringReplaceAll(t, "ooPinMaxInstances", IntToStr(s_.MaxInstances));
    if (hostProj_.find("ooPinProj") != std::string::npos)
      hostProj_ = StringReplaceAll(hostProj_, "ooPinProj", s_.Radix);
    t = StringReplaceAll(t, "ooHarborApp", hostProj_);
    if (process) {
      proc_.Input.SetText(t);
      proc_.DDir.SetValue("ddModel", "0");
      std::string error;
      proc_.Execute(error);
      t = proc_.Output.Text();
    }
    return t;
  }

  std::string Rename_File(const std::string& name) { return Trim(ReplaceVars(name, true)); }

  void Process_File(const std::string& fileName, const std::string& folder) {
    const std::string target = Rename_File(fileName);
    std::string text;
    ASSERT_TRUE(ReadFileBytes(folder + fileName, text)) << folder + fileName;
    if (fileName == "ooPinProj.dv" || fileName == "ooHarborApp.dv")
      text = StringReplaceAll(text, "{$DEFINE ddModel}", "{$undef ddModel}");
    proc_.Input.SetText(text);
    proc_.DDir.SetValue("ddModel", "0");
    std::string error;
    ASSERT_TRUE(proc_.Execute(error)) << folder + fileName << ": " << error;
    for (const std::string& w : TvltModelProcessor::BalanceWarnings(text))
      ADD_FAILURE() << folder + fileName << ": " << w;
    TStringList lines(ReplaceVars(proc_.Output.Text(), false));
    ASSERT_TRUE(WriteFileAtomic(out_ + "/" + target, lines.Text())) << target;
    Written[target] = folder + fileName;
  }

  static bool InList(const std::string& s, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* e) { return s == e; });
  }

  void Process_Files(const std::string& folder) {
    std::vector<std::string> names = ListDirectory(folder, false, true);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string lower = LowerCase(name);
      const std::string ext = LowerCase(ExtractFileExt(name));
      if (lower == "oopinproj_pin.dfm") continue;
      const std::initializer_list<const char*> never = {".log", ".exe", ".oop", ".kst",
                                                        ".res", ".dcu", ".dsk"};
      bool include = !InList(lower, never) && !InList(ext, never) &&
                     !(name.find("ooHarborApp") != std::string::npos && !s_.CreateHost);
      bool process = include && InList(ext, {".dpr", ".pas", ".dfm", ".cfg", ".dof", ".rc",
                                             ".txt", ".inc", ".dv"});
      std::string target = out_ + "/" + Rename_File(name);
      TKstMethodResult hook = smrUnexpectedError;
      component_->DoModelFile(folder + name, target, process, include, hook);
      if (!include) {
        Dropped.push_back(name);
        continue;
      }
      if (process) {
        Process_File(name, folder);
      } else {
        ASSERT_TRUE(CopyFileEx(folder + name, target)) << name;
        Written[ExtractFileName(target)] = folder + name;
      }
    }
  }

  // The model plugin's form becomes the new plugin's form: the model's commands and model
  // component go, its event handlers and dropped components are set aside as text, the
  // rest is read into a plugin module, given the new values, written back, and the set-aside
  // lines return.
  void RewriteForm() {
    std::string text;
    ASSERT_TRUE(ReadFileBytes(modelDir_ + "ooPinProj_Pin.dfm", text));
    TStringList lines(text);
    ASSERT_GT(lines.Count(), 0);
    const auto p = lines[0].find("TooPinClass");
    ASSERT_NE(p, std::string::npos);
    lines[0].replace(p, 11, "TvltKst");
    const auto deleteFrom = [&](int i, const std::string& last) {
      while (i < lines.Count()) {
        const std::string gone = lines[i];
        lines.Delete(i);
        if (gone == last) break;
      }
    };
    for (int i = lines.Count() - 1; i >= 0; --i)
      if (i < lines.Count() && lines[i] == "  Commands = <") deleteFrom(i, "    end>");
    for (int i = lines.Count() - 1; i >= 0; --i)
      if (i < lines.Count() && lines[i].find(" object ") != std::string::npos &&
          lines[i].find(": TvltWizModel") != std::string::npos)
        deleteFrom(i, "  end");
    TStringList stored;
    for (int i = lines.Count() - 1; i >= 0; --i)
      if (Starts("  On", lines[i])) {
        stored.Add(lines[i]);
        lines.Delete(i);
      }
    for (int i = lines.Count() - 1; i >= 0; --i) {
      if (i >= lines.Count() || !Starts("  object ", lines[i])) continue;
      int at = stored.Count();
      while (i < lines.Count()) {
        const std::string moved = lines[i];
        stored.Insert(at++, moved);
        lines.Delete(i);
        if (moved == "  end") break;
      }
    }
    for (int i = lines.Count() - 1; i >= 0; --i)
      if (Starts("  DeepName = ", lines[i]) || Starts("  Version = ", lines[i])) lines.Delete(i);
    lines.Insert(2, "  Version = '" + StringReplaceAll(s_.Version, "'", "''") + "'");
    lines.Insert(2, "  DeepName = '" + StringReplaceAll(s_.DeepName, "'", "''") + "'");

    TvltKst plugin(nullptr);
    std::string error;
    ASSERT_TRUE(ReadComponentFromBytes(lines.Text(), plugin, TReadOptions{}, error))
        << modelName_ << ": " << error << "\n" << lines.Text();
    plugin.Author = s_.Author;
    plugin.Copyright = s_.Copyright;
    plugin.Description = s_.Description;
    plugin.ExtraInfo.Allocation = static_cast<TPluginAllocation>(s_.Allocation);
    plugin.ExtraInfo.StrPairs.SetText(s_.StrPairs);
    plugin.MaxInstances = static_cast<std::uint16_t>(s_.MaxInstances);
    plugin.ExpectedMessages.Clear();
    if (s_.IgnoreUnexpected)
      for (const std::string& m : s_.Messages) plugin.ExpectedMessages.Add(m);
    plugin.Commands.Clear();
    for (const Command& c : s_.Commands) {
      TCommand* item = plugin.Commands.Add();
      item->Caption = c.Caption;
      item->Hint = StringReplaceAll(c.Hint, "\r\n", "'#13#10'");
      item->Name = c.Name;
      item->CheckParamType = c.CheckPamType;
      item->CheckParamCount = c.CheckPamCount;
      item->AllowNullInAllParams = c.NullInAll;
      for (const Param& pa : c.Params) {
        TCommandParam* param = item->Params.Add();
        param->ParamName = pa.Name;
        param->ParamType = static_cast<TParamType>(pa.Receiver ? 5 : pa.Type);
      }
    }
    lines.SetText(ComponentToText(plugin));
    const std::string cls = "kst" + s_.Radix;
    const auto q = lines[0].find("object ooPinClass: TvltKst");
    ASSERT_NE(q, std::string::npos) << lines[0];
    lines[0].replace(q, 26, "object " + cls + ": T" + cls);
    if (!s_.Commands.empty()) {
      const int begin = lines.IndexOf("  Commands = <");
      int end = -1;
      for (int i = begin; begin >= 0 && i < lines.Count(); ++i)
        if (lines[i] == "    end>") {
          end = i;
          break;
        }
      if (begin >= 0 && end >= 0 && end < lines.Count() - 1) {
        int pos = end;
        for (int c = static_cast<int>(s_.Commands.size()) - 1; c >= 0; --c) {
          while (pos > 0 && lines[pos] != "    item") --pos;
          if (lines[pos] == "    item" && !s_.Commands[c].Event.empty())
            lines.Insert(pos + 1, "      OnCommand = " + s_.Commands[c].Event);
          if (pos > 0) --pos;
        }
      }
    }
    for (int i = 0; i < stored.Count(); ++i) lines.Insert(lines.Count() - 1, stored[i]);
    const std::string target = s_.Radix + "_Pin.dfm";
    ASSERT_TRUE(WriteFileAtomic(out_ + "/" + target, lines.Text()));
    Written[target] = modelDir_ + "ooPinProj_Pin.dfm";
  }

 public:
  std::map<std::string, std::string> Written;  // output file name -> its source
  std::vector<std::string> Dropped;            // model files left out (by rule or hook)

 private:
  std::string modelName_;
  const Settings& s_;
  std::string out_;
  std::string modelDir_;
  std::string hostProj_;
  TvltWizModel* component_ = nullptr;
  TvltModelProcessor proc_;
};

// ---- the checks --------------------------------------------------------------------------

// A placeholder word the generation should have replaced: "oo" and a capital or "_" at the
// start of a word ("" when there is none).
std::string LeftoverPlaceholder(const std::string& t) {
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i] != 'o' || t[i + 1] != 'o' || (i > 0 && word(t[i - 1]))) continue;
    if (!std::isupper(static_cast<unsigned char>(t[i + 2])) && t[i + 2] != '_') continue;
    std::size_t e = i + 2;
    while (e < t.size() && word(t[e])) ++e;
    return t.substr(i, e - i);
  }
  return {};
}

// Every source parses, every form converts, nothing of the model language is left.
void CheckOutput(const std::string& label, const Generation& g, const std::string& dir) {
  std::string sources;
  for (const auto& [name, source] : g.Written) {
    const std::string path = dir + "/" + name;
    const std::string ext = LowerCase(ExtractFileExt(name));
    const std::string bytes = Slurp(path);
    if (ext == ".ico") continue;
    for (const char* construct : {"{#", "{REMOVE_ME}", "{$IFDEF dd", "{$IFNDEF dd", "{$ifdef dd",
                                  "{$DEFINE dd", "ddTrue", "ddFalse"})
      EXPECT_EQ(bytes.find(construct), std::string::npos)
          << label << ": " << name << " still holds " << construct << " (from " << source << ")";
    const std::string word = LeftoverPlaceholder(bytes);
    if (!word.empty())
      ADD_FAILURE() << label << ": " << name << " still holds the placeholder '" << word << "'";
    EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << label << ": " << name << " starts with a byte order mark";
    if (ext == ".pas" || ext == ".dpr") sources += " " + ShellQuote(path);
    if (ext == ".dfm") {
      std::string binary, error;
      EXPECT_TRUE(ObjectTextToBinary(bytes, binary, error))
          << label << ": " << name << " does not convert to binary: " << error << "\n" << bytes;
    }
  }
  const std::string checker = KST_PASSCHECK;
  if (checker.empty() || !FileExists(checker)) {
    std::printf("[ note ] %s: Free Pascal's parser is not available; sources not parsed\n",
                label.c_str());
    return;
  }
  ASSERT_FALSE(sources.empty()) << label;
  const auto run = RunCommand(ShellQuote(checker) + sources + " 2>&1");
  EXPECT_EQ(run.status, 0) << label << ":\n" << run.out;
}

Command Cmd(std::string name, std::vector<Param> params = {}) {
  Command c;
  c.Name = name;
  c.Event = name;
  c.Caption = name + " caption";
  c.Hint = "Hint of " + name + "\r\nover two lines";
  c.Params = std::move(params);
  return c;
}

Settings AllOn() {
  Settings s;
  s.MaxInstances = 1;
  s.Allocation = 2;
  s.StrPairs = "App.Group=Tests\r\nHooker=No";
  s.DualMode = s.SafeBlocks = s.ExceptionsInSMR = s.ZeeZee = true;
  s.IgnoreUnexpected = true;
  s.Messages = {"$D001", "$D002", "$D00A"};
  Command builtIn = Cmd("Describe");
  builtIn.Event = builtIn.PredefinedEvent = "cmdDescribe_OnCommand";
  s.Commands = {builtIn,
                Cmd("OpenFile", {{"FileName", 4, false}, {"ReadOnly", 1, false}}),
                Cmd("Count", {{"Text", 11, false}, {"Total", 0, true}, {"Letter", 2, true},
                              {"Amount", 12, false}, {"Big", 16, false}}),
                Cmd("Reset")};
  s.Classes = {{"captions", "StringTable"}, {"relay1", "CommandRelay"}, {"store1", "ObjectStore"}};
  s.CreateHost = true;
  s.HostProj = "ooPinProjHost";
  s.CustomDirs.SetText("IniSettings=1\r\nSettingsSection=It's\r\nTraceCalls=1\r\nTraceLogKind=4");
  return s;
}

struct Case {
  const char* Name;
  const char* Model;
  Settings (*Make)();
};

const Case kCases[] = {
    {"AllOn", "Basic", AllOn},
    {"AllOff", "Basic",
     [] {
       Settings s;
       s.CustomDirs.SetText("IniSettings=0\r\nTraceCalls=0");
       return s;
     }},
    {"NoCommands", "Basic",
     [] {
       Settings s = AllOn();
       s.Commands.clear();
       s.DualMode = false;
       s.MaxInstances = 0;
       return s;
     }},
    {"CommandsWithoutParameters", "Basic",
     [] {
       Settings s;
       s.Commands = {Cmd("Start"), Cmd("Stop")};
       s.SafeBlocks = s.ZeeZee = true;
       return s;
     }},
    {"HostWithoutExtras", "Basic",
     [] {
       Settings s;
       s.CreateHost = true;
       s.HostProj = "TestHost";
       s.Messages = {"100"};
       return s;
     }},
    {"MinimalPlain", "Minimal", [] { return Settings{}; }},
    {"MinimalAsked", "Minimal", AllOn},
};

// Cases are named in test listings by their name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class ModelCombination : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ModelCombination, GeneratesAProjectThatParsesAndWhoseFormsConvert) {
  const Case& c = GetParam();
  TempDir out;
  const Settings s = c.Make();
  Generation g(c.Model, s, out.str());
  g.Run();
  if (HasFailure()) return;
  CheckOutput(c.Name, g, out.str());
  // A model author can keep what each case generated, to read it.
  if (const char* keep = std::getenv("KST_CONTENT_KEEP")) {
    const std::filesystem::path to = std::filesystem::path(keep) / c.Name;
    std::filesystem::create_directories(to);
    std::filesystem::copy(out.path, to, std::filesystem::copy_options::overwrite_existing |
                                             std::filesystem::copy_options::recursive);
  }

  // Which files the run wrote follows the answers.
  const auto wrote = [&](const std::string& n) { return g.Written.count(n) > 0; };
  EXPECT_TRUE(wrote("MyPlugin.dpr"));
  EXPECT_TRUE(wrote("MyPlugin_Pin.pas"));
  EXPECT_TRUE(wrote("MyPlugin_Pin.dfm"));
  EXPECT_TRUE(wrote("MakeRes.bat"));
  EXPECT_TRUE(wrote("ReadMe.txt"));
  EXPECT_FALSE(wrote("ooPinProj.ooP"));
  if (std::string(c.Model) == "Basic") {
    EXPECT_TRUE(wrote("MyPlugin.dv"));
    EXPECT_TRUE(wrote("MyPlugin.ico"));
    EXPECT_NE(std::find(g.Dropped.begin(), g.Dropped.end(), "ModelNotes.txt"), g.Dropped.end());
    const std::string host = s.HostProj == "ooPinProjHost" ? "MyPluginHost" : s.HostProj;
    EXPECT_EQ(wrote(host + ".dpr"), s.CreateHost);
    EXPECT_EQ(wrote(host + "_frmMain.pas"), s.CreateHost);
    EXPECT_EQ(wrote(host + "_frmMain.dfm"), s.CreateHost);
    for (const CustomClass& cc : s.Classes) EXPECT_TRUE(wrote("MyPlugin_" + cc.ObjName + ".pas"));
  }
}

INSTANTIATE_TEST_SUITE_P(Bundled, ModelCombination, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// ---- the compiled models, as the catalog reads and loads them --------------------------------

namespace {

struct ModelExpectation {
  const char* Name;
  bool AllFlags;  // every support flag on (else every one off)
  bool DirsPage;
  const char* DeepName;
  int Commands;
};

const ModelExpectation kModelExpectations[] = {
    {"Basic", true, true, "Basic Model Plugin", 1},
    {"Minimal", false, false, "Minimal Model Plugin", 0},
};

}  // namespace

TEST(BundledModels, CompiledPluginsHoldWhatTheirFormsSayAndLoad) {
  for (const ModelExpectation& e : kModelExpectations) {
    SCOPED_TRACE(e.Name);
    const std::string dir = kModels + e.Name + "/";
    for (const char* f : {"ooPinProj.ooP", "ooPinProj.dpr", "ooPinProj_Pin.pas", "ooPinProj_Pin.dfm"})
      EXPECT_TRUE(FileExists(dir + f)) << f;

    // Read without loading: a plugin whose TooPinClass form holds the model component and
    // whose module values are those of the model's form file.
    TvltCustomFileInfo info;
    info.Options = {io_AsPlugin};
    info.FileName = dir + "ooPinProj.ooP";
    const TKstMethodResult r = info.Analyse();
    ASSERT_TRUE(r.Success) << r.Message;
    EXPECT_TRUE(info.IsPlugin);
    const TvltBorDfm* form = info.AsBorFile.FindClass("TooPinClass");
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->Text.find(": TvltWizModel"), std::string::npos);
    EXPECT_EQ(info.PluginInfo.DeepName, e.DeepName);
    EXPECT_EQ(static_cast<int>(info.PluginInfo.Commands.size()), e.Commands);

    // Loaded: the model component with its flags, page and hook.
    LoadedModel& m = Model(e.Name);
    ASSERT_NE(m.Component, nullptr);
    const TvltPageSupport& ps = m.Component->PageSupport;
    for (bool flag : {ps.SupportsDualMode, ps.SupportsMessages, ps.SupportsCommands,
                      ps.SupportsCustomClasses, ps.SupportsMultiInstance, ps.SupportsSafeBlocks})
      EXPECT_EQ(flag, e.AllFlags);
    EXPECT_EQ(m.Component->CustomDirsPage != nullptr, e.DirsPage);
  }
}

TEST(BundledModels, BasicDirectivesPageRoundTripsItsTemplateAndFeedsGeneration) {
  TfrmCustomDirectivesBase* page = Model("Basic").Component->CustomDirsPage;
  ASSERT_NE(page, nullptr);
  TKstMethodResult r = smrUnexpectedError;
  page->ApplyModel(r);
  ASSERT_TRUE(r.Success);
  TStringList defaults;
  page->GetDirectives(defaults, r);
  EXPECT_EQ(defaults.Text(),
            "dd_IniSettings=1\r\ndd_TraceCalls=0\r\ndv_TraceCalls=0\r\n"
            "oo_SettingsSection=Options\r\noo_TraceLogKind=7\r\n");

  // What MakeTemplate writes, ApplyTemplate restores; a blank section name falls back to
  // the default and quotes are doubled for the Pascal string it lands in.
  TStringList section("IniSettings=0\r\nSettingsSection=Tom's\r\nTraceCalls=1\r\nTraceLogKind=4");
  page->ApplyTemplate(section, r);
  TStringList written;
  page->MakeTemplate(written, r);
  EXPECT_EQ(written.Text(), section.Text());
  TStringList dirs;
  page->GetDirectives(dirs, r);
  EXPECT_EQ(dirs.Values("dd_IniSettings"), "0");
  EXPECT_EQ(dirs.Values("dv_TraceCalls"), "1");
  EXPECT_EQ(dirs.Values("oo_SettingsSection"), "Tom''s");
  EXPECT_EQ(dirs.Values("oo_TraceLogKind"), "4");
  page->ApplyTemplate(TStringList("SettingsSection=  "), r);
  TStringList blank;
  page->GetDirectives(blank, r);
  EXPECT_EQ(blank.Values("oo_SettingsSection"), "Options");

  // The page as the wizard shows it.
  page->ApplyTemplate(section, r);
  page->resize(460, 220);
  const std::string shots = std::string(KST_BINARY_DIR) + "/screenshots";
  ForceDirectories(shots);
  EXPECT_TRUE(page->grab().toImage().save(QString::fromStdString(shots + "/basic_model_directives.png")));
}

TEST(BundledModels, BasicHookKeepsModelNotesOut) {
  TvltWizModel* model = Model("Basic").Component;
  const struct {
    const char* File;
    bool Included;
  } cases[] = {{"ModelNotes.txt", false}, {"modelnotes.TXT", false}, {"ReadMe.txt", true},
               {"ooPinProj.ico", true}};
  for (const auto& c : cases) {
    std::string target = "/out/" + std::string(c.File);
    bool process = true, include = true;
    TKstMethodResult r = smrUnexpectedError;
    EXPECT_TRUE(model->DoModelFile(kModels + "Basic/" + c.File, target, process, include, r));
    EXPECT_TRUE(r.Success) << r.Message;
    EXPECT_EQ(include, c.Included) << c.File;
    EXPECT_EQ(target, "/out/" + std::string(c.File));
  }
}

// ---- the templates ---------------------------------------------------------------------------

namespace {

std::vector<std::string> Unpack(const std::string& packed) {
  std::vector<std::string> out;
  if (packed.empty()) return out;
  TStringList l(StringReplaceAll(packed, "|", "\r\n"));
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

// The answers of a template, as the pages take them (a step the model does not support
// keeps nothing of its section).
Settings FromTemplate(const TIniFile& ini, const TvltPageSupport& ps) {
  Settings s;
  s.Radix = ini.ReadString("Declaration", "Radix", "");
  s.BinExt = ini.ReadString("Declaration", "BinExt", "");
  s.Author = ini.ReadString("Authoring", "Author", "");
  s.Copyright = ini.ReadString("Authoring", "Copyright", "");
  s.Version = ini.ReadString("Authoring", "Version", "");
  s.DeepName = ini.ReadString("Authoring", "DeepName", "");
  s.Description = StringReplaceAll(ini.ReadString("Authoring", "Description", ""), "|", "\r\n");
  s.Allocation = ini.ReadInteger("Behavior", "ExtraInfo.Allocation", 0);
  s.MaxInstances = ps.SupportsMultiInstance ? ini.ReadInteger("Behavior", "MaxInstances", 0) : 1;
  s.StrPairs = StringReplaceAll(ini.ReadString("Behavior", "ExtraInfo.StrPairs", ""), "|", "\r\n");
  if (ps.SupportsMessages) {
    s.Messages = Unpack(ini.ReadString("Messages", "List", ""));
    s.IgnoreUnexpected = ini.ReadString("Messages", "Ignore", "") == "1";
  }
  if (ps.SupportsCommands) {
    const std::vector<std::string> names = Unpack(ini.ReadString("Commands", "Names", ""));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string k = "Cmds." + IntToStr(static_cast<int>(i)) + ".";
      Command c;
      c.Name = names[i];
      c.Event = ini.ReadString("Commands", k + "Event", "");
      c.Caption = ini.ReadString("Commands", k + "Caption", "");
      c.Hint = ini.ReadString("Commands", k + "Hint", "");
      c.NullInAll = ini.ReadString("Commands", k + "NullInAll", "") == "1";
      c.CheckPamType = ini.ReadString("Commands", k + "CheckPamType", "") == "1";
      c.CheckPamCount = ini.ReadString("Commands", k + "CheckPamCount", "") == "1";
      const std::vector<std::string> pams = Unpack(ini.ReadString("Commands", k + "Pams.Names", ""));
      for (std::size_t j = 0; j < pams.size(); ++j) {
        const std::string pk = k + "Pams." + IntToStr(static_cast<int>(j)) + ".";
        c.Params.push_back({pams[j], ini.ReadInteger("Commands", pk + "PamType", 0),
                            ini.ReadString("Commands", pk + "PamIsReceiver", "") == "1"});
      }
      s.Commands.push_back(c);
    }
  }
  if (ps.SupportsCustomClasses) {
    const std::vector<std::string> names = Unpack(ini.ReadString("Custom Classes", "Names", ""));
    for (std::size_t i = 0; i < names.size(); ++i)
      s.Classes.push_back({names[i], ini.ReadString("Custom Classes",
                                                    "CCls." + IntToStr(static_cast<int>(i)) + ".SysClassName", "")});
  }
  s.DualMode = ps.SupportsDualMode && ini.ReadString("General Directives", "DualMode", "") == "1";
  s.SafeBlocks = ps.SupportsSafeBlocks && ini.ReadString("General Directives", "SafeBlocks", "") == "1";
  s.ExceptionsInSMR =
      ps.SupportsSafeBlocks && ini.ReadString("General Directives", "ExceptionsInSMR", "") == "1";
  s.ZeeZee = ps.SupportsSafeBlocks && ini.ReadString("General Directives", "ZeeZee", "") == "1";
  ini.ReadSectionValues("Custom Directives", s.CustomDirs);
  s.CreateHost = ini.ReadString("Output", "CreateHost", "") == "1";
  s.HostProj = ini.ReadString("Output", "HostProj", "");
  return s;
}

}  // namespace

TEST(BundledTemplates, EveryTemplateIsCompleteAndGeneratesAValidProject) {
  const std::vector<std::string> folders = ListDirectory(kTemplates, true, false);
  int nested = 0;
  std::set<std::string> models, groups;
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    if (folder.empty() || folder[0] == '.' || folder.find('~') == std::string::npos) continue;
    TStringList parts(StringReplaceAll(folder, "~", "\r\n"));
    const std::string name = Trim(parts[parts.Count() - 1]);
    if (parts.Count() > 2) ++nested;
    groups.insert(Trim(parts[0]));

    // The layout the catalog writes: [Template] first, then every step in step order.
    const std::string text = Slurp(kTemplates + folder + "/Template.ini");
    EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF") == 0, false);
    TStringList lines(text);
    std::vector<std::string> sections;
    for (int i = 0; i < lines.Count(); ++i)
      if (!lines[i].empty() && lines[i][0] == '[') sections.push_back(lines[i]);
    EXPECT_EQ(sections, (std::vector<std::string>{
                            "[Template]", "[Declaration]", "[Authoring]", "[Behavior]",
                            "[Messages]", "[Commands]", "[Custom Classes]",
                            "[General Directives]", "[Custom Directives]", "[Output]",
                            "[Generation]"}));
    EXPECT_NE(text.find("\r\n"), std::string::npos);

    const TIniFile ini = TIniFile::FromText(text);
    EXPECT_EQ(ini.ReadString("Template", "Name", ""), name);
    const std::string model = ini.ReadString("Template", "Model", "");
    models.insert(model);
    ASSERT_TRUE(DirectoryExists(kModels + model)) << model;
    LoadedModel& m = Model(model);
    ASSERT_NE(m.Component, nullptr);
    const std::string output = StringReplaceAll(ini.ReadString("Output", "Folder", ""),
                                                "%RootPath%", kRoot);
    EXPECT_TRUE(DirectoryExists(output)) << output;

    const Settings s = FromTemplate(ini, m.Component->PageSupport);
    for (const CustomClass& c : s.Classes)
      EXPECT_TRUE(FileExists(kClasses + c.SysClass + "/INFO/[Class].ini")) << c.SysClass;
    TempDir out;
    Generation g(model, s, out.str());
    g.Run();
    if (HasFailure()) continue;
    CheckOutput(folder, g, out.str());
  }
  EXPECT_GE(nested, 1);
  EXPECT_EQ(models, (std::set<std::string>{"Basic", "Minimal"}));
  EXPECT_GE(groups.size(), 2u);
}

// A model stays a valid Object Pascal project itself: its model-language constructs are
// comments and directives to the compiler, and its own .dv switches its features on.
TEST(BundledModels, ModelAndClassSourcesParseAsTheyAre) {
  const std::string checker = KST_PASSCHECK;
  if (checker.empty() || !FileExists(checker)) GTEST_SKIP() << "Free Pascal's parser is not available";
  std::string files;
  for (const std::string& dir : {kModels + "Basic/", kModels + "Minimal/", kClasses + "StringTable/",
                                 kClasses + "ObjectStore/", kClasses + "CommandRelay/"})
    for (const std::string& name : ListDirectory(dir, false, true)) {
      const std::string ext = LowerCase(ExtractFileExt(name));
      if (ext == ".pas" || ext == ".dpr") files += " " + ShellQuote(dir + name);
    }
  ASSERT_FALSE(files.empty());
  const auto run = RunCommand(ShellQuote(checker) + files + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
}

// Model, template and class files are read by user-facing code as Delphi-side files: CR LF
// line ends, no byte order mark.
TEST(BundledFiles, WizardFilesAreCrLfWithoutByteOrderMark) {
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + "/Wizard")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string ext = LowerCase(ExtractFileExt(path));
    if (ext == ".ico" || ext == ".oop") continue;
    const std::string bytes = Slurp(path);
    ++checked;
    EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << path;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
        ADD_FAILURE() << path << ": a line ends in LF alone at byte " << i;
        break;
      }
    EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) << path;
  }
  EXPECT_GT(checked, 0);
}
