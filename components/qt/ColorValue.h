#pragma once
// Colour and pen-style values as the profile files keep them. Colours: 0x00BBGGRR, or a
// system colour (the high bit set, the low byte the system colour's number), written as signed
// decimals. Pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
#include <QColor>

#include <cstdint>

// A system colour becomes the application palette's colour of the matching role (the window
// text colour for numbers without one).
QColor QColorFromColorValue(std::int32_t value);
// Always a plain 0x00BBGGRR value.
std::int32_t ColorValueFromQColor(const QColor& color);

// Styles outside 0 to 4 draw solid.
Qt::PenStyle QtPenStyle(std::int32_t style);
// Solid for a Qt style without a number.
std::int32_t PenStyleValue(Qt::PenStyle style);
