#pragma once
// Colours and pen styles of the program's TColor and pen-style numbers as Qt draws them. Pen
// styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
#include "components/core/ChartView.h"

#include <QColor>

#include <cstdint>

namespace components {

// A system colour becomes the application palette's colour of the matching role (the window
// text colour for numbers without one).
QColor ToQColor(TColor color);
// Always a plain 0x00BBGGRR value.
TColor ToTColor(const QColor& color);

// Styles outside 0 to 4 draw solid.
Qt::PenStyle QtPenStyle(std::int32_t style);
// Solid for a Qt style without a number.
std::int32_t PenStyleValue(Qt::PenStyle style);

} // namespace components
