/*
 * Exercises chart markers without a real window: a MarkerSet supplies a fake chart with two traces
 * and, for each marker, a fake face whose line, knob, frame, labels, editor and menu the tests
 * read back. Settings travel as a copy: take GetParams, change it, hand it to SetParams, and call
 * Update where a search must run. Traces are numbered from 1 in the marker's interface, label 0
 * being the frequency, while the chart's own vector starts at 0, so trace 1 is traces[0].
 */
#include "components/core/CommonLibrary.h"
#include "MarkerFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace components;
using namespace test_markers;


// Before activation a marker shows only its knob, 20 pixels left of the plot, which starts at 50.
// Activation moves the line to 50, the pixel of frequency 0, and fills one label per trace; label
// 3 stays hidden because there are only two traces.
TEST(CMarker, AFreshSetHasTenParkedKnobsAndActivationPutsALineOnTheAxisMinimum)
{
    MarkerSet s;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(s.Marker(i).Name(), std::to_string(i));
        EXPECT_TRUE(s.Face(i).knob.visible);
        EXPECT_FALSE(s.Face(i).line.visible);
        EXPECT_EQ(s.Face(i).line.left, 50 - 20); // parked left of the plot
    }
    s.Marker(3).Activate();
    FakeFace& face = s.Face(3);
    EXPECT_TRUE(face.line.visible);
    EXPECT_EQ(face.line.left, 50);
    EXPECT_EQ(s.Marker(3).GetFreq(), 0);
    EXPECT_FALSE(s.Marker(3).GetParams().parked);
    EXPECT_EQ(face.labels[0].text, "0,000 МГц");
    EXPECT_EQ(face.labels[1].text, "10,00 дБ");
    EXPECT_EQ(face.labels[2].text, "0,00 дБ");
    EXPECT_EQ(face.labels[1].color, 0x0000FFu);
    EXPECT_EQ(face.labels[2].color, 0x00FF00u);
    EXPECT_TRUE(face.labels[1].visible && face.labels[2].visible && !face.labels[3].visible);
    // Three labels laid out under each other inside the frame.
    EXPECT_EQ(face.labels[1].top, face.frame.top + 2 * 3 + 15);
    // Labels are 15 high with gaps of 3. Label 1 starts after two gaps and one label, at 2 * 3 +
    // 15 = 21; the whole frame holds three labels and four gaps, 45 + 12 = 57.
    EXPECT_EQ(face.frame.height, 4 * 3 + 3 * 15);
}

TEST(CMarker, FrameTextsAreTheTracesValuesWithThePinnedSeparator)
{
    // The separator is handed to the set, so the texts do not depend on the locale of the machine.
    // Both characters are tried, and the frequency must follow the same choice as the values:
    // 333.3 gives 333,300 or 333.300.
    for (char separator : {',', '.'}) {
        MarkerSet s(separator);
        CMarker& marker = s.Marker(0);
        marker.Activate();
        marker.SetOnFreq(333.3, false);
        const auto expected = [&](int trace) {
            return FormatMarkerValue(SeriesValueAt(333.3, s.chart.traces[trace - 1].get()), 2,
                                     separator)
                   + " дБ";
        };
        EXPECT_EQ(s.Face(0).labels[1].text, expected(1));
        EXPECT_EQ(s.Face(0).labels[2].text, expected(2));
        EXPECT_EQ(s.Face(0).labels[0].text, std::string("333") + separator + "300 МГц");
    }
}

// The second argument of SetOnFreq decides what happens off the axis: true pulls the position to
// the nearest end, so 5000 becomes 1000; false keeps 5000 and hides the line and knob. Either way
// the call is accepted.
TEST(CMarker, ArgumentsJustOutsideTheAxisAndClamping)
{
    MarkerSet s;
    CMarker& marker = s.Marker(1);
    marker.Activate();
    // A position may miss the axis by a rounding error. 1e-11 below the minimum still counts as on
    // the axis, 1e-9 below does not, and a marker off the axis has no trace value.
    marker.SetOnFreq(-1e-11, false);
    EXPECT_TRUE(s.Face(1).line.visible);
    EXPECT_TRUE(s.Face(1).knob.visible);
    marker.SetOnFreq(-1e-9, false);
    EXPECT_FALSE(s.Face(1).line.visible);
    EXPECT_FALSE(s.Face(1).knob.visible);
    EXPECT_EQ(marker.GetSeriesValue(1), MarkerNoValue);
    marker.SetOnFreq(5000, true);
    EXPECT_EQ(marker.GetFreq(), 1000);
    EXPECT_TRUE(s.Face(1).line.visible);
    EXPECT_TRUE(s.Face(1).knob.visible);
    marker.SetOnFreq(5000, false);
    EXPECT_EQ(marker.GetParams().position, 5000);
    EXPECT_FALSE(s.Face(1).line.visible);
    EXPECT_FALSE(s.Face(1).knob.visible);
    // A parked knob stays left of the plot whatever the axis.
    s.chart.minimum = 100;
    // Marker 5 was never activated, so it is still parked. Moving the axis minimum to 100 puts its
    // frequency off the axis, yet that must not hide the knob the user needs to pull it out.
    s.set->Repaint();
    EXPECT_TRUE(s.Face(5).knob.visible);
}

