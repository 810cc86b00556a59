/*
 * Checks how ZlvChartState turns zooms, division counts and reference levels into axis ranges,
 * without a real plot. The fixture wires the state to FakeAxes, which stores what it is told in
 * maps, and to a FakeChart whose traces the tests add. A test calls the state and then reads the
 * maps back: an entry in the ticks or lines map means the state set it and has not taken it away.
 * Zooms are imitated by writing the ranges first and calling OnZoom afterwards, since the state
 * reacts to ranges that have already changed.
 */
#include "components/core/ZlvChartState.h"

#include "MarkerFakes.h"

#include <gtest/gtest.h>

#include <map>

using namespace components;
using test_markers::FakeChart;
using test_markers::FakeTrace;

namespace {

// Axes as plain numbers, recording ticks, redraws and reference lines.
class FakeAxes : public IChartAxes {
public:
    AxisRange Range(ChartAxis axis) const override { return ranges.at(axis); }
    void SetRange(ChartAxis axis, double min, double max) override { ranges[axis] = {min, max}; }
    void SetDivisionTicks(ChartAxis axis, double step, double origin) override
    {
        ticks[axis] = {step, origin};
    }
    void RestoreTicks(ChartAxis axis) override { ticks.erase(axis); }
    bool AllowZoom() const override { return allowZoom; }
    void SetAllowZoom(bool allow) override { allowZoom = allow; }
    void Redraw() override { ++redraws; }
    void ShowRefLine(ChartAxis axis, const ITraceView& trace, double level, bool visible) override
    {
        lines[axis] = {trace.Color(), level, visible};
    }
    void RemoveRefLine(ChartAxis axis) override { lines.erase(axis); }

    struct Line {
        TColor color;
        double level;
        bool visible;
    };
    std::map<ChartAxis, AxisRange> ranges{{ChartAxis::Left, {-50, 10}},
                                          {ChartAxis::Right, {-40, 0}},
                                          {ChartAxis::Bottom, {10, 20000}},
                                          {ChartAxis::Top, {0, 1}}};
    std::map<ChartAxis, std::pair<double, double>> ticks;
    std::map<ChartAxis, Line> lines;
    bool allowZoom = true;
    int redraws = 0;
};

struct ChartStateTest : ::testing::Test {
    FakeAxes axes;
    FakeChart chart;
    // Built from the two fakes, so it has to be declared after them: members are initialised in
    // declaration order.
    ZlvChartState state{axes, chart};

    void AddTrace(VertAxis axis, TColor color)
    {
        chart.traces.push_back(
            std::make_unique<FakeTrace>("КП", std::vector<double>{}, std::vector<double>{}, color));
        chart.traces.back()->axis = axis;
    }
    // A zoom of the plot library to the given left span around −20, other axes
    // halved.
    void ZoomLeft(double span)
    {
        // The ranges are written straight into the map, past SetRange, because the plot library
        // has already moved the axes when OnZoom is called.
        axes.ranges[ChartAxis::Left] = {-20, -20 + span};
        axes.ranges[ChartAxis::Bottom] = {10, 10005};
        state.OnZoom();
    }
};

TEST_F(ChartStateTest, ZoomAtOrBelowTheLimitReturnsThatAxisOnly)
{
    state.SetMinMax(ChartAxis::Left, -50, 10);
    state.SetMinMax(ChartAxis::Bottom, 10, 20000);
    // A span of 1.0 equals the left axis's default limit, so equality already counts as too
    // narrow: left goes back to -50 … 10 while the bottom axis keeps its zoomed maximum.
    ZoomLeft(1.0);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].min, -50);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].max, 10);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Bottom].max, 10005);
    EXPECT_TRUE(state.TakeRepaintPending());
    // The first call hands over the pending flag and clears it, so one refused zoom asks for one
    // repaint.
    EXPECT_FALSE(state.TakeRepaintPending());

    ZoomLeft(1.0001);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].min, -20);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].max, -18.9999);
    EXPECT_DOUBLE_EQ(state.LastAllowed(ChartAxis::Left).max, -18.9999);
}

