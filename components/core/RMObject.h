#pragma once
// One overlay object on the chart (a marker's line, knob, frame, label, icon, range bar, link
// line; a relation marker's bar) as the marker logic moves, shows and stacks it, whatever
// control stands behind it. Positions are chart pixels. The toolkit side implements it over a
// child widget of the chart (components/qt/RMObjects.h); tests over plain numbers.
#include "components/core/ChartView.h"

namespace components {

class IRMObject {
public:
    virtual ~IRMObject() = default;
    // left += dx, then top += dy.
    virtual void MoveBy(int dx, int dy)
    {
        SetLeft(GetLeft() + dx);
        SetTop(GetTop() + dy);
    }
    virtual int GetLeft() const = 0;
    virtual int GetTop() const = 0;
    // The setters touch the control only when the value differs.
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual int GetWidth() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void BringToFront() = 0;
};

// An object's MoveBy kept inside the plot area: nothing for (0, 0); the object's right stays at
// most plot.right and its left at least plot.left (the left edge wins for an object wider than
// the plot); its top stays at most plot.bottom and at least plot.top + its height (the object
// is taken to reach its height above its top, as a relation marker's label does).
void MoveInsidePlot(IRMObject& object, const PlotRect& plot, int dx, int dy);

} // namespace components
