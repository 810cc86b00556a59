/*
 * Tests the chart control through real drags and redraws: zoom and undo, scrolling, the divisions
 * mode with its reference lines, and the markers behind GetMarkers(). The markers have a facade
 * that is present from the start and a set of markers that exists only while they are enabled, so
 * tests call SetEnabled(true) before they touch the set. Handlers that count calls show what a
 * drag or a redraw triggered, and PlaceMarkers() prepares the same two markers for the file test
 * and the series test.
 */
#include "components/qt/ZlvChart.h"
#include "components/qt/ChartMarkers.h"
#include "ZlvChartFixture.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace components;
using test_charts::Chart;

namespace {

// A drag to the right and down zooms to the rectangle, and one to the left and up undoes. The
// limits are compared loosely because At() rounds to whole pixels, and with a chart 820 pixels
// wide one pixel is at least 1000 / 820, about 1.2 MHz.
TEST(ZlvChart, DraggedRectangleZoomsAndTheReverseDragUndoes)
{
    Chart c;
    int zooms = 0, undos = 0;
    c.chart.onZoom = [&] { ++zooms; };
    c.chart.onUndoZoom = [&] { ++undos; };
    c.Drag(c.At(250, 0), c.At(750, -40), Qt::LeftButton);
    EXPECT_EQ(zooms, 1);
    EXPECT_NEAR(c.Range(c.chart.xAxis).lower, 250, 3);
    EXPECT_NEAR(c.Range(c.chart.xAxis).upper, 750, 3);
    EXPECT_NEAR(c.Range(c.chart.yAxis).lower, -40, 0.5);
    EXPECT_NEAR(c.Range(c.chart.yAxis).upper, 0, 0.5);

    // A flat rectangle leaves vertical spans under the limits: those axes stay.
    const QCPRange left = c.Range(c.chart.yAxis);
    const QCPRange right = c.Range(c.chart.yAxis2);
    // Only 4 pixels high but 200 MHz wide: the bottom axis still zooms, and the drag counts as a
    // zoom.
    c.Drag(c.At(400, -20), c.At(600, -20) + QPoint(0, 4), Qt::LeftButton);
    EXPECT_EQ(zooms, 2);
    EXPECT_NEAR(c.Range(c.chart.xAxis).lower, 400, 3);
    EXPECT_EQ(c.Range(c.chart.yAxis), left);
    EXPECT_EQ(c.Range(c.chart.yAxis2), right);

    // One reverse drag takes back both zooms: the axes return to the fixture's ranges, not to the
    // 250 … 750 of the first zoom.
    c.Drag(c.At(600, -10), c.At(500, -5), Qt::LeftButton);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(c.Range(c.chart.xAxis), QCPRange(0, 1000));
    EXPECT_EQ(c.Range(c.chart.yAxis), QCPRange(-50, 10));
    EXPECT_EQ(c.Range(c.chart.yAxis2), QCPRange(-40, 0));
}

TEST(ZlvChart, RightButtonScrollsUnlessRefused)
{
    Chart c;
    int scrolls = 0;
    c.chart.onScroll = [&] { ++scrolls; };
    // The handler is asked per axis and answers through its last argument, so the same slanted
    // drag can move the bottom axis and leave the left one alone.
    c.chart.onAllowScroll = [](ChartAxis axis, double&, double&, bool& allow) {
        allow = axis == ChartAxis::Bottom;
    };
    const int plotWidth = c.chart.axisRect()->width();
    c.Drag(c.At(500, -20), c.At(500, -20) + QPoint(plotWidth / 10, 40), Qt::RightButton);
    EXPECT_GT(scrolls, 0);
    // The integer division matches the whole pixels dragged. With a plot 705 pixels wide the drag
    // is 70 pixels and the shift 1000 * 70 / 705, about 99.3, so the range becomes -99.3 … 900.7:
    // dragging to the right brings lower values into view.
    const double shift = 1000.0 * (plotWidth / 10) / plotWidth;
    EXPECT_NEAR(c.Range(c.chart.xAxis).lower, -shift, 1e-9);
    EXPECT_NEAR(c.Range(c.chart.xAxis).upper, 1000 - shift, 1e-9);
    EXPECT_EQ(c.Range(c.chart.yAxis), QCPRange(-50, 10)) << "refused by the user";

    // Divisions mode refuses every axis, whatever the user's handler says.
    bool asked = false;
    c.chart.onAllowScroll = [&](ChartAxis, double&, double&, bool&) { asked = true; };
    c.chart.SetDivisions(10);
    const QCPRange bottom = c.Range(c.chart.xAxis);
    c.Drag(c.At(500, -20), c.At(500, -20) + QPoint(80, 40), Qt::RightButton);
    EXPECT_EQ(c.Range(c.chart.xAxis), bottom);
    EXPECT_FALSE(asked);
}

TEST(ZlvChart, DivisionsAndReferenceLevels)
{
    Chart c;
    // Kept to check that leaving the divisions mode puts back this very ticker, not a new one like
    // it.
    const QSharedPointer<QCPAxisTicker> ownTicker = c.chart.yAxis->ticker();
    c.chart.SetRefLevelLeft(5, -20, 2);
    EXPECT_EQ(c.Range(c.chart.yAxis), QCPRange(-50, 10)) << "ignored while off";

    c.chart.SetDivisions(10);
    c.chart.SetRefLevelLeft(5, -20, 2);
    c.chart.SetRefLevelRight(3, -15, 5);
    EXPECT_EQ(c.chart.GetDivisions(), 10);
    // The arguments are the step, the level and the number of divisions below the level. Left: -20
    // - 2 * 5 = -30, and ten steps of 5 end at 20. Right: -15 - 5 * 3 = -30, and ten steps of 3
    // end at 0.
    EXPECT_EQ(c.Range(c.chart.yAxis), QCPRange(-30, 20));
    EXPECT_EQ(c.Range(c.chart.yAxis2), QCPRange(-30, 0));
    auto fixed = qSharedPointerDynamicCast<QCPAxisTickerFixed>(c.chart.yAxis->ticker());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->tickStep(), 5);
    EXPECT_FALSE(c.chart.AllowZoom());
    QCPItemStraightLine* line = c.chart.RefLine(ChartAxis::Left);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->visible());
    EXPECT_EQ(line->point1->value(), -20);
    // The line takes the colour of the fixture's trace on the same axis.
    EXPECT_EQ(line->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(line->pen().style(), Qt::DotLine);

    // A dragged rectangle does not zoom in divisions mode.
    c.Drag(c.At(250, 0), c.At(750, -20), Qt::LeftButton);
    EXPECT_EQ(c.Range(c.chart.xAxis), QCPRange(0, 1000));

    // A hidden trace hides its line at the next redraw.
    c.chart.graph(1)->setVisible(false);
    c.chart.replot();
    EXPECT_FALSE(c.chart.RefLine(ChartAxis::Right)->visible());
    c.chart.graph(1)->setVisible(true);
    c.chart.replot();
    QApplication::processEvents(); // the queued redraw that shows the line again
    EXPECT_TRUE(c.chart.RefLine(ChartAxis::Right)->visible());
    test_support::SaveScreenshot(c.chart, "zlv_chart_divisions");

    // Zero leaves the mode and restores what it replaced: the ranges from before the reference
    // levels, the ticker and zooming. The reference lines are removed from the chart, not just
    // hidden.
    c.chart.SetDivisions(0);
    EXPECT_EQ(c.chart.GetDivisions(), 0);
    EXPECT_EQ(c.Range(c.chart.yAxis), QCPRange(-50, 10));
    EXPECT_EQ(c.Range(c.chart.yAxis2), QCPRange(-40, 0));
    EXPECT_EQ(c.chart.yAxis->ticker(), ownTicker);
    EXPECT_TRUE(c.chart.AllowZoom());
    EXPECT_EQ(c.chart.RefLine(ChartAxis::Left), nullptr);
    EXPECT_EQ(c.chart.itemCount(), 0);
}

