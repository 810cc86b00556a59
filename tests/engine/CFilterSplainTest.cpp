/*
 * Checks a centred moving average over a sweep that arrives in portions. A point's result is the
 * mean of itself and up to k neighbours on each side, with the window cut at the ends of the
 * sweep. The filter therefore holds back the last k points until more data or the end of the sweep
 * arrives, and answers -3 when it has nothing to give yet. Feed plays the device's part, calling
 * Receive, GetData and ReleaseData for each portion and placing the results by start index, while
 * CentredMean computes the expected values from the whole sweep at once.
 */
#include "engine/CFilterSplain.h"
#include "engine/FilterData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// What the sink sees of one sweep: the points placed at their start indices.
struct Sweep {
    std::vector<double> left, right, x;
    // One entry for each pass that delivered points; a pass that gave -3 adds nothing here.
    std::vector<int> starts, counts;
    int waits = 0; // passes that gave -3
};

// A smoothing filter with "SmoothingLeft" = k, set the way the window sets it.
void SetK(CFilterSplain& filter, int k)
{
    // The list is read from the filter, changed and handed back whole, so parameters not named
    // here keep their values.
    ParamsList params = filter.GetParams();
    SetParamByName(params, "SmoothingLeft", k);
    SetParamByName(params, "SmoothingRight", 99); // has no effect
    filter.ApplySettings(params);
}

// Feeds one sweep in portions of the given sizes, as a device filter does, right channel = -2 × left.
Sweep Feed(CFilterSplain& filter, const std::vector<double>& values, const std::vector<int>& portions,
           bool withX = true)
{
    Sweep out;
    // NaN marks points not delivered yet. It equals nothing, itself included, so a gap in the
    // output fails the comparisons later.
    out.left.assign(values.size(), NAN);
    out.right.assign(values.size(), NAN);
    out.x.assign(values.size(), NAN);
    FilterData data;
    // The arrays held a longer portion's other values: each output value must be written.
    for (auto& c : data.Channels) {
        c->AllocPortion(static_cast<int>(values.size()) + 50);
        c->AllocXValues();
        std::fill(c->Portion().begin(), c->Portion().end(), 1e300);
        std::fill(c->XValues().begin(), c->XValues().end(), 1e300);
        c->FreePortion();
    }
    int start = 0;
    for (int p : portions) {
        for (int ch = 0; ch < 2; ++ch) {
            DataChannel& c = data.Channel(ch);
            c.AllocPortion(p);
            c.SetStartIndex(start);
            c.SetXValuesWanted(withX);
            // Set only on the portion that reaches the end: for 10 values in {5, 5} it is false,
            // then true. Without it the filter could not know that the last k points will get no
            // more neighbours.
            c.SetSweepComplete(start + p >= static_cast<int>(values.size()));
            if (withX)
                c.AllocXValues();
            for (int i = 0; i < p; ++i) {
                // The factor -2 makes the channels differ in sign and size, so mixing them up
                // shows in the results.
                c.Portion()[i] = (ch == 0 ? 1 : -2) * values[start + i];
                if (withX)
                    c.XValues()[i] = 1000.0 + start + i;
            }
        }
        EXPECT_EQ(filter.Receive(data), 0);
        // The output comes back in the same object that carried the input, so sizes and start
        // indices must be read again after this call.
        int result = filter.GetData(data);
        if (result == -3) {
            ++out.waits;
            EXPECT_EQ(data.Channel(0).GetPortionSize(), 0);
        } else {
            EXPECT_EQ(result, 0);
            DataChannel& left = data.Channel(0);
            int s = left.GetStartIndex();
            out.starts.push_back(s);
            out.counts.push_back(left.GetPortionSize());
            EXPECT_EQ(data.Channel(1).GetStartIndex(), s);
            EXPECT_EQ(left.HasXValues(), withX);
            for (int j = 0; j < left.GetPortionSize(); ++j) {
                // at() throws if a start index or a count would put a point outside the sweep.
                out.left.at(s + j) = left.Portion()[j];
                out.right.at(s + j) = data.Channel(1).Portion()[j];
                if (withX)
                    out.x.at(s + j) = left.XValues()[j];
            }
        }
        // Released only after the points have been copied out, and also after a pass that gave -3.
        filter.ReleaseData(&data);
        start += p;
    }
    return out;
}

// The plain centred mean with the window cut at both ends.
std::vector<double> CentredMean(const std::vector<double>& v, int k)
{
    int n = static_cast<int>(v.size());
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i) {
        // The divisor follows the cut window: for 1 to 5 and k = 2, point 0 takes indices 0 to 2
        // and gives 6 / 3 = 2, and point 1 takes 0 to 3 and gives 10 / 4 = 2.5.
        int lo = std::max(0, i - k), hi = std::min(n - 1, i + k);
        double sum = 0;
        for (int j = lo; j <= hi; ++j)
            sum += v[j];
        out[i] = sum / (hi - lo + 1);
    }
    return out;
}

} // namespace

