// The upgrade rules of units (.pas), one per change kind, and their table.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "KstStrings.h"
#include "Renovator_RuleText.h"

namespace kst {

using namespace ruletext;

namespace {

// ---- the engine's events drop stdcall ------------------------------------------------------

// The parameter lists of the engine's events, each with one colon, in the four spellings
// that a blank before and after the colon give.
const std::vector<std::string>& EventParameterLists() {
  static const std::vector<std::string> lists = [] {
    std::vector<std::string> r;
    for (std::string_view base : {"(plugin:tvltkst)", "(pluginptr:tvltkst;", "var allowload:boolean)",
                                  "(origin:tcomponent;", "(modifiedproperty:tproptomonitor;"}) {
      const auto c = base.find(':');
      const std::string head(base.substr(0, c)), tail(base.substr(c + 1));
      for (std::string_view colon : {":", ": ", " :", " : "}) r.push_back(head + std::string(colon) + tail);
    }
    return r;
  }();
  return lists;
}

// An event handler of the engine declared stdcall: the engine's events no longer are.
bool StdCallApplies(const TRuleLine& line) {
  const std::string l = L(line.text);
  if (!Contains(l, "stdcall;") || Contains(l, " registerkestrel") || !Contains(l, "tkstmethodresult;"))
    return false;
  const auto& lists = EventParameterLists();
  return std::any_of(lists.begin(), lists.end(), [&](const std::string& p) { return Contains(l, p); });
}

TRewritten StdCallRewrite(TRuleLine& line) {
  line.text.resize(LowerCase(line.text).find("stdcall;"));
  return TRewritten::Line;
}

// ---- the load event gets its AsService parameter -------------------------------------------

bool BeforeLoadApplies(const TRuleLine& line) {
  const std::string l = L(line.text);
  return ContainsAll(l, std::array<std::string_view, 3>{"filename", "allowload", "boolean"}) &&
         Contains(WithoutSpaces(l), "(filename:string;varallowload:boolean)") &&
         LowerCase(line.text).find("(filename") != std::string::npos;
}

TRewritten BeforeLoadRewrite(TRuleLine& line) {
  const auto p = LowerCase(line.text).find("(filename");
  line.text = line.text.substr(0, p) + "(FileName:String; var AllowLoad:Boolean; AsService:Boolean);";
  return TRewritten::Line;
}

// ---- the unload event's new parameters -----------------------------------------------------

bool AfterUnloadApplies(const TRuleLine& line) {
  const std::string l = L(line.text);
  return ContainsAll(l, std::array<std::string_view, 4>{"pluginptr", "tvltkst", "filename", "string"}) &&
         Contains(WithoutSpaces(l), "(pluginptr:tvltkst;filename:string)") &&
         LowerCase(line.text).find("(pluginptr") != std::string::npos;
}

TRewritten AfterUnloadRewrite(TRuleLine& line) {
  const auto p = LowerCase(line.text).find("(pluginptr");
  line.text = line.text.substr(0, p) + "(DeadPtr:TvltKst; FullName:String);";
  return TRewritten::Line;
}

// ---- the obsolete unit leaves the uses clauses ---------------------------------------------

bool ObsoleteUnitApplies(const TRuleLine& line) {
  std::string t = line.text;
  return RemoveObsoleteUnit(t);
}

TRewritten ObsoleteUnitRewrite(TRuleLine& line) {
  RemoveObsoleteUnit(line.text);
  return TRewritten::Line;
}

// ---- calls of LoadPlugin are marked for review ---------------------------------------------

// Whether the first "loadplugin" of the line is a call of LoadPlugin itself, not the
// start of "loadplugins" nor part of "unloadplugin".
bool UsesLoadPlugin(std::string_view l) {
  const auto p = l.find("loadplugin");
  if (p == std::string_view::npos) return false;
  const auto plural = l.find("loadplugins");
  if (plural != std::string_view::npos && plural == p) return false;
  const auto unload = l.find("unloadplugin");
  if (unload != std::string_view::npos && unload + 2 == p) return false;
  return true;
}

bool LoadPluginApplies(const TRuleLine& line) {
  return line.rules.loadPluginMustBeReviewed && UsesLoadPlugin(L(line.text));
}

TRewritten LoadPluginRewrite(TRuleLine& line) {
  line.text += line.rules.reviewWarning;
  return TRewritten::Line;
}

// ---- the manager's events are renamed ------------------------------------------------------

struct TManagerEvent {
  std::array<std::string_view, 5> words;  // all in the line (empty entries match anything)
  std::string_view params, from, to;
};

constexpr TManagerEvent kManagerEvents[] = {
    {{"onafterload", "plugin", "tvltkst"}, "(plugin:tvltkst)", "OnAfterLoad", "OnAnyPluginAfterLoad"},
    {{"onafterunload", "deadptr", "tvltkst", "fullname", "string"}, "(deadptr:tvltkst;fullname:string)",
     "OnAfterUnload", "OnAnyPluginAfterUnload"},
    {{"onbeforeload", "filename", "string", "allowload", "asservice"},
     "(filename:string;varallowload:boolean;asservice:boolean)", "OnBeforeLoad", "OnAnyPluginBeforeLoad"},
    {{"onbeforeunload", "plugin", "tvltkst"}, "(plugin:tvltkst)", "OnBeforeUnload", "OnAnyPluginBeforeUnload"},
};

template <int N>
bool ManagerEventApplies(const TRuleLine& line) {
  const TManagerEvent& e = kManagerEvents[N];
  const std::string l = L(line.text);
  return ContainsAll(l, e.words) && Contains(WithoutSpaces(l), e.params);
}

template <int N>
TRewritten ManagerEventRewrite(TRuleLine& line) {
  const TManagerEvent& e = kManagerEvents[N];
  line.text = ReplaceFirstIgnoringCase(line.text, e.from, e.to);
  return TRewritten::Line;
}

using C = TChange;

constexpr TLineRule kUnitRules[] = {
    {C::chgStdCallDismissed, StdCallApplies, StdCallRewrite},
    {C::chgEvOnBeforeLoadChanged, BeforeLoadApplies, BeforeLoadRewrite},
    {C::chgEvOnAfterUnloadChanged, AfterUnloadApplies, AfterUnloadRewrite},
    {C::chgIevRenamedDelphi5Dir, Delphi5DirApplies, Delphi5DirRewrite},
    {C::chgIevRenamedHostAppPath, HostAppPathApplies, HostAppPathRewrite},
    {C::chgUnitKSTruPinSuppressed, ObsoleteUnitApplies, ObsoleteUnitRewrite},
    {C::chgLoadPluginMustBeReviewed, LoadPluginApplies, LoadPluginRewrite},
    {C::chgManEvOnAfterLoadRenamed, ManagerEventApplies<0>, ManagerEventRewrite<0>},
    {C::chgManEvOnAfterUnloadRenamed, ManagerEventApplies<1>, ManagerEventRewrite<1>},
    {C::chgManEvOnBeforeLoadRenamed, ManagerEventApplies<2>, ManagerEventRewrite<2>},
    {C::chgManEvOnBeforeUnloadRenamed, ManagerEventApplies<3>, ManagerEventRewrite<3>},
};

}  // namespace

std::span<const TLineRule> UnitRules() { return kUnitRules; }

}  // namespace kst
