// The measurement window's display channels, axes, panning, memories and trace visibility on
// the real widgets against the emulator, and a grab of a window measuring with a memory shown.
#include "ChartFormFixture.h"

#include "link/GraphEvent.h"
#include "windows/ChartWindow.h"

#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>
#include <string>

using namespace windows;

namespace {

// Records the "ChangeParameters" events of the window in place of its worker thread.
class ChangeRecorder : public EventProcessor {
public:
    // The recorder takes over what it receives: the name is copied into the list first, then both
    // the heap string carried as event data and the event itself are deleted.
    void ProcessEvent(GraphEvent* event) override
    {
        auto* name = static_cast<std::string*>(event->GetEventData());
        filters.push_back(*name);
        delete name;
        delete event;
    }
    // Names in order of arrival, repeats kept. Tests clear it before each action, so that a
    // comparison covers that action alone.
    std::vector<std::string> filters;
};

// Steps act through the window's controls, and the helpers read the result back from the plot, the
// edits and the toolbar. What is set on an axis and what was last painted are kept apart, as a
// missing redraw shows only in the second.
class DisplayForm : public windows_form_test::ChartForm {
protected:
    ChartWindow& Window() { return controller->Window(); }
    void ShowPage(int index) { Find<QTabWidget>("tcParams")->setCurrentIndex(index); }
    QCPRange Range(QCPAxis* axis) { return axis->range(); }
    // What the chart drew at its last replot of each axis: shown or not, its range and its grid.
    struct DrawnAxis {
        bool visible = false;
        QCPRange range;
        bool grid = false;
        // All three members must match, and the range bounds are compared exactly, without a
        // tolerance.
        bool operator==(const DrawnAxis&) const = default;
    };
    // Reads the axis as it is set now, which may be ahead of what is painted until the next
    // replot.
    static DrawnAxis AsSet(QCPAxis* axis) { return {axis->visible(), axis->range(), axis->grid()->visible()}; }
    // Filled only after FollowDrawing has been called. An axis without an entry has not been drawn
    // since then.
    std::map<QCPAxis*, DrawnAxis> drawn;
    // Must be called before DrawnAsSet or Draws; without it the map stays empty and both wait in
    // vain until they time out.
    void FollowDrawing()
    {
        // The signal comes when a replot has finished, so the axes read here stand as they were
        // just painted. With the plot as context, the connection ends with the plot.
        QObject::connect(Plot(), &QCustomPlot::afterReplot, Plot(), [this] {
            for (QCPAxis* axis : Plot()->axisRect()->axes())
                drawn[axis] = AsSet(axis);
        });
    }
    // Waits until the chart has drawn every axis as it now stands, as a grab must show it.
    bool DrawnAsSet()
    {
        return test_support::WaitUntil([&] {
            // An axis missing from the map counts as not drawn, so at least one replot must have
            // happened since FollowDrawing.
            for (QCPAxis* axis : Plot()->axisRect()->axes())
                if (!drawn.contains(axis) || !(drawn[axis] == AsSet(axis)))
                    return false;
            return true;
        });
    }
    // Waits until the chart has drawn the axis so; until then the user sees it as it was.
    bool Draws(QCPAxis* axis, bool visible, QCPRange range)
    {
        return test_support::WaitUntil([&] {
            // Unlike DrawnAsSet, this compares with values the caller expects, so a control that
            // set the axis wrongly fails here too.
            const auto it = drawn.find(axis);
            return it != drawn.end() && it->second.visible == visible && it->second.range == range;
        });
    }
    // A drag with the right (panning) button over the chart, then its release.
    void PanBy(QPoint by)
    {
        QWidget* chart = Chart();
        // Starting at the centre of the axis rectangle puts the press inside the plotting area,
        // with room to drag in each direction.
        const QPoint from = Chart()->axisRect()->rect().center();
        // sendEvent delivers at once, so the chart has handled the whole drag when PanBy returns.
        // The buttons argument is the state after the event: held during the moves, none at the
        // release.
        const auto send = [chart](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::RightButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(chart, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::RightButton);
        // The drag arrives in two moves: by (-100, 60) it passes (-50, 30) first and then reaches
        // the full distance from the press.
        send(QEvent::MouseMove, from + by / 2, Qt::RightButton);
        send(QEvent::MouseMove, from + by, Qt::RightButton);
        send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    }
    bool SweepSpans(double min, double max, int points)
    {
        const auto data = Plot()->graph(0)->data();
        // The size is tested first, so the points are indexed only when the sweep is complete. For
        // 501 points the ends are at(0) and at(500), each allowed to be less than 0.01 off.
        return data->size() == points && std::abs(data->at(0)->key - min) < 0.01 &&
               std::abs(data->at(points - 1)->key - max) < 0.01;
    }
    // Memory 1 is "ToolButton6", memory 2 "ToolButton7" and so on.
    QToolButton* MemoryButton(int number) { return Find<QToolButton>(("ToolButton" + std::to_string(number + 5)).c_str()); }
    // Whether the button's glyph has a shade of pure red, as a part tinted by a red trace has.
    static bool TintedRed(QToolButton* button)
    {
        const QImage glyph = button->icon().pixmap(20, 20).toImage();
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor c = glyph.pixelColor(x, y);
                // Darker shades of red count as well, as a smoothed edge may have them; black does
                // not, since its red is 0.
                if (c.red() > 0 && c.green() == 0 && c.blue() == 0)
                    return true;
            }
        return false;
    }
    bool Shown(QToolButton* button)
    {
        // In a toolbar the visibility is held by the action that wraps the widget, so the action
        // is looked up by its button. A button that is not on the bar counts as not shown.
        auto* bar = Find<QToolBar>("ToolbarMemo");
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == button)
                return action->isVisible();
        return false;
    }
    // Opens the memory menu from a button's arrow and picks an item of it.
    void PickFromMemoryMenu(QToolButton* button, const QString& item)
    {
        auto* menu = Find<QMenu>("pumMemory");
        bool picked = false;
        // Armed before the press, because the pick has to run while the press and release below
        // are still being handled: the result is checked straight after them, with no further
        // wait.
        QTimer::singleShot(50, menu, [&] {
            for (QAction* action : menu->actions())
                if (action->text() == item) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    picked = true;
                }
            // Without the item the menu is closed, so that it does not stay open over the steps
            // that follow, and the check at the end names the item.
            if (!picked)
                menu->close();
        });
        // Three pixels from the right edge is the arrow part of the button. The tests click at x =
        // 4 instead when they want the button itself.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
        EXPECT_TRUE(picked) << item.toStdString();
    }
    // The readout line of a trace (its series index + 1) in the first marker.
    bool ReadoutInUse(int series)
    {
        return Chart()->GetMarkers()->GetMarksManager()->Marker(0).Frame().Lines().InUse(series + 1);
    }
    bool AllWithin(int graph, double low, double high)
    {
        const auto data = Plot()->graph(graph)->data();
        // A sweep still filling is refused, so a caller that waits on this gets a whole trace of
        // the new values.
        if (data->size() != 501)
            return false;
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            if (!(it->value >= low && it->value <= high))
                return false;
        return true;
    }
};

} // namespace

