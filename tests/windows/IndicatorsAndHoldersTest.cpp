// Channel and mode indicators keep the input and mode combos consistent; holders keep the
// maximum and minimum of a trace.
#include <gtest/gtest.h>

#include "FakeForm.h"
#include "windows/ChannelAndModeIndicator.h"
#include "windows/MinMaxHolder.h"

using nsAuxiliaryClassesForWorkWithVCL::ChannelAndModeIndicator;
using windows_test::FakeCombo;
using windows_test::FakeTrace;

namespace {

// The window's pair: left input index 1 mode 1, right input index 0 mode 2.
struct Pair {
    // The two indicators refer to each other, and right does not exist while left is being built,
    // so left starts with a null partner and SetOther closes the ring in the body.
    explicit Pair(bool powerSweep)
        : left(leftMode, leftInput, nullptr, 1, 1, powerSweep),
          right(rightMode, rightInput, &left, 0, 2, powerSweep)
    {
        left.SetOther(&right);
    }
    // The combos stand before the indicators because members are constructed in declaration order:
    // the indicators' constructors already work on them, and they are destroyed after the
    // indicators.
    FakeCombo leftMode, leftInput, rightMode, rightInput;
    ChannelAndModeIndicator left, right;
};

using Strings = std::vector<std::string>;

} // namespace

TEST(ChannelAndModeIndicator, InitialSelectionAndCodes)
{
    Pair p(false);
    // The start values differ from the codes expected below, so a getter that returned true
    // without writing its result would be noticed.
    std::uint8_t input = 0, mode = 9;
    ASSERT_TRUE(p.left.GetInput(input));
    ASSERT_TRUE(p.left.GetMode(mode));
    // An input's code is its list index plus one: index 1 on the left gives 2, index 0 on the
    // right gives 1. A mode's code here equals its index.
    EXPECT_EQ(input, 2);
    EXPECT_EQ(mode, 1);
    ASSERT_TRUE(p.right.GetInput(input));
    ASSERT_TRUE(p.right.GetMode(mode));
    EXPECT_EQ(input, 1);
    EXPECT_EQ(mode, 2);
}

TEST(ChannelAndModeIndicator, RatioInputOffersRatioModesAndBackKeepsTheMode)
{
    Pair p(false);
    p.rightMode.SetCurrentIndex(0); // "Мощность"
    // Moving the fake's selection and calling the handler are separate steps; the handler gets the
    // text of the item just selected.
    p.rightInput.SetCurrentIndex(3);
    p.right.OnInputChanged("A/R");
    EXPECT_EQ(p.rightMode.items, (Strings{"Модуль КО", "Модуль КП", "КСВ"}));
    EXPECT_EQ(p.rightMode.CurrentText(), "Модуль КО"); // "Мощность" is no ratio mode
    EXPECT_EQ(p.leftInput.items.size(), 5u);
    // "КСВ" is third of the three ratio modes but one of four after the return to "B", so the
    // selection has to be carried over by its text and not by its index.
    p.rightMode.SetCurrentIndex(2); // "КСВ"
    p.rightInput.SetCurrentIndex(1);
    p.right.OnInputChanged("B");
    EXPECT_EQ(p.rightMode.items.size(), 4u);
    EXPECT_EQ(p.rightMode.CurrentText(), "КСВ");
}

TEST(ChannelAndModeIndicator, SetInputAndSetMode)
{
    Pair p(false);
    // Code 5 is the fifth input, and the mode list is refilled by SetInput itself, with no call of
    // OnInputChanged.
    p.left.SetInput(5);
    EXPECT_EQ(p.leftInput.CurrentText(), "B/R");
    EXPECT_EQ(p.leftMode.items, (Strings{"Модуль КО", "Модуль КП", "КСВ"}));
    // Mode codes do not shift with the list: "КСВ" is code 3 even where, without "Мощность", it
    // sits at index 2.
    p.left.SetMode(3);
    EXPECT_EQ(p.leftMode.CurrentText(), "КСВ");
    p.left.SetMode(0); // no power mode on a ratio input: the selection stays
    EXPECT_EQ(p.leftMode.CurrentText(), "КСВ");
    // Back on a plain input the list offers "Мощность" again, so the same SetMode(0) that was
    // ignored above now takes effect.
    p.left.SetInput(1);
    p.left.SetMode(0);
    EXPECT_EQ(p.leftMode.CurrentText(), "Мощность");
}

