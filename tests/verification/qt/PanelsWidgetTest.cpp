// The verification panels on the real widgets of a small form laid out like the verification
// form's pages: the buttons follow the shown panel, the label keeps its gap before the edit,
// the calibration inputs are checked in order, and the chart panel places and reads markers.
#include "VerificationTestForm.h"
#include "components/core/CommonLibrary.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "platform/QueueGuiInvoker.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "verification/act_dev_meas_base.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/qt/qt_chart_panel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

K5T_QT_LEAK_SUPPRESSIONS

namespace {

using namespace verif_test;

// Each panel is tied to its own page of the form by the index in its constructor, 0 to 5, and to
// the memo that shows the step's text. Steps are created inside the tests, so they are destroyed
// before the panels they use.
struct Panels : ::testing::Test {
    QApplication& application = test_support::Application(); // before any widget
    test_support::ScriptedMessageService boxes;
    test_form form;
    qt_text_panel text{form, form.mem_txt, 0};
    qt_one_inp_panel input{form, form.mem_one_inp, 1, form.edt_val, form.lab_val};
    qt_clb_params_panel calibration{form, form.mem_clb, 2, form.clb_edits, form.clb_labels,
                                    form.channels};
    qt_chart_panel chart{form, form.mem_chart, 3, form.chart, form.markers->Manager()};
    qt_pic_panel picture{form, form.mem_pic, 4, form.img_connect_sch};
    qt_pb_panel progress{form, form.mem_pb, 5, form.pb_clb};

    // Finds the button by its object name, as the form gives it. The ASSERT leaves only this
    // helper when the name is unknown; the calling test carries on after the recorded failure.
    void Click(const char* name)
    {
        auto* button = form.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(Panels, ButtonsFollowTheShownPanel)
{
    acts_base first(&text, "Соберите схему");
    acts_base second(&input, "Введите частоту, которую следует установить.");
    // The third step shares the text panel with the first, so the walk also covers coming back to
    // a panel that was used before.
    acts_base third(&text, "Поверка завершена");
    first.set_next(&second);
    second.set_next(&third);
    form.show();
    first.activate();
    EXPECT_EQ(form.pages->currentIndex(), 0);
    // The first step has nothing before it, so there is no way back from it.
    EXPECT_FALSE(form.but_prev->isEnabled());
    EXPECT_TRUE(form.but_exit->isVisible());
    Click("but_next");
    EXPECT_TRUE(second.is_current());
    EXPECT_EQ(form.pages->currentIndex(), 1);
    EXPECT_EQ(form.mem_one_inp->toPlainText(), "Введите частоту, которую следует установить.");
    // When no window of the application is active, Qt reports no focus widget at all, so that case
    // is accepted as well.
    EXPECT_TRUE(form.edt_val->hasFocus() || !QApplication::focusWidget());
    // one click, one step: the text panel's binding has gone
    Click("but_next");
    EXPECT_TRUE(third.is_current());
    // No step was set after the third, so Next has nowhere to go.
    EXPECT_FALSE(form.but_next->isEnabled());
    // Only set_next was called on these steps, yet Prev walks from the third to the second and
    // then to the first.
    Click("but_prev");
    EXPECT_TRUE(second.is_current());
    Click("but_prev");
    EXPECT_TRUE(first.is_current());

    acts_base error_step(&text);
    // The first step is current on the text panel at this point, so it is detached before another
    // step takes the same panel.
    text.detach(&first);
    error_step.activate();
    EXPECT_FALSE(form.but_exit->isVisible());
}

TEST_F(Panels, LabelLeavesItsGapBeforeTheEdit)
{
    form.show();
    input.set_label("Введите мощность, которую показывает измеритель, дБм");
    // The expected position is computed with the label's own font, so the check does not depend on
    // the fonts of the machine.
    const QFontMetrics metrics = form.lab_val->fontMetrics();
    EXPECT_EQ(form.edt_val->x(),
              form.lab_val->x() + metrics.horizontalAdvance(form.lab_val->text()) + 10);
    // A shorter text must pull the edit back to the left, which shows that the gap is worked out
    // anew from each text.
    input.set_label("Частота, МГц");
    EXPECT_EQ(form.edt_val->x(),
              form.lab_val->x() + metrics.horizontalAdvance("Частота, МГц") + 10);
    input.set_value(4000);
    const char separator = system_decimal_separator();
    EXPECT_EQ(form.edt_val->text().toStdString(), std::string("4000") + separator + "000");
    form.edt_val->clear();
    // One decimal is typed although set_value shows three; the reading must still be 2500.5.
    QTest::keyClicks(form.edt_val, QString("2500") + QChar(separator) + "5");
    EXPECT_DOUBLE_EQ(input.get_value(), 2500.5);
    acts_base step(&input, "Введите частоту, которую показывает частотомер.");
    step.activate();
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_one_input_panel"));
}

TEST_F(Panels, CalibrationInputsAreCheckedInOrder)
{
    form.show();
    acts_base step(&calibration, "Введите параметры калибровки");
    step.activate();
    calibration.set_max_freq(4000);
    calibration.set_min_freq(10);
    calibration.set_points(50);
    calibration.set_power_level(0);
    calibration.set_averaging(6);
    calibration.set_channel(2);
    EXPECT_EQ(form.channels->currentText(), "B");
    EXPECT_TRUE(calibration.check_inputs());
    // Two fields are now wrong, one empty and one with a letter in it, but a single box is
    // expected: checking stops at the first bad field in the page's order.
    form.clb_edits[3]->clear();
    QTest::keyClicks(form.clb_edits[2], "x");
    EXPECT_FALSE(calibration.check_inputs());
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Значение поля ввода \"Количество точек\" должно быть целым числом не меньше 1."}));
    // Channels are counted from 1 and the list's rows from 0, so row 2 is channel 3, just as
    // channel 2 above selected row 1, "B".
    form.channels->setCurrentIndex(2);
    EXPECT_EQ(calibration.get_channel(), 3);
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_calibration_panel"));
}