// Each control is operated alone and the names it sent are compared as a whole list, so a missing,
// extra or reordered event fails. Two check boxes outside the group serve as the counter-check and
// must send nothing.
TEST_F(DisplayForm, EveryMemberOfTheParameterChangeGroupAnnouncesTheDeviceFilterThenTheChange)
{
    Open(SwrAndGfc);
    ChangeRecorder recorder;
    Window().SetManager(&recorder);
    const std::vector<std::string> announced{"K5TDeviceFilter", "SmoothingFilter", "K5TDeviceFilter"};
    const char* const checks[] = {
        "chb_use_adaptive_average", "chb_use_filter", "chb_use_calib_interp", "chb_sbtr_clb",
        "chbAccountLeftChanCalib", "chbAccountRightChanCalib", "chb_acc_lft_att_clb", "chb_acc_rht_att_clb",
        "chb_sync_out_inversion", "chb_use_ramp_gen", "chb_sync_in_inversion", "chb_use_ext_ref_gen",
        "chb_sync_in_internal_synchrogenerator", "chb_sync_in_drop_previous_synchroimpulse", "chbEnabledL",
        "chbEnabledR", "chb_power_calibration_enabled"};
    for (const char* name : checks) {
        auto* box = Find<QCheckBox>(name);
        ASSERT_NE(box, nullptr) << name;
        // click() does nothing on a disabled box, so each is enabled first, whatever the state of
        // the window would allow.
        box->setEnabled(true);
        recorder.filters.clear();
        box->click();
        EXPECT_EQ(recorder.filters, announced) << name;
    }
    for (const char* name : {"edt_internal_synchrogenerator_low_time", "edt_internal_synchrogenerator_high_time"}) {
        recorder.filters.clear();
        Type(name, "2");
        EXPECT_EQ(recorder.filters, announced) << name;
    }
    for (const char* name : {"chb_use_top_axis", "chb_left_frame_aver_max"}) {
        recorder.filters.clear();
        Find<QCheckBox>(name)->click();
        EXPECT_TRUE(recorder.filters.empty()) << name;
    }
    // The recorder is a local of this test while the window belongs to the fixture, so the window
    // must let go of it before it is destroyed.
    Window().SetManager(nullptr);
}