// A link to a trace number that does not exist, or to an inactive trace, is stored as 0, no trace.
// The last step shows that a usable number is kept.
TEST(CMarker, SetParamsDropsAnUnusableTrace)
{
    MarkerSet s;
    SMarkParams p = s.Marker(0).GetParams();
    p.linkTrace = 25;
    s.Marker(0).SetParams(p);
    EXPECT_EQ(s.Marker(0).GetParams().linkTrace, 0);
    s.chart.traces[1]->active = false;
    p.linkTrace = 2;
    s.Marker(0).SetParams(p);
    EXPECT_EQ(s.Marker(0).GetParams().linkTrace, 0);
    p.linkTrace = 1;
    s.Marker(0).SetParams(p);
    EXPECT_EQ(s.Marker(0).GetParams().linkTrace, 1);
}

// An unfinished search owns the position, so the marker cannot be moved by hand while it tracks.
// Turning tracking off hands it back.
TEST(CMarker, SearchPlacesTheMarkerAndWithoutTrackingOnlyOnce)
{
    MarkerSet s;
    CMarker& marker = s.Marker(2);
    SMarkParams p = marker.GetParams();
    p.active = true;
    p.linkTrace = 1;
    p.action = maMinimum;
    marker.SetParams(p);
    marker.Update();
    EXPECT_EQ(marker.GetFreq(), 300);
    EXPECT_EQ(s.Face(2).line.left, s.chart.BottomPixel(300));
    EXPECT_FALSE(marker.Moveable());
    EXPECT_EQ(s.Face(2).icon.picture.base, 9);
    // The icon takes the colour of the linked trace, the same value that label 1 has in the first
    // test.
    EXPECT_EQ(s.Face(2).icon.picture.baseTint, 0x0000FFu);

    // Read afresh, so that p holds the position the search has just found and SetParams does not
    // bring back an older one.
    p = marker.GetParams();
    p.tracking = false;
    marker.SetParams(p);
    EXPECT_EQ(marker.GetParams().action, maFree);
    // The old minimum is -20 at 300, so -60 at 100 would win any new search. The marker staying at
    // 300 proves that Update no longer searches.
    s.chart.traces[0]->y[2] = -60; // the trace's minimum is now at 100
    marker.Update();
    EXPECT_EQ(marker.GetFreq(), 300);
    EXPECT_TRUE(marker.Moveable());
}

// A failed search leaves -1 as the position, which is an ordinary point on an axis from -30 to 15.
// Hiding the marker therefore has to depend on Found, not on whether the position lies on the
// axis.
TEST(CMarker, AFailedSearchHidesTheMarkerOnAnAxisThatHoldsMinusOne)
{
    MarkerSet s;
    s.chart.minimum = -30; // the power sweep: −1 lies on the axis
    s.chart.maximum = 15;
    for (double& x : s.chart.traces[0]->x)
        x = -30 + x * 45 / 1000;
    CMarker& marker = s.Marker(0);
    SMarkParams p = marker.GetParams();
    p.active = true;
    p.linkTrace = 1;
    p.action = maFixed;
    p.divergence = 100; // never reached
    p.posMin = -30;
    p.posMax = 15;
    marker.SetParams(p);
    marker.Update();
    EXPECT_EQ(marker.GetParams().position, -1);
    EXPECT_FALSE(marker.Found());
    EXPECT_FALSE(s.Face(0).line.visible);
    EXPECT_FALSE(s.Face(0).knob.visible);
    EXPECT_EQ(s.Face(0).labels[0].text, "n/a МГц");
    EXPECT_EQ(marker.GetSeriesValue(1), MarkerNoValue);

    // The same search with a level the trace does reach must bring the line and the knob back; a
    // failure may not stick.
    p = marker.GetParams();
    p.divergence = -15;
    marker.SetParams(p);
    marker.Update();
    EXPECT_TRUE(marker.Found());
    EXPECT_TRUE(s.Face(0).line.visible);
    EXPECT_TRUE(s.Face(0).knob.visible);
    EXPECT_NE(marker.GetParams().position, -1);
}

