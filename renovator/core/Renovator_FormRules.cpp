// The upgrade rules of forms (.dfm), one per change kind, and their table.
#include <string_view>
#include <vector>

#include "KstStrings.h"
#include "Renovator_RuleText.h"

namespace kst {

using namespace ruletext;

namespace {

// Deletes line i and every line after it that continues its value: lines that are empty
// or indented deeper than indent, the line's own (and, when `alsoContaining` is given,
// lines containing it).
void DeletePropertyBlock(TTextLines& lines, int i, std::size_t indent, std::string_view alsoContaining) {
  lines.Delete(i);
  while (i < lines.Count()) {
    const std::string& t = lines[i];
    const bool continues = Trim(t).empty() || LeadingSpaces(t) > indent ||
                           (!alsoContaining.empty() && Contains(t, alsoContaining));
    if (!continues) break;
    lines.Delete(i);
  }
}

// ---- the About property names the new engine -----------------------------------------------

const std::string kAbout = "About = 'Veltrano Kestrel v";
const std::string kNewAbout = "About = 'Veltrano Kestrel v2.2.00'";

bool AboutApplies(const TRuleLine& line) {
  const auto p = line.text.find(kAbout);
  return p != std::string::npos && line.text.compare(p, kNewAbout.size(), kNewAbout) != 0;
}

TRewritten AboutRewrite(TRuleLine& line) {
  line.text = std::string(line.text.find(kAbout), ' ') + kNewAbout;
  return TRewritten::Line;
}

// ---- the error messages property goes, with its lines --------------------------------------

bool ErrorMessagesApplies(const TRuleLine& line) { return Contains(line.text, "ErrorMessages.Strings = ("); }

TRewritten ErrorMessagesRewrite(TRuleLine& line) {
  DeletePropertyBlock(line.lines, line.i, LeadingSpaces(line.original), {});
  return TRewritten::LineGone;
}

// ---- the mixed compile types property goes -------------------------------------------------

bool AllowMixedApplies(const TRuleLine& line) { return Contains(line.text, "AllowMixedCompileTypes"); }

TRewritten AllowMixedRewrite(TRuleLine& line) {
  line.lines.Delete(line.i);
  return TRewritten::LineGone;
}

// ---- the locale's language property goes, with its lines -----------------------------------

bool KestrelLocaleApplies(const TRuleLine& line) { return Contains(line.text, "KestrelLocale.Language"); }

TRewritten KestrelLocaleRewrite(TRuleLine& line) {
  DeletePropertyBlock(line.lines, line.i, LeadingSpaces(line.original), "KestrelLocale.Language");
  return TRewritten::LineGone;
}

// ---- a manager dropped on a form is inline -------------------------------------------------

bool ManagerInlineApplies(const TRuleLine& line) {
  return Contains(line.text, ": TvltKstMan") && Contains(line.text, "object ");
}

TRewritten ManagerInlineRewrite(TRuleLine& line) {
  line.text.replace(line.text.find("object "), 7, "inline ");
  return TRewritten::Line;
}

// ---- OldCreateOrder of the engine's objects is False ---------------------------------------

// The lines that hold the properties of the object declared on line decl: those after it
// up to its first nested object or its own "end". Items of a collection ("item" ... "end"
// or "end>") belong to their property and are passed over.
std::vector<int> OwnPropertyLines(const TTextLines& lines, int decl) {
  std::vector<int> own;
  int items = 0;
  for (int j = decl + 1; j < lines.Count(); ++j) {
    const std::string t = Trim(lines[j]);
    if (items == 0 && (t == "end" || StartsWith(t, "object ") || StartsWith(t, "inline ") || StartsWith(t, "inherited ")))
      break;
    if (t == "item") ++items;
    else if (items > 0 && (t == "end" || t == "end>")) --items;
    own.push_back(j);
  }
  return own;
}

// Whether the line declares a plugin module or a manager.
bool DeclaresEngineObject(const TRuleLine& line) {
  const std::string& s = line.text;
  const bool declares = (Contains(s, ": Tkst") && Contains(s, " kst")) || Contains(s, ": TvltKstMan");
  return declares && (Contains(s, "object ") || Contains(s, " inline ")) && line.i + 1 < line.lines.Count();
}

// The property may stand anywhere among the object's own lines: a later "True" would win
// over a "False" put in front of it when the form is loaded. So every "True" among them is
// turned, and an object without the property gets it.
bool OldCreateOrderApplies(const TRuleLine& line) {
  if (!DeclaresEngineObject(line)) return false;
  bool stated = false;
  for (const int j : OwnPropertyLines(line.lines, line.i)) {
    if (!Contains(line.lines[j], " OldCreateOrder =")) continue;
    stated = true;
    if (Contains(line.lines[j], " OldCreateOrder = True")) return true;
  }
  return !stated;
}

TRewritten OldCreateOrderRewrite(TRuleLine& line) {
  TTextLines& lines = line.lines;
  bool stated = false;
  for (const int j : OwnPropertyLines(lines, line.i)) {
    if (!Contains(lines[j], " OldCreateOrder =")) continue;
    stated = true;
    if (Contains(lines[j], " OldCreateOrder = True")) {
      std::string n = lines[j];
      n.replace(n.find("OldCreateOrder = True"), 21, "OldCreateOrder = False");
      lines.Put(j, std::move(n));
    }
  }
  if (!stated) {
    auto p = line.text.find("object ");
    if (p == std::string::npos) p = line.text.find("inline ");
    lines.Insert(line.i + 1, std::string(p + 2, ' ') + "OldCreateOrder = False");
  }
  return TRewritten::Line;
}

// ---- the manager's events are renamed ------------------------------------------------------

struct TManagerEvent {
  std::string_view property, from, to;
};

constexpr TManagerEvent kManagerEvents[] = {
    {" OnAfterLoad =", "OnAfterLoad", "OnAnyPluginAfterLoad"},
    {" OnAfterUnload =", "OnAfterUnload", "OnAnyPluginAfterUnload"},
    {" OnBeforeLoad =", "OnBeforeLoad", "OnAnyPluginBeforeLoad"},
    {" OnBeforeUnload =", "OnBeforeUnload", "OnAnyPluginBeforeUnload"},
};

template <int N>
bool ManagerEventApplies(const TRuleLine& line) {
  return Contains(line.text, kManagerEvents[N].property);
}

template <int N>
TRewritten ManagerEventRewrite(TRuleLine& line) {
  line.text = StringReplaceAll(line.text, kManagerEvents[N].from, kManagerEvents[N].to, true);
  return TRewritten::Line;
}

using C = TChange;

constexpr TLineRule kFormRules[] = {
    {C::chgPropAboutUpdated, AboutApplies, AboutRewrite},
    {C::chgPropErrorMsgSuppressed, ErrorMessagesApplies, ErrorMessagesRewrite},
    {C::chgPropAllowMixedSuppressed, AllowMixedApplies, AllowMixedRewrite},
    {C::chgIevRenamedDelphi5Dir, Delphi5DirApplies, Delphi5DirRewrite},
    {C::chgIevRenamedHostAppPath, HostAppPathApplies, HostAppPathRewrite},
    {C::chgKestrelLocaleChanged, KestrelLocaleApplies, KestrelLocaleRewrite},
    {C::chgManagerWhenDroppedIsInline, ManagerInlineApplies, ManagerInlineRewrite},
    {C::chgOldCreateOrderMustBeFalse, OldCreateOrderApplies, OldCreateOrderRewrite},
    {C::chgManEvOnAfterLoadRenamed, ManagerEventApplies<0>, ManagerEventRewrite<0>},
    {C::chgManEvOnAfterUnloadRenamed, ManagerEventApplies<1>, ManagerEventRewrite<1>},
    {C::chgManEvOnBeforeLoadRenamed, ManagerEventApplies<2>, ManagerEventRewrite<2>},
    {C::chgManEvOnBeforeUnloadRenamed, ManagerEventApplies<3>, ManagerEventRewrite<3>},
};

}  // namespace

std::span<const TLineRule> FormRules() { return kFormRules; }

}  // namespace kst