TEST_F(DisplayForm, AGroupChangeMakesTheRunningSweepTakeItsParametersAgain)
{
    Open(SwrAndGfc);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    Spin("edtPointsNumber")->SetValue(201); // shown, not yet announced
    Click("chb_use_filter");
    // The points edit alone has told the sweep nothing, so 201 points on both traces can come only
    // from the parameters being read again after the filter box was clicked.
    EXPECT_TRUE(test_support::WaitUntil([&] { return Points(0) == 201 && Points(1) == 201; }, 20000));
}

TEST_F(DisplayForm, ChannelsOfferTheRatioModesAndUnitsBringTheirRangeToTheNextSweep)
{
    Open(SwrAndGfc);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    Choose("cmbRightChannel", "A/R");
    auto* rightMode = Find<QComboBox>("cmbRightMode");
    ASSERT_EQ(rightMode->count(), 3);
    EXPECT_EQ(rightMode->itemText(0), "Модуль КО");
    EXPECT_EQ(rightMode->itemText(2), "КСВ");
    // Going through "раз" makes the choice of "дБ" a real change of unit, and it is the change
    // that brings the unit's range to the axis.
    Choose("cmbRightUnits", "раз");
    Choose("cmbRightUnits", "дБ");
    EXPECT_EQ(Range(Plot()->yAxis2), QCPRange(-45, 5));

    Choose("cmbLeftMode", "Модуль КП");
    auto* leftUnits = Find<QComboBox>("cmbLeftUnits");
    EXPECT_EQ(leftUnits->currentText(), "дБ");
    EXPECT_TRUE(leftUnits->isEnabled());
    EXPECT_EQ(Range(Plot()->yAxis), QCPRange(-60, 20));
    Choose("cmbLeftUnits", "раз");
    EXPECT_EQ(Range(Plot()->yAxis), QCPRange(0, 1.1));
    // The chart's left limit is a small positive number here, although the axis itself starts at
    // 0.
    EXPECT_DOUBLE_EQ(Chart()->GetLimitLeft(), 0.001);
    EXPECT_DOUBLE_EQ(Spin("edtMaxL")->GetValue(), 1.1);
    // The trace was in dB below zero; the next sweep measures the ratio.
    EXPECT_TRUE(test_support::WaitUntil([&] { return AllWithin(0, 0, 1.1); }, 20000));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DisplayForm, DynamicWindowKeepsBothUnitsAtDbmDisabled)
{
    Open(DynMeas);
    Choose("cmbLeftChannel", "B");
    Choose("cmbRightChannel", "A");
    for (const char* name : {"cmbLeftUnits", "cmbRightUnits"}) {
        auto* units = Find<QComboBox>(name);
        EXPECT_EQ(units->count(), 1) << name;
        EXPECT_EQ(units->currentText(), "дБм") << name;
        EXPECT_FALSE(units->isEnabled()) << name;
    }
}