// While disabled, the facade's operations answer -1 and leave the file and the XML node alone, and
// there is no marker set. The report object can still be asked for, but refuses to show.
TEST(ZlvChart, MarkersFacadeNeedsEnabledMarkers)
{
    Chart c;
    TMarkersManager& m = *c.chart.GetMarkers();
    EXPECT_FALSE(m.GetEnabled());
    EXPECT_EQ(m.GetMinArg(), 0);
    EXPECT_EQ(m.GetMaxArg(), 20000);
    EXPECT_TRUE(m.GetActivated());
    EXPECT_TRUE(m.GetAutoUpdate());
    EXPECT_EQ(m.UpdateMarksOnly(), -1);
    EXPECT_EQ(m.Repaint(), -1);
    EXPECT_EQ(m.GetMarksManager(), nullptr);
    EXPECT_EQ(m.GetReport()->ShowModal(), -1);
    EXPECT_EQ(m.SaveToFile("unused.mrk"), -1);
    EXPECT_EQ(m.LoadFromFile("unused.mrk"), -1);
    XmlDocument doc = XmlDocument::Parse("<window/>");
    EXPECT_EQ(m.WriteMarksToXMLNode(doc.root()), -1);
    EXPECT_EQ(m.ReadMarksFromXMLNode(doc.root()), -1);
    EXPECT_EQ(doc.root()->children, nullptr);
    m.SetLabelState(1, true);
    m.SetActivated(false);
    EXPECT_TRUE(m.GetActivated()) << "kept only while enabled";

    // A third, untitled graph gets no value line.
    c.AddGraph("", c.chart.yAxis, Qt::green, {0, 1000}, {-30, -30});
    // The limit set before enabling reaches the markers' defaults; the 200 set afterwards does not
    // change them. Limits meant for the defaults therefore have to be set before SetEnabled(true).
    m.SetMinArg(100);
    m.SetEnabled(true);
    m.SetMinArg(200);
    ASSERT_NE(m.GetMarksManager(), nullptr);
    CMarkersManager& set = *m.GetMarksManager();
    EXPECT_EQ(set.Defaults().posMin, 100);
    // Series numbers are one above graph indexes here: graph 1 is series 2. The untitled graph 2
    // would be series 3, which is null.
    EXPECT_EQ(set.Marker(0).GetSeriesTitle(2), "Правый");
    EXPECT_EQ(set.Marker(0).GetSeries(3), nullptr);
    EXPECT_EQ(m.UpdateMarksOnly(), 10);
    EXPECT_EQ(m.Repaint(), 0);
    EXPECT_EQ(m.GetReport()->Markers(), &set);

    // An active marker goes off with the facade's switch and comes back with it, without a second
    // Activate().
    CMarker& marker = set.Marker(4);
    marker.Activate();
    m.SetActivated(false);
    EXPECT_FALSE(marker.GetActivated());
    EXPECT_FALSE(m.GetActivated());
    m.SetActivated(true);
    EXPECT_TRUE(marker.GetActivated());

    m.SetEnabled(false);
    EXPECT_EQ(m.GetMarksManager(), nullptr);
    EXPECT_EQ(m.GetReport()->ShowModal(), -1);
}

