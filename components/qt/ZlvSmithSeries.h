#pragma once
// The Smith chart series: a QCustomPlot plottable that draws points given as reflection
// coefficients (magnitude, phase in degrees, optional stimulus such as the frequency) on a
// Smith chart disc inside its axis rectangle, with the grid of constant-resistance circles and
// constant-reactance arcs. Only the first visible Smith series of a plot draws the grid. A point
// without colour (AddNull, or an invalid QColor) breaks the line; a point that is not finite is
// skipped. GUI thread only; the plot owns the series.
#include "components/core/SmithGeometry.h"

#include <qcustomplot.h>

#include <string>
#include <vector>

namespace components {

class TZlvSmithSeries : public QCPAbstractPlottable {
    Q_OBJECT
public:
    TZlvSmithSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Appends a point; the colour defaults to the series colour. Returns its index.
    int AddPoint(double stimulus, double magnitude, double phaseDeg, const std::string& label = {},
                 QColor colour = QColor());
    int AddNull(const std::string& label = {});
    void Clear();
    int Count() const { return static_cast<int>(points_.size()); }

    // NaN for an index out of range.
    double GetStimulusValue(unsigned index) const;
    void SetStimulusValue(unsigned index, double value);

    bool Circled() const { return circled_; }
    void SetCircled(bool circled);
    unsigned RealAxisPointCount() const { return realAxisPointCount_; }
    void SetRealAxisPointCount(unsigned count);
    unsigned ImAxisPointCount() const { return imAxisPointCount_; }
    void SetImAxisPointCount(unsigned count) { imAxisPointCount_ = count; }
    QChar ImageSymbol() const { return imageSymbol_; }
    void SetImageSymbol(QChar symbol) { imageSymbol_ = symbol; }
    QColor CircleBackColor() const { return circleBackColor_; }
    void SetCircleBackColor(const QColor& colour);
    // The grid pens are the grid pens of the series' axes: the vertical axis for the reactance
    // arcs, the horizontal one for the resistance circles and the outer circle.
    QPen ImPen() const;
    void SetImPen(const QPen& pen);
    QPen RPen() const;
    void SetRPen(const QPen& pen);

    // The disc's geometry for the current axis rectangle.
    SmithGeometry Geometry() const;
    // The pixel of point index (the centre for a point that is not finite).
    QPoint GetPointAtValue(int index) const;
    // True when this is the first visible Smith series of its plot.
    bool DrawsGrid() const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    struct Point {
        double stimulus = 0;
        double magnitude = 0;
        double phaseDeg = 0;
        std::string label;
        QColor colour; // invalid: no colour, nothing drawn to or from it
    };

    void DrawGrid(QCPPainter* painter, const SmithGeometry& geometry) const;
    void DrawValues(QCPPainter* painter, const SmithGeometry& geometry) const;
    void Repaint();

    std::vector<Point> points_;
    bool circled_ = true;
    QChar imageSymbol_ = QLatin1Char('i');
    unsigned imAxisPointCount_ = 6;
    unsigned realAxisPointCount_ = 6;
    QColor circleBackColor_; // the disc's fill when the axes are hidden
};

} // namespace components