TEST_F(DisplayForm, LimitsFixedGridAutoscaleAndGridsChangeTheChart)
{
    Open(SwrAndGfc);
    ShowPage(1);
    // Only the upper bound is typed; the lower one stays at -55.
    Type("edtMaxL", "5");
    EXPECT_EQ(Range(Plot()->yAxis), QCPRange(-55, 5));

    Click("RadioButtonScaleFixed");
    EXPECT_EQ(Chart()->GetDivisions(), 10);
    // isVisibleTo asks whether the edit would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_TRUE(Spin("edtRefLevelL")->isVisibleTo(form));
    EXPECT_TRUE(Find<QLabel>("lb_edtRefScaleR")->isVisibleTo(form));
    EXPECT_FALSE(Spin("edtMaxL")->isVisibleTo(form));
    EXPECT_EQ(Range(Plot()->yAxis), QCPRange(-50, 50)); // level 0 at division 5 of 10, 10 per division
    Type("edtRefLevelL", "-20");
    // The level moved by -20 takes the whole axis with it: -20 - 5 * 10 = -70 and -20 + 5 * 10 =
    // 30.
    EXPECT_EQ(Range(Plot()->yAxis), QCPRange(-70, 30));
    Click("RadioButtonScaleAdaptive");
    EXPECT_EQ(Chart()->GetDivisions(), 0);
    EXPECT_TRUE(Spin("edtMaxL")->isVisibleTo(form));
    // The limits typed before the fixed grid come back; the reference level leaves no trace in
    // them.
    EXPECT_EQ(Range(Plot()->yAxis), QCPRange(-55, 5));

    Click("chb_left_grid_enabled");
    EXPECT_FALSE(Plot()->yAxis->grid()->visible());
    Click("chb_right_grid_enabled");
    EXPECT_TRUE(Plot()->yAxis2->grid()->visible());

    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    // The sweep is stopped so that the trace cannot change between reading its values and
    // autoscaling to them.
    Trigger("tbtStop");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 20000));
    QCPRange values;
    bool found = false;
    values = Plot()->graph(0)->getValueRange(found);
    ASSERT_TRUE(found);
    QTest::mouseClick(Find<QPushButton>("btn_left_grid_autoscale"), Qt::LeftButton);
    // Autoscale leaves 5 % of the trace's span free at each end: values from -40 to -20 give a
    // margin of 1 and an axis from -41 to -19.
    const double margin = 0.05 * values.size();
    EXPECT_DOUBLE_EQ(Plot()->yAxis->range().lower, values.lower - margin);
    EXPECT_DOUBLE_EQ(Plot()->yAxis->range().upper, values.upper + margin);
    EXPECT_NEAR(Spin("edtMinL")->GetValue(), values.lower - margin, 0.01);
}

