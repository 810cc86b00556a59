/*
 * Feeds small hand-made traces to the search functions and compares the arguments found with
 * values that can be worked out on paper, without a manager or a chart. SearchPosition is tried
 * for fixed levels, maxima and minima, on one trace and on the difference of two, and the
 * automatic search for extrema and their brackets follows. The last tests cover running statistics
 * and the rule that keeps a dragged object inside the plot.
 */
#include "components/core/MarkerSearch.h"

#include "components/core/MarkStatistics.h"
#include "components/core/RMObject.h"
#include "MarkerFakes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace components;

namespace {

struct Trace {
    std::vector<double> x, y;
    // Hands out pointers into the two vectors, so the Trace must outlive the result and must not
    // grow while it is in use.
    TracePoints Points() const { return {x.data(), y.data(), 1, static_cast<int>(x.size())}; }
};

// Points every 50 from 0 to 1000 with the values given.
Trace Grid(std::vector<double> y)
{
    Trace t;
    for (std::size_t i = 0; i < y.size(); ++i)
        t.x.push_back(50.0 * i);
    t.y = std::move(y);
    return t;
}

SMarkParams Params(TMarkAction action, double divergence, std::uint8_t direction)
{
    // The range covers the whole grid of 0 … 1000, and the fields not set here keep their
    // defaults.
    SMarkParams p;
    p.action = action;
    p.divergence = divergence;
    p.direction = direction;
    p.posMin = 0;
    p.posMax = 1000;
    return p;
}

} // namespace

TEST(MarkerSearch, TableOfTraces)
{
    // Crosses −3 at 100 (falling) and at 200 (rising).
    const Trace dip = Grid({0, -1, -3, -5, -3, -1, 0, 0, 0, 0, 0});
    // Reaches -3 at 150 only and turns back without crossing it, which still counts as found.
    const Trace touch = Grid({0, -1, -2, -3, -2, -1, 0, 0, 0, 0, 0});
    // A peak of 10 at 500 falling by 2 per point on both sides.
    const Trace peak = Grid({-10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 8, 6, 4, 2, 0, -2, -4, -6, -8, -10});
    // Equal minima at 50 and 150, of which the first is expected.
    const Trace twoMinima = Grid({0, -5, 0, -5, 0});
    const Trace flat = Grid({1, 1, 1, 1, 1, 1});
    const Trace other = Grid({-1, -1, -1, -8, -1, -1, -1, -1, -1, -1, -1});
    // Fixed at -4 lies midway between 100 (-3) and 150 (-5), so 125. A maximum with offset 3 walks
    // from the peak down to 10 - 3 = 7, between 550 (8) and 600 (6), so 575, or 425 to the left. A
    // negative offset means no walk. On the flat trace the walk seeks 1 + 1 = 2, runs off the end
    // and yields nothing. Direction 0 acts like right.
    struct Case {
        const char* name;
        const Trace* link;
        const Trace* delta;
        SMarkParams params;
        std::optional<double> position;
    } cases[] = {
        {"fixed, from the left", &dip, nullptr, Params(maFixed, -3, MarkerDirectionLeft), 100},
        {"fixed, from the right", &dip, nullptr, Params(maFixed, -3, MarkerDirectionRight), 200},
        {"fixed, default direction", &dip, nullptr, Params(maFixed, -3, 0), 200},
        {"fixed, interpolated", &dip, nullptr, Params(maFixed, -4, MarkerDirectionLeft), 125},
        {"fixed, touch point", &touch, nullptr, Params(maFixed, -3, MarkerDirectionLeft), 150},
        {"fixed, level never reached", &dip, nullptr, Params(maFixed, -7, MarkerDirectionLeft), std::nullopt},
        {"maximum, offset 3 right", &peak, nullptr, Params(maMaximum, 3, MarkerDirectionRight), 575},
        {"maximum, offset 3 left", &peak, nullptr, Params(maMaximum, 3, MarkerDirectionLeft), 425},
        {"maximum, no offset", &peak, nullptr, Params(maMaximum, 0, MarkerDirectionRight), 500},
        {"maximum, negative offset", &peak, nullptr, Params(maMaximum, -3, MarkerDirectionRight), 500},
        {"minimum, negative offset", &dip, nullptr, Params(maMinimum, -2, MarkerDirectionLeft), 150},
        {"minimum, equal minima", &twoMinima, nullptr, Params(maMinimum, 0, MarkerDirectionRight), 50},
        {"minimum, walk leaves the trace", &flat, nullptr, Params(maMinimum, 1, MarkerDirectionRight), std::nullopt},
    };
    for (const Case& c : cases) {
        // Kept in a named variable because the search takes its address; without a second trace a
        // null pointer is passed instead.
        const TracePoints delta = c.delta ? c.delta->Points() : TracePoints{};
        const std::optional<double> found =
            SearchPosition(c.params, c.link->Points(), c.delta ? &delta : nullptr);
        // Ends the test on a mismatch, so the values below are compared only when both exist.
        ASSERT_EQ(found.has_value(), c.position.has_value()) << c.name;
        if (found) {
            EXPECT_DOUBLE_EQ(*found, *c.position) << c.name;
        }
    }
}

