// The display channels of a measurement window: units by mode with their axis ranges, display
// limits, the reference grid, autoscale, the top axis and the coupled frequency edits.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "windows/DisplayChannels.h"

#include <cmath>

using namespace windows;
using namespace windows_test;

namespace {

// Chooses a combo's item by its text, as the user does.
void Choose(FakeControls& controls, const std::string& combo, const std::string& text)
{
    // A misspelt combo name creates an empty combo here, which the check below then reports as
    // lacking the text.
    FakeCombo& box = controls.combos[combo];
    const auto it = std::find(box.items.begin(), box.items.end(), text);
    ASSERT_NE(it, box.items.end()) << combo << " has no " << text;
    // Choosing an item in the fake combo runs no handler, so the tests call OnChannelChanged or
    // OnUnitsChanged themselves afterwards.
    box.SetCurrentIndex(static_cast<int>(it - box.items.begin()));
}

// Gives the pair type in which the fake chart keeps its ranges. As a function call it also passes
// through the test macros as one argument, where a bare braced pair would be split at its comma.
std::pair<double, double> Range(double min, double max) { return {min, max}; }

} // namespace

// The range depends on mode and unit together: "дБ" spans -60 to 20 in mode 1 but -45 to 5 in mode
// 2. The ratio unit, with its range of 0 to 1.1, has a zoom limit of 0.001 where the others have
// 1. Modes 0 and 3 have a single unit, so their combo is disabled.
TEST(DisplayChannels, UnitsTableGivesRangeAndZoomLimit)
{
    struct Case {
        int mode;
        const char* unit;
        double min, max, limit;
    };
    const Case cases[] = {
        {0, "дБм", -60, 20, 1}, {1, "дБ", -60, 20, 1},   {1, "раз", 0, 1.1, 0.001},
        {2, "дБ", -45, 5, 1},   {2, "раз", 0, 1.1, 0.001}, {3, "", -60, 20, 1},
    };
    for (const Case& c : cases) {
        const AxisDefault axis = AxisOfUnits(c.mode, c.unit);
        EXPECT_EQ(axis.range.min, c.min) << c.mode << c.unit;
        EXPECT_EQ(axis.range.max, c.max) << c.mode << c.unit;
        EXPECT_EQ(axis.limit, c.limit) << c.mode << c.unit;
    }
    EXPECT_EQ(UnitsOfMode(0).items, std::vector<std::string>{"дБм"});
    EXPECT_FALSE(UnitsOfMode(0).enabled);
    EXPECT_EQ(UnitsOfMode(2).items, (std::vector<std::string>{"дБ", "раз"}));
    EXPECT_TRUE(UnitsOfMode(2).enabled);
    EXPECT_EQ(UnitsOfMode(3).items, std::vector<std::string>{""});
    EXPECT_FALSE(UnitsOfMode(3).enabled);
}

TEST(DisplayChannels, ModeChangeResetsTheUnitsAndTheAxisThenUnitsBringTheirRange)
{
    WindowFixture f;
    auto& chart = f.parts.chart;
    chart.SetAxisRange(Axis::Left, -5, 5);
    // Starts from the second unit and an odd axis range, so that the return to "дБ" and to -60..20
    // can be told from values that were simply left alone.
    f.controls().combos["cmbLeftUnits"].SetCurrentIndex(1);
    Choose(f.controls(), "cmbLeftMode", "Модуль КП");
    f.window->OnChannelChanged(0);
    EXPECT_EQ(f.controls().Text("cmbLeftUnits"), "дБ");
    EXPECT_TRUE(f.controls().combos["cmbLeftUnits"].enabled);
    EXPECT_EQ(chart.ranges[Axis::Left], Range(-60, 20));
    EXPECT_EQ(f.controls().Value("edtMinL"), -60); // the limit edits follow the axis

    Choose(f.controls(), "cmbLeftUnits", "раз");
    // A change of unit has its own handler, which sets the range and the zoom limit and carries
    // the new range into the limit edits.
    f.window->Display().OnUnitsChanged(0);
    EXPECT_EQ(chart.ranges[Axis::Left], Range(0, 1.1));
    EXPECT_EQ(chart.AxisLimit(Axis::Left), 0.001);
    EXPECT_EQ(f.controls().Value("edtMaxL"), 1.1);

    Choose(f.controls(), "cmbRightMode", "Мощность");
    f.window->OnChannelChanged(1);
    EXPECT_EQ(f.controls().combos["cmbRightUnits"].items, std::vector<std::string>{"дБм"});
    EXPECT_FALSE(f.controls().combos["cmbRightUnits"].enabled);
    EXPECT_EQ(chart.ranges[Axis::Left], Range(0, 1.1)); // the other side keeps its axis
}