// In the fixed grid each side's reference level, scale and division move that side's axis alone:
// the level sits at its division (from the bottom) of the ten, with the scale per division.
TEST_F(DisplayForm, EachReferenceEditOfTheFixedGridMovesItsOwnAxisOnly)
{
    Open(SwrAndGfc);
    ShowPage(1);
    Click("RadioButtonScaleFixed");
    ASSERT_EQ(Chart()->GetDivisions(), 10);
    struct Case {
        const char* edit;
        const char* typed;
        // 0 is left and 1 is right; it indexes both tables below, and 1 - side is the opposite
        // axis.
        int side;
    } const cases[] = {
        {"edtRefLevelL", "-20", 0}, {"edtRefLevelR", "-30", 1}, {"edtRefScaleL", "5", 0},
        {"edtRefScaleR", "2", 1},   {"edtRefPosL", "3", 0},     {"edtRefPosR", "7", 1},
    };
    QCPAxis* const axes[2] = {Plot()->yAxis, Plot()->yAxis2};
    // The order level, scale, position matters, as the formula below reads the columns by index.
    static const char* const sides[2][3] = {{"edtRefLevelL", "edtRefScaleL", "edtRefPosL"},
                                            {"edtRefLevelR", "edtRefScaleR", "edtRefPosR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const QCPRange own = Range(axes[c.side]);
        const QCPRange other = Range(axes[1 - c.side]);
        Type(c.edit, c.typed);
        // Guards against a typed value that happens to leave the axis where it was, for which the
        // other checks would prove nothing.
        EXPECT_NE(Range(axes[c.side]), own);
        const double level = Spin(sides[c.side][0])->GetValue();
        const double scale = Spin(sides[c.side][1])->GetValue();
        const double position = Spin(sides[c.side][2])->GetValue();
        EXPECT_EQ(Spin(c.edit)->GetValue(), std::stod(c.typed));
        // The cases build on each other. On the left, level -20 with scale 5 at division 5 gives
        // -45 to 5; moving the level to division 3 then gives -20 - 15 = -35 to -20 + 35 = 15.
        EXPECT_EQ(Range(axes[c.side]), QCPRange(level - position * scale, level + (10 - position) * scale));
        EXPECT_EQ(Range(axes[1 - c.side]), other);
    }
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_reference_levels"));
}

// Each grid check box shows its axis's grid as the box stands after a click or after the space
// key: the left and right value grids and, with the top axis in use, the top axis's grid.
TEST_F(DisplayForm, EachGridCheckBoxShowsItsGridAsTheBoxStandsAfterAClickOrSpace)
{
    Open(SwrAndGfc);
    ShowPage(1);
    FollowDrawing();
    // The third box below needs the top axis in use; the loop insists that each box is enabled
    // before it is operated.
    Click("chb_use_top_axis");
    struct Case {
        const char* box;
        QCPAxis* axis;
    } const cases[] = {
        {"chb_left_grid_enabled", Plot()->yAxis},
        {"chb_right_grid_enabled", Plot()->yAxis2},
        {"chb_top_axis_grid_enabled", Plot()->xAxis2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = Find<QCheckBox>(c.box);
        ASSERT_TRUE(box->isEnabled());
        // Two clicks, then two presses of the space key: each way switches the grid both on and
        // off, and the box ends as it began.
        for (const bool space : {false, false, true, true}) {
            const bool was = box->isChecked();
            if (space) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                Click(c.box);
            }
            ASSERT_NE(box->isChecked(), was) << (space ? "space" : "click");
            EXPECT_EQ(c.axis->grid()->visible(), box->isChecked()) << (space ? "space" : "click");
        }
    }
    // The loop left this box as it found it, so one more click changes the grid for the grab,
    // which waits until the chart has painted it.
    Click("chb_top_axis_grid_enabled");
    ASSERT_TRUE(DrawnAsSet());
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_top_axis_grid"));
}

TEST_F(DisplayForm, TopAxisInOffsetModeMovesOnlyWithItsOwnControls)
{
    Open(SwrAndGfc);
    ShowPage(1);
    EXPECT_FALSE(Spin("edt_top_axis_offset")->isEnabled());
    Click("chb_use_top_axis");
    EXPECT_TRUE(Plot()->xAxis2->visible());
    EXPECT_TRUE(Spin("edt_top_axis_offset")->isEnabled());
    EXPECT_FALSE(Spin("edt_top_axis_min")->isEnabled());
    const double stop = Spin("edtMaxFreq")->GetValue();
    Type("edt_top_axis_offset", "100");
    // The offset is added to both ends of the sweep: 10 + 100 = 110, and the stop moves up
    // likewise.
    EXPECT_EQ(Range(Plot()->xAxis2), QCPRange(110, stop + 100));
    Type("edtMinFreq", "500");
    // A new start alone does not move the top axis; it is taken up only when the offset is typed
    // again, which below gives 500 + 50 = 550.
    EXPECT_EQ(Range(Plot()->xAxis2), QCPRange(110, stop + 100));
    Spin("edt_top_axis_offset")->clear(); // unreadable: the axis stays
    EXPECT_EQ(Range(Plot()->xAxis2), QCPRange(110, stop + 100));
    Type("edt_top_axis_offset", "50");
    EXPECT_EQ(Range(Plot()->xAxis2), QCPRange(550, stop + 50));
    Click("rbt_top_axis_limits");
    EXPECT_TRUE(Spin("edt_top_axis_max")->isEnabled());
    EXPECT_EQ(Range(Plot()->xAxis2), QCPRange(Spin("edt_top_axis_min")->GetValue(), Spin("edt_top_axis_max")->GetValue()));
}

// Each change of an axis is drawn at once: the steps wait for the chart to draw it, with nothing
// else (a sweep, a resize) asking the chart for a redraw meanwhile.
TEST_F(DisplayForm, TheChartDrawsEachAxisChangeAsTheControlsSetIt)
{
    Open(SwrAndGfc);
    ShowPage(1);
    FollowDrawing();
    const double start = Spin("edtMinFreq")->GetValue();
    const double stop = Spin("edtMaxFreq")->GetValue();
    QCPAxis* top = Plot()->xAxis2;
    // Waits for a first replot, so that each step starts from a known painted state, with the top
    // axis still hidden.
    ASSERT_TRUE(Draws(top, false, QCPRange(10, 4000)));
    // The bounds that the last two steps do not type are read beforehand, as those steps expect
    // them unchanged.
    const double leftMin = Spin("edtMinL")->GetValue();
    const double rightMax = Spin("edtMaxR")->GetValue();
    // The actions run later, in table order, each on the state left by the one before: typing 3000
    // gives 10 to 3000, and 500 then gives 500 to 3000. The range is checked for a hidden axis
    // too, which keeps its last one.
    struct Step {
        const char* what;
        std::function<void()> act;
        QCPAxis* axis;
        bool visible;
        QCPRange range;
    } const steps[] = {
        {"use the top axis", [&] { Click("chb_use_top_axis"); }, top, true, QCPRange(10, 4000)},
        {"offset 100", [&] { Type("edt_top_axis_offset", "100"); }, top, true, QCPRange(start + 100, stop + 100)},
        {"own limits", [&] { Click("rbt_top_axis_limits"); }, top, true, QCPRange(10, 4000)},
        {"upper limit 3000", [&] { Type("edt_top_axis_max", "3000"); }, top, true, QCPRange(10, 3000)},
        {"lower limit 500", [&] { Type("edt_top_axis_min", "500"); }, top, true, QCPRange(500, 3000)},
        {"back to the offset", [&] { Click("rbt_top_axis_offset"); }, top, true, QCPRange(start + 100, stop + 100)},
        {"top axis unused", [&] { Click("chb_use_top_axis"); }, top, false, QCPRange(start + 100, stop + 100)},
        {"left upper bound 10", [&] { Type("edtMaxL", "10"); }, Plot()->yAxis, true, QCPRange(leftMin, 10)},
        {"right lower bound -40", [&] { Type("edtMinR", "-40"); }, Plot()->yAxis2, true, QCPRange(-40, rightMax)},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(Draws(step.axis, step.visible, step.range))
            << step.what << ": drawn " << (drawn[step.axis].visible ? "shown " : "hidden ")
            << drawn[step.axis].range.lower << " .. " << drawn[step.axis].range.upper;
    }
}

TEST_F(DisplayForm, CentreAndSpanMoveStartAndStopWithoutComingBack)
{
    Open(SwrAndGfc);
    Type("edtMaxFreq", "4000");
    Type("edtMinFreq", "10");
    EXPECT_DOUBLE_EQ(Spin("edt_cnt_freq")->GetValue(), 2005);
    EXPECT_DOUBLE_EQ(Spin("edt_delta_freq")->GetValue(), 3990);
    // A range reaching below the instrument's narrows its span about the centre typed; had
    // start and stop handed back, the centre would have moved to their middle.
    Type("edt_cnt_freq", "100");
    EXPECT_DOUBLE_EQ(Spin("edt_cnt_freq")->GetValue(), 100);
    // With the span of 3990 the start would be 100 - 1995 = -1895. Only 90 MHz fit between 10 and
    // the centre, so the range becomes 10 to 190 and the span 180.
    EXPECT_DOUBLE_EQ(Spin("edt_delta_freq")->GetValue(), 180);
    EXPECT_DOUBLE_EQ(Spin("edtMaxFreq")->GetValue(), 190);
    EXPECT_DOUBLE_EQ(Spin("edtMinFreq")->GetValue(), 10);
    Type("edtMinFreq", "150");
    // Typing the start keeps the stop at 190, so the centre and span are derived anew: (150 + 190)
    // / 2 = 170 and 190 - 150 = 40.
    EXPECT_DOUBLE_EQ(Spin("edt_cnt_freq")->GetValue(), 170);
    EXPECT_DOUBLE_EQ(Spin("edt_delta_freq")->GetValue(), 40);
}

TEST_F(DisplayForm, RightButtonPanWhileRunningMovesTheSweptRange)
{
    Open(SwrAndGfc);
    Spin("edtMinFreq")->SetValue(1000);
    Spin("edtMaxFreq")->SetValue(2000);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return SweepSpans(1000, 2000, 501); }, 20000));
    // Dragging a quarter of the width to the left moves the range up by about a quarter of its
    // 1000 MHz, to roughly 1250 to 2250; the check for more than 1200 leaves room for whole
    // pixels.
    PanBy({-Chart()->axisRect()->width() / 4, 0});
    const QCPRange moved = Range(Plot()->xAxis);
    EXPECT_GT(moved.lower, 1200);
    EXPECT_NEAR(moved.size(), 1000, 1e-6);
    EXPECT_NEAR(Spin("edtMinFreq")->GetValue(), moved.lower, 0.001);
    EXPECT_NEAR(Spin("edtMaxFreq")->GetValue(), moved.upper, 0.001);
    // The edits alone could be right while the old plan went on, so a complete sweep over the new
    // range is awaited as well.
    EXPECT_TRUE(test_support::WaitUntil([&] { return SweepSpans(Spin("edtMinFreq")->GetValue(), Spin("edtMaxFreq")->GetValue(), 501); }, 20000));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DisplayForm, RightButtonPanWhileStoppedOnlyRefreshesTheLimitEdits)
{
    Open(SwrAndGfc);
    const double start = Spin("edtMinFreq")->GetValue();
    PanBy({-100, 60});
    EXPECT_NE(Range(Plot()->xAxis).lower, start);
    // With no sweep running the frequency axis moves but its edit keeps the start; only the level
    // edits follow their axes.
    EXPECT_EQ(Spin("edtMinFreq")->GetValue(), start);
    EXPECT_NEAR(Spin("edtMaxL")->GetValue(), Plot()->yAxis->range().upper, 0.01);
    EXPECT_NEAR(Spin("edtMinR")->GetValue(), Plot()->yAxis2->range().lower, 0.01);
    EXPECT_NE(Spin("edtMaxL")->GetValue(), 20);
}

