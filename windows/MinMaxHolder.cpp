/*
 * Folds the source trace into the two hold traces point by point, after restarting from the source
 * whichever active hold no longer matches its point count or its first two x values.
 */
#include "windows/MinMaxHolder.h"

MinMaxHolder::MinMaxHolder(windows::ITrace& source, windows::ITrace& minimum, windows::ITrace& maximum)
    : minimum(minimum), maximum(maximum), source(source)
{
}

// The first two x values match the source's (a trace of one point always matches).
bool MinMaxHolder::SameGrid(const windows::ITrace& hold) const
{
    return source.PointCount() <= 1 || (hold.X(0) == source.X(0) && hold.X(1) == source.X(1));
}

void MinMaxHolder::Update()
{
    const bool holdMin = minimum.Active();
    const bool holdMax = maximum.Active();
    if (!holdMin && !holdMax)
        return;
    const int n = source.PointCount();
    // The counts are compared before the grids, so that SameGrid and the loop below index a hold
    // with as many points as the source.
    if (holdMin && minimum.PointCount() != n)
        ResetMin();
    if (holdMax && maximum.PointCount() != n)
        ResetMax();
    if (holdMax && !SameGrid(maximum))
        ResetMax();
    if (holdMin && !SameGrid(minimum))
        ResetMin();
    const components::TracePoints from = source.Points();
    const components::TracePoints low = minimum.Points();
    const components::TracePoints high = maximum.Points();
    for (int i = 0; i < n; ++i) {
        const double y = from.Y(i);
        if (holdMin && low.Y(i) > y)
            minimum.SetY(i, y);
        if (holdMax && high.Y(i) < y)
            maximum.SetY(i, y);
    }
}
