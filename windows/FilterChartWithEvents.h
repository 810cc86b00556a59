#pragma once
// The verification's chart sink: draws only the left channel and, at the start of every sweep
// after the first (a portion at index 0 without a new x array), raises "SweepCycleFinished"
// (type 1, kind 4, no data) to its manager; without a manager that throws.
#include "link/EventProcessor.h"
#include "windows/FilterChart.h"

namespace windows {

class FilterChartWithEvents : public FilterChart, public EventProcessor {
public:
    FilterChartWithEvents(std::string name, IChartPanel& chart);

    // Its event reaches the manager while the worker thread waits.
    bool DrawsFromCopy() const override { return false; }

protected:
    void AfterDraw(bool newSweep, int startIndex) override;
};

} // namespace windows
