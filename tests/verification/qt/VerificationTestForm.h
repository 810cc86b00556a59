/*
 * Builds a fixed-size window whose constructor creates the stacked pages first and the button row
 * below them, keeping pointers to widgets that a test reads or drives. A panel reaches the form
 * through the panel_host overrides, which turn the stack, hand over the buttons and look pictures
 * up by object name. Page numbers are simply the order of the add_page calls, so that order is
 * part of the contract. The widgets belong to their Qt parents, while the chart's markers are held
 * by the form itself.
 */
#pragma once
// A small form laid out like the verification form's template pages, with its Next, Back and
// Exit buttons, for the panels' widget tests; its chart has the chart control's markers.
#include "components/qt/ChartMarkers.h"
#include "verification/qt/qt_panel.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <array>
#include <memory>
#include <string>

namespace verif_test {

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
        // Rows are 28 pixels apart, with the label 4 pixels below the top of its edit: for i = 2
        // the label is at y 128 and the edit at 124. The channel row below continues the same
        // steps as row 5, at 212 and 208.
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
        // addGraph makes graph 0, which the next line names, so it has to come first.
        chart->addGraph()->setPen(QPen(Qt::red));
        chart->graph(0)->setName("ses_left");
        chart->xAxis->setLabel("Частота, МГц");
        chart->yAxis->setLabel("Мощность, дБм");
        // the chart control's markers, enabled, updated after each redraw
        markers = std::make_unique<components::ChartMarkers>(chart, 0, 20000);
        // The chart is the connection's context, so the connection ends with it. The lambda reads
        // markers through this at each redraw, which is why the pointer is set before connecting.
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
        // Added last, as index 6, so it shifts none of the page numbers the panels use. Its
        // picture is kept in no member and is reached through image().
        auto* templates = add_page("tsh_swr_clb_sch");
        picture(templates, "img_swr_clb", Qt::darkBlue, {320, 200});
        auto* buttons = new QHBoxLayout();
        layout->addLayout(buttons);
        but_prev = button("but_prev", "<<Назад", buttons);
        but_next = button("but_next", "Далее>>", buttons);
        buttons->addStretch(1);
        but_exit = button("but_exit", "Выход", buttons);
        // An explicit hide survives showing the form, so Exit stays out of sight until something
        // shows it.
        but_exit->hide();
    }

    void show_page(int index) override { pages->setCurrentIndex(index); }
    QPushButton* next_button() override { return but_next; }
    QPushButton* back_button() override { return but_prev; }
    QPushButton* exit_button() override { return but_exit; }
    // The search goes down through the pages whether they are shown or not, and gives null when no
    // label has that name.
    QLabel* image(const std::string& name) override
    {
        return findChild<QLabel*>(QString::fromStdString(name));
    }

    QStackedWidget* pages;
    QPlainTextEdit *mem_txt, *mem_one_inp, *mem_clb, *mem_chart;
    QLabel* lab_val;
    QLineEdit* edt_val;
    // Both arrays share one index: 0 maximum frequency, 1 minimum frequency, 2 number of points, 3
    // power level, 4 averaging.
    std::array<QLineEdit*, 5> clb_edits{};
    std::array<QLabel*, 5> clb_labels{};
    QComboBox* channels;
    QCustomPlot* chart;
    // Members are destroyed before the QWidget base deletes its children, so the markers go before
    // the chart they were made for.
    std::unique_ptr<components::ChartMarkers> markers;
    QPlainTextEdit *mem_pic, *mem_pb;
    QLabel* img_connect_sch;
    QProgressBar* pb_clb;
    QPushButton *but_prev, *but_next, *but_exit;

private:
    // The new page's index is the number of pages added before it; a page inserted in the middle
    // would renumber those after it.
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
    // No layout manages the page's contents, so the label has to take its size from its text here.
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
        // A new pixmap has undefined content until it is filled.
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
    // Not static like the other helpers, because the button's parent is the form itself and not a
    // page.
    QPushButton* button(const char* name, const char* text, QHBoxLayout* layout)
    {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setFixedSize(75, 25);
        layout->addWidget(button);
        return button;
    }
};

} // namespace verif_test
