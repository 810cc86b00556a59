/*
 * Stores reflection points and paints them as a polyline over a Smith grid. The plot calls draw,
 * which builds a new SmithGeometry from the axis rectangle on every paint, so no pixel position
 * outlives a resize. Changes to the points or the disc's look end in Repaint, which only queues
 * the work. The grid pens are kept in the axes, so series on the same axes share them.
 */
#include "components/qt/ZlvSmithSeries.h"

#include <cmath>
#include <limits>

namespace components {

namespace {

QRect ToQRect(const SmithRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); }
QPoint ToQPoint(const SmithPixel& p) { return QPoint(p.x, p.y); }

} // namespace

TZlvSmithSeries::TZlvSmithSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis),
      circleBackColor_(Qt::white)
{
}

int TZlvSmithSeries::AddPoint(double stimulus, double magnitude, double phaseDeg,
                              const std::string& label, QColor colour)
{
    // A missing colour is replaced by the pen colour of this moment, and a later setPen does not
    // update it. DrawValues only tests whether the colour is valid; the line itself uses the
    // series pen.
    points_.push_back({stimulus, magnitude, phaseDeg, label, colour.isValid() ? colour : pen().color()});
    Repaint();
    return Count() - 1;
}

int TZlvSmithSeries::AddNull(const std::string& label)
{
    // The null point takes an index and counts in Count like any other; its invalid colour is what
    // marks the break.
    points_.push_back({0, 0, 0, label, QColor()});
    Repaint();
    return Count() - 1;
}

void TZlvSmithSeries::Clear()
{
    points_.clear();
    Repaint();
}

double TZlvSmithSeries::GetStimulusValue(unsigned index) const
{
    return index < points_.size() ? points_[index].stimulus : std::numeric_limits<double>::quiet_NaN();
}

void TZlvSmithSeries::SetStimulusValue(unsigned index, double value)
{
    // An index out of range is ignored. No repaint follows, because drawing uses only magnitude
    // and phase.
    if (index < points_.size())
        points_[index].stimulus = value;
}

void TZlvSmithSeries::SetCircled(bool circled)
{
    if (circled == circled_)
        return;
    circled_ = circled;
    Repaint();
}

void TZlvSmithSeries::SetRealAxisPointCount(unsigned count)
{
    realAxisPointCount_ = count;
    Repaint();
}

void TZlvSmithSeries::SetCircleBackColor(const QColor& colour)
{
    circleBackColor_ = colour;
    Repaint();
}

QPen TZlvSmithSeries::ImPen() const { return valueAxis() ? valueAxis()->grid()->pen() : pen(); }

void TZlvSmithSeries::SetImPen(const QPen& pen)
{
    // Without a value axis the setter and ImPen both fall back to the series pen, so what is set
    // can still be read back.
    if (valueAxis())
        valueAxis()->grid()->setPen(pen);
    else
        setPen(pen);
}

QPen TZlvSmithSeries::RPen() const { return keyAxis() ? keyAxis()->grid()->pen() : pen(); }

void TZlvSmithSeries::SetRPen(const QPen& pen)
{
    if (keyAxis())
        keyAxis()->grid()->setPen(pen);
    else
        setPen(pen);
}

SmithGeometry TZlvSmithSeries::Geometry() const
{
    const QRect r = keyAxis()->axisRect()->rect();
    // The right and bottom edges are one past the last pixel: left 10 and width 100 give 110,
    // where QRect::right() would give 109.
    return SmithGeometry({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, circled_);
}

QPoint TZlvSmithSeries::GetPointAtValue(int index) const
{
    const SmithGeometry geometry = Geometry();
    // at() throws std::out_of_range for a bad index, a negative one included, unlike
    // GetStimulusValue, which answers NaN.
    const Point& p = points_.at(index);
    return ToQPoint(geometry.PointPixel(p.magnitude, p.phaseDeg).value_or(geometry.Centre()));
}

bool TZlvSmithSeries::DrawsGrid() const
{
    // The plot's own order decides: with the first series hidden and two more visible, the second
    // draws the grid and the third does not.
    for (int i = 0; i < mParentPlot->plottableCount(); ++i) {
        auto* smith = qobject_cast<TZlvSmithSeries*>(mParentPlot->plottable(i));
        if (smith && smith->visible())
            return smith == this;
    }
    return false;
}

// A negative distance means "not hit" to QCustomPlot, so a click does not select the series.
double TZlvSmithSeries::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange TZlvSmithSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    // The range is fixed whatever the points are, so rescaling the axes does not follow the data.
    foundRange = true;
    return QCPRange(-1, 1);
}