TEST(CFilterSplain, KZeroPassesPortionsThroughUnchanged)
{
    CFilterSplain filter("SmoothingFilter");
    SetK(filter, 0);
    // Levels far apart: a running sum would lose the small ones beside the large.
    std::vector<double> v{3, -1, 4e17, 1.25, -4e17, 9, 2};
    Sweep out = Feed(filter, v, {3, 2, 2});
    EXPECT_EQ(out.left, v);
    EXPECT_EQ(out.x, (std::vector<double>{1000, 1001, 1002, 1003, 1004, 1005, 1006}));
    // With k = 0 no point waits for a neighbour, so each portion leaves whole and at its own
    // start.
    EXPECT_EQ(out.starts, (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(out.counts, (std::vector<int>{3, 2, 2}));
}

TEST(CFilterSplain, KTwoOnOneToFive)
{
    CFilterSplain filter("SmoothingFilter");
    SetK(filter, 2);
    Sweep out = Feed(filter, {1, 2, 3, 4, 5}, {5});
    EXPECT_EQ(out.left, (std::vector<double>{2, 2.5, 3, 3.5, 4}));
    EXPECT_EQ(out.right, (std::vector<double>{-4, -5, -6, -7, -8}));
    EXPECT_EQ(out.x, (std::vector<double>{1000, 1001, 1002, 1003, 1004}));
}

TEST(CFilterSplain, TwoPortionsHoldBackKPointsAndMatchOnePortion)
{
    std::vector<double> v{5, 1, 8, 2, 9, 3, 7, 4, 6, 0};
    CFilterSplain whole("SmoothingFilter");
    SetK(whole, 2);
    Sweep expected = Feed(whole, v, {10});
    CFilterSplain split("SmoothingFilter");
    SetK(split, 2);
    Sweep out = Feed(split, v, {5, 5});
    // After five points only indices 0 to 2 have both right-hand neighbours. The second pass
    // starts at 3 and gives the two held back plus its own five.
    EXPECT_EQ(out.starts, (std::vector<int>{0, 3}));
    EXPECT_EQ(out.counts, (std::vector<int>{3, 7}));
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(out.left[i], expected.left[i]) << i;
}

TEST(CFilterSplain, WaitsWhileFewerThanKPointsBeyondTheFirst)
{
    CFilterSplain filter("SmoothingFilter");
    SetK(filter, 4);
    std::vector<double> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Sweep out = Feed(filter, v, {2, 2, 3, 5});
    EXPECT_EQ(out.waits, 2); // 2 and 4 points: none has its 4 right-hand neighbours yet
    // The third portion makes seven points, so 7 - 4 = 3 go out from index 0; the last pass
    // delivers the other nine from index 3.
    EXPECT_EQ(out.starts, (std::vector<int>{0, 3}));
    EXPECT_EQ(out.left, CentredMean(v, 4));
}

TEST(CFilterSplain, NextSweepStartsAfresh)
{
    CFilterSplain filter("SmoothingFilter");
    SetK(filter, 1);
    std::vector<double> first{10, 20, 30, 40}, second{1, 2, 3, 4};
    Feed(filter, first, {3, 1});
    // Values left over from the first sweep would spoil the first mean, which must be (1 + 2) / 2
    // = 1.5. This sweep also goes without X values, right after one that had them.
    Sweep out = Feed(filter, second, {2, 2}, false);
    EXPECT_EQ(out.left, CentredMean(second, 1));
    EXPECT_EQ(out.starts, (std::vector<int>{0, 1}));
}

TEST(CFilterSplain, AnySplitEqualsThePlainCentredMean)
{
    // The fixed seed repeats the same rounds on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        int n = std::uniform_int_distribution(1, 120)(random);
        // k may exceed n, so some windows cover the whole sweep and nothing comes out before the
        // last portion.
        int k = std::uniform_int_distribution(0, 40)(random);
        std::vector<double> v(n);
        for (double& x : v)
            x = std::uniform_real_distribution(-90.0, 10.0)(random);
        std::vector<int> portions;
        for (int left = n; left > 0;) {
            // Each portion holds at least one point, at most 30 and no more than what is left, so
            // the loop ends exactly at n.
            int p = std::uniform_int_distribution(1, std::max(1, left))(random);
            p = std::min(p, std::uniform_int_distribution(1, 30)(random));
            portions.push_back(p);
            left -= p;
        }
        CFilterSplain filter("SmoothingFilter");
        SetK(filter, k);
        Sweep out = Feed(filter, v, portions, round % 2 == 0);
        std::vector<double> expected = CentredMean(v, k);
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(out.left[i], expected[i], 1e-9)
                << "n=" << n << " k=" << k << " i=" << i << " portions=" << portions.size();
            // The right channel is twice as large, and so is its tolerance.
            ASSERT_NEAR(out.right[i], -2 * expected[i], 2e-9);
            if (round % 2 == 0) {
                ASSERT_EQ(out.x[i], 1000.0 + i);
            }
        }
    }
}
