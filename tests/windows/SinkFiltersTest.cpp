// The sinks draw portions into the chart's traces and a calibration's progress into a bar.
#include <gtest/gtest.h>

#include "FakeForm.h"
#include "engine/FilterData.h"
#include "link/GraphEvent.h"
#include "windows/FilterChart.h"
#include "windows/FilterChartPower.h"
#include "windows/FilterChartWithEvents.h"
#include "windows/FilterProgressBar.h"

using namespace windows;
using windows_test::FakeChart;

namespace {

// Puts a portion of `values` at `start` into the channel, with x values (a new x array) when
// `withX`; the portion's x values are 100 + the sweep index.
void SetPortion(DataChannel& channel, int start, const std::vector<double>& values, bool withX,
                bool complete = false, const std::string& caption = "")
{
    // Freeing comes first so that a channel can be filled again, and so that empty `values` leave
    // it with no portion at all, which is how the tests make a portion without data.
    channel.FreePortion();
    if (!values.empty()) {
        channel.AllocPortion(static_cast<int>(values.size()));
        std::copy(values.begin(), values.end(), channel.Portion().begin());
    }
    // Written on every call, so a channel that had x values before goes without them when the next
    // portion asks for none.
    channel.SetXValuesWanted(withX);
    if (withX && !values.empty()) {
        channel.AllocXValues();
        // Three values at start 0 get 100, 101 and 102; the same indices in a later portion would
        // get the same x.
        for (std::size_t i = 0; i < values.size(); ++i)
            channel.XValues()[i] = 100.0 + start + static_cast<double>(i);
    }
    channel.SetStartIndex(start);
    channel.SetSweepComplete(complete);
    channel.Caption.SetText(caption);
}

// Stands in as the manager of a sink and owns what it is sent: the name is copied out first, then
// the event is deleted.
class Recorder : public EventProcessor {
public:
    void ProcessEvent(GraphEvent* event) override
    {
        names.push_back(event->GetEventName());
        delete event;
    }
    std::vector<std::string> names;
};

} // namespace