// Settings no calibration can have are refused when the operator clicks Next: the box names the
// field, the page stays with what was typed, and the stage's thread is not started.
TEST_F(Panels, CalibrationPageRefusesSettingsNoSweepCanHave)
{
    form.show();
    acts_base error_step(&text);
    platform::QueueGuiInvoker invoker;
    CalibDataManager manager;
    act_dev_clbtr calibrator(&progress, "Происходит калибровка", &error_step, "Калибровка", 1, &manager);
    act_dev_params_exch_clb params(&calibration, "Введите параметры калибровки", &error_step, "", 1,
                                   &calibrator, 4000, 10, 6, 50, 0.0, 1, 3);
    // the calibration stage's thread, without filters: owned by the calibration step
    auto* thread = new nsETThread::EventingTackingThread(true, &params, {}, invoker);
    params.set_thread(thread);
    calibrator.set_thread(thread);
    params.set_next(&calibrator);
    params.activate();
    const auto edit = [&](const char* name) { return form.findChild<QLineEdit*>(name); };
    // Each case changes only the fields it lists; the others keep the presets given to params. A
    // minimum of 5000 is thus compared with the preset maximum 4000, and a maximum of 10 with the
    // preset minimum 10, which shows that equal limits are refused too.
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed;
        const char* message;
    } cases[] = {
        {{{"edt_clb_pn", "0"}}, "Значение поля ввода \"Количество точек\" должно быть целым числом не меньше 1."},
        {{{"edt_clb_pn", "-50"}}, "Значение поля ввода \"Количество точек\" должно быть целым числом не меньше 1."},
        {{{"edt_clb_aver", "0"}}, "Значение поля ввода \"Усреднение\" должно быть целым числом от 1 до 14."},
        {{{"edt_clb_min_freq", "5000"}},
         "Значение поля ввода \"Минимальная частота\" должно быть меньше значения поля "
         "\"Максимальная частота\"."},
        {{{"edt_clb_max_freq", "10"}},
         "Значение поля ввода \"Минимальная частота\" должно быть меньше значения поля "
         "\"Максимальная частота\"."},
        // a bad text is named first, in the page's order
        {{{"edt_clb_aver", "0"}, {"edt_clb_pn", "x"}}, "Значение поля ввода \"Количество точек\" должно быть целым числом не меньше 1."},
    };
    for (const Case& c : cases) {
        // The old texts are kept so that every case starts from valid settings and its message can
        // come only from its own fields.
        std::vector<std::pair<QLineEdit*, QString>> presets;
        for (const auto& [name, text] : c.typed) {
            QLineEdit* field = edit(name);
            ASSERT_NE(field, nullptr) << name;
            presets.emplace_back(field, field->text());
            field->clear();
            QTest::keyClicks(field, text);
        }
        // Boxes of earlier cases are dropped, so the comparison below sees exactly what this one
        // click produced.
        boxes.shown.clear();
        Click("but_next");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_TRUE(params.is_current()) << c.message;
        EXPECT_TRUE(thread->Suspended());
        // The refused text must stay as typed, neither corrected nor replaced by the preset. The
        // name text hides the fixture's panel inside these loops.
        for (const auto& [name, text] : c.typed)
            EXPECT_EQ(edit(name)->text().toStdString(), text) << name;
        // The address picks out the fourth case, the minimum of 5000, for the screenshot; a case
        // inserted before it would shift the choice.
        if (&c == &cases[3]) {
            EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_calibration_refused"));
        }
        for (const auto& [field, preset] : presets) {
            field->clear();
            QTest::keyClicks(field, preset);
        }
    }
    // the smallest settings a sweep can have pass the page's checks
    for (const auto& [name, text] : {std::pair{"edt_clb_pn", "1"}, std::pair{"edt_clb_aver", "1"}}) {
        edit(name)->clear();
        QTest::keyClicks(edit(name), text);
    }
    // The check is called directly instead of clicking Next, because accepted settings would go on
    // to start the thread.
    EXPECT_TRUE(calibration.check_inputs());
    EXPECT_EQ(calibration.get_points(), 1);
}

