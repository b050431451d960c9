// The upgrade rules of units and forms as one table per file kind. A row names the change
// it makes, when it applies to a line and how it rewrites it; Process_PAS and Process_DFM
// walk the lines and run the rows on each line in table order. Adding a rule is one row
// and its two functions.
#pragma once

#include <span>
#include <string>

#include "Renovator_Records.h"
#include "Renovator_Rules.h"

namespace kst {

// A line being upgraded, with the file's lines around it.
struct TRuleLine {
  const TUpgradeRules& rules;
  TTextLines& lines;
  int i;                       // where the line stands in lines
  const std::string original;  // the line as it was read
  std::string text;            // the line as the rows before left it
};

// What a rewrite left of its line.
enum class TRewritten {
  Line,      // the line, changed; the following rows see the new text
  LineGone,  // the line (with the lines that continue it) is deleted; no further row sees it
};

struct TLineRule {
  TChange change;
  bool (*applies)(const TRuleLine& line);
  TRewritten (*rewrite)(TRuleLine& line);  // run only when the rule applies
};

// The rows for units (.pas), in the order they run on a line.
std::span<const TLineRule> UnitRules();
// The rows for forms (.dfm), in the order they run on a line; the lines are walked from the
// last to the first.
std::span<const TLineRule> FormRules();

}  // namespace kst
