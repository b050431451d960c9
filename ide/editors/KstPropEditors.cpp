/*
 * Property editors for particular string properties. They cover folder and log-file names from the
 * vFoldersIEV and vAppIEV tables, a startup command from the owning plugin's parameterless
 * commands, and a language code or name kept paired with its counterpart in a locale group. String
 * lists are edited in a TStgEditorForm dialog. Each editor reads the first selected component and
 * writes all of them through the base setters, which raise Modified.
 */
#include "KstPropEditors.h"

#include "KstManager.h"
#include "KstModule.h"
#include "KstStgEditor.h"
#include "KstStrings.h"
#include "KstVars.h"

namespace kst::ide {

// ---- folders and log files -------------------------------------------------------------------

TPropertyAttributes TPropEditorIEVFolder::GetAttributes() { return {paValueList, paRevertable}; }

namespace {
// The table entry the text equals ignoring case, or the text itself.
template <std::size_t N>
std::string Respelled(const std::array<const char*, N>& table, const std::string& text) {
  // Returns the table's own spelling for text matching an entry in any case. Text matching no
  // entry passes through unchanged, so the value list suggests values but does not limit them.
  for (const char* entry : table)
    if (SameText(entry, text)) return entry;
  return text;
}

template <std::size_t N>
bool InTable(const std::array<const char*, N>& table, const std::string& text) {
  for (const char* entry : table)
    if (SameText(entry, text)) return true;
  return false;
}
}  // namespace

std::string TPropEditorIEVFolder::GetValue() { return Respelled(vFoldersIEV, GetStrValue()); }

void TPropEditorIEVFolder::GetValues(const TGetStrProc& Proc) {
  for (const char* entry : vFoldersIEV) Proc(entry);
}

void TPropEditorIEVFolder::SetValue(const std::string& Value) {
  SetStrValue(Respelled(vFoldersIEV, Value));
}

TPropertyAttributes TPropEditorIEVApp::GetAttributes() { return {paValueList, paRevertable}; }

std::string TPropEditorIEVApp::GetValue() {
  const std::string v = GetStrValue();
  // A stored value equal to a table entry E is shown as "E.log"; other values show as stored.
  return InTable(vAppIEV, v) ? Respelled(vAppIEV, v) + ".log" : v;
}

void TPropEditorIEVApp::GetValues(const TGetStrProc& Proc) {
  for (const char* entry : vAppIEV) Proc(std::string(entry) + ".log");
}

void TPropEditorIEVApp::SetValue(const std::string& Value) {
  // Typing a bare entry E stores "E.log". Choosing "E.log" from the list matches no entry, so it
  // is stored as typed.
  SetStrValue(InTable(vAppIEV, Value) ? Respelled(vAppIEV, Value) + ".log" : Value);
}

// ---- startup command ---------------------------------------------------------------------------

TvltKst* TPropEditorCommandList::OwnerPlugin() {
  // The plugin is cached after the first successful look-up through a TExtraInfo first component;
  // a null result is tried again on later calls.
  if (!plugin_ && PropCount() > 0)
    if (auto* info = As<TExtraInfo>(GetComponent(0))) plugin_ = info->Plugin();
  return plugin_;
}

TPropertyAttributes TPropEditorCommandList::GetAttributes() {
  // Called for its side effect, so the plugin is cached before the list is asked for.
  OwnerPlugin();
  return {paValueList, paRevertable};
}

std::string TPropEditorCommandList::Match(const std::string& text) {
  // Gives the command's own spelling, or empty text when there is no plugin or no parameterless
  // command of that name. A stored name matching nothing is therefore shown as empty.
  if (TvltKst* plugin = OwnerPlugin())
    for (TCommand* c : plugin->Commands)
      if (c->ParamCount() == 0 && SameText(c->Name, text)) return c->Name;
  return {};
}

std::string TPropEditorCommandList::GetValue() { return Match(GetStrValue()); }

void TPropEditorCommandList::GetValues(const TGetStrProc& Proc) {
  if (TvltKst* plugin = OwnerPlugin())
    for (TCommand* c : plugin->Commands)
      if (c->ParamCount() == 0) Proc(c->Name);
}

void TPropEditorCommandList::SetValue(const std::string& Value) {
  // Empty text clears the command; any other text that matches no command is refused.
  if (Value.empty()) {
    SetStrValue("");
    return;
  }
  const std::string name = Match(Value);
  if (name.empty())
    throw EPropertyError("\"" + Value + "\" is not a command without parameters of this plugin.");
  SetStrValue(name);
}

// ---- languages ---------------------------------------------------------------------------------

TPropertyAttributes TPropEditorLanguage::GetAttributes() { return {paValueList, paRevertable}; }

namespace {
// code picks LanguageCodes, otherwise LanguageNames; the result is null when the component is not
// a TKestrelLocaleGroup.
const TStringList* ListOf(TPersistent* p, bool code) {
  auto* g = As<TKestrelLocaleGroup>(p);
  if (!g) return nullptr;
  return code ? &g->LanguageCodes : &g->LanguageNames;
}
}  // namespace

std::string TPropEditorLanguage::GetValue() {
  const std::string v = GetStrValue();
  if (const TStringList* list = PropCount() ? ListOf(GetComponent(0), code_) : nullptr)
    for (const auto& item : *list)
      if (SameText(item.s, v)) return item.s;
  return v;
}

void TPropEditorLanguage::GetValues(const TGetStrProc& Proc) {
  if (const TStringList* list = PropCount() ? ListOf(GetComponent(0), code_) : nullptr)
    for (const auto& item : *list) Proc(item.s);
}

void TPropEditorLanguage::SetValue(const std::string& Value) {
  const TStringList* own = PropCount() ? ListOf(GetComponent(0), code_) : nullptr;
  const TStringList* other = PropCount() ? ListOf(GetComponent(0), !code_) : nullptr;
  // The two lists are treated as parallel. A value found at index i in its own list sets the entry
  // at i of the other list on every selected group, so choosing a code also sets its name, and the
  // reverse.
  if (own)
    for (int i = 0; i < own->Count(); ++i)
      if (SameText((*own)[i], Value)) {
        SetStrValue((*own)[i]);
        if (other && i < other->Count()) {
          const std::string match = (*other)[i];
          for (int c = 0; c < PropCount(); ++c) {
            auto* g = As<TKestrelLocaleGroup>(GetComponent(c));
            if (!g) continue;
            if (code_)
              g->SetLanguageName(match);
            else
              g->SetLanguageCode(match);
          }
          // A second Modified follows the counterpart change, after the one raised by SetStrValue.
          Modified();
        }
        return;
      }
  // Text in neither list is stored as typed, and the counterpart is left alone.
  SetStrValue(Value);
}

// ---- string lists ------------------------------------------------------------------------------

std::string StringsPreview(const TStringList& list) {
  if (list.Empty()) return "(TStrings)";
  // Shows up to 20 characters of the first line followed by "...", even for a short line: "Hi"
  // gives "Hi...".
  return list[0].substr(0, 20) + "...";
}

TPropertyAttributes TPropEditorStrings::GetAttributes() { return {paDialog, paMultiSelect}; }

std::string TPropEditorStrings::GetValue() {
  TStringList* list = PropCount() ? GetStringsValue() : nullptr;
  return list ? StringsPreview(*list) : std::string("(TStrings)");
}

void TPropEditorStrings::Edit() {
  TStringList* list = PropCount() ? GetStringsValue() : nullptr;
  if (!list) return;
  TStgEditorForm form;
  form.setWindowTitle(QString::fromUtf8(" Editing ") + QString::fromStdString(GetName()) + ":TStrings");
  form.SetLines(*list);
  // A memo's own alignment carries over to the editor, so that its text looks the same.
  TPersistent* first = GetComponent(0);
  if (first) {
    // Walks the first component's class chain for a memo class; the alignment then comes from that
    // component's own Alignment ordinal property.
    for (const TClassInfo* c = &first->ClassInfo(); c; c = c->Parent)
      if (SameText(c->ClassName, "TCustomMemo") || SameText(c->ClassName, "TMemo")) {
        if (const TPropInfo* a = first->ClassInfo().FindProp("Alignment"); a && a->GetOrd)
          form.SetAlignment(static_cast<TStgAlignment>(a->GetOrd(*first)));
        break;
      }
  }
  // Only OK (or Ctrl+Enter) keeps the edited text: Cancel, File > Cancel and closing the
  // window leave the list as it was.
  if (form.Execute() != TStgEditorForm::mrOk) return;
  TStringList lines;
  form.GetLines(lines);
  // The edited lines are assigned to each selected component's list, skipping null lists, followed
  // by a single Modified.
  for (int i = 0; i < PropCount(); ++i)
    if (TStringList* target = GetStringsValueAt(i)) target->Assign(lines);
  Modified();
}

}  // namespace kst::ide
