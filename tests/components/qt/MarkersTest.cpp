/*
 * Drives a plot's ten markers with simulated mouse and keyboard events and checks both the marker
 * state and the widgets that show it. MarkedChart builds a shown plot with three computed graphs
 * and puts ChartMarkers on it; Set() leads to the markers' settings, Face() to the drawn parts,
 * and Knob() and Label() find the child widgets by object name. A test acts on a widget, which
 * changes the marker, which in turn moves or fills its face. Positions are compared in pixels from
 * the edges of the chart rectangle, frequencies in MHz.
 */
#include "components/core/CommonLibrary.h"
#include "components/qt/ChartMarkers.h"
#include "components/qt/MarkerImages.h"
#include "components/qt/QtMarkerFace.h"
#include "ChartGraphs.h"
#include "support/WidgetEvents.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace components;
using namespace test_widgets;

namespace {

// A chart of 10 … 20000 MHz with "Левый" on the left axis, "Правый" on the right axis and one
// untitled graph, with its ten markers.
struct MarkedChart {
    QApplication& app = test_support::Application();
    QCustomPlot plot;
    // Declared after the plot it points to, so it is destroyed first.
    std::unique_ptr<ChartMarkers> markers;

    MarkedChart()
    {
        plot.setObjectName("Chart");
        plot.resize(820, 480);
        plot.xAxis->setLabel("Частота, МГц");
        plot.xAxis->setRange(10, 20000);
        plot.yAxis->setLabel("Модуль КП, дБ");
        plot.yAxis->setRange(-40, 0);
        plot.yAxis2->setVisible(true);
        plot.yAxis2->setLabel("Модуль КО, дБ");
        plot.yAxis2->setRange(-30, 0);
        QVector<double> x, left, right, flat;
        // 401 points from 10 to 20000, one each 49.975 MHz; an extremum found among them can miss
        // the true one, hence the tolerance of 60 in the tests.
        for (int i = 0; i <= 400; ++i) {
            const double f = 10 + i * (19990.0 / 400);
            x << f;
            // A period of 5000 MHz: crests of -10 dB at 1250, 6250, 11250 and 16250, troughs of
            // -30 dB at 3750, 8750, 13750 and 18750.
            left << -20 + 10 * std::sin(2 * std::numbers::pi * f / 5000);
            // Half a period reaches 15000 MHz, the one crest in the range, at -10 dB.
            right << -15 - 5 * std::cos(2 * std::numbers::pi * f / 30000);
            flat << -35;
        }
        AddGraph("Левый", plot.yAxis, QColor(0, 0, 255), x, left);
        AddGraph("Правый", plot.yAxis2, QColor(200, 0, 0), x, right);
        AddGraph("", plot.yAxis, QColor(0, 128, 0), x, flat);
        plot.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&plot));
        plot.activateWindow();
        markers = std::make_unique<ChartMarkers>(&plot, 10, 20000);
        plot.replot();
        Set().Update();
    }
    void AddGraph(const QString& name, QCPAxis* axis, QColor color, const QVector<double>& x,
                  const QVector<double>& y)
    {
        test_charts::AddGraph(plot, name, axis, color, x, y);
    }
    CMarkersManager& Set() { return markers->Manager(); }
    QWidget* Knob(int i) { return plot.findChild<QWidget*>(QString("MarkerKnob%1").arg(i)); }
    QLabel* Label(int i, int line)
    {
        return plot.findChild<QLabel*>(QString("MarkerLabel%1_%2").arg(i).arg(line));
    }
    IMarkerFace& Face(int i) { return Set().Marker(i).Face(); }
    PlotRect R() const { return markers->View().ChartRect(); }
    // Formats through the markers' own function and separator, so comparisons do not depend on the
    // system's decimal sign.
    std::string Value(double v, int digits = 2)
    {
        return FormatMarkerValue(v, digits, Set().DecimalSeparator());
    }
};

} // namespace

