/*
 * Exercises the model that edits one marker, turning its parameters into a mode number and control
 * texts and turning those back into parameters. Prepared sets up marker 0, a model is built on it,
 * SelectMode picks the mode, and a changed copy of Controls() goes to ParamsChange. That call acts
 * on the live marker at once, so Close(true) merely keeps the result while Close(false) puts back
 * the state from when the model was built. The character given to the constructor is the decimal
 * separator of the texts.
 */
#include "components/core/MarkPropertiesModel.h"
#include "MarkerFakes.h"

#include <gtest/gtest.h>

using namespace components;
using namespace test_markers;

namespace {

// Marker 0 active at 450 in the given mode on "Левый" (and "Правый" as the second trace).
CMarker& Prepared(MarkerSet& s, TMarkAction action, bool delta)
{
    CMarker& marker = s.Marker(0);
    marker.Activate();
    marker.SetOnFreq(450, false);
    // The record is read after the marker was placed and then changed in part, so the position and
    // the fields not named here are kept.
    SMarkParams p = marker.GetParams();
    p.action = action;
    p.deltaMeasure = delta;
    p.linkTrace = 1;
    // Traces count from 1, and 0 stands for no second trace.
    p.deltaTrace = delta ? 2 : 0;
    marker.SetParams(p);
    return marker;
}

} // namespace

TEST(MarkPropertiesModel, OpeningOnALevelDifferenceMaximumShowsRangeLinkAndSecondChannel)
{
    MarkerSet s;
    CMarker& marker = Prepared(s, maFree, false);
    SMarkParams p = marker.GetParams();
    p.action = maMaximum;
    p.deltaMeasure = true;
    p.deltaTrace = 2;
    p.tracking = true;
    marker.SetParams(p);
    MarkPropertiesModel model(marker, ',');
    // States 2, 3 and 4 are minimum, maximum and fixed; adding 3 gives the same action on a
    // difference of two traces, so a difference maximum is 6.
    EXPECT_EQ(model.ModeState(), 6);
    const MarkModeLayout layout = MarkPropertiesModel::Layout(model.ModeState());
    EXPECT_TRUE(layout.range && layout.link && layout.series2);
    EXPECT_FALSE(layout.delta || layout.freq);
    EXPECT_EQ(layout.deltaCaption, "Разность уровней");
    const MarkPropsControls c = model.Controls();
    EXPECT_EQ(c.minFreq, "0");
    EXPECT_EQ(c.maxFreq, "1000");
    EXPECT_EQ(c.linkTrace, 1);
    EXPECT_EQ(c.deltaTrace, 2);
    const auto traces = model.Traces();
    ASSERT_EQ(traces.size(), 2u);
    // The entry at index 1 carries trace number 2, since 0 is kept for no trace.
    EXPECT_EQ(traces[1].trace, 2);
    EXPECT_EQ(traces[1].title, "Правый");
    EXPECT_EQ(traces[1].color, 0x00FF00u);
}

TEST(MarkPropertiesModel, ModesOfTheTree)
{
    // Rows run in order on one model, and the last depends on the one before: state 7 turns the
    // difference flag on and state 1 leaves it on. State 6 is covered by the test above.
    const struct {
        int state;
        TMarkAction action;
        bool delta;
        bool freq, deltaBox, series2;
        const char* caption;
    } cases[] = {
        {2, maMinimum, false, false, true, false, "Смещение"},
        {3, maMaximum, false, false, true, false, "Смещение"},
        {4, maFixed, false, false, true, false, "Уровень"},
        {5, maMinimum, true, false, false, true, "Разность уровней"},
        {7, maFixed, true, false, true, true, "Разность уровней"},
        {1, maFree, true, true, false, false, "Смещение"}, // free keeps the difference flag
    };
    MarkerSet s;
    CMarker& marker = Prepared(s, maFree, false);
    MarkPropertiesModel model(marker, ',');
    for (const auto& c : cases) {
        model.SelectMode(c.state);
        EXPECT_EQ(model.Working().action, c.action) << c.state;
        EXPECT_EQ(model.Working().deltaMeasure, c.delta) << c.state;
        const MarkModeLayout layout = MarkPropertiesModel::Layout(c.state);
        EXPECT_EQ(layout.freq, c.freq) << c.state;
        EXPECT_EQ(layout.delta, c.deltaBox) << c.state;
        EXPECT_EQ(layout.series2, c.series2) << c.state;
        EXPECT_EQ(layout.deltaCaption, c.caption) << c.state;
    }
    model.SelectMode(0); // a head: nothing
    // Still the free action chosen by the last row.
    EXPECT_EQ(model.Working().action, maFree);
}

