/*
 * Checks three widget helpers: a check box changed without its toggled handler running, an error
 * box built from a system error code, and button images tinted and layered. The error case reads
 * back what the scripted message service recorded, and the image cases compare single pixels of
 * small generated pictures.
 */
#include "components/qt/QtHelpers.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cerrno>

using namespace components;

TEST(SetCheckedSilently, ChangesTheStateWithoutRunningItsHandlers)
{
    test_support::Application();
    QCheckBox box;
    int handled = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++handled; });
    SetCheckedSilently(box, true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(handled, 0);
    box.setChecked(false);
    EXPECT_EQ(handled, 1); // the handler is bound again afterwards
}

TEST(ShowSystemError, PrefixAndTheSystemsTextOrUnknown)
{
    test_support::ScriptedMessageService boxes;
    // The service records both boxes in order, so shown[0] belongs to ENOENT and shown[1] to a
    // code the system has no text for.
    ShowSystemError("Ошибка при копировании файла:\n", ENOENT);
    ShowSystemError("Ошибка: ", 123456);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Ошибка при копировании файла:\n" + SystemErrorText(ENOENT));
    EXPECT_NE(SystemErrorText(ENOENT), "Неизвестная ошибка");
    EXPECT_EQ(boxes.shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes.shown[0].icon, Icon::Error);
    EXPECT_EQ(boxes.shown[1].text, "Ошибка: Неизвестная ошибка");
}

namespace {

QImage Filled(QRgb colour, int size = 4)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(MakeButtonGlyph, TintsTheTwoColourPartsAndKeepsTheTransparentColour)
{
    const QRgb transparent = qRgb(255, 0, 255);
    // The tint: the transparent colour becomes the lightened tint, others are scaled by it.
    QImage part = Filled(transparent);
    part.setPixel(1, 1, qRgb(128, 255, 64));
    const QImage tinted = TintImage(part, transparent, QColor(10, 100, 250));
    // The tint (10, 100, 250) lightens to (230, 255, 255), with 255 as the ceiling of a channel.
    EXPECT_EQ(tinted.pixel(0, 0), qRgb(230, 255, 255));
    EXPECT_EQ(tinted.pixel(1, 1), qRgb(128 * 10 / 256, 255 * 100 / 256, 64 * 250 / 256));

    // Image 0 the base, 10 and 11 tinted (11 covers only its left column), index + 1 on top.
    std::vector<QImage> list(12, Filled(qRgba(0, 0, 0, 0)));
    list[0] = Filled(transparent);
    list[10] = Filled(qRgb(200, 200, 200));
    list[11] = Filled(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 4; ++y)
        list[11].setPixel(0, y, qRgb(255, 255, 255));
    list[3] = Filled(qRgba(0, 0, 0, 0));
    list[3].setPixel(3, 3, qRgb(1, 2, 3));
    const QImage glyph = MakeButtonGlyph(list, QColor(128, 0, 0), QColor(0, 0, 128), 2);
    ASSERT_FALSE(glyph.isNull());
    // Only image 10 covers this pixel: 200 * 128 / 256 = 100 in red. In column 0 image 11 lies
    // over it, 255 * 128 / 256 = 127 in blue.
    EXPECT_EQ(glyph.pixel(2, 2), qRgb(100, 0, 0));
    EXPECT_EQ(glyph.pixel(0, 2), qRgb(0, 0, 127));
    EXPECT_EQ(glyph.pixel(3, 3), qRgb(1, 2, 3));
    // Five images hold no entries 10 and 11, so the result is a null image.
    EXPECT_TRUE(MakeButtonGlyph(std::vector<QImage>(5, Filled(transparent)), Qt::red, Qt::blue, 0).isNull());
}
