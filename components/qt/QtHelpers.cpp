/*
 * Paints the two-colour channel button pictures and turns system error numbers into message boxes.
 * MakeButtonGlyph stacks recoloured copies from TintImage on a base picture and then clears one
 * key colour, read from the base's corner, which both steps must share. Pixels are reached row by
 * row as 32-bit values, so each picture is first converted to ARGB32; the source images stay
 * unchanged.
 */
#include "components/qt/QtHelpers.h"

#include "components/core/MessageService.h"

#include <QCheckBox>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>

namespace components {

void SetCheckedSilently(QCheckBox& box, bool checked)
{
    const QSignalBlocker blocker(box);
    box.setChecked(checked);
}

std::string SystemErrorText(int code)
{
    // glibc names every number it does not know "Unknown error N".
    const char* text = code > 0 ? std::strerror(code) : nullptr;
    if (!text || std::strncmp(text, "Unknown error", 13) == 0)
        return "Неизвестная ошибка";
    return text;
}

void ShowSystemError(const std::string& prefix, int code)
{
    ShowError(prefix + SystemErrorText(code), "Ошибка");
}

namespace {

int Lighten(int channel) { return std::min(channel + 220, 255); }
// Dividing by 256 instead of 255 loses a little even at full tint: 255 * 255 / 256 gives 254.
int Scale(int channel, int tint) { return channel * tint / 256; }

} // namespace

QImage TintImage(const QImage& image, QRgb transparent, QColor tint)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // qRgb sets alpha to 255, so a half-transparent pixel of the key colour comes out opaque.
    const QRgb light = qRgb(Lighten(tint.red()), Lighten(tint.green()), Lighten(tint.blue()));
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            if ((pixel & RGB_MASK) == (transparent & RGB_MASK))
                line[x] = light;
            else
                line[x] = qRgba(Scale(qRed(pixel), tint.red()), Scale(qGreen(pixel), tint.green()),
                                Scale(qBlue(pixel), tint.blue()), qAlpha(pixel));
        }
    }
    return result;
}

QImage MakeButtonGlyph(const std::vector<QImage>& images, QColor colour1, QColor colour2, int index)
{
    // Images 10 and 11 are read for every glyph, hence at least 12; index 11 reads image 12 and
    // needs 13.
    const std::size_t needed = std::max<std::size_t>(12, static_cast<std::size_t>(index) + 2);
    if (index < 0 || images.size() < needed || images[0].isNull())
        return {};
    QImage glyph = images[0].convertToFormat(QImage::Format_ARGB32);
    // Read before anything is drawn, since the layers may cover the corner.
    const QRgb transparent = glyph.pixel(0, 0);
    {
        // The block ends the painter before the pixels are written directly below.
        QPainter painter(&glyph);
        painter.drawImage(0, 0, TintImage(images[10], transparent, colour1));
        painter.drawImage(0, 0, TintImage(images[11], transparent, colour2));
        painter.drawImage(0, 0, images[static_cast<std::size_t>(index) + 1]);
    }
    for (int y = 0; y < glyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if ((line[x] & RGB_MASK) == (transparent & RGB_MASK))
                line[x] = 0;
    }
    return glyph;
}

} // namespace components
