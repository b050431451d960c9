// The upgrade rules: one rule set per file kind, each working on a file's old text in
// memory, recording what it changes on the file record and, when anything changed,
// storing the new text. Nothing is written to disk here.
#pragma once

#include <cstdint>
#include <string>

#include "Renovator_Records.h"

namespace kst {

// The packages that an upgraded project builds with.
struct TPackageNames {
  std::string engine = "vltKst2200rp70";
  std::string codeLibrary = "vltJCL1220rp70";
  std::string widgetSet = "vltWdg2200rp70";
  std::string outsideWidgets = "vlt3RD2200rp70";
};

// The warning appended to lines that call LoadPlugin, built from the upgrader's version.
std::string ReviewWarning(const std::string& upgraderVersion);

class TUpgradeRules {
 public:
  TPackageNames packages;
  std::string reviewWarning = ReviewWarning("4.0");
  // Whether lines using LoadPlugin get the review warning.
  bool loadPluginMustBeReviewed = true;

  // Each returns whether it changed the file. A file without old text is left alone.
  bool Process_DPR(TUpgradeFile& file);
  bool Process_CFG(TUpgradeFile& file);
  bool Process_DOF(TUpgradeFile& file);
  bool Process_PAS(TUpgradeFile& file);
  bool Process_DFM(TUpgradeFile& file);
  // The rule set of the file's kind.
  bool Process(TUpgradeFile& file);

  // The step the running rule set has reached, for the exception log.
  std::uint16_t step = 0;

 private:
  bool Finish(TUpgradeFile& file, const class TTextLines& lines, bool fired);
};

}  // namespace kst
