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
    if (!minimum.IsActive() && !maximum.IsActive())
        return;
    const int n = source.PointCount();
    if (minimum.IsActive() && minimum.PointCount() != n)
        ResetMin();
    if (maximum.IsActive() && maximum.PointCount() != n)
        ResetMax();
    if (maximum.IsActive() && !SameGrid(maximum))
        ResetMax();
    if (minimum.IsActive() && !SameGrid(minimum))
        ResetMin();
    for (int i = 0; i < n; ++i) {
        const double y = source.Y(i);
        if (minimum.IsActive() && minimum.Y(i) > y)
            minimum.SetY(i, y);
        if (maximum.IsActive() && maximum.Y(i) < y)
            maximum.SetY(i, y);
    }
}
