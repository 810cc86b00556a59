#include "components/qt/MultiLineText.h"
#include "support/QtTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace components;

namespace {

// Rows of the image that hold dark (text) pixels.
std::vector<int> InkedRows(const QImage& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                rows.push_back(y);
                break;
            }
    return rows;
}

} // namespace

TEST(MultiLineText, HeightAndALineWithoutRoomDrawnOverTheLastRow)
{
    test_support::Application();
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    const int h = painter.fontMetrics().height();
    EXPECT_EQ(MultiLineTextHeight(painter.fontMetrics(), " Маркер 1\r\n\r\n  Маркер 2 "), 2 * h);

    // Room for two lines: the third is drawn over the second.
    const QRect twoRows(0, 0, 200, 2 * h + 4);
    EXPECT_EQ(DrawMultiLineText(painter, twoRows, "AAAA\r\nBBBB\r\nCCCC"), 3 * h);
    painter.end();
    const std::vector<int> rows = InkedRows(image);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), twoRows.bottom() + 1); // nothing below the rectangle
    EXPECT_GE(rows.back(), 2 + h);                // the second row holds ink
}
