#include "windows/FilterChartPower.h"

namespace windows {

FilterChartPower::FilterChartPower(std::string name, IChartPanel& chart)
    : FilterChart(std::move(name), chart), panel(chart)
{
}

int FilterChartPower::Receive(FilterData& data)
{
    panel.SetAxisTitle(Axis::Bottom, PowerAxisCaption);
    return FilterChart::Receive(data);
}

} // namespace windows
