// Object Inspector editors for the engine's values: path-variable lists for folders and
// log files, the parameterless commands of a plugin for its startup command, the language
// tables of a manager's locale, and a text editor for every string list.
#pragma once

#include <string>

#include "KstPropEdit.h"

namespace kst {
class TvltKst;
}

namespace kst::ide {

// A folder: the engine's folder variables as the value list; a typed variable is stored
// in the table's own spelling, any other text as typed.
class TPropEditorIEVFolder : public TStringProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// A log file: each application variable + ".log" as the value list; a bare variable is
// stored with ".log" appended.
class TPropEditorIEVApp : public TStringProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// A plugin's startup command: one of its commands that take no parameters, or nothing.
class TPropEditorCommandList : public TStringProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  // Empty clears; a parameterless command's name (any case) stores its spelling; any
  // other text is refused and the property keeps its value.
  void SetValue(const std::string& Value) override;

 private:
  TvltKst* OwnerPlugin();
  std::string Match(const std::string& text);
  TvltKst* plugin_ = nullptr;
};

// A language code or name of a locale group: the group's list as the value list; choosing
// an entry also sets the matching entry of the other list.
class TPropEditorLanguage : public TStringProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;

 protected:
  explicit TPropEditorLanguage(bool code) : code_(code) {}

 private:
  bool code_;
};

class TPropEditorLanguageCode : public TPropEditorLanguage {
 public:
  TPropEditorLanguageCode() : TPropEditorLanguage(true) {}
};

class TPropEditorLanguageName : public TPropEditorLanguage {
 public:
  TPropEditorLanguageName() : TPropEditorLanguage(false) {}
};

// Any string list: a short preview as its value, the strings editor as its dialog.
class TPropEditorStrings : public TClassProperty {
 public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void Edit() override;
};

// "(TStrings)" for an empty list, else the first 20 characters of the first line + "...".
std::string StringsPreview(const TStringList& list);

}  // namespace kst::ide
