/*
 * Translates colours and pen styles between the program's numbers and Qt's. A system colour
 * converts one way only: after ToQColor and ToTColor it is the plain palette colour of that moment
 * and no longer follows the palette.
 */
#include "components/qt/ColorValue.h"

#include <QApplication>
#include <QPalette>

namespace components {

namespace {

QPalette::ColorRole SystemColorRole(int number)
{
    switch (number) {
    case 5: // window
        return QPalette::Base;
    case 13: // highlight
        return QPalette::Highlight;
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 15: // button face
        return QPalette::Button;
    case 18: // button text
        return QPalette::ButtonText;
    default: // window text and the rest
        return QPalette::WindowText;
    }
}

} // namespace

QColor ToQColor(TColor color)
{
    // The top bit marks a system colour and the low byte is its number: 0x8000000F gives 15, the
    // button face.
    if (color & 0x80000000u)
        return QApplication::palette().color(SystemColorRole(static_cast<int>(color & 0xFF)));
    // Red is the lowest byte, so 0x00FF8000 is red 0, green 128, blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

TColor ToTColor(const QColor& color)
{
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8
           | static_cast<TColor>(color.blue()) << 16;
}

Qt::PenStyle QtPenStyle(std::int32_t style)
{
    // Qt numbers these five styles consecutively from SolidLine, so 2 gives DotLine.
    return style >= 0 && style <= 4 ? static_cast<Qt::PenStyle>(Qt::SolidLine + style) : Qt::SolidLine;
}

std::int32_t PenStyleValue(Qt::PenStyle style)
{
    // NoPen and CustomDashLine lie outside the range and give 0.
    return style >= Qt::SolidLine && style <= Qt::DashDotDotLine ? style - Qt::SolidLine : 0;
}

} // namespace components