TEST(ZlvChart, RedrawHookUpdatesRelationsOnlyWithAutoUpdate)
{
    Chart c;
    TMarkersManager& m = *c.chart.GetMarkers();
    m.SetEnabled(true);
    int relationUpdates = 0, userDraws = 0;
    // The handler belongs to the marker set, so it can be attached only once the markers are
    // enabled.
    m.GetMarksManager()->onUpdateRelations = [&] { ++relationUpdates; };
    c.chart.onAfterDraw = [&] { ++userDraws; };
    c.chart.replot();
    EXPECT_EQ(relationUpdates, 1);
    EXPECT_EQ(userDraws, 1);

    m.SetAutoUpdate(false);
    c.chart.resize(800, 470);
    // Reset after the resize, because QCustomPlot redraws on its own when resized and that draw
    // must not be counted. The relation count is not reset: it has to stay at 1 through all these
    // redraws.
    userDraws = 0;
    c.chart.replot();
    c.chart.replot();
    EXPECT_EQ(relationUpdates, 1);
    EXPECT_EQ(userDraws, 2);

    // The markers follow the chart while the hook runs: an active marker's line
    // moves with a new bottom range at the next redraw.
    CMarker& marker = m.GetMarksManager()->Marker(2);
    marker.Activate();
    marker.SetOnFreq(500, true);
    c.chart.replot();
    const int before = marker.GetLeft();
    // The width stays 1000 while 500 goes from the middle of the axis to a quarter, (500 - 250) /
    // 1000, so the marker's line moves left. Automatic update is still off here, which stops the
    // relations but not the markers' positions.
    c.chart.SetMinMaxBottom(250, 1250);
    c.chart.replot();
    EXPECT_NEAR(marker.GetLeft(), c.chart.xAxis->coordToPixel(500), 1);
    EXPECT_LT(marker.GetLeft(), before);
    test_support::SaveScreenshot(c.chart, "zlv_chart_marker");
}

