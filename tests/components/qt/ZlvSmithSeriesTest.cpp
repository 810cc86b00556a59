/*
 * Renders a Smith chart series to an image and looks for its grid and trace by colour, at pixels
 * computed from the series' own geometry. SmithPlot gives the grid and the trace different pure
 * colours, so one is not mistaken for the other. Geometry is read after Render, from the same plot
 * that made the picture. The tests without a picture check stimulus values and which of two series
 * draws the grid.
 */
#include "components/qt/ZlvSmithSeries.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace components;

namespace {

const QColor kGrid(0, 0, 255);
const QColor kTrace(255, 0, 0);

// A plot with one Smith series, its grid in pure blue and the axes' own grid lines off.
struct SmithPlot {
    QApplication& app = test_support::Application();
    QCustomPlot plot;
    TZlvSmithSeries* series;

    SmithPlot()
    {
        plot.resize(420, 320);
        series = new TZlvSmithSeries(plot.xAxis, plot.yAxis);
        series->SetRPen(QPen(kGrid, 1));
        series->SetImPen(QPen(kGrid, 1));
        series->setPen(QPen(kTrace, 2));
        plot.xAxis->grid()->setVisible(false);
        plot.yAxis->grid()->setVisible(false);
    }
    QImage Render()
    {
        plot.replot();
        // The picture has the size of the plot itself, so pixel coordinates from Geometry()
        // address it directly.
        return plot.toPixmap(420, 320).toImage();
    }
};

// True when the colour is within two pixels of p (the pixel and the drawn curve are each
// rounded to whole pixels).
bool ColourNear(const QImage& image, SmithPixel p, const QColor& colour)
{
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = image.pixelColor(p.x + dx, p.y + dy);
            // The tolerance accepts a line that antialiasing has blended with the white
            // background: blue with a third of white is about (85, 85, 255) and passes, while
            // white is 255 away in red and green.
            if (std::abs(c.red() - colour.red()) < 90 && std::abs(c.green() - colour.green()) < 90 &&
                std::abs(c.blue() - colour.blue()) < 90)
                return true;
        }
    return false;
}

} // namespace

TEST(ZlvSmithSeries, GridLiesOnTheReactanceArcsAndResistanceCircles)
{
    SmithPlot s;
    const QImage image = s.Render();
    const SmithGeometry g = s.series->Geometry();
    for (const double x : {0.0, 0.2, 0.5, 1.0, 2.0, 5.0})
        for (const double r : {0.3, 3.0})
            for (const double sign : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << "r " << r << " x " << sign * x);
                EXPECT_TRUE(ColourNear(image, g.ZToPoint(r, sign * x), kGrid));
            }
    // Likewise 0.35 lies between the reactances 0.2 and 0.5, so a hit comes from the circle.
    for (const double r : {5.0, 2.0, 1.0, 0.5, 0.2}) {
        SCOPED_TRACE(testing::Message() << "circle r " << r);
        EXPECT_TRUE(ColourNear(image, g.ZToPoint(r, 0.35), kGrid));
    }
    EXPECT_TRUE(ColourNear(image, {g.Disc().left - 1, g.Centre().y}, kGrid));
    EXPECT_FALSE(ColourNear(image, g.ZToPoint(0.3, 0.35), kGrid)); // between the lines
    test_support::SaveScreenshot(s.plot, "ZlvSmithSeries");
}

TEST(ZlvSmithSeries, NullAndNonFinitePointsBreakTheLine)
{
    const struct {
        const char* name;
        double middleMagnitude;
        bool null;
        bool lineThroughCentre;
    } cases[] = {{"plain", 0, false, true}, {"nan", NAN, false, false}, {"null", 0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmithPlot s;
        s.series->AddPoint(1e9, 0.6, 0);
        if (c.null)
            s.series->AddNull();
        else
            s.series->AddPoint(2e9, c.middleMagnitude, 0);
        s.series->AddPoint(3e9, 0.6, 90);
        const QImage image = s.Render();
        const SmithGeometry g = s.series->Geometry();
        EXPECT_EQ(ColourNear(image, g.PointPixel(0.3, 0).value(), kTrace), c.lineThroughCentre);
        // The straight line from 0.6 at 0° to 0.6 at 90° has its middle at (0.3, 0.3), which is
        // magnitude 0.42 at 45°. Red there would mean the two outer points were joined past the
        // middle one.
        EXPECT_FALSE(ColourNear(image, g.PointPixel(0.42, 45).value(), kTrace)); // no shortcut
    }
}

TEST(ZlvSmithSeries, StimulusValuesAndTheFirstVisibleSeriesDrawsTheGrid)
{
    SmithPlot s;
    s.series->AddPoint(1.5e9, 0.5, 10);
    s.series->AddNull();
    EXPECT_EQ(s.series->GetStimulusValue(0), 1.5e9);
    EXPECT_EQ(s.series->GetStimulusValue(1), 0);
    EXPECT_TRUE(std::isnan(s.series->GetStimulusValue(2)));
    s.series->SetStimulusValue(1, 7);
    // Index 5 is past the two points; the call has to be tolerated, as reading past the end is,
    // which gives NaN.
    s.series->SetStimulusValue(5, 7);
    EXPECT_EQ(s.series->GetStimulusValue(1), 7);
    EXPECT_EQ(s.series->GetPointAtValue(1), QPoint(s.series->Geometry().Centre().x, s.series->Geometry().Centre().y));
    s.series->Clear();
    EXPECT_TRUE(std::isnan(s.series->GetStimulusValue(0)));

    // Both series share the axes. Hiding the first hands the grid to the second at once, with no
    // replot in between.
    auto* second = new TZlvSmithSeries(s.plot.xAxis, s.plot.yAxis);
    EXPECT_TRUE(s.series->DrawsGrid());
    EXPECT_FALSE(second->DrawsGrid());
    s.series->setVisible(false);
    EXPECT_TRUE(second->DrawsGrid());
}

TEST(ZlvSmithSeries, TooFewResistanceCirclesDrawNone)
{
    for (const unsigned count : {0u, 1u}) {
        SmithPlot s;
        s.series->SetRealAxisPointCount(count);
        const QImage image = s.Render();
        const SmithGeometry g = s.series->Geometry();
        // (1, 0.35) lies on the circle of resistance 1, which must be gone, and (0.3, 1) on a
        // reactance arc, which must stay.
        EXPECT_FALSE(ColourNear(image, g.ZToPoint(1, 0.35), kGrid));
        EXPECT_TRUE(ColourNear(image, g.ZToPoint(0.3, 1), kGrid));
    }
}
