#pragma once
// The sink of the dynamic window's power-sweep chain ("ToChartGraphicsFilter"): draws as
// FilterChart does and captions the bottom axis with the input power on every portion.
#include "windows/FilterChart.h"

namespace windows {

inline constexpr const char* PowerAxisCaption = "Мощность на входе ИУ, дБм";

class FilterChartPower : public FilterChart {
public:
    FilterChartPower(std::string name, IChartPanel& chart);

    int Receive(FilterData& data) override;

private:
    IChartPanel& panel;
};

} // namespace windows