TEST(CMarker, StatisticsOfOneSampleShowRmsZeroButStatIsNaN)
{
    MarkerSet s;
    CMarker& marker = s.Marker(0);
    SMarkParams p = marker.GetParams();
    p.active = true;
    p.showStatInfo = true;
    marker.SetParams(p);
    marker.SetOnFreq(300, false);
    // The statistics start again here, so the counts of 1 below do not include the sample from any
    // earlier position.
    marker.Move(0, 1, true); // moving resets the statistics
    marker.UpdateList();
    EXPECT_EQ(s.Face(0).frame.width, 200);
    // The four figures come from a single sample of -20, so the first three agree. The label
    // prints the deviation as 0,00, while GetStat reports NaN for it: code that reads GetStat has
    // to allow for NaN.
    EXPECT_EQ(s.Face(0).labels[1].text, "-20,00/-20,00/-20,00/0,00 дБ");
    EXPECT_EQ(marker.GetStat(0).count, 1);
    EXPECT_TRUE(std::isnan(marker.GetStat(0).rmsDeviation));
    EXPECT_EQ(marker.GetFreqStat().count, 1);
    EXPECT_EQ(marker.GetStat(5).count, 0);
}

// Connect and Disconnect work by slot number. The relations are declared before the set, so they
// outlive the markers that hold pointers to them.
TEST(CMarker, ConnectorsAndMoveable)
{
    struct Relation : IMarkerConnector {
        bool canMove = true;
        int updates = 0;
        bool CanMove() override { return canMove; }
        void Update(CMarker*) override { ++updates; }
        void UpdatePosition(CMarker*) override {}
    } a, b;
    MarkerSet s;
    CMarker& marker = s.Marker(4);
    marker.Connect(&a, 0);
    marker.Connect(&b, 1);
    marker.Disconnect(0);
    EXPECT_TRUE(marker.HasConnectors());
    b.canMove = false;
    // A single connector that says no is enough to hold the marker. Once it is disconnected its
    // answer no longer counts, although b.canMove is still false.
    EXPECT_FALSE(marker.Moveable());
    marker.Activate();
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(a.updates, 0);
    marker.Disconnect(1);
    EXPECT_FALSE(marker.HasConnectors());
    EXPECT_TRUE(marker.Moveable());
}

TEST(CMarker, InPlaceEditorReadsPointCommaAndMinus)
{
    MarkerSet s;
    // The axis is extended below zero so that the -12.5 typed later lies on it.
    s.chart.minimum = -30;
    CMarker& marker = s.Marker(0);
    marker.Activate();
    FakeEditor& editor = s.Face(0).editor;
    marker.MetOnLabelClick();
    EXPECT_TRUE(editor.visible);
    EXPECT_TRUE(editor.focused);
    // Stands in for a real edit control: it offers each character with the caret at the end of the
    // text and adds it only if EditKeyPress accepts it. The caret position matters because a minus
    // is accepted at position 0 only.
    const auto type = [&](const std::string& text) {
        editor.text.clear();
        for (char c : text)
            if (marker.EditKeyPress(std::string(1, c), static_cast<int>(editor.text.size())))
                editor.text += c;
    };
    type("12.5");
    EXPECT_EQ(editor.text, "12.5");
    marker.EditKeyPress("\r", 4);
    EXPECT_EQ(marker.GetFreq(), 12.5);
    EXPECT_FALSE(editor.visible);

    marker.MetOnLabelClick();
    // The second minus comes at position 2 and is dropped, as is the x, so seven keys leave five
    // characters. The comma reads as a decimal separator just as the point did above.
    type("-1-2,5x");
    EXPECT_EQ(editor.text, "-12,5"); // a minus only in front, no letters
    marker.EditKeyPress("\r", 5);
    EXPECT_EQ(marker.GetFreq(), -12.5);

    marker.MetOnLabelClick();
    // Typing nothing still clears the editor. Enter on an empty text flags the error and keeps the
    // editor open; Escape closes it and leaves the frequency as it was.
    type("");
    marker.EditKeyPress("\r", 0);
    EXPECT_TRUE(editor.error);
    EXPECT_TRUE(editor.visible);
    marker.EditKeyPress("\x1b", 0);
    EXPECT_FALSE(editor.visible);
    EXPECT_EQ(marker.GetFreq(), -12.5);
}