TEST(ChannelAndModeIndicator, PowerSweepWindow)
{
    Pair p(true);
    EXPECT_EQ(p.leftMode.items, Strings{"Свип по М."});
    EXPECT_FALSE(p.leftMode.enabled);
    EXPECT_EQ(p.leftInput.items, (Strings{"A", "B", "R"}));
    p.leftInput.SetCurrentIndex(2);
    p.left.OnInputChanged("R");
    EXPECT_EQ(p.rightInput.items, (Strings{"A", "B", "R"})); // the other side untouched
    // GetMode succeeds here without writing a code, so a caller has to give the variable a
    // meaningful value beforehand; 7 shows that it is left as it was.
    std::uint8_t mode = 7;
    EXPECT_TRUE(p.left.GetMode(mode));
    EXPECT_EQ(mode, 7); // "Свип по М." has no code
}

TEST(ChannelAndModeIndicator, TypedTextFailsTheLookup)
{
    Pair p(false);
    // Text that matches no item makes both getters return false, unlike the power sweep's single
    // mode, which is found but has no code.
    p.leftMode.Type("Фаза");
    p.leftInput.Type("C");
    std::uint8_t code = 0;
    EXPECT_FALSE(p.left.GetMode(code));
    EXPECT_FALSE(p.left.GetInput(code));
}

TEST(MinMaxHolder, HoldsMaximumAndMinimumPointByPoint)
{
    FakeTrace source, minimum, maximum;
    MinMaxHolder holder(source, minimum, maximum);
    source.Set({1, 2, 3}, {0, 5, -1});
    holder.Update(); // restarts both from the source
    source.Set({1, 2, 3}, {2, 4, -3});
    holder.Update();
    // Each point is compared with its own held value: the maxima of 0 and 2, 5 and 4, -1 and -3
    // are 2, 5 and -1, and the minima are 0, 4 and -3.
    EXPECT_EQ(maximum.y, (std::vector<double>{2, 5, -1}));
    EXPECT_EQ(minimum.y, (std::vector<double>{0, 4, -3}));
}

TEST(MinMaxHolder, RestartsWhenTheSweepChanges)
{
    struct Case {
        std::vector<double> x;
        bool restarted;
    } cases[] = {
        {{1, 2, 3}, false}, // same grid
        {{1, 2, 3, 4}, true}, // point count
        {{0, 1, 2}, true},   // start
        {{1, 3, 5}, true},   // spacing
    };
    for (const auto& c : cases) {
        FakeTrace source, minimum, maximum;
        MinMaxHolder holder(source, minimum, maximum);
        source.Set({1, 2, 3}, {0, 0, 0});
        holder.Update();
        // The second sweep is all ones after all zeros. A held minimum stays at 0 and a restarted
        // one becomes 1, while the maximum would be 1 either way, so the check below looks at the
        // minimum.
        source.Set(c.x, std::vector<double>(c.x.size(), 1.0));
        holder.Update();
        EXPECT_EQ(minimum.y.front() == 1.0, c.restarted) << c.x.size() << " " << c.x[0];
    }
}

TEST(MinMaxHolder, InactiveSeriesAreLeftAlone)
{
    FakeTrace source, minimum, maximum;
    minimum.active = maximum.active = false;
    MinMaxHolder holder(source, minimum, maximum);
    source.Set({1, 2}, {1, 1});
    holder.Update();
    EXPECT_EQ(minimum.PointCount(), 0);
    maximum.active = true; // switched on: restarted from the current trace on the next redraw
    holder.Update();
    EXPECT_EQ(maximum.y, (std::vector<double>{1, 1}));
}

TEST(MinMaxHolder, OnePointTraceRestartsOnlyOnACountChange)
{
    FakeTrace source, minimum, maximum;
    MinMaxHolder holder(source, minimum, maximum);
    source.Set({5}, {1});
    holder.Update();
    // A single point has no spacing to compare, and its move from 5 to 6 does not count as a new
    // sweep. The kept x of 5 proves it, since y would be 3 after a restart too.
    source.Set({6}, {3});
    holder.Update();
    EXPECT_EQ(maximum.x, std::vector<double>{5});
    EXPECT_EQ(maximum.y, std::vector<double>{3});
}
