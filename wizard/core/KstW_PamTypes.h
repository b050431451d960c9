// The types a command parameter can have, numbered as the engine numbers them: the
// Commands page lists them by number, a model plugin's commands carry the same numbers,
// and generation writes them into the new plugin's form. Some types cannot be passed by
// reference to a receiver of the sender's; those never carry the receiver mark.
#pragma once

#include <string>

namespace kst {

inline constexpr int PamTypeCount = 17;  // 0 Integer ... 16 Int64

struct TPamTypeInfo {
  const char* Caption;   // as the type list shows it (without its leading blank)
  bool ReceiverAllowed;  // the parameter may point to a receiver of this type
};
extern const TPamTypeInfo PamTypes[PamTypeCount];

// Whether Type is one of the numbers above.
bool IsPamType(int Type);
// Whether a parameter of this type may be a receiver; false for a number outside the table.
bool PamTypeAllowsReceiver(int Type);
// The caption of a type ("" outside the table).
std::string PamTypeCaption(int Type);

}  // namespace kst