TEST(FilterChart, FirstPortionAddsPointsLaterOnesReplaceInPlace)
{
    FakeChart chart;
    FilterChart sink("ToChartGraphicsFilter", chart);
    FilterData data;
    chart.Trace(0).Set({1, 2}, {9, 9}); // an older sweep, cleared by the new one
    // The portion at index 0 with x values begins the trace anew, so the two old points must be
    // gone afterwards.
    SetPortion(data.Channel(0), 0, {1, 2, 3}, true, false, "Модуль КП, дБ");
    SetPortion(data.Channel(1), 0, {4, 5, 6}, true, false, "Модуль КО, дБ");
    EXPECT_EQ(sink.Receive(data), 0);
    EXPECT_EQ(chart.Trace(0).x, (std::vector<double>{100, 101, 102}));
    EXPECT_EQ(chart.Trace(0).y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(chart.Trace(1).y, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(chart.titles[Axis::Left], "Модуль КП, дБ");
    EXPECT_EQ(chart.titleColors[Axis::Right], chart.Trace(1).Color());

    // The next sweep: portions without x values replace their range, one repaint each.
    SetPortion(data.Channel(0), 1, {7, 8}, false, true);
    SetPortion(data.Channel(1), 1, {9, 10}, false, true);
    sink.Receive(data);
    // Start 1 with two values replaces indices 1 and 2 and leaves index 0 from the sweep before:
    // {1, 2, 3} becomes {1, 7, 8}.
    EXPECT_EQ(chart.Trace(0).y, (std::vector<double>{1, 7, 8}));
    EXPECT_EQ(chart.Trace(1).y, (std::vector<double>{4, 9, 10}));
    // The counts run over both calls. The two repaints belong to the two channels of the second
    // call, so adding points asked for none, and the markers are updated once although both
    // channels report a complete sweep.
    EXPECT_EQ(chart.repaints, 2);
    EXPECT_EQ(chart.markerUpdates, 1);
}

// Index 2 takes the 5; the 6 and 7 would fall on indices 3 and 4 of a three-point trace, and must
// neither be written nor lengthen it.
TEST(FilterChart, PointsPastTheEndOfASeriesAreSkipped)
{
    FakeChart chart;
    FilterChart sink("ToChartGraphicsFilter", chart);
    FilterData data;
    chart.Trace(0).Set({1, 2, 3}, {0, 0, 0});
    SetPortion(data.Channel(0), 2, {5, 6, 7}, false);
    sink.Receive(data);
    EXPECT_EQ(chart.Trace(0).y, (std::vector<double>{0, 0, 5}));
}

TEST(FilterChart, EmptyPortionOnlyRepaints)
{
    FakeChart chart;
    FilterChart sink("ToChartGraphicsFilter", chart);
    FilterData data;
    // No portion is allocated, so the end of the sweep is all there is to act on: one repaint and
    // one marker update, with no point added.
    data.Channel(0).SetSweepComplete(true);
    sink.Receive(data);
    EXPECT_EQ(chart.Trace(0).PointCount(), 0);
    EXPECT_EQ(chart.repaints, 1);
    EXPECT_EQ(chart.markerUpdates, 1);
}

TEST(FilterChartPower, CaptionsTheBottomAxisAndDrawsBothChannels)
{
    FakeChart chart;
    FilterChartPower sink("ToChartGraphicsFilter", chart);
    FilterData data;
    SetPortion(data.Channel(0), 0, {-7, -6}, true);
    SetPortion(data.Channel(1), 0, {-8, -9}, true);
    sink.Receive(data);
    // The portions carry an empty caption, so this title comes from the sink itself.
    EXPECT_EQ(chart.titles[Axis::Bottom], "Мощность на входе ИУ, дБм");
    EXPECT_EQ(chart.Trace(1).y, (std::vector<double>{-8, -9}));
}

// The right channel is ignored, both for drawing and for signalling. The manager has to be set
// before the first portion that raises an event.
TEST(FilterChartWithEvents, DrawsTheLeftChannelAndSignalsEachLaterSweep)
{
    FakeChart chart;
    FilterChartWithEvents sink("ChartVerfiAutFilter", chart);
    Recorder recorder;
    sink.SetManager(&recorder);
    FilterData data;
    SetPortion(data.Channel(0), 0, {1, 2}, true);
    SetPortion(data.Channel(1), 0, {3, 4}, true);
    sink.Receive(data); // the first sweep's first portion carries a new x array: no event
    EXPECT_TRUE(recorder.names.empty());
    EXPECT_EQ(chart.Trace(1).PointCount(), 0);
    SetPortion(data.Channel(0), 0, {5, 6}, false);
    SetPortion(data.Channel(1), 0, {7, 8}, false);
    sink.Receive(data);
    // One event, although two channels arrived: the portion at index 0 without x values marks a
    // sweep after the first.
    EXPECT_EQ(recorder.names, std::vector<std::string>{"SweepCycleFinished"});
    EXPECT_EQ(chart.Trace(0).y, (std::vector<double>{5, 6}));
}

TEST(FilterChartWithEvents, WithoutManagerTheEventThrows)
{
    FakeChart chart;
    FilterChartWithEvents sink("ChartVerfiAutFilter", chart);
    FilterData data;
    // Start 0 without x values raises the event at once, and with no manager to take it `Receive`
    // must throw instead of dropping it.
    SetPortion(data.Channel(0), 0, {1}, false);
    EXPECT_ANY_THROW(sink.Receive(data));
}

// The bar is borrowed: the sink sets its range and position while it lives and restores the old
// ones when destroyed. The inner scope ends the sink while `bar` is still there to be checked.
TEST(FilterProgressBar, ShowsProgressAndPutsTheBarBack)
{
    windows_test::FakeProgressBar bar;
    bar.maximum = 7;
    bar.position = 3;
    {
        FilterProgressBar sink("ProgressBarCalibFilter", bar);
        FilterData data;
        // Both numbers are cut, not rounded: the value 12.9 gives position 12, and the x value
        // 100.7 gives the maximum 100.
        SetPortion(data.Channel(0), 0, {12.9}, true);
        data.Channel(0).XValues()[0] = 100.7;
        sink.Receive(data);
        EXPECT_EQ(bar.maximum, 100);
        EXPECT_EQ(bar.position, 12);
        SetPortion(data.Channel(0), 0, {55.5}, false);
        sink.Receive(data);
        EXPECT_EQ(bar.position, 55);
        // With no value to show, the bar stays at 55 and does not fall back to 0.
        SetPortion(data.Channel(0), 0, {}, false); // a portion without a value
        sink.Receive(data);
        EXPECT_EQ(bar.position, 55);
    }
    EXPECT_EQ(bar.maximum, 7);
    EXPECT_EQ(bar.position, 3);
}
