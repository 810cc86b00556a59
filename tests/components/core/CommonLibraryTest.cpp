/*
 * Checks free helper functions for error codes, text, axis units and trace values. The tests share
 * no state and can run in any order; each feeds small inputs to one or two helpers and compares
 * exact results, including those for empty and null input.
 */
#include "components/core/CommonLibrary.h"
#include "MarkerFakes.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace components;
using test_markers::FakeTrace;

TEST(CommonLibrary, CheckHResultThrowsForEveryCodeButZero)
{
    int result = 7;
    EXPECT_EQ(CheckHResult(result, 0), 0);
    EXPECT_EQ(result, 0);
    try {
        // A positive code throws as well; only 0 passes.
        CheckHResult(result, 1);
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Error 1");
    }
    EXPECT_THROW(CheckHResult(result, static_cast<int>(0x80004005)), platform::Exception);
    // The code is stored before the throw, so the caller can still read it. As a signed int,
    // 0x80004005 is -2147467259.
    EXPECT_EQ(result, -2147467259);
}

TEST(CommonLibrary, ReplaceAllGoesOnBehindTheReplacement)
{
    std::string text = "<h1>%title%</h1>%title%";
    // The replacement contains the pattern, so searching from the start again would never end. The
    // return value is 0, not the number of replacements.
    EXPECT_EQ(ReplaceAll(text, "%title%", "[%title%]"), 0);
    EXPECT_EQ(text, "<h1>[%title%]</h1>[%title%]");
    // An empty pattern matches everywhere and must leave the text alone.
    ReplaceAll(text, "", "x");
    EXPECT_EQ(text, "<h1>[%title%]</h1>[%title%]");
}

TEST(CommonLibrary, MultiLineTextSplitting)
{
    // Lines may end in CRLF or LF; blanks around them and empty lines are dropped.
    EXPECT_EQ(SplitMultiLineText("  a\r\n\r\n   b\r\nc  "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(MultiLineCount("one line"), 1);
    EXPECT_EQ(MultiLineCount(""), 1);
}

TEST(CommonLibrary, AxisTitleUnits)
{
    // The unit is what follows the comma, up to the next blank and at most five letters long, so
    // "секунды" becomes "секун".
    const std::pair<const char*, const char*> cases[] = {
        {"Мощность, дБм", "дБм"},
        {"Частота, МГц", "МГц"},
        {"Мощность на выходе ИУ, дБм", "дБм"},
        {"Уровень, дБ (отн.)", "дБ"},
        {"Без единиц", ""},
        {"Время, секунды", "секун"},
    };
    for (const auto& [title, units] : cases)
        EXPECT_EQ(AxisTitleUnits(title), units) << title;
    EXPECT_EQ(SeriesUnits(nullptr), "");
}

TEST(CommonLibrary, FindExtremaOnASampledSineAndAMonotonicTrace)
{
    constexpr int count = 400; // four periods of 100 samples
    std::vector<double> y(count);
    for (int i = 0; i < count; ++i)
        y[i] = std::sin(2 * std::numbers::pi * (i + 0.3) / 100);
    // The shift of 0.3 puts the first crest at 24.7, between two samples, so 25 is the single
    // nearest one and no two samples tie.
    std::vector<int> minima, maxima;
    FindExtrema(y.data(), count, minima, maxima, nullptr);
    EXPECT_EQ(maxima, (std::vector<int>{25, 125, 225, 325}));
    EXPECT_EQ(minima, (std::vector<int>{75, 175, 275, 375}));

    std::vector<double> ramp(50);
    for (int i = 0; i < 50; ++i)
        ramp[i] = i * i;
    std::vector<double> slopes(50);
    // The vectors still hold the extrema of the sine, so the call has to empty them.
    FindExtrema(ramp.data(), 50, minima, maxima, slopes.data());
    EXPECT_TRUE(minima.empty());
    EXPECT_TRUE(maxima.empty());
    EXPECT_DOUBLE_EQ(slopes[0], 7.0); // mean of the first seven slopes 1, 3, …, 13
}

TEST(CommonLibrary, SeriesValueAtInterpolatesEveryInterval)
{
    FakeTrace trace("Левый", {10, 20, 40}, {0, -10, 10});
    EXPECT_EQ(SeriesValueAt(20, &trace), -10);
    // Halfway between 0 at 10 and -10 at 20.
    EXPECT_EQ(SeriesValueAt(15, &trace), -5); // the first interval too
    EXPECT_EQ(SeriesValueAt(30, &trace), 0);
    EXPECT_EQ(SeriesValueAt(40, &trace), 10);
    // There is no extrapolation: even just outside the first point there is no value.
    EXPECT_EQ(SeriesValueAt(9.9, &trace), MarkerNoValue);
    EXPECT_EQ(SeriesValueAt(NAN, &trace), MarkerNoValue);
    EXPECT_EQ(SeriesValueAt(15, nullptr), MarkerNoValue);
    trace.active = false;
    EXPECT_EQ(SeriesValueAt(15, &trace), MarkerNoValue);
    // A single point spans no interval, so it has no value even at its own argument.
    FakeTrace single("Правый", {10}, {3});
    EXPECT_EQ(SeriesValueAt(10, &single), MarkerNoValue);
}
