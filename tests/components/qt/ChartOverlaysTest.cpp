// The overlay widgets of the chart's markers draw what a freshly made widget in the same state
// draws, whatever changed since their last redraw.
#include "components/qt/RMObjects.h"
#include "support/QtTestSupport.h"

#include <QLabel>
#include <QLinearGradient>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace components;

namespace {

// A background of changing colours, so that any difference in how text is blended shows.
std::unique_ptr<QWidget> Backdrop()
{
    auto backdrop = std::make_unique<QWidget>();
    backdrop->resize(120, 30);
    QLinearGradient gradient(0, 0, 120, 30);
    gradient.setColorAt(0, QColor(255, 255, 200));
    gradient.setColorAt(1, QColor(40, 80, 160));
    QPalette palette = backdrop->palette();
    palette.setBrush(QPalette::Window, gradient);
    backdrop->setPalette(palette);
    backdrop->setAutoFillBackground(true);
    return backdrop;
}

void SetTextColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

// Both labels go through the same changes, which add up from row to row, and are compared after
// each one. A picture kept from an earlier redraw and not renewed would show as a difference in
// the row that changed the text, font, size or state.
TEST(TextLabel, DrawsWhatAPlainLabelDrawsAfterEveryChange)
{
    // Widgets need a QApplication, so it is asked for before the first one is made.
    test_support::Application();
    const auto oursBackdrop = Backdrop();
    const auto plainBackdrop = Backdrop();
    // Each backdrop owns its label as Qt parent, so the raw pointers need no delete.
    auto* ours = new TextLabel(oursBackdrop.get());
    auto* plain = new QLabel(plainBackdrop.get());
    const struct {
        const char* change;
        std::function<void(QLabel&)> apply;
    } changes[] = {
        {"text", [](QLabel& l) { l.setText("-30,00 дБ"); l.adjustSize(); }},
        {"same text again", [](QLabel& l) { l.setText("-30,00 дБ"); }},
        {"new value", [](QLabel& l) { l.setText("-29,87 дБ"); l.adjustSize(); }},
        {"colour", [](QLabel& l) { SetTextColor(l, QColor(200, 0, 0)); }},
        {"bold font", [](QLabel& l) { QFont f = l.font(); f.setBold(true); l.setFont(f); }},
        {"wider", [](QLabel& l) { l.resize(l.width() + 20, l.height()); }},
        {"right aligned", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"disabled", [](QLabel& l) { l.setEnabled(false); }},
        {"enabled", [](QLabel& l) { l.setEnabled(true); }},
        {"rich text", [](QLabel& l) { l.setText("<b>1</b> дБ"); }},
        {"plain again", [](QLabel& l) { l.setText("%зн < 1"); }},
    };
    for (const auto& c : changes) {
        c.apply(*ours);
        c.apply(*plain);
        // Grabbing the backdrop rather than the label includes the gradient under the text.
        EXPECT_EQ(oursBackdrop->grab().toImage(), plainBackdrop->grab().toImage()) << c.change;
    }
}

// The long-lived knob is drawn after each change, while a fresh one receives the changes so far
// and is drawn once. In the third round the fresh knob gets caption 3, the colours and caption 7
// in that order before the comparison.
TEST(TExPanel, DrawsWhatAFreshKnobDrawsAfterEveryChange)
{
    test_support::Application();
    TExPanel knob(nullptr);
    knob.resize(20, 20);
    const struct {
        const char* change;
        std::function<void(TExPanel&)> apply;
    } changes[] = {
        {"caption", [](TExPanel& k) { k.SetCaption("3"); }},
        {"colours", [](TExPanel& k) { k.SetColors(Qt::blue, QColor(255, 0, 255)); }},
        {"caption again", [](TExPanel& k) { k.SetCaption("7"); }},
        {"size", [](TExPanel& k) { k.resize(24, 22); }},
    };
    std::vector<std::function<void(TExPanel&)>> applied;
    for (const auto& c : changes) {
        c.apply(knob);
        applied.push_back(c.apply);
        TExPanel fresh(nullptr);
        // Starts at the long-lived knob's first size; the resize of the last row is then replayed
        // like the other changes.
        fresh.resize(20, 20);
        for (const auto& apply : applied)
            apply(fresh);
        EXPECT_EQ(knob.grab().toImage(), fresh.grab().toImage()) << c.change;
    }
}

// Works out the expected colour of every pixel from the geometry and compares it with the grabbed
// picture. In a 3×3 shape eight pixels belong to the pen and one to the brush; shapes with a side
// of 1 or 2 pixels are outline throughout, except 1×1, which is brush alone.
TEST(ShapeWidget, APenOnePixelWideOnTheEdgesAndTheBrushInside)
{
    test_support::Application();
    // A default-constructed QColor is invalid; here it stands for no brush, so the background is
    // expected to show through.
    const QColor background(255, 255, 255), pen(200, 0, 0), green(0, 160, 0), clear;
    const struct {
        QSize size;
        QColor brush;
    } cases[] = {
        {{1, 1}, clear}, {{1, 1}, green}, {{1, 2}, clear}, {{1, 7}, green},  {{7, 1}, clear},
        {{2, 2}, clear}, {{3, 3}, clear}, {{3, 3}, green}, {{80, 40}, clear}, {{80, 40}, green},
        {{3, 3}, pen},   {{1, 300}, pen}, {{120, 1}, pen}, // the marker's line, the relation's bar
    };
    for (const auto& c : cases) {
        QWidget backdrop;
        // Leaves a margin of two pixels on each side of the shape, which shows drawing outside its
        // geometry.
        backdrop.resize(c.size + QSize(4, 4));
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, background);
        backdrop.setPalette(palette);
        backdrop.setAutoFillBackground(true);
        auto* shape = new ShapeWidget(&backdrop);
        shape->setGeometry(QRect(QPoint(2, 2), c.size));
        shape->SetPen(pen);
        shape->SetBrush(c.brush);
        const QImage image = backdrop.grab().toImage();
        const QRect r = shape->geometry();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QPoint p(x, y);
                // A shape of one pixel has no outline.
                const bool edge = r.contains(p) && r.size() != QSize(1, 1)
                                  && (x == r.left() || x == r.right() || y == r.top()
                                      || y == r.bottom());
                const QColor inside = c.brush.isValid() ? c.brush : background;
                const QColor expected = edge ? pen : r.contains(p) ? inside : background;
                // ASSERT ends the test at the first wrong pixel instead of reporting each one of a
                // large shape.
                ASSERT_EQ(image.pixelColor(p), expected)
                    << c.size.width() << "×" << c.size.height() << " at " << x << "," << y;
            }
    }
}