QCPRange TZlvSmithSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const
{
    foundRange = true;
    return QCPRange(-1, 1);
}

void TZlvSmithSeries::draw(QCPPainter* painter)
{
    const SmithGeometry geometry = Geometry();
    if (DrawsGrid())
        DrawGrid(painter, geometry);
    DrawValues(painter, geometry);
}

void TZlvSmithSeries::DrawGrid(QCPPainter* painter, const SmithGeometry& geometry) const
{
    const QCPAxisRect* rect = keyAxis()->axisRect();
    // One visible axis of the two is enough for circles and arcs. With both hidden the disc gets
    // its fill and the outer circle only.
    const bool axesVisible = rect->axis(QCPAxis::atLeft)->visible() || rect->axis(QCPAxis::atBottom)->visible();
    const QPoint centre = ToQPoint(geometry.Centre());
    painter->setPen(Qt::NoPen);
    painter->setBrush(axesVisible ? QBrush(Qt::NoBrush) : QBrush(circleBackColor_));
    painter->drawEllipse(centre, geometry.RadiusX(), geometry.RadiusY());
    painter->setBrush(Qt::NoBrush);
    if (axesVisible) {
        painter->setPen(RPen());
        for (const SmithRect& circle : geometry.ResistanceCircles(realAxisPointCount_))
            painter->drawEllipse(ToQRect(circle));
        painter->setPen(ImPen());
        const SmithRect& disc = geometry.Disc();
        painter->drawLine(QPoint(disc.left, centre.y()), QPoint(disc.right, centre.y()));
        for (const SmithArc& arc : geometry.ReactanceArcs()) {
            const SmithArcAngles angles = ArcAngles(arc);
            // QPainter counts angles in sixteenths of a degree, so 90 degrees are passed as 1440.
            painter->drawArc(ToQRect(arc.ellipse), qRound(angles.startDeg * 16), qRound(angles.spanDeg * 16));
        }
    }
    QPen outer = RPen();
    outer.setWidth(2);
    painter->setPen(outer);
    painter->drawEllipse(ToQRect(geometry.OuterCircle()));
}

// GCC 12 at -O2 takes the value of an engaged std::optional for possibly uninitialised
// (-Wmaybe-uninitialized, a known false positive of its optional); `last` is read only when set.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void TZlvSmithSeries::DrawValues(QCPPainter* painter, const SmithGeometry& geometry) const
{
    QPen line = pen();
    painter->setPen(line);
    painter->setBrush(Qt::NoBrush);
    std::optional<QPoint> last;
    for (const Point& p : points_) {
        const std::optional<SmithPixel> pixel = geometry.PointPixel(p.magnitude, p.phaseDeg);
        // Forgetting the last pixel keeps a line from bridging the gap: A, B, null, C, D draws A-B
        // and C-D, but not B-C.
        if (!pixel || !p.colour.isValid()) {
            last.reset();
            continue;
        }
        const QPoint here = ToQPoint(*pixel);
        // Neighbours on the same pixel give no line. A point alone between two breaks leaves no
        // mark either.
        if (last && *last != here && line.style() != Qt::NoPen)
            painter->drawLine(*last, here);
        last = here;
    }
}
#ifndef __clang__
#pragma GCC diagnostic pop
#endif

void TZlvSmithSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const
{
    painter->setPen(pen());
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

void TZlvSmithSeries::Repaint()
{
    // A queued replot lets many AddPoint calls in a row end in one paint.
    if (mParentPlot)
        mParentPlot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace components