TEST_F(Panels, PictureIsCopiedFromTheNamedImageAndItsOwnComesBack)
{
    form.show();
    // The label takes the size of the named image as well as its pixels.
    picture.set_picture("img_swr_clb");
    EXPECT_EQ(form.img_connect_sch->size(), QSize(320, 200));
    EXPECT_EQ(form.img_connect_sch->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkBlue));
    // The call above replaced this label's own pixmap, so the panel must have kept the original to
    // be able to show it again.
    picture.set_picture("img_connect_sch"); // its own picture comes back
    EXPECT_EQ(form.img_connect_sch->size(), QSize(639, 243));
    EXPECT_EQ(form.img_connect_sch->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkGreen));
    acts_base step(&picture, "Соберите слеедующую схему");
    step.activate();
    EXPECT_EQ(form.pages->currentIndex(), 4);
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_picture_panel"));
}

TEST_F(Panels, ProgressStartsAtZero)
{
    form.show();
    // Stands for a bar left part way by an earlier run; showing the panel must reset it.
    form.pb_clb->setValue(70);
    acts_base step(&progress, "Происходит калибровка");
    step.activate();
    EXPECT_EQ(form.pb_clb->value(), 0);
    EXPECT_EQ(form.mem_pb->toPlainText(), "Происходит калибровка");
}

TEST_F(Panels, ChartMarkersReadTheTrace)
{
    form.show();
    QVector<double> f, v;
    // 101 points in steps of 39.9 run from 10 to 10 + 39.9 * 100 = 4000, the same limits as the
    // axis set below.
    for (int i = 0; i <= 100; ++i) {
        f.push_back(10 + 39.9 * i);
        v.push_back(-5 + 0.01 * i + 0.3 * std::sin(i / 7.0));
    }
    form.chart->graph(0)->setData(f, v);
    form.chart->xAxis->setRange(10, 4000);
    acts_base step(&chart, "Производится измерение");
    // The step is shown before the markers are placed, because showing the panel switches markers
    // off.
    step.activate();
    chart.set_marker(0, 50);
    chart.set_marker(1, 2000);
    chart.set_marker(2, 9000); // clamped to the axis
    components::CMarker& marker = form.markers->Manager().Marker(1);
    EXPECT_TRUE(marker.GetActivated());
    EXPECT_EQ(marker.GetParams().linkTrace, 1);
    EXPECT_EQ(marker.GetParams().action, components::maFree);
    EXPECT_DOUBLE_EQ(marker.GetFreq(), 2000);
    EXPECT_DOUBLE_EQ(form.markers->Manager().Marker(2).GetFreq(), 4000);
    // Linear interpolation between neighbouring points: for 2000, 1990 / 39.9 is about 49.9, so i
    // is 49, f[49] is 1965.1 and the fraction is 34.9 / 39.9. It needs a point at i + 1, so it
    // must not be used at the right end; the marker at 4000 is compared with the last value
    // instead.
    const auto expected = [&](double x) {
        const int i = static_cast<int>((x - 10) / 39.9);
        return v[i] + (v[i + 1] - v[i]) * (x - f[i]) / (f[i + 1] - f[i]);
    };
    // A missing reading becomes NaN, which is near nothing, so the check fails instead of reading
    // an empty optional.
    EXPECT_NEAR(chart.marker_value(0).value_or(NAN), expected(50), 1e-9);
    EXPECT_NEAR(chart.marker_value(1).value_or(NAN), expected(2000), 1e-9);
    EXPECT_NEAR(chart.marker_value(2).value_or(NAN), v.back(), 1e-9);
    EXPECT_FALSE(chart.marker_value(3)); // never placed: no reading
    // a trace of one point gives a marker on it no reading
    form.chart->graph(0)->setData(QVector<double>{10}, QVector<double>{-5});
    chart.set_marker(4, 10);
    EXPECT_FALSE(chart.marker_value(4));
    // The full trace is put back first, since the scale and the points checked below are taken
    // from it.
    form.chart->graph(0)->setData(f, v);
    chart.autoscale_y();
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    // The axis extends beyond the trace by a tenth of its span at each end, so a span of 1.0 would
    // get 0.1 below and 0.1 above.
    EXPECT_NEAR(form.chart->yAxis->range().lower, *low - 0.1 * (*high - *low), 1e-12);
    EXPECT_NEAR(form.chart->yAxis->range().upper, *high + 0.1 * (*high - *low), 1e-12);
    const std::vector<chart_point> points = chart.series_points(0);
    ASSERT_EQ(points.size(), 101u);
    EXPECT_EQ(points[5].frequency, f[5]);
    EXPECT_EQ(points[5].value, v[5]);
    form.chart->replot();
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_chart_panel"));
    // showing the panel again deactivates the markers
    chart.detach(&step);
    // The step was detached just before, so this activation shows the panel afresh.
    step.activate();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form.markers->Manager().Marker(i).GetActivated()) << i;
}

} // namespace
