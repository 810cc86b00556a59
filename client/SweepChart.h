#pragma once
// A sweep answer (XR_RUN) drawn as the calibration chart's trace: one detector input's codes,
// optionally turned into levels by the detector table, over the developer page's frequency
// plan; the trace's mean goes to the log and its eight deepest minima and highest maxima to
// the list beside the chart.
#include "client/Controls.h"
#include "client/ExtremumSearch.h"
#include "client/Series.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace client {

inline constexpr std::string_view kMinimaHeading = "Минимумы";
inline constexpr std::string_view kMaximaHeading = "Максимумы";

// The level of a detector code by the table T of levels at 16 × log2(code) (linear between
// entries, the last entry beyond the table). An empty table gives the code itself.
double CodeToLevelExp2Log(double code, std::span<const double> table);

class SweepChart {
public:
    // Draws a sweep body of `body.size()` bytes (12 a point, then the status word) into
    // `Series1` and fills `Memo1` and `lbCalibr`.
    void Draw(IClientView& view, std::span<const std::uint8_t> body, std::uint8_t flagB);

    // The lines of the extremum list: the headings and "x МГц, y" (or "x , y" at step text "0").
    std::vector<std::string> ListLines(bool stepZero, char separator) const;
    // The point index of list line `selected`, or −1 for a heading, nothing or a line out of
    // the list.
    int SelectedExtremumIndex(const std::vector<std::string>& lines, int selected) const;

    const Series& Series1() const { return series_; }
    // Replaces the trace (a regulation curve read back); the extremum list stays.
    void ReplaceSeries(IClientView& view, Series series);
    // The detector table the calibration page loads (empty: codes are shown).
    std::vector<double> detectorTable;

private:
    Series series_;
    ExtremumLists extrema_;
    bool hasExtrema_ = false;
};

} // namespace client
