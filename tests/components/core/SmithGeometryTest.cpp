/*
 * Checks the pixel geometry of a Smith chart: the disc fitted into a plot rectangle, the mapping
 * of coefficients and impedances to pixels, and the grid's circles and arcs. One constant 400 by
 * 300 chart serves several tests, and their expected pixels follow from its centre (201, 150) and
 * radii 149 and 148. Grid curves are compared with ZToPoint, so the grid and plotted points have
 * to agree.
 */
#include "components/core/SmithGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace components;

namespace {

const SmithGeometry kGeometry({0, 0, 400, 300}, true);

// Where an ellipse rectangle's curve is at the given angle (degrees, y up).
void PointOnEllipse(const SmithRect& r, double angleDeg, double& x, double& y)
{
    // Pixel rows grow downwards, so the sine is subtracted: 90 degrees gives the rectangle's top.
    const double a = angleDeg * std::numbers::pi / 180;
    x = (r.left + r.right) / 2.0 + (r.right - r.left) / 2.0 * std::cos(a);
    y = (r.top + r.bottom) / 2.0 - (r.bottom - r.top) / 2.0 * std::sin(a);
}

} // namespace

TEST(SmithGeometry, DiscOfAWidePlotRectangleIsCircled)
{
    EXPECT_EQ(kGeometry.Disc(), (SmithRect{52, 2, 350, 299}));
    // The disc is 298 wide and 297 high; the halves are cut to whole pixels, so 148.5 becomes 148.
    EXPECT_EQ(kGeometry.RadiusX(), 149);
    EXPECT_EQ(kGeometry.RadiusY(), 148);
    EXPECT_EQ(kGeometry.Centre(), (SmithPixel{201, 150}));
    const SmithGeometry tall({0, 0, 200, 400}, true);
    EXPECT_EQ(tall.Disc(), (SmithRect{2, 101, 200, 300}));
    const SmithGeometry free({0, 0, 400, 300}, false);
    EXPECT_EQ(free.Disc(), (SmithRect{2, 2, 400, 299}));
}

TEST(SmithGeometry, ReflectionCoefficientsAndImpedances)
{
    EXPECT_EQ(kGeometry.PointPixel(1, 0), (SmithPixel{350, 150}));
    EXPECT_EQ(kGeometry.PointPixel(1, 90), (SmithPixel{201, 2}));
    EXPECT_EQ(kGeometry.PointPixel(0, 37), kGeometry.Centre());
    EXPECT_EQ(kGeometry.ZToPoint(1, 0), kGeometry.Centre());
    // z = j gives (j - 1) / (j + 1) = j, a coefficient of length 1 at 90 degrees, hence the pixel
    // of PointPixel(1, 90).
    EXPECT_EQ(kGeometry.ZToPoint(0, 1), (SmithPixel{201, 2}));
    EXPECT_EQ(kGeometry.PointPixel(NAN, 0), std::nullopt);
    EXPECT_EQ(kGeometry.PointPixel(0.5, INFINITY), std::nullopt);
    double re = 0, im = 0;
    // The result is the coefficient in rectangular form, 2 * cos(180 degrees) = -2, not an
    // impedance.
    ParamsToZ(2, 180, re, im);
    EXPECT_NEAR(re, -2, 1e-12);
    EXPECT_NEAR(im, 0, 1e-12);
}

TEST(SmithGeometry, ResistanceCirclesPassThroughTheirResistances)
{
    const auto circles = kGeometry.ResistanceCircles(6);
    ASSERT_EQ(circles.size(), 5u);
    // The left edges cut the diameter into six equal parts: (r - 1) / (r + 1) is 2/3, 1/3, 0, -1/3
    // and -2/3.
    const double resistances[] = {5, 2, 1, 0.5, 0.2};
    for (std::size_t k = 0; k < circles.size(); ++k) {
        SCOPED_TRACE(resistances[k]);
        EXPECT_EQ(circles[k].right, kGeometry.Disc().right);
        EXPECT_NEAR(circles[k].left, kGeometry.ZToPoint(resistances[k], 0).x, 1);
        EXPECT_EQ(circles[k].top + circles[k].bottom, 2 * kGeometry.Centre().y);
    }
    EXPECT_TRUE(kGeometry.ResistanceCircles(1).empty());
    EXPECT_TRUE(kGeometry.ResistanceCircles(0).empty());
}

TEST(SmithGeometry, ArcAnglesRunCounterClockwise)
{
    const SmithRect square{0, 0, 100, 100};
    const struct {
        SmithPixel from, to;
        double start, span;
    } cases[] = {
        {{50, 0}, {0, 50}, 90, 90},    // top to left
        {{0, 50}, {50, 0}, 180, 270},  // left round the bottom to the top
        {{100, 50}, {50, 100}, 0, 270} // right to bottom, the long way
    };
    for (const auto& c : cases) {
        const SmithArcAngles angles = ArcAngles({square, c.from, c.to});
        EXPECT_NEAR(angles.startDeg, c.start, 1e-9);
        EXPECT_NEAR(angles.spanDeg, c.span, 1e-9);
    }
}

TEST(SmithGeometry, ReactanceArcsLieInsideTheDisc)
{
    const auto arcs = kGeometry.ReactanceArcs();
    ASSERT_EQ(arcs.size(), 10u);
    const double rx = kGeometry.RadiusX(), ry = kGeometry.RadiusY();
    for (const SmithArc& arc : arcs) {
        const SmithArcAngles angles = ArcAngles(arc);
        EXPECT_LT(angles.spanDeg, 180);
        double x = 0, y = 0;
        // The midpoint shows which way round the ellipse the arc runs; the other way would leave
        // the disc.
        PointOnEllipse(arc.ellipse, angles.startDeg + angles.spanDeg / 2, x, y);
        const double dx = (x - kGeometry.Centre().x) / rx, dy = (y - kGeometry.Centre().y) / ry;
        EXPECT_LT(dx * dx + dy * dy, 1.0);
    }
    EXPECT_EQ(arcs[2].from, kGeometry.ZToPoint(0, 0.5));
    EXPECT_EQ(arcs[3].to, kGeometry.ZToPoint(0, -0.5));
}
