// The verification panels on the real widgets of a small form laid out like the verification
// form's pages: the buttons follow the shown panel, the label keeps its gap before the edit,
// the calibration inputs are checked in order, and the chart panel places and reads markers.
#include "components/core/CommonLibrary.h"
#include "components/qt/ChartMarkers.h"
#include "components/qt/QtMarkerFace.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "verification/qt/qt_chart_panel.h"
#include "verification/qt/qt_panel.h"

#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>

K5T_QT_LEAK_SUPPRESSIONS

namespace {

using namespace verification_automation;

// Pages: 0 text, 1 one input, 2 calibration, 3 chart, 4 picture, 5 progress; the pictures of
// the other template pages lie on a hidden page.
class test_form : public QWidget, public panel_host {
public:
    test_form()
    {
        setObjectName("frm_verif_aut");
        setWindowTitle("Поверка прибора");
        resize(682, 574);
        auto* layout = new QVBoxLayout(this);
        pages = new QStackedWidget(this);
        pages->setObjectName("grb_wp");
        layout->addWidget(pages, 1);
        mem_txt = memo(add_page("tsh_txt"), 509, 321);
        auto* one = add_page("tsh_swr_val");
        mem_one_inp = memo(one, 509, 57);
        lab_val = label(one, "lab_val", "Частота, МГц", 16, 72);
        edt_val = edit(one, "edt_val", 64, 64, 121);
        auto* clb = add_page("tsh_clb_params");
        mem_clb = memo(clb, 509, 57);
        const char* captions[] = {"Максимальная частота, МГц", "Минимальная частота, МГц",
                                  "Количество точек", "Уровень мощности, дБм", "Усреднение"};
        const char* edit_names[] = {"edt_clb_max_freq", "edt_clb_min_freq", "edt_clb_pn",
                                    "edt_clb_pow_lev", "edt_clb_aver"};
        const char* label_names[] = {"Label1", "Label2", "Label4", "Label6", "Label3"};
        for (int i = 0; i < 5; ++i) {
            clb_labels[i] = label(clb, label_names[i], captions[i], 8, 72 + 28 * i);
            clb_edits[i] = edit(clb, edit_names[i], 200, 68 + 28 * i, 121);
        }
        label(clb, "Label5", "Канал", 8, 72 + 28 * 5);
        channels = new QComboBox(clb);
        channels->setObjectName("cmb_clb_chan");
        channels->addItems({"A", "B", "R"});
        channels->move(200, 68 + 28 * 5);
        auto* chart_page = add_page("tsh_chart");
        mem_chart = memo(chart_page, 633, 57);
        chart = new QCustomPlot(chart_page);
        chart->setObjectName("zlv_chart");
        chart->setGeometry(8, 64, 651, 371);
        chart->addGraph()->setPen(QPen(Qt::red));
        chart->graph(0)->setName("ses_left");
        chart->xAxis->setLabel("Частота, МГц");
        chart->yAxis->setLabel("Мощность, дБм");
        chart->axisRect()->setMinimumMargins(QMargins(15, 26, 15, 15)); // room for the knobs
        // the chart control's markers, enabled, updated after each redraw
        markers = std::make_unique<components::ChartMarkers>(chart, 0, 20000);
        QObject::connect(chart, &QCustomPlot::afterReplot, chart,
                         [this] { markers->Manager().Update(); });
        auto* picture_page = add_page("tsh_pic");
        mem_pic = memo(picture_page, 677, 57);
        img_connect_sch = picture(picture_page, "img_connect_sch", Qt::darkGreen, {639, 243});
        img_connect_sch->move(0, 72);
        auto* progress_page = add_page("tsh_pb");
        mem_pb = memo(progress_page, 509, 57);
        pb_clb = new QProgressBar(progress_page);
        pb_clb->setObjectName("pb_clb");
        pb_clb->setGeometry(0, 65, 509, 18);
        auto* templates = add_page("tsh_swr_clb_sch");
        picture(templates, "img_swr_clb", Qt::darkBlue, {320, 200});
        auto* buttons = new QHBoxLayout();
        layout->addLayout(buttons);
        but_prev = button("but_prev", "<<Назад", buttons);
        but_next = button("but_next", "Далее>>", buttons);
        buttons->addStretch(1);
        but_exit = button("but_exit", "Выход", buttons);
        but_exit->hide();
    }

    // The marker faces watch their widgets' events as long as they exist, also while the
    // widgets are being destroyed (reading them then is undefined): the watch ends first.
    ~test_form() override
    {
        for (QWidget* widget : chart->findChildren<QWidget*>())
            for (int i = 0; i < components::CMarkersManager::count; ++i)
                widget->removeEventFilter(&markers->Face(i));
        markers.reset();
    }

    void show_page(int index) override { pages->setCurrentIndex(index); }
    QPushButton* next_button() override { return but_next; }
    QPushButton* back_button() override { return but_prev; }
    QPushButton* exit_button() override { return but_exit; }
    QLabel* image(const std::string& name) override
    {
        return findChild<QLabel*>(QString::fromStdString(name));
    }