TEST(DisplayChannels, DynamicWindowShowsDbmDisabledWhateverTheCombos)
{
    WindowFixture f(DynMeas);
    for (int side : {0, 1}) {
        const std::string units = side ? "cmbRightUnits" : "cmbLeftUnits";
        // The combo is deliberately given two units and enabled, so the checks below pass only if
        // the handler replaces the list, selects its item and disables the combo.
        f.controls().combos[units].SetItems({"дБ", "раз"});
        f.controls().combos[units].SetEnabled(true);
        Choose(f.controls(), side ? "cmbRightChannel" : "cmbLeftChannel", "B");
        f.window->OnChannelChanged(side);
        EXPECT_EQ(f.controls().combos[units].items, std::vector<std::string>{"дБм"});
        EXPECT_EQ(f.controls().Text(units), "дБм");
        EXPECT_FALSE(f.controls().combos[units].enabled);
    }
}

TEST(DisplayChannels, AutoscaleAddsFivePercentAndCentresTheZoomLimitOnAFlatTrace)
{
    struct Case {
        std::vector<double> y;
        double limit;
        std::optional<std::pair<double, double>> range;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{-20, -12, -10}, 1, Range(-20.5, -9.5)},
        {{-20, nan, -10}, 1, Range(-20.5, -9.5)}, // a gap in the trace takes no part
        {{0.5, 0.5, 0.5}, 0.001, Range(0.4995, 0.5005)},
        {{}, 1, std::nullopt},
        {{nan}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeTrace trace;
        for (std::size_t i = 0; i < c.y.size(); ++i)
            trace.Add(double(i), c.y[i]);
        const auto range = AutoscaleRange(trace, c.limit);
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.y.size();
        // Two missing ranges pass the check above, and then there is nothing to compare.
        if (range) {
            EXPECT_DOUBLE_EQ(range->min, c.range->first);
            EXPECT_DOUBLE_EQ(range->max, c.range->second);
        }
    }
    // An empty trace leaves the axis as it is.
    WindowFixture f;
    f.parts.chart.SetAxisRange(Axis::Right, -30, 0);
    f.window->Display().OnAutoscale(1);
    EXPECT_EQ(f.parts.chart.ranges[Axis::Right], Range(-30, 0));
    // The span is 4, so the margin is 0.2 and the axis becomes -7.2..-2.8.
    f.parts.chart.Trace(1).Set({1, 2}, {-7, -3});
    f.window->Display().OnAutoscale(1);
    EXPECT_EQ(f.parts.chart.ranges[Axis::Right], Range(-7.2, -2.8));
    EXPECT_EQ(f.controls().Value("edtMinR"), -7.2);
}

TEST(DisplayChannels, LimitsAndReferenceGridTakeWhatIsTypedAndIgnoreWhatIsNot)
{
    WindowFixture f;
    auto& chart = f.parts.chart;
    f.controls().SetValue("edtMinR", -40);
    f.controls().SetValue("edtMaxR", 10);
    f.window->Display().OnLimitsValidated(1);
    EXPECT_EQ(chart.ranges[Axis::Right], Range(-40, 10));
    // The fake's Value reads this text as 0, so a handler that relied on the number alone would
    // set 0..10. The range has to stay as it was.
    f.controls().SetText("edtMinR", "abc");
    f.window->Display().OnLimitsValidated(1);
    EXPECT_EQ(chart.ranges[Axis::Right], Range(-40, 10));

    f.controls().CheckRadio({"RadioButtonScaleAdaptive", "RadioButtonScaleFixed"}, "RadioButtonScaleFixed");
    f.controls().SetValue("edtRefPosL", 7.9);
    // CheckRadio changes the state without running a handler, so the click is made here. The fixed
    // grid has 10 divisions and swaps the limit edits for the reference ones on both sides.
    f.window->Display().OnGridModeClicked();
    EXPECT_EQ(chart.divisions, 10);
    // Looking up a name that was not set gives false, so this passes only for controls the handler
    // has really shown.
    for (const char* name : {"edtRefLevelL", "lb_edtRefScaleR", "edtRefPosR"})
        EXPECT_TRUE(f.controls().visible[name]) << name;
    for (const char* name : {"edtMaxL", "lb_edtMinR", "btn_left_grid_autoscale", "chb_right_grid_enabled"})
        EXPECT_FALSE(f.controls().visible[name]) << name;
    EXPECT_EQ(chart.refLevels[Axis::Left].position, 7); // truncated
    EXPECT_EQ(chart.refLevels[Axis::Left].scale, 10);
    EXPECT_EQ(chart.refLevels[Axis::Right].position, 5);

    // A scale of 0 refuses the whole entry and not just the scale: the level of -20 typed with it
    // does not reach the chart either. Once the scale is 5, the same level is taken.
    f.controls().SetValue("edtRefScaleL", 0); // no divisions: ignored
    f.controls().SetValue("edtRefLevelL", -20);
    f.window->Display().OnRefLevelValidated(0);
    EXPECT_EQ(chart.refLevels[Axis::Left].level, 0);
    f.controls().SetValue("edtRefScaleL", 5);
    f.window->Display().OnRefLevelValidated(0);
    EXPECT_EQ(chart.refLevels[Axis::Left].level, -20);

    // The adaptive grid sets the divisions back to 0 and brings the limit edits back in place of
    // the reference ones.
    f.controls().CheckRadio({"RadioButtonScaleAdaptive", "RadioButtonScaleFixed"}, "RadioButtonScaleAdaptive");
    f.window->Display().OnGridModeClicked();
    EXPECT_EQ(chart.divisions, 0);
    EXPECT_TRUE(f.controls().visible["lb_edtMaxL"]);
    EXPECT_FALSE(f.controls().visible["edtRefLevelR"]);
}

