#include "Renovator_Rules.h"

#include <algorithm>
#include <span>
#include <vector>

#include "KstStrings.h"
#include "Renovator_RuleText.h"

namespace kst {

using namespace ruletext;

namespace {

// ---- package lists ---------------------------------------------------------------------

std::vector<std::string> SplitPackages(std::string_view s) {
  std::vector<std::string> r;
  std::size_t p = 0;
  for (;;) {
    const auto q = s.find(';', p);
    r.emplace_back(s.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p));
    if (q == std::string_view::npos) break;
    p = q + 1;
  }
  return r;
}

struct TPackageCheck {
  bool engine = false, widgetSet = false, outsideWidgets = false;
  bool AllThree() const { return engine && widgetSet && outsideWidgets; }
};

// Drops empty entries and every package of the maker (of any version), noting which of
// the current ones were there. The other entries stay as they were.
TPackageCheck FilterPackages(std::vector<std::string>& list, const TPackageNames& names, bool dropUsePackages) {
  TPackageCheck check;
  for (std::size_t i = list.size(); i-- > 0;) {
    const std::string t = Trim(list[i]);
    if (t.empty()) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (t == names.engine) check.engine = true;
    if (t == names.widgetSet) check.widgetSet = true;
    if (t == names.outsideWidgets) check.outsideWidgets = true;
    const std::string l = LowerCase(t);
    bool drop = false;
    for (std::string_view prefix : {"vltkst", "vltjcl", "vltwdg", "vlt3rd"})
      if (StartsWith(l, prefix)) drop = true;
    if (dropUsePackages && StartsWith(l, "usepackages=")) drop = true;
    if (drop) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return check;
}

// The four packages in their order, then the remaining entries, each followed by ";".
std::string PackageList(const TPackageNames& names, const std::vector<std::string>& rest) {
  std::string r = names.codeLibrary + ";" + names.engine + ";" + names.widgetSet + ";" + names.outsideWidgets;
  if (!rest.empty()) {
    r += ";";
    for (const auto& e : rest) r += e + ";";
  }
  return r;
}

// ---- the line rules of units and forms -------------------------------------------------

// Runs the rows on line i in table order, recording the change of each row that applies.
// Returns whether any applied. The step follows the rows for the exception log.
bool RunLineRules(std::span<const TLineRule> table, const TUpgradeRules& rules, TUpgradeFile& file,
                  TTextLines& lines, int i, std::uint16_t& step) {
  TRuleLine line{rules, lines, i, lines[i], lines[i]};
  bool fired = false;
  std::uint16_t rowStep = 20;
  for (const TLineRule& row : table) {
    step = rowStep;
    rowStep = static_cast<std::uint16_t>(rowStep + 10);
    if (!row.applies(line)) continue;
    const TRewritten left = row.rewrite(line);
    AddChangeToFile(file, row.change);
    fired = true;
    if (left == TRewritten::LineGone) break;
    if (line.text != lines[i]) lines.Put(i, line.text);
  }
  return fired;
}

std::uint16_t StepAfter(std::span<const TLineRule> table) {
  return static_cast<std::uint16_t>(20 + 10 * table.size());
}

}  // namespace

std::string ReviewWarning(const std::string& upgraderVersion) {
  return "  {SKIP_UPGRADE} Renovator v" + upgraderVersion +
         " warning: Please, remove any at-sign in PluginObj parameter for LoadPlugin method. Eg: "
         "\"@APlugin\" -> \"APlugin\".  Also, review the order of the parameters.";
}

bool TUpgradeRules::Finish(TUpgradeFile& file, const TTextLines& lines, bool fired) {
  if (!fired) return false;
  file.changed = true;
  if (file.project) file.project->changed = true;
  file.newText = lines.Text();
  return true;
}

bool TUpgradeRules::Process(TUpgradeFile& file) {
  switch (file.kind) {
    case TFileKind::Project: return Process_DPR(file);
    case TFileKind::CompilerOptions: return Process_CFG(file);
    case TFileKind::ProjectOptions: return Process_DOF(file);
    case TFileKind::Unit: return Process_PAS(file);
    case TFileKind::Form: return Process_DFM(file);
  }
  return false;
}

bool TUpgradeRules::Process_DPR(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  bool fired = false;
  // The $E directive must come before the $R directive.
  step = 20;
  int pendingE = -1, pendingR = -1;
  for (int i = 1; i < lines.Count(); ++i) {  // a directive on the first line never counts
    const std::string u = UpperCase(Trim(lines[i]));
    if (!Contains(u, "{$") && !Contains(u, "(*$")) continue;
    if (pendingE < 0 && (Contains(u, "{$E ") || Contains(u, "(*$E "))) pendingE = i;
    if (pendingR < 0 && (Contains(u, "{$R ") || Contains(u, "(*$R "))) pendingR = i;
    if (pendingE >= 0 && pendingR >= 0) {
      if (pendingR < pendingE) {
        lines.Exchange(pendingR, pendingE);
        AddChangeToFile(file, TChange::chgExtDirAsTheFirstOne);
        fired = true;
      }
      pendingE = pendingR = -1;
    }
  }
  step = 30;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string s = lines[i];
    if (RemoveObsoleteUnit(s)) {
      lines.Put(i, std::move(s));
      AddChangeToFile(file, TChange::chgUnitKSTruPinSuppressed);
      fired = true;
    }
  }
  step = 40;
  return Finish(file, lines, fired);
}