    QStackedWidget* pages;
    QPlainTextEdit *mem_txt, *mem_one_inp, *mem_clb, *mem_chart;
    QLabel* lab_val;
    QLineEdit* edt_val;
    std::array<QLineEdit*, 5> clb_edits{};
    std::array<QLabel*, 5> clb_labels{};
    QComboBox* channels;
    QCustomPlot* chart;
    std::unique_ptr<components::ChartMarkers> markers;
    QPlainTextEdit *mem_pic, *mem_pb;
    QLabel* img_connect_sch;
    QProgressBar* pb_clb;
    QPushButton *but_prev, *but_next, *but_exit;

private:
    QWidget* add_page(const char* name)
    {
        auto* page = new QWidget(pages);
        page->setObjectName(name);
        pages->addWidget(page);
        return page;
    }
    static QPlainTextEdit* memo(QWidget* page, int width, int height)
    {
        auto* memo = new QPlainTextEdit(page);
        memo->setReadOnly(true);
        memo->setGeometry(0, 0, width, height);
        return memo;
    }
    static QLabel* label(QWidget* page, const char* name, const char* text, int x, int y)
    {
        auto* label = new QLabel(text, page);
        label->setObjectName(name);
        label->move(x, y);
        label->adjustSize();
        return label;
    }
    static QLabel* picture(QWidget* page, const char* name, Qt::GlobalColor colour, QSize size)
    {
        QPixmap pixmap(size);
        pixmap.fill(colour);
        auto* image = new QLabel(page);
        image->setObjectName(name);
        image->setPixmap(pixmap);
        image->resize(size);
        return image;
    }
    static QLineEdit* edit(QWidget* page, const char* name, int x, int y, int width)
    {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setGeometry(x, y, width, edit->sizeHint().height());
        return edit;
    }
    QPushButton* button(const char* name, const char* text, QHBoxLayout* layout)
    {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setFixedSize(75, 25);
        layout->addWidget(button);
        return button;
    }
};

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
    acts_base third(&text, "Поверка завершена");
    first.set_next(&second);
    second.set_next(&third);
    form.show();
    first.activate();
    EXPECT_EQ(form.pages->currentIndex(), 0);
    EXPECT_FALSE(form.but_prev->isEnabled());
    EXPECT_TRUE(form.but_exit->isVisible());
    Click("but_next");
    EXPECT_TRUE(second.is_current());
    EXPECT_EQ(form.pages->currentIndex(), 1);
    EXPECT_EQ(form.mem_one_inp->toPlainText(), "Введите частоту, которую следует установить.");
    EXPECT_TRUE(form.edt_val->hasFocus() || !QApplication::focusWidget());
    // one click, one step: the text panel's binding has gone
    Click("but_next");
    EXPECT_TRUE(third.is_current());
    EXPECT_FALSE(form.but_next->isEnabled());
    Click("but_prev");
    EXPECT_TRUE(second.is_current());
    Click("but_prev");
    EXPECT_TRUE(first.is_current());

    acts_base error_step(&text);
    text.detach(&first);
    error_step.activate();
    EXPECT_FALSE(form.but_exit->isVisible());
}

TEST_F(Panels, LabelLeavesItsGapBeforeTheEdit)
{
    form.show();
    input.set_label("Введите мощность, которую показывает измеритель, дБм");
    const QFontMetrics metrics = form.lab_val->fontMetrics();
    EXPECT_EQ(form.edt_val->x(),
              form.lab_val->x() + metrics.horizontalAdvance(form.lab_val->text()) + 10);
    input.set_label("Частота, МГц");
    EXPECT_EQ(form.edt_val->x(),
              form.lab_val->x() + metrics.horizontalAdvance("Частота, МГц") + 10);
    input.set_value(4000);
    const char separator = system_decimal_separator();
    EXPECT_EQ(form.edt_val->text().toStdString(), std::string("4000") + separator + "000");
    form.edt_val->clear();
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
    form.clb_edits[3]->clear();
    QTest::keyClicks(form.clb_edits[2], "x");
    EXPECT_FALSE(calibration.check_inputs());
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Данные поля ввода \"Количество точек\" не корректны."}));
    form.channels->setCurrentIndex(2);
    EXPECT_EQ(calibration.get_channel(), 3);
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_calibration_panel"));
}

TEST_F(Panels, PictureIsCopiedFromTheNamedImage)
{
    form.show();
    picture.set_picture("img_swr_clb");
    EXPECT_EQ(form.img_connect_sch->size(), QSize(320, 200));
    EXPECT_EQ(form.img_connect_sch->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkBlue));
    picture.set_picture("img_connect_sch"); // its own picture: nothing changes
    EXPECT_EQ(form.img_connect_sch->size(), QSize(320, 200));
    acts_base step(&picture, "Соберите слеедующую схему");
    step.activate();
    EXPECT_EQ(form.pages->currentIndex(), 4);
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_picture_panel"));
}

TEST_F(Panels, ProgressStartsAtZero)
{
    form.show();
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
    for (int i = 0; i <= 100; ++i) {
        f.push_back(10 + 39.9 * i);
        v.push_back(-5 + 0.01 * i + 0.3 * std::sin(i / 7.0));
    }
    form.chart->graph(0)->setData(f, v);
    form.chart->xAxis->setRange(10, 4000);
    acts_base step(&chart, "Производится измерение");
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
    const auto expected = [&](double x) {
        const int i = static_cast<int>((x - 10) / 39.9);
        return v[i] + (v[i + 1] - v[i]) * (x - f[i]) / (f[i + 1] - f[i]);
    };
    EXPECT_NEAR(chart.marker_value(0), expected(50), 1e-9);
    EXPECT_NEAR(chart.marker_value(1), expected(2000), 1e-9);
    EXPECT_NEAR(chart.marker_value(2), v.back(), 1e-9);
    EXPECT_EQ(chart.marker_value(3), components::MarkerNoValue);
    chart.autoscale_y();
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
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
    step.activate();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form.markers->Manager().Marker(i).GetActivated()) << i;
}

} // namespace