// The presses act on one marker and build on each other: V has activated it, and A has set the
// extreme mode, before the arrow moves it. The second V undoes the first.
TEST(CMarker, KeysOfTheKnob)
{
    MarkerSet s;
    CMarker& marker = s.Marker(0);
    marker.KeyDown('2', true);
    EXPECT_EQ(marker.GetParams().linkTrace, 2);
    marker.KeyDown('A', false);
    EXPECT_TRUE(marker.GetParams().extremeMode);
    marker.KeyDown('T', false);
    EXPECT_FALSE(marker.GetParams().tracking);
    marker.KeyDown('V', false);
    EXPECT_TRUE(marker.GetActivated());
    marker.KeyDown(MarkerKeyRight, false);
    EXPECT_EQ(marker.GetFreq(), 1000); // the range's upper end
    marker.KeyDown('V', false);
    EXPECT_FALSE(marker.GetActivated());
}

TEST(CMarker, MenuOnATraceLabelAndItsCommands)
{
    MarkerSet s;
    CMarker& marker = s.Marker(0);
    marker.Activate();
    marker.MetOnMouseDown(MarkerPart::Label, 1, MarkerButton::Right, 3, 3);
    // A reference to the face's own list, so it shows whatever menu was built last. The size is
    // asserted first because entries up to 17 are read by index.
    const std::vector<MarkerMenuItem>& menu = s.Face(0).menu;
    ASSERT_GE(menu.size(), 18u);
    EXPECT_EQ(menu[0].caption, "Свойства...");
    EXPECT_TRUE(menu[1].checked); // "Активный"
    EXPECT_EQ(menu[3].caption, "Не отображать трассу \"Левый\"");
    EXPECT_TRUE(menu[3].enabled);
    EXPECT_EQ(menu[4].submenu.size(), 4u); // show all, separator, "Левый", "Правый"
    EXPECT_TRUE(menu[4].submenu[2].checked);
    EXPECT_TRUE(menu[9].checked); // "Свободное положение"
    EXPECT_EQ(menu[16].caption, "Левый");
    EXPECT_EQ(menu[17].caption, "Правый");

    marker.MenuCommand(menu[3].command, menu[3].tag);
    EXPECT_FALSE(s.Face(0).labels[1].visible);
    EXPECT_FALSE(marker.GetParams().lines[1]);
    // A tag of -1 stands for all the trace labels, so the one hidden just above returns.
    marker.MenuCommand(MarkerCommand::TraceLabel, -1);
    EXPECT_TRUE(s.Face(0).labels[1].visible);

    marker.MenuCommand(MarkerCommand::SetSeries, 2);
    marker.MenuCommand(MarkerCommand::SetMode, maMaximum);
    EXPECT_EQ(marker.GetFreq(), 1000);
    // Turning tracking off after the maximum was found sets the mode back to free, as SetParams
    // does in the search test.
    marker.MenuCommand(MarkerCommand::Tracking, 0);
    EXPECT_EQ(marker.GetParams().action, maFree);
    EXPECT_FALSE(marker.GetParams().deltaMeasure);

    int properties = 0;
    // The comparison is evaluated before the addition, so the counter goes up only when the
    // callback gets this very marker.
    s.set->onProperties = [&](CMarker& m) { properties += &m == &marker; };
    marker.MenuCommand(MarkerCommand::Properties, 0);
    EXPECT_EQ(properties, 1);
}