bool TUpgradeRules::Process_CFG(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  int pkgLine = -1;
  for (int i = 0; i < lines.Count() && pkgLine < 0; ++i)
    if (StartsWith(lines[i], "-LU")) pkgLine = i;
  std::vector<std::string> list;
  if (pkgLine >= 0) list = SplitPackages(std::string_view(lines[pkgLine]).substr(3));
  step = 20;
  const TPackageCheck check = FilterPackages(list, packages, false);
  step = 30;
  if (check.AllThree()) return false;
  AddChangeToFile(file, TChange::chgPkgNamesUpdated);
  std::string line = "-LU" + PackageList(packages, list);
  if (pkgLine >= 0) lines.Put(pkgLine, std::move(line));
  else lines.Insert(lines.Count(), std::move(line));
  step = 40;
  return Finish(file, lines, true);
}

bool TUpgradeRules::Process_DOF(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  auto findSection = [&] {
    for (int i = 0; i < lines.Count(); ++i)
      if (Trim(lines[i]) == "[Directories]") return i;
    return -1;
  };
  int dir = findSection();
  if (dir < 0) return false;
  step = 20;
  bool usePackages = false;
  int pkgLine = -1;
  std::vector<std::string> list;
  for (int i = dir; i < lines.Count(); ++i) {
    const std::string t = Trim(lines[i]);
    if (StartsWith(t, "[")) continue;
    if (StartsWith(t, "UsePackages=")) {
      usePackages = t == "UsePackages=1";
    } else if (StartsWith(t, "Packages=") && pkgLine < 0) {
      list = SplitPackages(std::string_view(t).substr(9));
      pkgLine = i;
    }
  }
  step = 30;
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (StartsWith(Trim(lines[i]), "UsePackages=")) {
      lines.Delete(i);
      if (pkgLine > i) --pkgLine;
    }
  step = 40;
  const TPackageCheck check = FilterPackages(list, packages, true);
  step = 50;
  if (check.AllThree() && usePackages) return false;
  if (!check.AllThree()) AddChangeToFile(file, TChange::chgPkgNamesUpdated);
  if (!usePackages || !check.widgetSet || !check.outsideWidgets)
    AddChangeToFile(file, TChange::chgCompileWithPkgsTurnedOn);
  std::string pkgText = "Packages=" + PackageList(packages, list);
  if (pkgLine >= 0) {
    lines.Put(pkgLine, std::move(pkgText));
    lines.Insert(pkgLine + 1, "UsePackages=1");
  } else {
    // No package line: the two entries go to the end of the [Directories] section, after
    // its last non-blank line, so that they stay in that section.
    step = 60;
    dir = findSection();
    int end = dir + 1;
    while (end < lines.Count() && !StartsWith(Trim(lines[end]), "[")) ++end;
    while (end - 1 > dir && Trim(lines[end - 1]).empty()) --end;
    lines.Insert(end, std::move(pkgText));
    lines.Insert(end + 1, "UsePackages=1");
  }
  step = 70;
  return Finish(file, lines, true);
}

bool TUpgradeRules::Process_PAS(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  bool fired = false;
  for (int i = 0; i < lines.Count(); ++i) {
    if (Contains(lines[i], "{SKIP_UPGRADE}")) continue;
    if (RunLineRules(UnitRules(), *this, file, lines, i, step)) fired = true;
  }
  step = StepAfter(UnitRules());
  return Finish(file, lines, fired);
}

// Forms are walked from the last line up, so that the lines a rule deletes or inserts after
// its own line are never visited again.
bool TUpgradeRules::Process_DFM(TUpgradeFile& file) {
  step = 10;
  if (!file.oldText) return false;
  TTextLines lines(*file.oldText);
  bool fired = false;
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (RunLineRules(FormRules(), *this, file, lines, i, step)) fired = true;
  step = StepAfter(FormRules());
  return Finish(file, lines, fired);
}

}  // namespace kst
