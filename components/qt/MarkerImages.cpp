/*
 * Draws the 16×16 marker pictures with QPainter instead of loading them, and colours them on
 * request. BuildList fixes their order once, at the first call of MarkerImageList.
 * TintedMarkerImage copies a picture, tints it and clears its background, and MarkerIconPixmap
 * lays one such picture over another.
 */
#include "components/qt/MarkerImages.h"

#include <QPainter>
#include <QPainterPath>

namespace components {

namespace {

enum class Figure { Free, Fixed, Minimum, Maximum, Head, Swatch };

const QColor FigureGrey(192, 192, 192);

// One trace through the picture: a valley, a peak or a gentle slope.
QPainterPath Curve(Figure figure, int dy)
{
    QPainterPath path;
    if (figure == Figure::Minimum) {
        path.moveTo(1, 3 + dy);
        // The control point lies outside the picture, but the curve goes only halfway to it: with
        // dy 0 the valley's lowest point is (8, 12.5), and the peak below tops out at (8, 3.5).
        path.quadTo(8, 22 + dy, 15, 3 + dy);
    } else if (figure == Figure::Maximum) {
        path.moveTo(1, 13 + dy);
        path.quadTo(8, -6 + dy, 15, 13 + dy);
    } else {
        path.moveTo(1, 12 + dy);
        path.cubicTo(5, 2 + dy, 10, 14 + dy, 15, 4 + dy);
    }
    return path;
}

void DrawFigure(QPainter& painter, Figure figure, bool bold, bool difference)
{
    const int width = bold ? 2 : 1;
    if (figure == Figure::Head) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(FigureGrey);
        painter.drawRect(2, 4, 12, 9);
        painter.drawRect(2, 2, 5, 2);
        return;
    }
    if (figure == Figure::Swatch) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(FigureGrey);
        painter.drawRect(1, 3, 13, 9);
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(FigureGrey.darker(130), width));
    painter.drawPath(Curve(figure, 0));
    if (difference) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawPath(Curve(figure, 3));
    }
    painter.setPen(QPen(Qt::black, width));
    // At x = 8 the line passes through the turning point of a valley or peak.
    const int x = figure == Figure::Free ? 11 : 8;
    painter.drawLine(x, 1, x, 15);
    if (figure == Figure::Fixed) {
        painter.setPen(QPen(Qt::black, width, Qt::DashLine));
        painter.drawLine(0, 8, 15, 8);
    }
}

QImage Picture(Figure figure, bool bold, bool difference)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawFigure(painter, figure, bold, difference);
    return image;
}

// The overlay of a difference icon: the second trace in the lower right, on white.
QImage Overlay(Figure figure)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(FigureGrey.darker(150), 2));
    QPainterPath path = Curve(figure, 0);
    // Points are scaled first, then moved: x 1 … 15 lands on 6.6 … 15 and the valley's bottom, y
    // 12.5, on about 13.9. The left edge stays white, as the transparent colour is read there.
    painter.translate(6, 7);
    painter.scale(0.6, 0.55);
    painter.drawPath(path);
    return image;
}

// The order of the pushes is the numbering other code uses, so a new picture belongs at the end: 7
// thin and 7 bold, 3 pairs, then head and swatch make 22.
std::vector<QImage> BuildList()
{
    const Figure modes[] = {Figure::Free, Figure::Fixed, Figure::Minimum, Figure::Maximum,
                            Figure::Fixed, Figure::Minimum, Figure::Maximum};
    std::vector<QImage> list;
    for (bool bold : {false, true})
        for (int i = 0; i < 7; ++i)
            list.push_back(Picture(modes[i], bold, i >= 4));
    for (Figure figure : {Figure::Fixed, Figure::Minimum, Figure::Maximum}) {
        // Drawn without the second curve, which the overlay supplies in a tint of its own.
        list.push_back(Picture(figure, false, false));
        list.push_back(Overlay(figure));
    }
    list.push_back(Picture(Figure::Head, false, false));
    list.push_back(Picture(Figure::Swatch, false, false));
    return list;
}

} // namespace

void TintBitmap(QImage& bitmap, TColor color)
{
    // The lowest byte of the colour is red. Full red, 0x0000FF, turns white into (254, 0, 0), as
    // 255 · 255 >> 8 is 254.
    const unsigned kr = color & 0xFF, kg = (color >> 8) & 0xFF, kb = (color >> 16) & 0xFF;
    for (int x = 0; x < bitmap.width(); ++x)
        for (int y = 0; y < bitmap.height(); ++y) {
            const QRgb c = bitmap.pixel(x, y);
            bitmap.setPixel(x, y,
                            qRgba(qRed(c) * kr >> 8, qGreen(c) * kg >> 8, qBlue(c) * kb >> 8,
                                  qAlpha(c)));
        }
}

const std::vector<QImage>& MarkerImageList()
{
    static const std::vector<QImage> list = BuildList();
    return list;
}

// An index outside the list throws std::out_of_range; a negative one becomes huge in the cast.
QImage TintedMarkerImage(int index, TColor color)
{
    // The list's pictures are RGB32 and cannot hold transparency, hence the conversion; the shared
    // list stays untouched.
    QImage image = MarkerImageList().at(static_cast<std::size_t>(index))
                       .convertToFormat(QImage::Format_ARGB32);
    TintBitmap(image, color);
    // Read after tinting, because the tint has changed the white as well.
    const QRgb transparent = image.pixel(0, 6);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == transparent)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

QPixmap MarkerIconPixmap(const MarkerIconPicture& picture)
{
    QImage icon = TintedMarkerImage(picture.base, picture.baseTint);
    // A negative number means no overlay. Its cleared background lets the base show through.
    if (picture.overlay >= 0) {
        QPainter painter(&icon);
        painter.drawImage(0, 0, TintedMarkerImage(picture.overlay, picture.overlayTint));
    }
    return QPixmap::fromImage(icon);
}

} // namespace components