TEST_F(ChartStateTest, DefaultLimits)
{
    EXPECT_EQ(state.GetLimit(ChartAxis::Left), 1.0);
    EXPECT_EQ(state.GetLimit(ChartAxis::Right), 1.0);
    EXPECT_EQ(state.GetLimit(ChartAxis::Bottom), 0.0);
    EXPECT_EQ(state.GetLimit(ChartAxis::Top), 0.0);
}

TEST_F(ChartStateTest, RefLevelPlacesTheAxisInDivisionsMode)
{
    AddTrace(VertAxis::Left, 0x0000FF);
    state.SetRefLevel(ChartAxis::Left, 5, -20, 2);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].min, -50) << "ignored while off";
    state.SetDivisions(10);
    // Had the ignored call been remembered, the axis would already run from -30 to 20 here.
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].max, 10) << "the forgotten call left scale 1";
    state.SetRefLevel(ChartAxis::Left, 5, -20, 2);
    // Level -20 sits 2 divisions of 5 above the bottom: -20 - 2 * 5 = -30, and 10 divisions of 5
    // end at -30 + 50 = 20.
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].min, -30);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].max, 20);
    EXPECT_EQ(axes.ticks[ChartAxis::Left], std::make_pair(5.0, -20.0));
    EXPECT_DOUBLE_EQ(axes.lines.at(ChartAxis::Left).level, -20);
    EXPECT_TRUE(axes.lines.at(ChartAxis::Left).visible);
    EXPECT_GT(axes.redraws, 0);
}

TEST_F(ChartStateTest, DivisionsOnOffRestoresAxesAndZoom)
{
    AddTrace(VertAxis::Left, 0x0000FF);
    AddTrace(VertAxis::Right, 0x00FF00);
    state.SetDivisions(2);
    EXPECT_EQ(state.GetDivisions(), 0);
    EXPECT_TRUE(axes.ticks.empty());

    state.SetDivisions(8);
    EXPECT_EQ(state.GetDivisions(), 8);
    EXPECT_FALSE(axes.allowZoom);
    EXPECT_FALSE(state.ScrollAllowed());
    state.SetRefLevel(ChartAxis::Right, 2, -10, 5);
    // -10 - 5 * 2 = -20 at the bottom, and 8 divisions of 2 bring the top to -4.
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Right].min, -20);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Right].max, -4);
    EXPECT_EQ(axes.lines.at(ChartAxis::Right).color, 0x00FF00u);

    state.SetDivisions(0);
    EXPECT_EQ(state.GetDivisions(), 0);
    EXPECT_TRUE(axes.allowZoom);
    EXPECT_TRUE(state.ScrollAllowed());
    EXPECT_TRUE(axes.ticks.empty());
    EXPECT_TRUE(axes.lines.empty());
    // The ranges from before the division mode come back: the left minimum is -50 again and the
    // right maximum 0, not -4.
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Left].min, -50);
    EXPECT_DOUBLE_EQ(axes.ranges[ChartAxis::Right].max, 0);
    EXPECT_DOUBLE_EQ(state.GetRefLevel(ChartAxis::Right).scale, 2) << "levels are kept";
}

TEST_F(ChartStateTest, RefLinesFollowTheirTraces)
{
    // Series 1 on the left axis: the left line follows it; no trace on the right:
    // no line.
    AddTrace(VertAxis::None, 0x0000FF);
    AddTrace(VertAxis::Left, 0x00FF00);
    state.SetDivisions(10);
    ASSERT_EQ(axes.lines.count(ChartAxis::Right), 0u);
    EXPECT_EQ(axes.lines.at(ChartAxis::Left).color, 0x00FF00u);
    chart.traces[1]->active = false;
    state.UpdateRefLines();
    EXPECT_FALSE(axes.lines.at(ChartAxis::Left).visible);
}

TEST_F(ChartStateTest, DivisionsWithoutSeriesDrawNoLines)
{
    state.SetDivisions(10);
    state.UpdateRefLines();
    EXPECT_TRUE(axes.lines.empty());
    // A count that is too small switches the mode off even while 10 is in force, rather than
    // leaving the old count.
    state.SetDivisions(1);
    EXPECT_EQ(state.GetDivisions(), 0);
}

} // namespace
