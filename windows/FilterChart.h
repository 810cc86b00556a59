#pragma once
// The sink of a frequency-sweep chain ("ToChartGraphicsFilter"): draws display channel 0 into
// series 0 and channel 1 into series 1 of the chart. A portion that carries x values adds
// points (after clearing the series when it begins a new sweep); later portions replace the
// values of their own range in place, skipping points the series does not have. Receive runs
// on the GUI thread and asks for one repaint; the worker thread hands it a copy of each pass's
// portions and goes on meanwhile (the copies are drawn in their order).
#include "engine/Filter.h"
#include "windows/ChartView.h"

namespace windows {

class FilterChart : public Filter {
public:
    FilterChart(std::string name, IChartPanel& chart);

    // Always 0.
    int Receive(FilterData& data) override;
    ParamsList GetParams() override { return {}; }
    bool DrawsFromCopy() const override { return true; }

protected:
    // After each portion: whether it began a new sweep (with a new x array) and where it lies.
    virtual void AfterDraw(bool newSweep, int startIndex) {}

    bool drawLeft = true;
    bool drawRight = true;

private:
    IChartPanel& chart;
};

} // namespace windows
