#pragma once
// Multi-line texts on a canvas, for the report and the relation markers: the lines are split as
// SplitMultiLineText does (CR ends a line; blanks, LF and empty lines go). GUI thread only.
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <string_view>

namespace components {

// The sum of the lines' text heights.
int MultiLineTextHeight(const QFontMetrics& metrics, std::string_view text);

// Fills the rectangle with the painter's brush once, then draws the lines one under another,
// clipped to it, from (left + 2, top + 2); a line with no room left below is drawn over the
// last row. Returns the sum of the lines' text heights.
int DrawMultiLineText(QPainter& painter, const QRect& rect, std::string_view text);

} // namespace components