// Drags a link from marker 0 to marker 1: press, move, release. The line turns solid and fuchsia
// only over another marker, and the release there calls onJoin once and removes the line.
TEST(CMarker, LinkLineFindsTheMarkerUnderTheMouse)
{
    MarkerSet s;
    s.Marker(0).Activate();
    s.Marker(1).Activate();
    s.Marker(1).SetOnFreq(500, false);
    int joins = 0;
    // Counts a join only with marker 0 first and marker 1 second, so a call with the two swapped
    // would leave joins at 0.
    s.set->onJoin = [&](CMarker& a, CMarker& b, int) {
        joins += &a == &s.Marker(0) && &b == &s.Marker(1);
    };
    const int x1 = s.Face(1).line.left;
    s.Marker(0).IndOnMouseDown(60, 200);
    EXPECT_TRUE(s.Face(0).link.visible);
    s.Marker(0).IndOnMouseMove(x1 - 100, 200);
    EXPECT_FALSE(s.Face(0).link.solid);
    s.Marker(0).IndOnMouseMove(x1, 200);
    EXPECT_TRUE(s.Face(0).link.solid);
    EXPECT_EQ(s.Face(0).link.color, clFuchsia);
    EXPECT_EQ(s.set->MarkerAt(x1, 200), &s.Marker(1));
    s.Marker(0).IndOnMouseUp(x1, 200);
    EXPECT_EQ(joins, 1);
    EXPECT_FALSE(s.Face(0).link.visible);
    EXPECT_EQ(s.set->MarkerAt(640, 10), nullptr);
    EXPECT_EQ(s.set->FindTraceByTitle("Правый"), 2);
    EXPECT_EQ(s.set->FindTraceByTitle("Нет"), -1);
}

// SetXY puts the line and the frame (with its labels) at a point of the chart, up to its width
// and height inclusive; a point outside the chart moves nothing.
TEST(CMarker, SetXYMovesLineAndFrameToAPointOfTheChart)
{
    struct Case {
        unsigned x, y;
        bool moves;
    };
    // 700 by 460 is the far corner of the chart and still moves the marker; 701 and 461 are one
    // pixel beyond it, each on its own axis.
    const Case cases[] = {{300, 200, true}, {0, 0, true}, {700, 460, true}, {701, 200, false},
                          {300, 461, false}};
    for (const Case& c : cases) {
        MarkerSet s;
        CMarker& marker = s.Marker(2);
        marker.Activate();
        marker.SetOnFreq(500, false);
        FakeFace& face = s.Face(2);
        // Copies, not references: they keep the places from before SetXY, against which the
        // refused points are compared.
        const FakeObject line = face.line, frame = face.frame;
        const int labelBelowFrame = face.labels[1].top - face.frame.top;
        marker.SetXY(c.x, c.y);
        const int x = c.moves ? static_cast<int>(c.x) : 0, y = c.moves ? static_cast<int>(c.y) : 0;
        EXPECT_EQ(face.line.left, c.moves ? x : line.left) << c.x << "," << c.y;
        EXPECT_EQ(face.line.top, c.moves ? y : line.top) << c.x << "," << c.y;
        EXPECT_EQ(face.frame.left, c.moves ? x : frame.left) << c.x << "," << c.y;
        EXPECT_EQ(face.frame.top, c.moves ? y : frame.top) << c.x << "," << c.y;
        // The labels have to travel with the frame, so their distance from its top is compared
        // rather than their place on the chart.
        EXPECT_EQ(face.labels[1].top - face.frame.top, labelBelowFrame) << c.x << "," << c.y;
        EXPECT_EQ(face.labels[1].left, face.frame.left + 5) << c.x << "," << c.y;
    }
}

TEST(CMarker, ATraceWhosePointsCannotBeHadHasNoValueButAFaultOfTheProgramIsNoNoValue)
{
    // A trace whose points fail on demand. Points calls fault first, so swapping that function
    // changes the kind of exception. The object is declared before the set because RegisterTrace
    // gets only its address.
    struct FailingTrace : FakeTrace {
        using FakeTrace::FakeTrace;
        TracePoints Points() const override
        {
            fault();
            return FakeTrace::Points();
        }
        std::function<void()> fault = [] { throw std::runtime_error("нет точек"); };
    } trace("Левый", {0, 1000}, {0, 10});
    MarkerSet s;
    CMarker& marker = s.Marker(0);
    marker.Activate();
    marker.SetOnFreq(300, false);
    marker.RegisterTrace(1, &trace);
    EXPECT_EQ(marker.GetSeriesValue(1), MarkerNoValue);
    // A runtime_error means the data could not be had and becomes MarkerNoValue. A logic_error
    // points to a mistake in the program, so GetSeriesValue must let it through; a catch widened
    // to std::exception would hide it.
    trace.fault = [] { throw std::logic_error("index out of the trace"); };
    EXPECT_THROW(marker.GetSeriesValue(1), std::logic_error);
}
