// Message IDs as the Messages step writes them: whole numbers, decimal ("53249", "-5") or
// hexadecimal with a "$" prefix ("$D001", "-$10"), shown at one digit width fixed by the
// counting base's text and kept sorted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kst {

// Reads an ID text: a leading "-" makes it negative; the first "-" is removed and the rest
// read as a whole number of the platform's syntax ("$" for hexadecimal; hexadecimal texts
// of eight digits are 32-bit patterns, so "$FFFFFFFF" is -1). False when it is not one.
bool ReadMsgID(std::string_view Text, long long& Value);

// The digit width that the base's text fixes: its length, less one for a "-" and one for a
// "$" in it ("$D000" gives 4, "0005" gives 4, "" gives 0).
int MsgDigitWidth(std::string_view Base);

// The display form of Value: its magnitude with at least Width digits, zero-padded, in
// decimal or as "$" and upper-case hexadecimal digits; "-" in front of a negative value.
std::string MsgIDText(long long Value, int Width, bool Hexa);

// The next free ID counted from Base: one above the base's magnitude when the list is
// empty, else the first magnitude above it whose value (negative for a negative base) no
// item holds. Shown in the display form at the base's width. Empty when no ID is left
// within the 32-bit range.
std::string BuildNewMsgID(std::string_view Base, const std::vector<std::string>& Items, bool Hexa);

// Rewrites every item in the display form (width from Base, decimal or hexadecimal) and
// sorts them: negative IDs first by increasing magnitude, then zero and the positive IDs
// in increasing order. Items that do not read as an ID are dropped. Selected is the index
// of the selected item before (-1 for none); returns the index of the selected item
// afterwards (-1 for none). When the selected item itself was dropped, the item that then
// stood at its index (once the dropped ones were gone) takes the selection.
int NormaliseMsgIDs(std::vector<std::string>& Items, int Selected, std::string_view Base, bool Hexa);

// The index of the first item whose value an earlier item already holds (in any
// spelling: "$10" and "16" are one ID), or -1 when every ID is listed once.
int FindDuplicateMsgID(const std::vector<std::string>& Items);

}  // namespace kst