TEST(MarkerSearch, DifferenceModeSearchesTheAbsoluteDifferenceWithoutWalking)
{
    const Trace link = Grid({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Against a link of zeros the absolute differences are 1, 1, 1, 8, 1, 1, 3, 1, 1, 0.5, 1: the
    // largest is at 150 and the smallest at 450. The offset of 3 set below does not shift either
    // result.
    const Trace delta = Grid({-1, -1, -1, -8, -1, -1, 3, -1, -1, -0.5, -1});
    const TracePoints d = delta.Points();
    SMarkParams p = Params(maMaximum, 3, MarkerDirectionRight);
    p.deltaMeasure = true;
    EXPECT_EQ(SearchPosition(p, link.Points(), &d), 150); // |0 − (−8)| is the largest
    p.action = maMinimum;
    EXPECT_EQ(SearchPosition(p, link.Points(), &d), 450);
    // A fixed level looks at the signed difference, unlike the two extremum modes, so -3 can be
    // found.
    p.action = maFixed;
    p.divergence = -3; // link − delta = −3 at 300, between 250 (1) and 300 (−3)
    EXPECT_EQ(SearchPosition(p, link.Points(), &d), 300);
    p.posMax = 100; // the range limits the scan
    p.action = maMaximum;
    // The points at 0, 50 and 100 all differ by 1, and the first of equals wins.
    EXPECT_EQ(SearchPosition(p, link.Points(), &d), 0);
}

TEST(MarkerSearch, AutosearchSnapsToTheNearestExtremumWithItsBracket)
{
    Trace sine;
    for (int i = 0; i < 400; ++i) {
        sine.x.push_back(10 + i * 5);
        // Four periods of 100 samples, so 500 units each. The phase puts the first crest at 24.7,
        // with sample 25 the closest to it; the second is sample 125, at 10 + 625 = 635.
        sine.y.push_back(std::sin(2 * 3.14159265358979 * (i + 0.3) / 100));
    }
    const TraceExtrema extrema = FindTraceExtrema(sine.Points());
    ASSERT_EQ(extrema.maxima.size(), 4u);
    ASSERT_EQ(extrema.minima.size(), 4u);
    EXPECT_EQ(extrema.maxima[1].x, 10 + 125 * 5);
    // Near the second maximum (635): bracketed by the minima at 385 and 885.
    const std::optional<AutoSearchChoice> choice = NearestExtremum(extrema, 600, 10, 2005);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->action, maMaximum);
    EXPECT_EQ(choice->posMin, 385);
    EXPECT_EQ(choice->posMax, 885);
    // Near the first maximum: nothing of the other kind below, the axis minimum then.
    EXPECT_EQ(NearestExtremum(extrema, 100, 10, 2005)->posMin, 10);
    EXPECT_FALSE(NearestExtremum({}, 100, 10, 2005));
    // The highest value of a rising trace is its last point, and an end point is no maximum.
    EXPECT_TRUE(FindTraceExtrema(Grid({1, 2, 3}).Points()).maxima.empty());
}

TEST(MarkStatistics, MeanRmsAndTheOneSampleCase)
{
    MarkStatistics statistics;
    // Without samples the mean is NaN, so it can't be taken for a measured zero.
    EXPECT_TRUE(std::isnan(statistics.Stat().mean));
    for (double x : {1, 2, 3, 4, 5})
        statistics.Add(x);
    const SMarkStat stat = statistics.Stat();
    EXPECT_EQ(stat.min, 1);
    EXPECT_EQ(stat.max, 5);
    EXPECT_EQ(stat.mean, 3);
    // The squared deviations 4 + 1 + 0 + 1 + 4 make 10, divided by n - 1 = 4, hence 2.5 under the
    // root.
    EXPECT_DOUBLE_EQ(stat.rmsDeviation, std::sqrt(2.5));
    EXPECT_EQ(stat.count, 5);

    statistics.Reset();
    statistics.Add(-7);
    // With one sample the deviation has two forms: the method returns 0, while the record says NaN
    // for not defined.
    EXPECT_EQ(statistics.RmsDeviation(), 0);
    EXPECT_TRUE(std::isnan(statistics.Stat().rmsDeviation));
    EXPECT_EQ(statistics.Stat().min, -7);
}

TEST(RMObject, MoveInsidePlotKeepsTheObjectInThePlot)
{
    const PlotRect plot{50, 20, 650, 420};
    struct Case {
        int dx, dy, left, top;
    } cases[] = {
        {0, 0, 700, 5},      // (0, 0) does nothing, even outside the plot
        {-1000, 0, 50, 100}, // far left: the plot's left edge
        {0, -1000, 100, 30}, // far up: plot top + height
        {0, 1000, 100, 420}, // far down: the plot bottom
        {1000, 0, 630, 100}, // far right: right edge minus the width
    };
    for (const Case& c : cases) {
        test_markers::FakeObject object;
        object.width = 20;
        object.height = 10;
        // The row without a move starts outside the plot at (700, 5) to show that it is not pulled
        // in; the others start at (100, 100).
        object.left = c.dx == 0 && c.dy == 0 ? 700 : 100;
        object.top = c.dx == 0 && c.dy == 0 ? 5 : 100;
        MoveInsidePlot(object, plot, c.dx, c.dy);
        EXPECT_EQ(object.left, c.left) << c.dx << "," << c.dy;
        EXPECT_EQ(object.top, c.top) << c.dx << "," << c.dy;
    }
    test_markers::FakeObject wide;
    // The right limit would be 650 - 800 = -150, left of the plot, so the left limit has to be
    // applied last.
    wide.width = 800;
    MoveInsidePlot(wide, plot, 5, 30);
    EXPECT_EQ(wide.left, 50); // the left edge wins for an object wider than the plot
    wide.SetLeft(50);
    // One change of left and one of top from the move above.
    EXPECT_EQ(wide.sets, 2);  // setting the same left changes nothing
}
