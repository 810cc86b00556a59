/*
 * Measures and paints text line by line, counting one font height for each line.
 */
#include "components/qt/MultiLineText.h"

#include "components/core/CommonLibrary.h"

namespace components {

int MultiLineTextHeight(const QFontMetrics& metrics, std::string_view text)
{
    return MultiLineCount(text) * metrics.height();
}

int DrawMultiLineText(QPainter& painter, const QRect& rect, std::string_view text)
{
    painter.save();
    painter.fillRect(rect, painter.brush());
    painter.setClipRect(rect);
    const QFontMetrics metrics = painter.fontMetrics();
    int y = rect.top() + 2;
    int total = 0;
    for (const std::string& line : SplitMultiLineText(text)) {
        const int height = metrics.height();
        painter.drawText(rect.left() + 2, y + metrics.ascent(), QString::fromStdString(line));
        total += height;
        // Moves down only if another whole row fits. In a rectangle from 0 to 29 with rows of 12,
        // lines start at 2, 14 and 14 again, yet the total is 36.
        if (y + 2 * height <= rect.bottom() + 1)
            y += height;
    }
    painter.restore();
    return total;
}

} // namespace components
