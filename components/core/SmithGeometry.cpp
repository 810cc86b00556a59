/*
 * Maps reflection coefficients and impedances to pixels and builds the grid's circles and arcs.
 * The constructor fixes the disc, the radii and the centre once, and the const methods work from
 * these alone. Points pass through `GammaToPixel`, impedances after conversion to a reflection
 * coefficient; `ArcAngles` then turns an arc's end pixels into angles.
 */
#include "components/core/SmithGeometry.h"

#include <cmath>
#include <numbers>

namespace components {

namespace {

constexpr double kReactances[] = {0.2, 0.5, 1, 2, 5};
// A resistance large enough to stand for the disc's right edge.
constexpr double kEdgeResistance = 100;

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

} // namespace

SmithArcAngles ArcAngles(const SmithArc& arc)
{
    const double cx = (arc.ellipse.left + arc.ellipse.right) / 2.0;
    const double cy = (arc.ellipse.top + arc.ellipse.bottom) / 2.0;
    // Pixel y grows downwards, so cy - p.y turns the axis up. The ends need not lie on the
    // ellipse, since only their direction from its centre counts.
    auto angle = [&](const SmithPixel& p) { return Degrees(std::atan2(cy - p.y, p.x - cx)); };
    const double start = angle(arc.from);
    double span = std::fmod(angle(arc.to) - start, 360.0);
    // The span ends up above 0 and at most 360. From 170° to -170° the difference is -340, which
    // becomes 20; equal ends give a full turn.
    if (span <= 0)
        span += 360;
    return {start, span};
}

void ParamsToZ(double magnitude, double phaseDeg, double& re, double& im)
{
    const double phase = phaseDeg * std::numbers::pi / 180;
    re = magnitude * std::cos(phase);
    im = magnitude * std::sin(phase);
}

SmithGeometry::SmithGeometry(const SmithRect& plot, bool circled)
    : disc_{plot.left + 2, plot.top + 2, plot.right, plot.bottom - 1}
{
    if (circled) {
        // Halving drops an odd pixel. A plot of 0, 0, 105, 103 gives a disc 103 wide and 100 high,
        // so d is 3 and each side loses 1; the width becomes 101 and both radii 50.
        const int d = (disc_.right - disc_.left) - (disc_.bottom - disc_.top);
        if (d > 0) {
            disc_.left += d / 2;
            disc_.right -= d / 2;
        } else if (d < 0) {
            disc_.top += -d / 2;
            disc_.bottom -= -d / 2;
        }
    }
    // The radii must follow the trimming, and the centre follows the radii. With an odd width,
    // centre plus radius ends one pixel short of `disc_.right`.
    radiusX_ = (disc_.right - disc_.left) / 2;
    radiusY_ = (disc_.bottom - disc_.top) / 2;
    centre_ = {disc_.left + radiusX_, disc_.top + radiusY_};
}

SmithPixel SmithGeometry::GammaToPixel(double re, double im) const
{
    return {static_cast<int>(radiusX_ * re + centre_.x),
            static_cast<int>(centre_.y - radiusY_ * im)};
}

std::optional<SmithPixel> SmithGeometry::PointPixel(double magnitude, double phaseDeg) const
{
    // Converting a NaN or infinity to int is undefined, so this test has to come before
    // `GammaToPixel`.
    if (!std::isfinite(magnitude) || !std::isfinite(phaseDeg))
        return std::nullopt;
    double re = 0;
    double im = 0;
    ParamsToZ(magnitude, phaseDeg, re, im);
    return GammaToPixel(re, im);
}

SmithPixel SmithGeometry::ZToPoint(double r, double x) const
{
    // This is (z - 1) / (z + 1) split into real and imaginary part. For r = 0, x = 1 the divisor
    // is 2 and the result 0 + j·1, the top of the disc.
    const double d = (r + 1) * (r + 1) + x * x;
    return GammaToPixel((r * r + x * x - 1) / d, 2 * x / d);
}

std::vector<SmithRect> SmithGeometry::ResistanceCircles(unsigned count) const
{
    std::vector<SmithRect> circles;
    if (count < 2)
        return circles;
    // The k-th circle spans k / count of the disc; computed in floating point so that the
    // circles lie where their resistances are, however the diameter divides.
    const double width = 2.0 * radiusX_;
    const double height = 2.0 * radiusY_;
    for (unsigned k = 1; k < count; ++k) {
        // A circle of resistance r spans 1 / (r + 1) of the diameter. With count 4 and k 1 that is
        // a quarter, hence r = 3; a width of 100 gives 25 pixels.
        const int across = static_cast<int>(std::lround(width * k / count));
        const int halfHeight = static_cast<int>(std::lround(height * k / (2.0 * count)));
        circles.push_back(
            {disc_.right - across, centre_.y - halfHeight, disc_.right, centre_.y + halfHeight});
    }
    return circles;
}

std::vector<SmithArc> SmithGeometry::ReactanceArcs() const
{
    std::vector<SmithArc> arcs;
    for (const double x : kReactances) {
        // The circle of reactance x has radius 1 / x in units of the disc's radius and touches the
        // disc at its right edge, so the rectangle is centred on that edge. For x = 0.2 the
        // half-axes are five radii.
        const int a = static_cast<int>(std::nearbyint(radiusX_ / x));
        const int b = static_cast<int>(std::nearbyint(radiusY_ / x));
        arcs.push_back({{disc_.right - a, centre_.y - 2 * b, disc_.right + a, centre_.y},
                        ZToPoint(0, x),
                        ZToPoint(kEdgeResistance, x)});
        // The ends swap against the upper arc because the sweep is counter-clockwise: below the
        // axis it runs from the right edge to the rim.
        arcs.push_back({{disc_.right - a, centre_.y, disc_.right + a, centre_.y + 2 * b},
                        ZToPoint(kEdgeResistance, x),
                        ZToPoint(0, -x)});
    }
    return arcs;
}

SmithRect SmithGeometry::OuterCircle() const
{
    // Built from centre and radii, not from `disc_`, so it stays symmetric about the centre when
    // the disc has an odd side.
    return {centre_.x - radiusX_ - 1, centre_.y - radiusY_ - 1, centre_.x + radiusX_ + 1,
            centre_.y + radiusY_ + 1};
}

} // namespace components
