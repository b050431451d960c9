// A line diff of two texts in the unified format that `patch` reads: "--- a/…" and
// "+++ b/…" headers, then hunks "@@ -l,n +l,n @@" with context lines. Lines are compared
// with their line ends, so a CR LF line and an LF line differ, and a last line without a
// line end is followed by "\ No newline at end of file".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kst {

// The lines of a text, each with its line end ("\n" or "\r\n"); the last one may lack it.
std::vector<std::string_view> SplitLinesKeepingEnds(std::string_view text);

// The unified diff that turns before into after, with context lines around every change;
// empty when the two texts are equal. oldName and newName go into the headers as given.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& oldName,
                        const std::string& newName, int context = 3);

}  // namespace kst
