/*
 * Holds the parameter-type table indexed by type number, with lookups that are checked against its
 * range.
 */
#include "KstW_PamTypes.h"

namespace kst {

// An entry's position is its type number, so entries must keep this order: 0 is Integer, 8 Class,
// 16 Int64.
const TPamTypeInfo PamTypes[PamTypeCount] = {
    {"Integer", true},    {"Boolean", true},   {"Char", true},       {"Extended", true},
    {"String", true},     {"Pointer", true},   {"PChar", true},      {"Object", true},
    {"Class", false},     {"WideChar", false}, {"PWideChar", false}, {"AnsiString", true},
    {"Currency", false},  {"Variant", true},   {"Interface", false}, {"WideString", false},
    {"Int64", true},
};

bool IsPamType(int Type) { return Type >= 0 && Type < PamTypeCount; }

bool PamTypeAllowsReceiver(int Type) { return IsPamType(Type) && PamTypes[Type].ReceiverAllowed; }

std::string PamTypeCaption(int Type) { return IsPamType(Type) ? PamTypes[Type].Caption : ""; }

}  // namespace kst