// Marker 1 following the maximum of "Правый", marker 6 free at 300 with its frame lowered.
void PlaceMarkers(CMarkersManager& set)
{
    SMarkParams p = set.Marker(1).GetParams();
    p.active = true;
    p.linkTrace = 2;
    p.action = maMaximum;
    set.Marker(1).SetParams(p);
    set.Marker(6).Activate();
    set.Marker(6).SetOnFreq(300, true);
    // Read again after SetOnFreq(): SetParams() writes the whole structure, so an older copy would
    // bring back the old position.
    p = set.Marker(6).GetParams();
    p.framePos += 60;
    set.Marker(6).SetParams(p);
}

} // namespace

TEST(ZlvChart, MarkerFilesCarryMarkersToAChartWithTheSameTitles)
{
    Chart first;
    first.chart.GetMarkers()->SetEnabled(true);
    first.chart.replot();
    PlaceMarkers(*first.chart.GetMarkers()->GetMarksManager());
    const std::string file = QDir::temp().filePath("k5t-zlvchart-test.mrk").toStdString();
    ASSERT_EQ(first.chart.GetMarkers()->SaveToFile(file), 0);
    // A failed write gives 1, distinct from the -1 of disabled markers.
    EXPECT_EQ(first.chart.GetMarkers()->SaveToFile("/no-such-folder/set.mrk"), 1);

    Chart second;
    second.chart.GetMarkers()->SetEnabled(true);
    second.chart.replot();
    ASSERT_EQ(second.chart.GetMarkers()->LoadFromFile(file), 0);
    std::remove(file.c_str());
    CMarkersManager& a = *first.chart.GetMarkers()->GetMarksManager();
    CMarkersManager& b = *second.chart.GetMarkers()->GetMarksManager();
    for (int i = 0; i < 10; ++i) {
        // Stored are the trace lines and the directions "left" and "right" only.
        SMarkParams expected = a.Marker(i).GetParams();
        const SMarkParams read = b.Marker(i).GetParams();
        // A direction ordered below "left" comes back from the file as "left", so the expected
        // value is raised to it. The two line entries below are copied from the loaded marker,
        // which takes them out of the comparison.
        expected.direction = std::max(expected.direction, MarkerDirectionLeft);
        expected.lines[MarkerDifferenceLine] = read.lines[MarkerDifferenceLine];
        expected.lines[20] = read.lines[20];
        EXPECT_EQ(read, expected) << i;
    }
    // The loop compares the two charts only with each other; these checks tie the loaded markers
    // to the values PlaceMarkers() set.
    EXPECT_EQ(b.Marker(1).GetParams().action, maMaximum);
    EXPECT_NEAR(b.Marker(6).GetFreq(), 300, 1e-9);
}

TEST(ZlvChart, SeriesUpdateKeepsTheMarkersOverNewGraphs)
{
    Chart c;
    TMarkersManager& m = *c.chart.GetMarkers();
    m.SetEnabled(true);
    c.chart.replot();
    PlaceMarkers(*m.GetMarksManager());
    const SMarkParams before = m.GetMarksManager()->Marker(6).GetParams();
    c.AddGraph("Третий", c.chart.yAxis, Qt::darkGreen, {0, 1000}, {-30, -25});
    m.SeriesUpdate();
    // Fetched anew after SeriesUpdate(), so the test does not depend on the same set object
    // surviving the update. The earlier parameters were saved as a copy for the same reason.
    CMarkersManager& set = *m.GetMarksManager();
    EXPECT_EQ(set.Marker(0).GetSeriesTitle(3), "Третий");
    EXPECT_EQ(set.Marker(1).GetParams().linkTrace, 2);
    EXPECT_EQ(set.Marker(1).GetParams().action, maMaximum);
    const SMarkParams after = set.Marker(6).GetParams();
    EXPECT_TRUE(after.active);
    EXPECT_EQ(after.position, before.position);
    // PlaceMarkers() moved this frame by 60, so the check tells a kept frame from one placed
    // afresh.
    EXPECT_EQ(after.framePos, before.framePos);
    c.chart.replot();
    test_support::SaveScreenshot(c.chart, "zlv_chart_series_update");
}