TEST_F(DisplayForm, RightButtonPanInTheDynamicWindowLeavesTheFrequencyEdits)
{
    Open(DynMeas);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 15; }, 20000));
    const double start = Spin("edtMinFreq")->GetValue();
    const double stop = Spin("edtMaxFreq")->GetValue();
    // The sweep is running, which in the other window would carry the pan into the start and stop;
    // here both must stay exactly as they were.
    PanBy({-100, 0});
    EXPECT_EQ(Spin("edtMinFreq")->GetValue(), start);
    EXPECT_EQ(Spin("edtMaxFreq")->GetValue(), stop);
}

TEST_F(DisplayForm, MemoriesCopyRevealHideAndTakeTheirSourcesAxis)
{
    Open(SwrAndGfc);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501 && Points(1) == 501; }, 20000));
    EXPECT_TRUE(Shown(MemoryButton(1)));
    EXPECT_FALSE(Shown(MemoryButton(2)));
    QTest::mouseClick(MemoryButton(1), Qt::LeftButton, {}, QPoint(4, MemoryButton(1)->height() / 2));
    // Memory n is graph n + 5, so the first is graph 6 and the second graph 7.
    EXPECT_EQ(Points(6), 501);
    EXPECT_TRUE(Plot()->graph(6)->visible());
    EXPECT_EQ(Plot()->graph(6)->valueAxis(), Plot()->yAxis);
    // Filling a memory reveals the button of the next one only.
    EXPECT_TRUE(Shown(MemoryButton(2)));
    EXPECT_FALSE(Shown(MemoryButton(3)));

    // Taken before the source is changed, to compare with the glyph drawn afterwards.
    const QImage leftGlyph = MemoryButton(2)->icon().pixmap(20, 20).toImage();
    EXPECT_FALSE(TintedRed(MemoryButton(2))); // "Левый" is green
    PickFromMemoryMenu(MemoryButton(2), "Правый");
    EXPECT_EQ(Points(7), 0); // choosing copies nothing
    EXPECT_NE(MemoryButton(2)->icon().pixmap(20, 20).toImage(), leftGlyph); // drawn in the source's colour
    EXPECT_TRUE(TintedRed(MemoryButton(2)));
    QTest::mouseClick(MemoryButton(2), Qt::LeftButton, {}, QPoint(4, MemoryButton(2)->height() / 2));
    EXPECT_EQ(Points(7), 501);
    EXPECT_EQ(Plot()->graph(7)->valueAxis(), Plot()->yAxis2);

    EXPECT_TRUE(ReadoutInUse(7));
    PickFromMemoryMenu(MemoryButton(2), "Отобразить");
    EXPECT_FALSE(Plot()->graph(7)->visible());
    EXPECT_FALSE(ReadoutInUse(7));
    EXPECT_TRUE(Plot()->graph(6)->visible());

    ShowPage(1);
    Click("chbEnabledR");
    EXPECT_FALSE(Plot()->graph(1)->visible());
    EXPECT_FALSE(ReadoutInUse(1));
    ShowPage(0);
    Click("chb_left_frame_aver_max");
    EXPECT_TRUE(Plot()->graph(2)->visible());
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(2) == 501; }, 20000));
    Find<QPushButton>("Button4")->click(); // "Сброс": holding starts again from the trace
    // Read straight after the click without a wait, as the sweep is still running and a later pass
    // could part the held trace from the measured one.
    EXPECT_EQ(Plot()->graph(2)->data()->at(100)->value, Plot()->graph(0)->data()->at(100)->value);

    ShowPage(1);
    Click("chbEnabledR");
    EXPECT_TRUE(ReadoutInUse(1));
    // The left channel measures the other input now; memory 1 keeps what it froze.
    Choose("cmbLeftChannel", "A");
    // Point 100 has to move more than 3 away from the frozen value, which shows both that the
    // trace has changed its input and that the memory did not follow it.
    EXPECT_TRUE(test_support::WaitUntil([&] {
        return Points(0) == 501 && std::abs(Plot()->graph(0)->data()->at(100)->value -
                                            Plot()->graph(6)->data()->at(100)->value) > 3;
    }, 20000));
    // A condition that is never met makes this a plain pause before the grab, so its result is
    // ignored.
    test_support::WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg_memory"));
    EXPECT_TRUE(messages.shown.empty());
}
