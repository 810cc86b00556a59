// Once portions have gone round between the worker and the window's thread, the worker hands
// portions over without allocating, even when the window's thread comes late for a frame; the
// arrays kept for a long wait are freed once the frames are short again, and those of a longer
// sweep once the sweep is shorter.
#include "engine/Filter.h"
#include "engine/FilterData.h"
#include "engine/PortionHandOver.h"
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

class Sink : public Filter {
public:
    Sink() : Filter("ToChartGraphicsFilter") {}
    int Receive(FilterData&) override
    {
        ++drawn;
        return 0;
    }
    int drawn = 0;
};

// A sweep of 5001 points in three portions, as the device filter makes each: both channels and
// their x values.
constexpr std::array<int, 3> Portions{2000, 2000, 1001};
constexpr int Room = 2000;

void Measure(FilterData& pass, int portion, int room, bool x)
{
    for (auto& channel : pass.Channels) {
        ASSERT_EQ(channel->AllocPortion(std::min(Portions[portion], room), room), 0);
        if (x) {
            ASSERT_EQ(channel->AllocXValues(), 0);
        }
        channel->SetStartIndex(portion * Room);
    }
}

// The texts the device filter sets as the measurement starts (longer than a string keeps in
// place), handed over with every portion.
void SetTexts(FilterData& pass)
{
    for (auto& channel : pass.Channels) {
        channel->Caption.SetText("Передача, с учётом калибровки");
        channel->Note.SetText("дБ, калибровка частотная");
    }
}

// The worker's side: `count` portions measured and handed over (with x values, or without as
// after a measurement's first sweep); its allocations.
long HandOver(PortionHandOver& handOver, FilterData& pass, Sink& sink, int count, int& portion, int room = Room,
              bool x = true)
{
    const long before = test_support::ThreadAllocations();
    for (int i = 0; i < count; ++i, portion = (portion + 1) % Portions.size()) {
        Measure(pass, portion, room, x);
        handOver.Append(pass, sink);
        pass.FreeAllPortions();
    }
    return test_support::ThreadAllocations() - before;
}

} // namespace

TEST(PortionHandOver, AWorkerAllocatesNothingOnceWarmEvenWhenAFrameComesLate)
{
    PortionHandOver handOver;
    FilterData pass;
    SetTexts(pass);
    Sink sink;
    int portion = 0;
    for (int frame = 0; frame < 5; ++frame) {
        HandOver(handOver, pass, sink, 10, portion);
        handOver.Look();
    }
    EXPECT_EQ(HandOver(handOver, pass, sink, 10, portion), 0);
    handOver.Look();
    // A long redraw: the window's thread takes twice as many portions in its next frame.
    EXPECT_EQ(HandOver(handOver, pass, sink, 20, portion), 0);
    handOver.Look();
    EXPECT_EQ(sink.drawn, 80);
}

TEST(PortionHandOver, ArraysKeptForALongWaitAreFreedOnceFramesAreShortAgain)
{
    constexpr int SmallRoom = 201;
    PortionHandOver handOver;
    FilterData pass;
    SetTexts(pass);
    Sink sink;
    int portion = 0;
    const auto frames = [&](int count, int portions) {
        for (int frame = 0; frame < count; ++frame) {
            HandOver(handOver, pass, sink, portions, portion, SmallRoom);
            handOver.Look();
        }
    };
    frames(5, 10);
    const long long steady = test_support::LiveBytes();
    frames(1, 300); // the window's thread away for many frames
    EXPECT_GT(test_support::LiveBytes(), steady + 100 * 4 * SmallRoom * static_cast<long long>(sizeof(double)));
    frames(100, 10);
    EXPECT_LT(test_support::LiveBytes(), steady + 20 * 4 * SmallRoom * static_cast<long long>(sizeof(double)));
    EXPECT_EQ(HandOver(handOver, pass, sink, 20, portion, SmallRoom), 0); // and still enough for a late frame
}

// The window's measurement goes from 5001 points to 201: a sweep of 201 points with x values,
// then sweeps without. The arrays held come down to those of a window that only ever swept 201.
TEST(PortionHandOver, SpareArraysFollowTheSweepDownToAShorterOne)
{
    constexpr int SmallRoom = 201;
    const auto held = [](bool longerFirst) {
        const long long before = test_support::LiveBytes();
        PortionHandOver handOver;
        FilterData pass;
        SetTexts(pass);
        Sink sink;
        int portion = 0;
        const auto frames = [&](int count, int room, bool x) {
            for (int frame = 0; frame < count; ++frame) {
                HandOver(handOver, pass, sink, 10, portion, room, x);
                handOver.Look();
            }
        };
        if (longerFirst) {
            frames(1, Room, true);
            frames(20, Room, false);
        }
        frames(1, SmallRoom, true);
        frames(30, SmallRoom, false);
        return test_support::LiveBytes() - before;
    };
    const long long fresh = held(false);
    EXPECT_LE(held(true), fresh + fresh / 20) << "a window that only swept 201 points holds " << fresh;
}
