/*
 * Works out the whole target position before touching the object; the left and top limits are
 * applied after right and bottom, so they win when the object does not fit.
 */
#include "components/core/RMObject.h"

namespace components {

void MoveInsidePlot(IRMObject& object, const PlotRect& plot, int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    int x = object.GetLeft() + dx;
    int y = object.GetTop() + dy;
    if (x + object.GetWidth() > plot.right)
        x = plot.right - object.GetWidth();
    if (y > plot.bottom)
        y = plot.bottom;
    if (x < plot.left)
        x = plot.left;
    if (y - object.GetHeight() < plot.top)
        y = plot.top + object.GetHeight();
    object.SetLeft(x);
    object.SetTop(y);
}

} // namespace components