TEST(MarkPropertiesModel, TextsThatAreNoNumbersLeaveTheirFieldsAndOffsetsFollowTheMode)
{
    // For a minimum or maximum the offset is a distance, so "-3" is stored as 3 and "-3,5" as 3.5;
    // a fixed level keeps its sign and stays -3. The text "x" is no number and leaves the field at
    // 0.
    const struct {
        TMarkAction action;
        const char* offset;
        double divergence;
    } cases[] = {{maMinimum, "-3", 3}, {maMaximum, "-3,5", 3.5}, {maFixed, "-3", -3},
                 {maFixed, "x", 0}};
    for (const auto& c : cases) {
        MarkerSet s;
        CMarker& marker = Prepared(s, c.action, false);
        MarkPropertiesModel model(marker, ',');
        // Taken before the change, to show that the frequency text "abc" leaves the position
        // alone.
        const double position = model.Working().position;
        MarkPropsControls controls = model.Controls();
        controls.frequency = "abc";
        controls.minFreq = "100,5";
        controls.deltaP = c.offset;
        controls.alignRight = true;
        // The fraction part is cut off and not rounded: 4.7 becomes 4 decimals.
        controls.freqFraction = 4.7;
        model.ParamsChange(controls);
        const SMarkParams p = marker.GetParams();
        EXPECT_EQ(p.divergence, c.divergence) << c.offset;
        EXPECT_EQ(p.posMin, 100.5);
        EXPECT_EQ(p.direction, MarkerDirectionRight);
        EXPECT_EQ(p.freqFraction, 4);
        EXPECT_EQ(model.Working().position, position);
    }
}

TEST(MarkPropertiesModel, CancelRestoresTheMarkerExactly)
{
    MarkerSet s;
    CMarker& marker = Prepared(s, maFree, false);
    const SMarkParams before = marker.GetParams();
    // The frequency is kept beside the record because it is asked from the marker separately.
    const double freq = marker.GetFreq();
    MarkPropertiesModel model(marker, ',');
    model.SelectMode(5);
    MarkPropsControls controls = model.Controls();
    controls.frequency = "700";
    controls.maxFreq = "800";
    controls.valueFraction = 5;
    controls.deltaTrace = 2;
    model.ParamsChange(controls);
    // Makes sure the edit reached the marker; otherwise the comparison after Close would pass
    // without anything having been restored.
    ASSERT_NE(marker.GetParams(), before);
    EXPECT_FALSE(model.Close(false).has_value());
    EXPECT_EQ(marker.GetParams(), before);
    EXPECT_EQ(marker.GetFreq(), freq);
}

TEST(MarkPropertiesModel, OkKeepsWhatTheMarkerAlreadyShows)
{
    MarkerSet s;
    CMarker& marker = Prepared(s, maFree, false);
    MarkPropertiesModel model(marker, '.');
    MarkPropsControls controls = model.Controls();
    // The frequency is shown with six decimals, here behind a point because of the separator
    // passed to the model.
    EXPECT_EQ(controls.frequency, "450.000000");
    controls.frequency = "612.5";
    model.ParamsChange(controls);
    const auto accepted = model.Close(true);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->position, 612.5);
    // The marker was already at 612.5 after ParamsChange, and accepting does not move it.
    EXPECT_EQ(marker.GetFreq(), 612.5);
}

TEST(MarkPropertiesModel, UnitsOfTheOffset)
{
    MarkerSet s;
    // Gives the second trace a unit other than the first one's дБ. The unit is the part of the
    // axis title behind the comma.
    s.chart.traces[1]->axisTitle = "Мощность, дБм";
    const struct {
        bool delta;
        int link, second;
        const char* units;
    } cases[] = {
        {false, 1, 0, "дБ"},
        {false, 0, 0, ""},
        {true, 1, 2, "разл.ед.изм(дБ и дБм)"},
        {true, 1, 1, "дБ"},
        {true, 1, 0, ""},
    };
    for (const auto& c : cases) {
        // The same marker is prepared anew for each row, which undoes the traces set by the row
        // before.
        CMarker& marker = Prepared(s, maFree, false);
        MarkPropertiesModel model(marker, ',');
        model.SelectMode(c.delta ? 5 : 2);
        MarkPropsControls controls = model.Controls();
        controls.linkTrace = c.link;
        controls.deltaTrace = c.second;
        model.ParamsChange(controls);
        EXPECT_EQ(model.UnitsLabel(), c.units) << c.link << c.second;
    }
}
