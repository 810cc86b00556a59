// The smoothing filter's allocations: without smoothing it passes each portion on in the arrays
// the device filter made, keeping no copy of its own (no allocation, no bytes held) and writing
// nothing; with the widest smoothing, the longer last portion of each sweep keeps the arrays
// going round between the worker and the window's thread from being made anew.
#include "engine/CFilterSplain.h"
#include "engine/FilterData.h"
#include "engine/PortionHandOver.h"
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

void SetK(CFilterSplain& filter, int k)
{
    ParamsList params = filter.GetParams();
    SetParamByName(params, "SmoothingLeft", k);
    ASSERT_EQ(filter.ApplySettings(params), 0);
}

class Sink : public Filter {
public:
    Sink() : Filter("ToChartGraphicsFilter") {}
};

} // namespace

TEST(CFilterSplain, WithoutSmoothingAPortionGoesOnInItsOwnArraysUncopied)
{
    CFilterSplain filter("SmoothingFilter");
    SetK(filter, 0);
    // The second portion of a 5001-point sweep's first sweep, with its x values.
    FilterData data;
    std::vector<const double*> arrays;
    std::vector<std::vector<double>> values;
    for (int ch = 0; ch < 2; ++ch) {
        DataChannel& channel = data.Channel(ch);
        ASSERT_EQ(channel.AllocPortion(1250, 5000), 0);
        ASSERT_EQ(channel.AllocXValues(), 0);
        for (int i = 0; i < 1250; ++i) {
            channel.Portion()[i] = -40.0 + 0.01 * i + ch;
            channel.XValues()[i] = 1000.0 + i;
        }
        channel.SetStartIndex(1250);
        channel.SetXValuesWanted(ch == 0);
        arrays.insert(arrays.end(), {channel.Portion().data(), channel.XValues().data()});
        values.emplace_back(channel.Portion().begin(), channel.Portion().end());
        values.emplace_back(channel.XValues().begin(), channel.XValues().end());
    }
    const long allocations = test_support::ThreadAllocations();
    const long long bytes = test_support::LiveBytes();
    ASSERT_EQ(filter.Receive(data), 0);
    ASSERT_EQ(filter.GetData(data), 0);
    EXPECT_EQ(test_support::ThreadAllocations() - allocations, 0);
    EXPECT_EQ(test_support::LiveBytes(), bytes);
    for (int ch = 0; ch < 2; ++ch) {
        DataChannel& channel = data.Channel(ch);
        EXPECT_EQ(channel.Portion().data(), arrays[2 * ch]);
        EXPECT_EQ(channel.XValues().data(), arrays[2 * ch + 1]);
        EXPECT_EQ(std::vector<double>(channel.Portion().begin(), channel.Portion().end()), values[2 * ch]);
        EXPECT_EQ(std::vector<double>(channel.XValues().begin(), channel.XValues().end()), values[2 * ch + 1]);
        EXPECT_EQ(channel.GetStartIndex(), 1250);
        EXPECT_TRUE(channel.GetXValuesWanted()); // both as channel 0's
    }
}

// 5001 points read in portions of 100 (room for 200, as with the heaviest averaging) and the
// widest smoothing (a half-width of a tenth of the points): each sweep ends with an output of
// 600 points.
TEST(CFilterSplain, TheLongLastOutputOfAWideSmoothingAllocatesNothingOnTheWorkerOnceWarm)
{
    constexpr int Points = 5001, Portion = 100, Room = 200;
    CFilterSplain filter("SmoothingFilter");
    SetK(filter, 500);
    PortionHandOver handOver;
    FilterData pass;
    Sink sink;
    int longest = 0;
    // One sweep; the worker's allocations (the window's thread, looking every fifth portion, is
    // the same thread here and not counted).
    const auto sweep = [&] {
        long allocations = 0;
        for (int start = 0, n = 0; start < Points; start += n) {
            n = Points - start < 2 * Portion ? Points - start : Portion;
            const long before = test_support::ThreadAllocations();
            for (auto& channel : pass.Channels) {
                EXPECT_EQ(channel->AllocPortion(n, Room), 0);
                for (int i = 0; i < n; ++i)
                    channel->Portion()[i] = 0.01 * (start + i);
                channel->SetStartIndex(start);
                channel->SetSweepComplete(start + n >= Points);
            }
            EXPECT_EQ(filter.Receive(pass), 0);
            if (filter.GetData(pass) == 0) {
                longest = std::max(longest, pass.Channel(0).GetPortionSize());
                handOver.Append(pass, sink);
            }
            pass.FreeAllPortions();
            allocations += test_support::ThreadAllocations() - before;
            if (start / Portion % 5 == 4)
                handOver.Look();
        }
        handOver.Look();
        return allocations;
    };
    for (int warm = 0; warm < 3; ++warm)
        sweep();
    EXPECT_EQ(sweep(), 0);
    EXPECT_EQ(sweep(), 0);
    EXPECT_EQ(longest, 601);
}
