#include "engine/Filter.h"
#include "engine/FilterData.h"
#include "engine/PortionHandOver.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace {

// A sink that keeps the first value and start index of each portion drawn.
class Sink : public Filter {
public:
    Sink() : Filter("ToChartGraphicsFilter") {}
    int Receive(FilterData& data) override
    {
        DataChannel& left = data.Channel(0);
        if (failAt == static_cast<int>(drawn.size()))
            throw std::runtime_error("chart");
        drawn.push_back({left.GetStartIndex(), left.Portion()[0], left.TakeNewXArray()});
        return 0;
    }
    struct Drawn {
        int start;
        double value;
        bool newX;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn;
    int failAt = -1;
};

// A pass's portion as the device filter makes it: 201 values from `value`, at `start`.
void Measure(FilterData& pass, int start, double value, bool newX = false)
{
    DataChannel& left = pass.Channel(0);
    ASSERT_EQ(left.AllocPortion(201), 0);
    if (newX) {
        ASSERT_EQ(left.AllocXValues(), 0);
    }
    left.Portion()[0] = value;
    left.SetStartIndex(start);
}

} // namespace

TEST(PortionHandOver, WakesOnceForPortionsThatWaitAndDrawsThemInOrder)
{
    PortionHandOver handOver;
    FilterData pass;
    Sink sink;
    Measure(pass, 0, 1.0, true);
    EXPECT_TRUE(handOver.Append(pass, sink)); // nobody looks yet: wake the window's thread
    EXPECT_FALSE(pass.Channel(0).TakeNewXArray()); // taken with the portion
    pass.FreeAllPortions();
    Measure(pass, 201, 2.0);
    EXPECT_FALSE(handOver.Append(pass, sink)); // the wake asked for takes this one too
    pass.FreeAllPortions();

    EXPECT_TRUE(handOver.Look());
    EXPECT_EQ(sink.drawn, (std::vector<Sink::Drawn>{{0, 1.0, true}, {201, 2.0, false}}));
    Measure(pass, 0, 3.0);
    EXPECT_FALSE(handOver.Append(pass, sink)); // a look is due a frame later: no wake
    pass.FreeAllPortions();
    EXPECT_TRUE(handOver.Look());
    EXPECT_FALSE(handOver.Look()); // nothing came: the looking ends
    Measure(pass, 201, 4.0);
    EXPECT_TRUE(handOver.Append(pass, sink)); // so the next portion wakes it again
    pass.FreeAllPortions();
    handOver.DrawWaiting();
    EXPECT_EQ(sink.drawn.size(), 4u);
}

TEST(PortionHandOver, DrawnArraysComeBackForLaterPasses)
{
    PortionHandOver handOver;
    FilterData pass;
    Sink sink;
    std::set<const double*> arrays;
    for (int i = 0; i < 20; ++i) {
        Measure(pass, 0, i);
        arrays.insert(pass.Channel(0).Portion().data());
        handOver.Append(pass, sink);
        pass.FreeAllPortions(); // the chain's end of the pass
        handOver.Look();
    }
    ASSERT_EQ(sink.drawn.size(), 20u);
    EXPECT_LE(arrays.size(), 3u); // the pass's own, the drawn set's and a spare made ahead
    EXPECT_EQ(sink.drawn.back().value, 19.0);
}

TEST(PortionHandOver, ASinkFailureComesBackToTheWorkerAndClosingDropsWhatWaits)
{
    PortionHandOver handOver;
    FilterData pass;
    Sink sink;
    sink.failAt = 1;
    for (int i = 0; i < 3; ++i) {
        Measure(pass, 0, i);
        handOver.Append(pass, sink);
    }
    handOver.DrawWaiting();
    EXPECT_EQ(sink.drawn.size(), 1u); // the failing portion and those behind it are not drawn
    Measure(pass, 0, 9);
    EXPECT_THROW(handOver.Append(pass, sink), std::runtime_error);
    sink.failAt = -1;
    handOver.Append(pass, sink);
    handOver.Close();
    handOver.DrawWaiting();
    EXPECT_FALSE(handOver.Look());
    EXPECT_EQ(sink.drawn.size(), 1u);
}
