#pragma once
// Pixel geometry of the Smith chart series: the disc inside a plot rectangle, the pixel of a
// reflection coefficient and of a normalised impedance, the constant-resistance circles and the
// constant-reactance arcs of the grid. Plain integers in screen pixels (y grows downwards);
// nothing here draws.
#include <optional>
#include <vector>

namespace components {

struct SmithPixel {
    int x = 0;
    int y = 0;
    bool operator==(const SmithPixel&) const = default;
};

struct SmithRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SmithRect&) const = default;
};

// The arc of the ellipse inside `ellipse`, counter-clockwise on the screen from the radial
// through `from` to the radial through `to`.
struct SmithArc {
    SmithRect ellipse;
    SmithPixel from;
    SmithPixel to;
};

// The same arc as a start angle and a counter-clockwise span in degrees, measured from the
// ellipse centre's positive x direction with y pointing up (the form painters take).
struct SmithArcAngles {
    double startDeg = 0;
    double spanDeg = 0;
};
SmithArcAngles ArcAngles(const SmithArc& arc);

// re + j·im of a reflection coefficient given as magnitude and phase in degrees.
void ParamsToZ(double magnitude, double phaseDeg, double& re, double& im);

class SmithGeometry {
public:
    // The disc of a plot rectangle: left + 2, top + 2, bottom − 1; `circled` trims the longer
    // side evenly so both radii are nearly equal.
    SmithGeometry(const SmithRect& plot, bool circled);

    const SmithRect& Disc() const { return disc_; }
    int RadiusX() const { return radiusX_; }
    int RadiusY() const { return radiusY_; }
    SmithPixel Centre() const { return centre_; }

    // The pixel of the reflection coefficient re + j·im (truncated towards zero).
    SmithPixel GammaToPixel(double re, double im) const;
    // The pixel of a point given as magnitude and phase; nothing when either is not finite.
    std::optional<SmithPixel> PointPixel(double magnitude, double phaseDeg) const;
    // The pixel of the normalised impedance r + j·x.
    SmithPixel ZToPoint(double r, double x) const;

    // The circles of constant resistance r = (count − k) / k for k = 1 … count − 1, as their
    // bounding rectangles, all touching the disc's right edge; none for a count below 2.
    std::vector<SmithRect> ResistanceCircles(unsigned count) const;
    // The arcs of constant reactance ±0.2, ±0.5, ±1, ±2, ±5, the upper one of each first.
    std::vector<SmithArc> ReactanceArcs() const;
    // The rectangle of the outer circle, one pixel outside the disc.
    SmithRect OuterCircle() const;

private:
    SmithRect disc_;
    int radiusX_ = 0;
    int radiusY_ = 0;
    SmithPixel centre_;
};

} // namespace components
