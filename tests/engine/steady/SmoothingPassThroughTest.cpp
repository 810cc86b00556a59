// Without smoothing, the smoothing filter passes each portion on in the arrays the device filter
// made: it keeps no copy of its own (no allocation, no bytes held) and writes nothing.
#include "engine/CFilterSplain.h"
#include "engine/FilterData.h"
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CFilterSplain, WithoutSmoothingAPortionGoesOnInItsOwnArraysUncopied)
{
    CFilterSplain filter("SmoothingFilter");
    ParamsList params = filter.GetParams();
    SetParamByName(params, "SmoothingLeft", 0);
    ASSERT_EQ(filter.ApplySettings(params), 0);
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
