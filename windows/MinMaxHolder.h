#pragma once
// Maximum and minimum hold of one trace: after every chart redraw the active hold series are
// raised (maximum) and lowered (minimum) point by point to the trace, and restarted from it when
// the sweep's point count, start or spacing changed. Inactive hold series are left alone.
#include "windows/ChartView.h"

class MinMaxHolder {
public:
    // The series are the chart's (not owned).
    MinMaxHolder(windows::ITrace& source, windows::ITrace& minimum, windows::ITrace& maximum);

    void Update();
    void ResetMin() { minimum.CopyFrom(source); }
    void ResetMax() { maximum.CopyFrom(source); }

private:
    bool SameGrid(const windows::ITrace& hold) const;

    windows::ITrace& minimum;
    windows::ITrace& maximum;
    windows::ITrace& source;
};
