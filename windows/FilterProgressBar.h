#pragma once
// The sink of a calibration chain: a calibration filter publishes its progress as a one-value
// portion on channel 0 whose x value is the total and whose value is the progress; with a new
// x array the bar takes the total as its maximum, and every portion with a value sets the
// position (both truncated); a portion without a value changes nothing. The bar's
// maximum and position found at construction are put back when the sink is destroyed.
#include "engine/Filter.h"
#include "windows/ChartView.h"

namespace windows {

class FilterProgressBar : public Filter {
public:
    FilterProgressBar(std::string name, IProgressBar& bar);
    ~FilterProgressBar() override;

    int Receive(FilterData& data) override;

private:
    IProgressBar& bar;
    const int savedMaximum;
    const int savedPosition;
};

} // namespace windows