TEST(DisplayChannels, TopAxisControlsAndRangeFollowTheModeOnly)
{
    WindowFixture f;
    auto& controls = f.controls();
    DisplayChannels& display = f.window->Display();
    EXPECT_FALSE(controls.Enabled("rbt_top_axis_offset")); // the axis starts unused
    controls.CheckRadio({"rbt_top_axis_offset", "rbt_top_axis_limits"}, "rbt_top_axis_offset");
    controls.checked["chb_use_top_axis"] = true;
    display.OnUseTopAxis();
    EXPECT_TRUE(f.parts.chart.axisVisible[Axis::Top]);
    EXPECT_TRUE(controls.Enabled("edt_top_axis_offset"));
    EXPECT_FALSE(controls.Enabled("edt_top_axis_min"));

    // In offset mode the top axis is the frequency range moved by the offset: 100 + 50 and 1000 +
    // 50 give 150..1050. An offset that is not a number, such as "5x", leaves that range standing.
    controls.SetValue("edtMinFreq", 100);
    controls.SetValue("edtMaxFreq", 1000);
    controls.SetValue("edt_top_axis_offset", 50);
    display.ApplyTopAxisRange();
    EXPECT_EQ(f.parts.chart.ranges[Axis::Top], Range(150, 1050));
    controls.SetText("edt_top_axis_offset", "5x");
    display.ApplyTopAxisRange();
    EXPECT_EQ(f.parts.chart.ranges[Axis::Top], Range(150, 1050));

    controls.CheckRadio({"rbt_top_axis_offset", "rbt_top_axis_limits"}, "rbt_top_axis_limits");
    controls.SetValue("edt_top_axis_min", 1);
    controls.SetValue("edt_top_axis_max", 2);
    // Switching to limits applies the two typed limits at once and moves the enabled state from
    // the offset edit to the limit edits.
    display.OnTopAxisModeClicked();
    EXPECT_EQ(f.parts.chart.ranges[Axis::Top], Range(1, 2));
    EXPECT_FALSE(controls.Enabled("edt_top_axis_offset"));
    EXPECT_TRUE(controls.Enabled("edt_top_axis_max"));
}

// 100 to 300 gives centre 200 and span 200. Moving the centre to 1000 keeps the span, so start and
// stop become 900 and 1100. The fake edits run no handler when set, so the two directions cannot
// call each other here.
TEST(DisplayChannels, StartStopAndCentreSpanFollowEachOther)
{
    WindowFixture f;
    auto& controls = f.controls();
    controls.SetValue("edtMinFreq", 100);
    controls.SetValue("edtMaxFreq", 300);
    f.window->Display().OnStartStopChanged();
    EXPECT_EQ(controls.Value("edt_cnt_freq"), 200);
    EXPECT_EQ(controls.Value("edt_delta_freq"), 200);
    controls.SetValue("edt_cnt_freq", 1000);
    f.window->Display().OnCentreSpanChanged();
    EXPECT_EQ(controls.Value("edtMinFreq"), 900);
    EXPECT_EQ(controls.Value("edtMaxFreq"), 1100);
    // Were the empty edit read as 0, the centre would become 450; it has to stay at 1000.
    controls.SetText("edtMaxFreq", ""); // an unreadable edit ends the handler
    f.window->Display().OnStartStopChanged();
    EXPECT_EQ(controls.Value("edt_cnt_freq"), 1000);
}
