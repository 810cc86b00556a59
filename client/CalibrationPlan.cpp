/*
 * Pure calculations on the values passed in, with no state kept between calls; only the curve file
 * search looks outside them, at the disk. Text from the edits becomes a start and step in Hz, and
 * a curve file's name becomes a wildcard pattern that the search then expands into a sorted list.
 * Out-of-range indexes and unusable answers come back as an empty optional, while too few points
 * or a bad file name throw.
 */
#include "client/CalibrationPlan.h"

#include "client/EditNumbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace client {

namespace {

constexpr std::array<SweepProfile, 9> kProfiles = {{
    {"1000", "1000", "10", "14"},
    {"10", "4000", "3991", "3"},
    {"20", "4000", "3981", "3"},
    {"125", "4000", "3876", "3"},
    {"3900", "20000", "4026", "3"},
    {"3900", "8900", "5001", "3"},
    {"7000", "12000", "5001", "3"},
    {"11000", "16000", "5001", "3"},
    {"15000", "20000", "5001", "3"},
}};

constexpr int kFirstListWaitMs = 20000;
constexpr int kListWaitMs = 3000;
constexpr std::uint16_t kRfPressed = 0xFF;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // std::tolower is undefined for negative values, so each byte goes through unsigned char
    // first.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::optional<SweepProfile> ProfileOf(int item)
{
    if (item < 0 || item >= static_cast<int>(kProfiles.size()))
        return std::nullopt;
    return kProfiles[static_cast<std::size_t>(item)];
}

SweepFrequencies PlanSweepFrequencies(std::string_view begin, std::string_view end, std::string_view points,
                                      char separator)
{
    const std::int64_t count = IntegerOr(points, 0);
    if (count < 2)
        throw std::runtime_error(std::string(kTooFewPoints));
    const std::int64_t from = HzOfMHzText(begin, separator).value_or(0);
    const std::int64_t to = HzOfMHzText(end, separator).value_or(0);
    // N points span N - 1 steps: 10 to 4000 MHz with 3991 points gives 3990000000 / 3990 = 1000000
    // Hz. An inexact division drops the remainder, so the last point then falls short of the end.
    return {from, (to - from) / (count - 1)};
}

int FreqListWaitMs(int index)
{
    return index == 0 ? kFirstListWaitMs : kListWaitMs;
}

std::string CurvePattern(const std::string& name)
{
    // Only the file's own name counts: a folder named "Hotel" leads nowhere.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    std::size_t at = name.find("Cold", from);
    if (at == std::string::npos)
        at = name.find("Hot", from);
    if (at == std::string::npos)
        throw std::runtime_error(std::string(kBadCurveFileName));
    // The folder stays in front: "dir/Cold_1.prn" becomes "dir/C*.prn".
    return name.substr(0, at + 1) + "*.prn";
}

std::vector<std::filesystem::path> MatchingCurveFiles(const std::string& pattern)
{
    const std::filesystem::path path(pattern);
    const std::string file = Lower(path.filename().string());
    const std::size_t star = file.find('*');
    // Without a star the whole name becomes the head and the tail stays empty, so the pattern
    // matches as a prefix.
    const std::string head = file.substr(0, star);
    const std::string tail = star == std::string::npos ? std::string() : file.substr(star + 1);
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = Lower(entry.path().filename().string());
        // The length test keeps head and tail from matching the same characters.
        if (entry.is_regular_file(error) && name.size() >= head.size() + tail.size() && name.starts_with(head) &&
            name.ends_with(tail))
            files.push_back(entry.path());
    }
    // Directory iteration has no specified order.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<bool> RfButtonPressed(std::int16_t status, std::span<const std::uint8_t> body)
{
    if (status < 0 || body.size() < 4)
        return std::nullopt;
    return body[2] == kRfPressed || body[3] == kRfPressed;
}

std::optional<ChartRange> ZoomAround(const Series& series, int index)
{
    const auto n = static_cast<int>(series.Count());
    if (index < 0 || index >= n)
        return std::nullopt;
    // At least one point either side: a range of one point cannot be shown.
    const int w = std::max(1, 2 * (n / 80));
    // The window is clipped at the ends: with 400 points w is 10, so index 3 shows points 0 to 13.
    const auto from = static_cast<std::size_t>(std::max(0, index - w));
    const auto to = static_cast<std::size_t>(std::min(n - 1, index + w));
    const auto [low, high] = std::minmax_element(series.y.begin() + static_cast<std::ptrdiff_t>(from),
                                                 series.y.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    return ChartRange{series.x[from], series.x[to], *low, *high};
}

} // namespace client