TEST(Markers, TenParkedKnobsAndActivationShowsTheFrameInTheGraphsColours)
{
    MarkedChart c;
    for (int i = 0; i < 10; ++i) {
        QWidget* knob = c.Knob(i);
        ASSERT_NE(knob, nullptr) << i;
        EXPECT_EQ(static_cast<TExPanel*>(knob)->Caption(), QString::number(i));
        EXPECT_TRUE(knob->isVisible());
        EXPECT_EQ(c.Face(i).Line().GetLeft(), c.R().left - 20);
    }
    Click(c.Knob(3));
    CMarker& marker = c.Set().Marker(3);
    EXPECT_TRUE(marker.GetActivated());
    // Activated from the parking place, the marker starts at the lower end of the range.
    EXPECT_EQ(marker.GetFreq(), 10);
    EXPECT_EQ(c.Face(3).Line().GetLeft(), c.R().left);
    EXPECT_TRUE(c.Face(3).Frame().IsVisible());
    EXPECT_EQ(c.Label(3, 0)->text().toStdString(), c.Value(10, 3) + " МГц");
    EXPECT_TRUE(c.Label(3, 1)->isVisible());
    EXPECT_TRUE(c.Label(3, 2)->isVisible());
    EXPECT_FALSE(c.Label(3, 3)->isVisible());
    EXPECT_EQ(c.Label(3, 1)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(c.Label(3, 2)->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    EXPECT_EQ(c.Label(3, 1)->text().toStdString(),
              c.Value(SeriesValueAt(10, c.markers->View().Series(0))) + " дБ");
    Click(c.Knob(3));
    EXPECT_FALSE(marker.GetActivated());
    EXPECT_FALSE(c.Face(3).Frame().IsVisible());
    EXPECT_TRUE(c.Knob(3)->isVisible());
}

TEST(Markers, DraggingKnobsAndFrames)
{
    MarkedChart c;
    CMarker& marker = c.Set().Marker(3);
    Click(c.Knob(3));
    IMarkerFace& face = c.Face(3);
    const int frameTop = face.Frame().GetTop();

    // The knob: line, knob and frame sideways only.
    Drag(c.Knob(3), 200, 40);
    EXPECT_EQ(face.Line().GetLeft(), c.R().left + 200);
    EXPECT_EQ(face.Knob().GetLeft(), c.R().left + 200 - 10);
    EXPECT_EQ(face.Frame().GetLeft(), c.R().left + 200);
    EXPECT_EQ(face.Frame().GetTop(), frameTop);
    EXPECT_NEAR(marker.GetFreq(), c.markers->View().BottomValue(c.R().left + 200), 1e-9);

    // The frame: both ways.
    QWidget* frame = c.Label(3, 1);
    Drag(frame, 30, 50);
    EXPECT_EQ(face.Line().GetLeft(), c.R().left + 230);
    EXPECT_EQ(face.Frame().GetTop(), frameTop + 50);

    // With Shift the frame moves vertically only.
    Drag(frame, 40, 30, Qt::ShiftModifier);
    // The 40 sideways are dropped, leaving the line at 200 + 30 = 230, while the top adds up to 50
    // + 30 = 80.
    EXPECT_EQ(face.Line().GetLeft(), c.R().left + 230);
    EXPECT_EQ(face.Frame().GetTop(), frameTop + 80);

    // At the right edge the frame flips to the left of the line.
    EXPECT_FALSE(marker.Frame().LeftSide());
    // Brings the line to 20 pixels before the right edge, where a frame on its right would not
    // fit.
    Drag(frame, c.R().right - face.Line().GetLeft() - 20, 0);
    EXPECT_TRUE(marker.Frame().LeftSide());
    // The last pixel column of the frame coincides with the line, hence the -1.
    EXPECT_EQ(face.Frame().GetLeft() + face.Frame().GetWidth() - 1, face.Line().GetLeft());

    // A minimum-mode marker does not move sideways.
    SMarkParams p = marker.GetParams();
    p.linkTrace = 1;
    p.action = maMinimum;
    marker.SetParams(p);
    // Read after SetParams, since the minimum mode itself may move the line.
    const int line = face.Line().GetLeft();
    Drag(c.Knob(3), -100, 0);
    EXPECT_EQ(face.Line().GetLeft(), line);
    test_support::SaveScreenshot(c.plot, "markers_dragged");
}

TEST(Markers, AnInactiveKnobDraggedLeftParks)
{
    MarkedChart c;
    IMarkerFace& face = c.Face(5);
    Drag(c.Knob(5), 150, 0);
    EXPECT_EQ(face.Line().GetLeft(), c.R().left - 20 + 150);
    EXPECT_FALSE(c.Set().Marker(5).GetParams().parked);
    // From 130 pixels right of the chart's left edge this would end at -170; it stops at the
    // parking place 20 pixels left of that edge.
    Drag(c.Knob(5), -300, 0);
    EXPECT_EQ(face.Line().GetLeft(), c.R().left - 20);
    EXPECT_TRUE(c.Set().Marker(5).GetParams().parked);
    Click(c.Knob(5));
    EXPECT_EQ(c.Set().Marker(5).GetFreq(), 10);
}

TEST(Markers, KeysOfTheFocusedKnob)
{
    MarkedChart c;
    CMarker& marker = c.Set().Marker(2);
    QWidget* knob = c.Knob(2);
    Click(knob);
    // The focus may arrive some time after the click, so it is waited for before the keys are
    // tried.
    ASSERT_TRUE(test_support::WaitUntil([&] { return knob->hasFocus(); }));
    EXPECT_TRUE(c.Face(2).RangeBar().IsVisible());
    QTest::keyClick(knob, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(marker.GetParams().linkTrace, 2);
    QTest::keyClick(knob, Qt::Key_T);
    EXPECT_FALSE(marker.GetParams().tracking);
    QTest::keyClick(knob, Qt::Key_Right);
    EXPECT_EQ(marker.GetFreq(), 20000);
    QTest::keyClick(knob, Qt::Key_Left);
    EXPECT_EQ(marker.GetFreq(), 10);
    QTest::keyClick(knob, Qt::Key_A);
    EXPECT_TRUE(marker.GetParams().extremeMode);
    QTest::keyClick(knob, Qt::Key_V);
    EXPECT_FALSE(marker.GetActivated());
    QTest::keyClick(knob, Qt::Key_V);
    EXPECT_TRUE(marker.GetActivated());
    const auto russian = [&](int key, const QString& text) {
        // Built by hand so that the event carries the Cyrillic letter as both key code and text;
        // Qt gives such keys the Unicode value of the capital letter, as 0x041C for "М".
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(knob, &press);
    };
    russian(0x041C, "м"); // "М" sits on the V key
    EXPECT_FALSE(marker.GetActivated());
    russian(0x0424, "ф"); // "Ф" on A
    EXPECT_FALSE(marker.GetParams().extremeMode);
}

TEST(Markers, RightClickMenuCaptionsChecksTracesAndValueLines)
{
    MarkedChart c;
    CMarker& marker = c.Set().Marker(1);
    Click(c.Knob(1));
    // WithPopupMenu passes the menu opened by the click to the checks. Clicked on the label of
    // "Левый", the menu can name that graph in its hide item; the knob's menu further down shows
    // the opposite case.
    WithPopupMenu([&] { Click(c.Label(1, 1), Qt::RightButton); },
                  [&](QMenu& menu) {
                      EXPECT_TRUE(Item(menu, "Свойства...")->isEnabled());
                      EXPECT_TRUE(Item(menu, "Активный")->isChecked());
                      EXPECT_TRUE(Item(menu, "Слежение")->isChecked());
                      EXPECT_FALSE(Item(menu, "Автопоиск")->isChecked());
                      EXPECT_TRUE(Item(menu, "Свободное положение")->isChecked());
                      EXPECT_FALSE(Item(menu, "Минимальное значение")->isChecked());
                      ASSERT_NE(Item(menu, "Левый"), nullptr);
                      ASSERT_NE(Item(menu, "Правый"), nullptr);
                      Item(menu, "Не отображать трассу \"Левый\"")->trigger();
                  });
    EXPECT_FALSE(c.Label(1, 1)->isVisible());
    WithPopupMenu([&] { Click(c.Knob(1), Qt::RightButton); },
                  [&](QMenu& menu) {
                      // A knob belongs to no single graph, so the item is there without a name and
                      // disabled.
                      EXPECT_FALSE(Item(menu, "Не отображать трассу")->isEnabled());
                      QMenu* shown = Item(menu, "Отображаемые трассы")->menu();
                      ASSERT_NE(shown, nullptr);
                      EXPECT_FALSE(Item(*shown, "Левый")->isChecked());
                      EXPECT_TRUE(Item(*shown, "Правый")->isChecked());
                      Item(*shown, "Отобразить все трассы")->trigger();
                  });
    EXPECT_TRUE(c.Label(1, 1)->isVisible());
    WithPopupMenu([&] { Click(c.Knob(1), Qt::RightButton); },
                  [&](QMenu& menu) {
                      Item(menu, "Правый")->trigger();
                      EXPECT_EQ(marker.GetParams().linkTrace, 2);
                  });
    WithPopupMenu([&] { Click(c.Knob(1), Qt::RightButton); },
                  [&](QMenu& menu) {
                      EXPECT_TRUE(Item(menu, "Правый")->isChecked());
                      Item(menu, "Максимальное значение")->trigger();
                  });
    EXPECT_EQ(marker.GetParams().action, maMaximum);
    EXPECT_NEAR(marker.GetFreq(), 15000, 60); // the crest of "Правый"
}

TEST(Markers, InPlaceEditorMovesTheMarker)
{
    MarkedChart c;
    CMarker& marker = c.Set().Marker(0);
    Click(c.Knob(0));
    Click(c.Label(0, 0));
    auto* editor = c.plot.findChild<QLineEdit*>("MarkerEditor0");
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "12.5x");
    EXPECT_EQ(editor->text(), "12.5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    // Exactly the typed value, though the graphs have points at 10 and 59.975 and none at 12.5.
    EXPECT_EQ(marker.GetFreq(), 12.5);

    Click(c.Label(0, 0));
    editor->clear();
    // An empty text is refused: the editor stays open with red text until Escape closes it.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
}

TEST(Markers, AutosearchShowsTrianglesAndSnapsToTheNearestExtremum)
{
    MarkedChart c;
    CMarker& marker = c.Set().Marker(4);
    SMarkParams p = marker.GetParams();
    p.active = true;
    p.linkTrace = 1;
    p.extremeMode = true;
    marker.SetParams(p);
    marker.SetOnFreq(5600, false); // near the crest of "Левый" at 6250
    const int graphs = c.plot.graphCount();
    // Taken from ChartMarkers and not through the fixture's Face(), which returns the interface
    // IMarkerFace; the triangle graphs are asked of this face.
    auto& face = c.markers->Face(4);
    // Pressed without a release: the triangles exist as two extra graphs just while the button is
    // held.
    Send(c.Knob(4), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_NE(face.MinimaGraph(), nullptr);
    EXPECT_EQ(c.plot.graphCount(), graphs + 2);
    EXPECT_EQ(face.MinimaGraph()->scatterStyle().shape(), QCPScatterStyle::ssTriangleInverted);
    EXPECT_EQ(face.MaximaGraph()->scatterStyle().shape(), QCPScatterStyle::ssTriangle);
    // Four troughs and four crests of the sine between 10 and 20000 MHz, see the formula in
    // MarkedChart.
    EXPECT_EQ(face.MinimaGraph()->data()->size(), 4);
    EXPECT_EQ(face.MaximaGraph()->data()->size(), 4);
    c.plot.replot();
    test_support::SaveScreenshot(c.plot, "markers_autosearch");
    Send(c.Knob(4), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(face.MinimaGraph(), nullptr);
    EXPECT_EQ(c.plot.graphCount(), graphs);
    const SMarkParams snapped = marker.GetParams();
    // 5600 is 650 MHz from the crest at 6250 and 1850 from the trough at 3750, so the crest wins.
    EXPECT_EQ(snapped.action, maMaximum);
    EXPECT_NEAR(snapped.posMin, 3750, 60); // the troughs on either side
    EXPECT_NEAR(snapped.posMax, 8750, 60);
    EXPECT_NEAR(marker.GetFreq(), 6250, 60);
}

TEST(Markers, LinkLineFromAFrameIconFindsTheMarkerUnderTheMouse)
{
    MarkedChart c;
    Click(c.Knob(3));
    Click(c.Knob(4));
    // Both markers start at 10 MHz after the click; marker 4 has to move away to give the line a
    // distinct target.
    c.Set().Marker(4).SetOnFreq(12000, false);
    std::pair<int, int> joined{-1, -1};
    c.Set().onJoin = [&](CMarker& a, CMarker& b, int) {
        joined = {std::stoi(a.Name()), std::stoi(b.Name())};
    };
    QWidget* icon = c.plot.findChild<QWidget*>("MarkerIcon3");
    ASSERT_TRUE(icon->isVisible());
    const int target = c.Face(4).Line().GetLeft();
    // Mouse events carry positions relative to the receiving widget, so the target column in the
    // plot is converted to the icon's coordinates.
    const QPoint to = icon->mapFrom(&c.plot, QPoint(target, 300));
    // The icon receives the whole gesture, as a pressed widget keeps the mouse in Qt; the marker
    // at the far end is found from the position of the mouse.
    Send(icon, QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton, Qt::LeftButton);
    Send(icon, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(c.Face(3).LinkLine().IsVisible());
    EXPECT_EQ(c.Face(3).LinkLine().GetLeft() + c.Face(3).LinkLine().GetWidth(), target);
    test_support::SaveScreenshot(c.plot, "markers_link_line");
    Send(icon, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(joined, std::make_pair(3, 4));
    EXPECT_FALSE(c.Face(3).LinkLine().IsVisible());
}

TEST(Markers, TintBitmapScalesEachChannel)
{
    test_support::Application();
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 128, 0));
    image.setPixel(1, 0, qRgb(100, 200, 255));
    TintBitmap(image, 0x80FFFF); // red 255, green 255, blue 128
    // Each channel comes out as value * tint / 256 rounded down: 255 * 255 / 256 gives 254, 255 *
    // 128 / 256 gives 127, and 0 stays 0.
    EXPECT_EQ(image.pixel(0, 0), qRgb(254, 127, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(99, 199, 127));
    ASSERT_EQ(MarkerImageList().size(), static_cast<std::size_t>(MarkerImageCount));
    for (const QImage& picture : MarkerImageList())
        EXPECT_EQ(picture.size(), QSize(16, 16));
    const QImage icon = TintedMarkerImage(9, 0x0000FF);
    EXPECT_EQ(qAlpha(icon.pixel(0, 6)), 0); // the transparent colour
}
