// Object Inspector editors of the widget set: stored numbers shown as hexadecimal, as
// percentages, or by the names the executable-file and version-resource headers give them.
// A value without a name shows as at least four upper-case hexadecimal digits and "h".
// Numbers are typed as the base editor takes them (decimal, or hexadecimal after "$" or "0x").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KstPropEdit.h"

namespace kst::ide {

using TNumberNames = std::vector<std::pair<std::int64_t, const char*>>;

// "014Ch": at least four upper-case hexadecimal digits and "h".
std::string HexaText(std::uint64_t value);
// The name of value in the table, else its hexadecimal text.
std::string NumberName(const TNumberNames& names, std::int64_t value);

class TPropEditorHexa : public TIntegerProperty {
 public:
  std::string GetValue() override;
};

// 0 shows "0%", anything else two decimals and a per-cent sign.
class TPropEditorFloat : public TFloatProperty {
 public:
  std::string GetValue() override;
};

// A number shown by its name in a table.
class TPropEditorNamedNumber : public TIntegerProperty {
 public:
  std::string GetValue() override;

 protected:
  virtual const TNumberNames& Names() const = 0;
};

class TPropEditorPEMachine : public TPropEditorNamedNumber {
 protected:
  const TNumberNames& Names() const override;
};
class TPropEditorPESignature : public TPropEditorNamedNumber {
 protected:
  const TNumberNames& Names() const override;
};
class TPropEditorPESubSystem : public TPropEditorNamedNumber {
 protected:
  const TNumberNames& Names() const override;
};
class TPropEditorPEMagic : public TPropEditorNamedNumber {
 protected:
  const TNumberNames& Names() const override;
};
class TPropEditorPEVerFileOS : public TPropEditorNamedNumber {
 protected:
  const TNumberNames& Names() const override;
};
class TPropEditorPEVerFileType : public TPropEditorNamedNumber {
 protected:
  const TNumberNames& Names() const override;
};

// A version resource's file subtype, named after the same object's FileType: driver and
// font subtypes by name; for any other file type 0 shows empty and other values in
// hexadecimal.
class TPropEditorPEVerFileSubType : public TIntegerProperty {
 public:
  std::string GetValue() override;
};

// The subtype text for a file type, as TPropEditorPEVerFileSubType shows it.
std::string FileSubTypeName(std::int64_t fileType, std::int64_t subType);

}  // namespace kst::ide
