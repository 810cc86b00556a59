#include "windows/FilterChart.h"

#include "engine/FilterData.h"

#include <algorithm>

namespace windows {

namespace {

void StartSweep(IChartPanel& chart, int side, DataChannel& channel)
{
    ITrace& trace = chart.Series(side);
    const Axis axis = side == 0 ? Axis::Left : Axis::Right;
    trace.Clear();
    chart.SetAxisTitle(axis, channel.Caption.GetText());
    chart.SetAxisTitleColor(axis, trace.Color());
}

void AddPoints(ITrace& trace, DataChannel& channel, int n)
{
    const auto values = channel.Portion();
    const auto x = channel.XValues();
    for (int i = 0; i < n && i < static_cast<int>(values.size()) && i < static_cast<int>(x.size()); ++i)
        trace.Add(x[i], values[i]);
}

void ReplacePoints(ITrace& trace, DataChannel& channel, int start, int n)
{
    const auto values = channel.Portion();
    const int end = std::min({n, static_cast<int>(values.size()), trace.PointCount() - start});
    if (end > 0)
        trace.SetValues(start, values.first(static_cast<std::size_t>(end)));
}

} // namespace

FilterChart::FilterChart(std::string name, IChartPanel& chart) : Filter(std::move(name)), chart(chart) {}

int FilterChart::Receive(FilterData& data)
{
    DataChannel& left = data.Channel(0);
    DataChannel& right = data.Channel(1);
    const bool has0 = left.GetPortionSize() != 0;
    const bool has1 = right.GetPortionSize() != 0;
    DataChannel& reference = has0 ? left : right;
    const int n = reference.GetPortionSize();
    const int start = std::max(reference.GetStartIndex(), 0);
    const bool newX1 = right.TakeNewXArray();
    const bool newX0 = left.TakeNewXArray();
    const bool newSweep = (has0 && newX0) || (has1 && newX1);
    const bool draw0 = drawLeft && has0;
    const bool draw1 = drawRight && has1;

    if (newSweep && start == 0) {
        if (draw0)
            StartSweep(chart, 0, left);
        if (draw1)
            StartSweep(chart, 1, right);
    }
    if (left.GetXValuesWanted()) {
        if (draw0)
            AddPoints(chart.Series(0), left, n);
        if (draw1)
            AddPoints(chart.Series(1), right, n);
    } else {
        if (draw0)
            ReplacePoints(chart.Series(0), left, start, n);
        if (draw1)
            ReplacePoints(chart.Series(1), right, start, n);
    }
    chart.Repaint();
    if (left.IsSweepComplete())
        chart.UpdateMarkers();
    AfterDraw(newSweep, start);
    return 0;
}

} // namespace windows
