/*
 * Splits a memo's text into lines that own their characters, and joins lines with LF between them
 * and none at the end: "a", "b" gives "a\nb".
 */
#include "client/TextLines.h"

#include "platform/files.h"

namespace client {

std::vector<std::string> SplitText(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::string_view line : platform::SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace client
