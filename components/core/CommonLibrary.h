#pragma once
// Free helpers shared by the chart markers, the relation markers and the report: a result-code
// check, replace-all, the line splitting of multi-line canvas texts, the units of an axis
// title, the extremum search behind the markers' autosearch and the value of a trace at any
// argument. Stateless; the drawing half of the multi-line texts is in components/qt.
#include "components/core/ChartView.h"

#include <string>
#include <string_view>
#include <vector>

namespace components {

// The value of a trace where it has none (shown as "n/a").
inline constexpr double MarkerNoValue = -1000.0;

// Stores hr in result; throws platform::Exception("Error <hr>") for any hr but 0.
int CheckHResult(int& result, int hr);

// Replaces every occurrence of the pattern, searching on behind each replacement, so a
// replacement that holds the pattern is not replaced again. An empty pattern changes nothing.
int ReplaceAll(std::string& s, std::string_view pattern, std::string_view replacement);

// The lines of a multi-line text: trimmed, split at CR, each rest trimmed again (so LF, blank
// lines and leading blanks go). A text without CR, the empty one included, is one line.
std::vector<std::string> SplitMultiLineText(std::string_view text);
int MultiLineCount(std::string_view text);

// The units part of an axis title: behind the last ",", before any "(", trimmed, at most 5
// characters ("Мощность, дБм" → "дБм"); empty without a comma.
std::string AxisTitleUnits(std::string_view title);
// The units of a trace's vertical axis; empty for no trace.
std::string SeriesUnits(const ITraceView* series);
std::string BottomAxisUnits(const IChartView& chart);

// dst[i] = src[i + 1] − src[i], i = 0 … n − 2.
void Differences(double* dst, const double* src, int n);
// dst[i] = mean of src[max(i − half, 0)] … src[min(i + half, n − 1) − 1] (n ≥ 2).
void MovingAverage(double* dst, const double* src, int n, int half);
// Local minima and maxima where the slope smoothed over 14 samples changes sign, each refined
// to the extreme sample within 4 samples; `slopes` (count values, may be null) receives the
// smoothed slopes. The caller passes at least 4 points.
void FindExtrema(const double* y, int count, std::vector<int>& minima, std::vector<int>& maxima,
                 double* slopes);

// The trace's value at x, interpolated between the enclosing points; MarkerNoValue for no or
// an inactive trace, fewer than two points, or x outside (or NaN).
double SeriesValueAt(double x, const ITraceView* series);
double SeriesValueAt(double x, const TracePoints& points);

} // namespace components
