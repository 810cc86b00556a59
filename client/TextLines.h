#pragma once
// A memo's text and its lines: lines end with LF or CR LF; a text ending in a line end has no
// empty last line, and an empty text has no lines (as a memo counts them).
#include <string>
#include <string_view>
#include <vector>

namespace client {

std::vector<std::string> SplitText(std::string_view text);
std::string JoinLines(const std::vector<std::string>& lines);

} // namespace client
