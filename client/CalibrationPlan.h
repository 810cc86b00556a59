#pragma once
// The computations of the calibration page: sweep profiles, the developer page's frequency plan
// of a sweep read-out, the frequency list's answer times, the search for regulation curve
// files, the RF button's answer and the chart's zoom around an extremum. Nothing here sends or
// draws; a refusal throws std::runtime_error with the message to show.
#include "client/Series.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

inline constexpr std::string_view kTooFewPoints = "Число точек должно быть больше 1";
inline constexpr std::string_view kBadCurveFileName = "Неправильное имя файла";
inline constexpr std::string_view kRfButtonNotPressed = "Не нажата кнопка \"СВЧ\"";

// The four edits a profile of `cobProfile` sets: begin and end (MHz), points, averaging.
struct SweepProfile {
    std::string_view begin, end, points, averaging;
};
// Nothing for item 9 and for items outside the list.
std::optional<SweepProfile> ProfileOf(int item);

// The developer page's frequency fields of a sweep read-out: start and step in whole Hz (cut
// toward zero, exactly as the texts say), the point count as typed.
struct SweepFrequencies {
    std::int64_t startHz = 0;
    std::int64_t stepHz = 0;
};
// Begin and end in MHz ('0' when not a number), points an integer; fewer than 2 points refused.
SweepFrequencies PlanSweepFrequencies(std::string_view begin, std::string_view end, std::string_view points,
                                      char separator);

// The answer time for index `index` of the frequency list read.
int FreqListWaitMs(int index);

// The search pattern of the regulation curves named like `name`: the name through the first
// letter of "Cold" (else "Hot") in its file name followed by "*.prn".
std::string CurvePattern(const std::string& name);
// The files in the pattern's folder whose names match it, letters of any case (as the file
// system of the instrument's maker matched them), in name order, with their folder.
std::vector<std::filesystem::path> MatchingCurveFiles(const std::string& pattern);

// The RF button's state in an answer to its read: nothing when the answer does not carry it
// (an error status, a body without the two bytes after the identifier).
std::optional<bool> RfButtonPressed(std::int16_t status, std::span<const std::uint8_t> body);

// The axes' ranges that show the points around point `index`: 2 × (count / 80) points either
// side, at least one.
struct ChartRange {
    double xFrom = 0, xTo = 0, yFrom = 0, yTo = 0;
};
std::optional<ChartRange> ZoomAround(const Series& series, int index);

} // namespace client
