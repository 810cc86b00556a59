/*
 * Loads a table of values by frequency from a text file and looks up the value at a requested
 * frequency. The first row with numbers holds the frequencies and the second their values. The
 * constructor throws when loading fails, so a constructed object has at least one point for
 * value_at() to use.
 */
#include "verification/freq_dep_load.h"

#include "components/core/MessageService.h"
#include "engine/FileNumbers.h"
#include "link/MathHelpers.h"
#include "link/ResultCodes.h"
#include "platform/common_lib.h"
#include "platform/files.h"

#include <stdexcept>

namespace verification_automation {

bool read_load_rows(std::string_view text, std::vector<std::vector<double>>& rows)
{
    for (std::string_view line_view : platform::SplitLines(text)) {
        std::string line(line_view);
        std::vector<double> row;
        // Ends only because ExtractNumberText() removes from the line what it takes; nothing else
        // here shortens it.
        while (!line.empty()) {
            const std::optional<double> number =
                engine::ParseDouble(common_lib::ExtractNumberText(line));
            if (!number)
                return false;
            row.push_back(*number);
        }
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    return true;
}

int read_load_table(const std::filesystem::path& path, std::vector<freq_dep_load_point>& points)
{
    const std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text)
        return ERR_FILE_OPEN;
    std::vector<std::vector<double>> rows;
    // Surplus values in the second row are ignored. Later rows are not used, yet they must still
    // parse.
    if (!read_load_rows(*text, rows) || rows.size() < 2 || rows[1].size() < rows[0].size())
        return ERR_FILE_READ;
    const std::vector<double>& freqs = rows[0];
    // Frequencies must rise strictly: 1, 2, 2 is refused at i = 2, as equal neighbours would leave
    // no width to interpolate over. The negated comparison also refuses a NaN neighbour.
    for (std::size_t i = 1; i < freqs.size(); ++i)
        if (!(freqs[i - 1] < freqs[i]))
            return ERR_FILE_READ;
    points.clear();
    for (std::size_t i = 0; i < freqs.size(); ++i)
        points.push_back({freqs[i], rows[1][i]});
    return 0;
}

freq_dep_load::freq_dep_load(const std::filesystem::path& path, std::string error_text)
{
    if (read_load_table(path, pts) != 0) {
        components::ShowError(error_text);
        throw std::runtime_error(error_text);
    }
    for (const freq_dep_load_point& point : pts)
        freqs.push_back(point.frequency);
}

double freq_dep_load::value_at(double frequency) const
{
    int lower = 0;
    int upper = 0;
    find_nearest_val_indexes(freqs, frequency, lower, upper, false);
    const freq_dep_load_point& a = pts[static_cast<std::size_t>(lower)];
    const freq_dep_load_point& b = pts[static_cast<std::size_t>(upper)];
    // Equal indexes mean one point gives the answer, and interpolating would divide by a zero
    // width. Otherwise, points (1, 10) and (3, 20) give 15 at frequency 2.
    if (lower == upper)
        return a.value;
    return LinearInterpolation(a.frequency, a.value, b.frequency, b.value, frequency);
}

} // namespace verification_automation
