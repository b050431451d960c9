/*
 * Gives the engine's components their design-time property editors. The About editor shows fixed
 * text, ignores writes and sends its dialog button to the package's expert.
 * Register_Property_Editors binds it and the shared editors to classes by property type, class and
 * name.
 */
#include "vltKSTdu_PropEditors.h"

#include "KstIdeRegistry.h"
#include "KstLog.h"
#include "KstManager.h"
#include "KstModule.h"
#include "KstPropEditors.h"
#include "vltKSTdu_Expert.h"

namespace kst::ide {

TPropertyAttributes TPropEditorAboutKst::GetAttributes() { return {paDialog, paMultiSelect, paRevertable}; }

std::string TPropEditorAboutKst::GetValue() { return Text; }

// Edits are dropped, so the inspector never changes the stored value.
void TPropEditorAboutKst::SetValue(const std::string&) {}

void TPropEditorAboutKst::Edit() {
  try {
    // With no expert nothing happens; the box is shown modal, and ShowAboutBox(false) unloads it
    // once it is closed.
    if (TExpertObject* expert = Expert()) expert->ShowAboutBox(false);
  } catch (...) {
    // The about box is a courtesy: whatever keeps it from showing, the Object Inspector goes on.
  }
}

bool TPropEditorAboutKst::AllEqual() {
  // Every selected value is compared with the first: "a", "a", "b" fails at the third, and fewer
  // than two counts as equal.
  if (PropCount() < 2) return true;
  for (int i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != GetStrValueAt(0)) return false;
  return true;
}

void Register_Property_Editors() {
  const TClassInfo* kst = &TvltKst::StaticClassInfo();
  const TClassInfo* man = &TvltKstMan::StaticClassInfo();
  RegisterPropertyEditor("string", kst, "About", "TPropEditorAboutKst", EditorOf<TPropEditorAboutKst>());
  RegisterPropertyEditor("string", man, "About", "TPropEditorAboutKst", EditorOf<TPropEditorAboutKst>());
  RegisterPropertyEditor("string", man, "PluginFolder", "TPropEditorIEVFolder", EditorOf<TPropEditorIEVFolder>());
  RegisterPropertyEditor("string", man, "ServiceFolder", "TPropEditorIEVFolder", EditorOf<TPropEditorIEVFolder>());
  RegisterPropertyEditor("string", &TLog::StaticClassInfo(), "DumpFile", "TPropEditorIEVApp",
                         EditorOf<TPropEditorIEVApp>());
  RegisterPropertyEditor("string", &TExtraInfo::StaticClassInfo(), "StartupCommand", "TPropEditorCommandList",
                         EditorOf<TPropEditorCommandList>());
  RegisterPropertyEditor("string", &TKestrelLocaleGroup::StaticClassInfo(), "LanguageCode",
                         "TPropEditorLanguageCode", EditorOf<TPropEditorLanguageCode>());
  RegisterPropertyEditor("string", &TKestrelLocaleGroup::StaticClassInfo(), "LanguageName",
                         "TPropEditorLanguageName", EditorOf<TPropEditorLanguageName>());
  RegisterPropertyEditor("TStrings", nullptr, "", "TPropEditorStrings", EditorOf<TPropEditorStrings>());
  // Hidden in the Object Inspector.
  RegisterPropertyEditor("Integer", kst, "Tag", "", nullptr);
  RegisterPropertyEditor("Integer", man, "Tag", "", nullptr);
}

}  // namespace kst::ide
