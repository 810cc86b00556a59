#pragma once
// Where a marker stands after a search on its trace, or on the difference of two traces, and
// the autosearch's extrema with the snap to the nearest one. Pure functions over the traces'
// points; the marker (CMarker) applies the results.
//
// Y(i) is the linked trace's value at point i, in the difference mode the linked minus the
// delta trace's value at the same index (points paired by index); X(i) the linked trace's
// abscissa. The search range is [posMin, posMax] on X.
#include "components/core/ChartView.h"
#include "components/core/SMarkParams.h"

#include <optional>
#include <vector>

namespace components {

// The argument the record's mode finds (maFixed, maMinimum, maMaximum); nothing when the
// range holds no qualifying point. `delta` is read in the difference mode only. A negative
// offset of a minimum or maximum takes the extremum itself.
std::optional<double> SearchPosition(const SMarkParams& params, const TracePoints& link,
                                     const TracePoints* delta);

struct ExtremumPoint {
    double x = 0;
    double y = 0;

    bool operator==(const ExtremumPoint&) const = default;
};

// The autosearch's marks: local minima whose smoothed slope is below 0.1, and every local
// maximum, as points of the trace. Empty below 4 points.
struct TraceExtrema {
    std::vector<ExtremumPoint> minima;
    std::vector<ExtremumPoint> maxima;

    bool operator==(const TraceExtrema&) const = default;
};
TraceExtrema FindTraceExtrema(const TracePoints& link);

// The snap of a released marker: the extremum nearest to the argument becomes the mode
// (maMinimum or maMaximum), and the nearest extrema of the other kind on either side (else the
// axis ends) the search range. Nothing when there is no extremum.
struct AutoSearchChoice {
    TMarkAction action = maFree;
    double posMin = 0;
    double posMax = 0;
};
std::optional<AutoSearchChoice> NearestExtremum(const TraceExtrema& extrema, double argument,
                                                double axisMinimum, double axisMaximum);

} // namespace components
