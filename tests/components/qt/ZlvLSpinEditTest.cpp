/*
 * Puts a captioned spin edit into a real, shown window and reads its geometry back. The inner edit
 * has to keep its x of 400 whatever width the whole gets, and a resize has to turn the alignment
 * back to filling the parent. Each test builds its own LabelledWindow, changes alignment or
 * bounds, and compares the results.
 */
#include "components/qt/ZlvLSpinEdit.h"
#include "support/QtTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace components;

namespace {

struct LabelledWindow {
    QApplication& app = test_support::Application();
    QWidget window;
    TZlvLSpinEdit* edit;
    int resizes = 0;

    LabelledWindow()
    {
        window.setObjectName("Window");
        window.resize(600, 60);
        edit = new TZlvLSpinEdit(&window);
        edit->setObjectName("ZlvLSpinEdit");
        edit->SetCaption("Частота, МГц");
        // Connected before the window is shown, so resizes from the first layout may count too;
        // the test therefore asks for at least one, not an exact number.
        QObject::connect(edit, &TZlvLSpinEdit::OnResize, [this] { ++resizes; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST(ZlvLSpinEdit, EditStaysAt400AfterEveryGeometryChange)
{
    LabelledWindow w;
    EXPECT_EQ(w.edit->Edit()->x(), 400);
    for (const QRect& r : {QRect(10, 5, 300, 30), QRect(0, 0, 800, 40), QRect(3, 3, 50, 20)}) {
        // The SetBounds of the round before leaves the edit aligned to its parent, so the
        // alignment is taken off before each new rectangle.
        w.edit->SetAlign(TAlign::alNone);
        w.edit->SetBounds(r.x(), r.y(), r.width(), r.height());
        EXPECT_EQ(w.edit->Edit()->x(), 400);
        EXPECT_EQ(w.edit->Label()->pos(), QPoint(0, 0));
    }
    EXPECT_EQ(w.edit->Caption(), "Частота, МГц");
}

TEST(ZlvLSpinEdit, FirstResizeMakesItFillTheParent)
{
    LabelledWindow w;
    w.edit->SetAlign(TAlign::alNone);
    w.edit->SetWidth(300);
    EXPECT_EQ(w.edit->Align(), TAlign::alClient);
    EXPECT_EQ(w.edit->geometry(), w.window.rect());
    EXPECT_GE(w.resizes, 1);

    w.window.resize(700, 80);
    EXPECT_TRUE(test_support::WaitUntil([&] { return w.edit->geometry() == w.window.rect(); }));

    w.edit->SetAlign(TAlign::alTop); // holds until the next resize
    EXPECT_EQ(w.edit->Align(), TAlign::alTop);
    w.edit->SetBounds(0, 0, 500, 30);
    EXPECT_EQ(w.edit->Align(), TAlign::alClient);
    EXPECT_EQ(w.edit->Edit()->x(), 400);

    QTest::keyClicks(w.edit->Edit(), "12,5");
    EXPECT_EQ(w.edit->Edit()->text(), "12,5");
    test_support::SaveScreenshot(w.window, "ZlvLSpinEdit");
}
