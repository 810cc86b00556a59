/*
 * Builds the verification window from code: a stack of template pages above a row of buttons, with
 * object names by which widgets can be found later. The constructor makes the widgets first, then
 * the procedure, and activates its first step; from then on the panels switch pages through
 * show_page(). Worker threads reach the chart and the progress bar through view objects kept
 * beside the widgets, so teardown has to stop the threads before those views go. A close request
 * never destroys the window directly: it either minimises it or hands over to the release
 * callback.
 */
#include "verification/qt/Tfrm_verif_aut.h"

#include "components/qt/ZlvChart.h"
#include "engine/CalculateData.h"
#include "verification/act_dev_worker.h"
#include "windows/QtChartPanel.h"
#include "windows/QtFormControls.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

// Has to stay outside any namespace: the macro declares the resource's init function where it is
// used, and inside a namespace that declaration would name a different function and fail to link.
static void init_scheme_resources()
{
    Q_INIT_RESOURCE(verification_schemes);
}

namespace verification_automation {

namespace {

constexpr int memo_height = 57;

QPlainTextEdit* new_memo(QWidget* page, const char* name, bool fixed_height = true)
{
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    if (fixed_height)
        memo->setFixedHeight(memo_height);
    return memo;
}

// The name serves twice: as the object name that image() searches for and as the picture's file
// name in the resources. Renaming one without the other leaves the label empty or not to be found.
QLabel* new_image(QWidget* page, const char* name)
{
    auto* image = new QLabel(page);
    image->setObjectName(name);
    image->setPixmap(QPixmap(QStringLiteral(":/verification/%1.png").arg(name)));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return image;
}

QLineEdit* new_edit(QWidget* parent, const char* name, const char* text = "")
{
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    edit->setFixedWidth(121);
    return edit;
}

// The sinks' view of the verification chart: both axes follow the first trace, as the chart
// control's automatic axes did, so a marker placed on a measured frequency finds its point.
class verif_chart_view : public windows::QtChartPanel {
public:
    using QtChartPanel::QtChartPanel;
    void Repaint() override
    {
        // Relies on graph 0 existing, which build_chart_page() ensures by adding both graphs
        // before it creates this view.
        QCPGraph* trace = Chart().graph(0);
        bool found = false;
        const QCPRange keys = trace->getKeyRange(found);
        // A trace without points has no key range; the axes then keep the range they had.
        if (found) {
            Chart().xAxis->setRange(keys);
            trace->rescaleValueAxis();
        }
        QtChartPanel::Repaint();
    }
};

QLabel* new_label(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        label->setObjectName(name);
    return label;
}

} // namespace

Tfrm_verif_aut::Tfrm_verif_aut(QWidget* owner, std::uint8_t model, K5THardWare* instrument,
                               CalculateData* a, CalculateData* b, CalculateData* r,
                               platform::IGuiInvoker& invoker)
    : QMdiSubWindow(owner), invoker(invoker)
{
    init_scheme_resources();
    setObjectName("frm_verif_aut");
    setWindowTitle("Поверка прибора");
    // The form has an owner that deletes it, so Qt must not do so on close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    auto* work_area = new QGroupBox(client);
    work_area->setObjectName("grb_wp");
    auto* work_layout = new QVBoxLayout(work_area);
    pc_wrk_pnls = new QStackedWidget(work_area);
    pc_wrk_pnls->setObjectName("pc_wrk_pnls");
    work_layout->addWidget(pc_wrk_pnls);
    layout->addWidget(work_area, 1);
    // widget() is still null while the buttons are built, because the client is set only on the
    // next line; adding the group to the client's layout is what gives it its parent.
    layout->addWidget(build_buttons());
    setWidget(client);
    // The pages must be in the stack before the first step is activated, since show_page() selects
    // them by index.
    build_pages();
    resize(682, 574 + 30);
    acts_base* first = create_verif_seq(model, instrument, a, b, r);
    first->activate();
}

// Defined here, where the view classes held by unique_ptr are complete; the header only declares
// them. The order of the members matters: owned is declared last and so is destroyed first, which
// stops the threads while chart_view and progress_view still exist. The child widgets go later
// still, with the base class.
Tfrm_verif_aut::~Tfrm_verif_aut() = default;

Tfrm_verif_aut::owned_objects::~owned_objects()
{
    // This loop must finish for every step before anything is deleted, because a thread still
    // running may call into the steps. Steps that are not device workers have no thread to release
    // and are passed over.
    for (const auto& step : actions)
        if (auto* worker = dynamic_cast<act_dev_worker*>(step.get()))
            worker->release_thread();
    // The exit object is not cleared here: as a member it is destroyed after this body, so it
    // outlives the panels, steps and detectors.
    panels.clear();
    actions.clear();
    detectors.clear();
}

std::vector<acts_base*> Tfrm_verif_aut::steps() const
{
    std::vector<acts_base*> list;
    for (const auto& step : owned.actions)
        list.push_back(step.get());
    return list;
}

void Tfrm_verif_aut::show_page(int index)
{
    pc_wrk_pnls->setCurrentIndex(index);
    // Kept apart from the stack's own index, which is already 0 once the first page is added,
    // although no step has shown anything yet.
    page_index = index;
}

QLabel* Tfrm_verif_aut::image(const std::string& name)
{
    // Searches the whole widget tree, so it also finds pictures on pages that are not in front.
    // The result is null when no label has that name.
    return findChild<QLabel*>(QString::fromStdString(name));
}

bool Tfrm_verif_aut::ended() const
{
    // Both pointers are null until the builder sets them, so the procedure does not count as ended
    // while it is being built.
    return (aborted_end && aborted_end->is_current()) || (last_step && last_step->is_current());
}

void Tfrm_verif_aut::closeEvent(QCloseEvent* event)
{
    // The event is refused in either case, so Qt leaves the window alone. The release can lead to
    // the form's deletion, so it comes last and nothing after it may touch the form. Without a
    // release callback the window is minimised even after the end.
    event->ignore();
    if (ended() && release_instrument)
        release_instrument();
    else
        showMinimized();
}

QWidget* Tfrm_verif_aut::build_buttons()
{
    auto* group = new QGroupBox("Управление", widget());
    group->setObjectName("grb_cnt_but");
    auto* row = new QHBoxLayout(group);
    const auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), group);
        b->setObjectName(name);
        b->setMinimumWidth(75);
        row->addWidget(b);
        return b;
    };
    but_prev = button("but_prev", "<<Назад");
    but_next = button("but_next", "Далее>>");
    row->addStretch(1);
    but_exit = button("but_exit", "Выход");
    // Stays hidden until a panel enables it through set_exit_button().
    but_exit->hide();
    return group;
}

QWidget* Tfrm_verif_aut::add_page(const char* name)
{
    auto* page = new QWidget(pc_wrk_pnls);
    page->setObjectName(name);
    pc_wrk_pnls->addWidget(page);
    return page;
}

void Tfrm_verif_aut::build_pages()
{
    // The order of these calls fixes the page numbers given to show_page(): picture 0, progress 1,
    // one input 2, text 3, chart 4, report 5, calibration 6, schemes from 7. A page inserted in
    // between shifts all those after it.
    build_picture_page();
    build_progress_page();
    build_one_input_page();
    build_text_page();
    build_chart_page();
    build_report_page();
    build_calibration_page();
    build_scheme_pages();
}

void Tfrm_verif_aut::build_picture_page()
{
    QWidget* page = add_page("tsh_pic");
    auto* layout = new QVBoxLayout(page);
    mem_pic = new_memo(page, "mem_pic");
    img_connect_sch = new_image(page, "img_connect_sch");
    layout->addWidget(mem_pic);
    layout->addWidget(img_connect_sch, 1);
}

void Tfrm_verif_aut::build_progress_page()
{
    QWidget* page = add_page("tsh_pb");
    auto* layout = new QVBoxLayout(page);
    mem_pb = new_memo(page, "mem_pb");
    pb_clb = new QProgressBar(page);
    pb_clb->setObjectName("pb_clb");
    pb_clb->setRange(0, 100);
    // The view refers to the bar without owning it; the page does.
    progress_view = std::make_unique<windows::QtProgressBar>(*pb_clb);
    layout->addWidget(mem_pb);
    layout->addWidget(pb_clb);
    layout->addStretch(1);
}

// The label and the edit keep free places in their row: the input's label moves the edit to
// the right of its caption.
void Tfrm_verif_aut::build_one_input_page()
{
    QWidget* page = add_page("tsh_swr_val");
    auto* layout = new QVBoxLayout(page);
    mem_one_inp = new_memo(page, "mem_one_inp");
    auto* row = new QWidget(page);
    lab_val = new_label(row, "lab_val", "Частота, МГц");
    lab_val->move(16, 12);
    edt_val = new_edit(row, "edt_val");
    edt_val->move(120, 8);
    // The row has no layout to derive a height from and could collapse without a fixed one. The
    // edit sits 8 below the top, so the extra 16 leaves the same 8 beneath it: a hint of 22 gives
    // a row of 38.
    row->setFixedHeight(edt_val->sizeHint().height() + 16);
    layout->addWidget(mem_one_inp);
    layout->addWidget(row);
    layout->addStretch(1);
}

void Tfrm_verif_aut::build_text_page()
{
    QWidget* page = add_page("tsh_txt");
    auto* layout = new QVBoxLayout(page);
    // The memo is the whole page here, so its height is left free to fill the work area.
    mem_txt = new_memo(page, "mem_txt", false);
    layout->addWidget(mem_txt);
}

void Tfrm_verif_aut::build_chart_page()
{
    QWidget* page = add_page("tsh_chart");
    auto* layout = new QVBoxLayout(page);
    mem_chart = new_memo(page, "mem_chart");
    zlv_chart = new components::TZlvChart(page);
    zlv_chart->setObjectName("zlv_chart");
    zlv_chart->setMinimumHeight(300);
    zlv_chart->legend->setVisible(false);
    zlv_chart->xAxis2->setVisible(false);
    zlv_chart->yAxis2->setVisible(false);
    zlv_chart->xAxis->setLabel("Частота, МГц");
    zlv_chart->setBackground(Qt::white);
    // Added first, this becomes graph 0, the trace whose range the axes follow on each repaint.
    // The second graph is scaled by yAxis2, which is hidden, so it does not affect the left scale.
    QCPGraph* left = zlv_chart->addGraph(zlv_chart->xAxis, zlv_chart->yAxis);
    left->setName("ses_left");
    left->setPen(QPen(Qt::red, 1));
    QCPGraph* right = zlv_chart->addGraph(zlv_chart->xAxis, zlv_chart->yAxis2);
    right->setPen(QPen(Qt::darkGreen, 1));
    chart_view = std::make_unique<verif_chart_view>(*zlv_chart, std::vector<QCPGraph*>{left, right});
    layout->addWidget(mem_chart);
    layout->addWidget(zlv_chart, 1);
}

void Tfrm_verif_aut::build_report_page()
{
    QWidget* page = add_page("tsh_rep");
    auto* layout = new QVBoxLayout(page);
    mem_rep = new_memo(page, "mem_rep");
    layout->addWidget(mem_rep);
    // Appends a titled box at the bottom of the page, so the order of the calls is the order on
    // screen. The form layout then moves the edits from the page into the box.
    const auto group = [&](const char* title) {
        auto* box = new QGroupBox(QString::fromUtf8(title), page);
        layout->addWidget(box);
        return new QFormLayout(box);
    };
    QFormLayout* conditions = group("Условия проведения поверки");
    rep_edits[0] = new_edit(page, "edt_verif_temp", "21");
    rep_edits[1] = new_edit(page, "edt_verif_hum", "70");
    rep_edits[2] = new_edit(page, "edt_verif_pres", "775");
    conditions->addRow("Температура", rep_edits[0]);
    conditions->addRow("Относительная влажность", rep_edits[1]);
    conditions->addRow("Атмосферное давление", rep_edits[2]);
    rep_edits[3] = new_edit(page, "edt_verif_num", "123456");
    group("Сведенья о приборе")->addRow("Номер прибора", rep_edits[3]);
    rep_edits[4] = new_edit(page, "edt_rep_file_name", "report.html");
    rep_edits[4]->setFixedWidth(240);
    group("Параметры отчета")->addRow("Имя файла", rep_edits[4]);
    layout->addStretch(1);
}

void Tfrm_verif_aut::build_calibration_page()
{
    QWidget* page = add_page("tsh_clb_params");
    auto* layout = new QVBoxLayout(page);
    mem_clb_params = new_memo(page, "mem_clb_params");
    layout->addWidget(mem_clb_params);
    auto* form = new QFormLayout();
    layout->addLayout(form);
    layout->addStretch(1);
    struct input {
        const char* label;
        const char* caption;
        const char* edit;
    };
    // in the panel's order: upper, lower frequency, points, power level, averaging
    const input inputs[] = {{"Label1", "Максимальная частота, МГц", "edt_clb_max_freq"},
                            {"Label2", "Минимальная частота, МГц", "edt_clb_min_freq"},
                            {"Label4", "Количество точек", "edt_clb_pn"},
                            {"Label6", "Уровень мощности, дБм", "edt_clb_pow_lev"},
                            {"Label3", "Усреднение", "edt_clb_aver"}};
    // The table and both arrays run in parallel and must keep the same length and order. The label
    // names do not follow the row order (row 2 is Label4), so a row is identified by its position.
    for (std::size_t i = 0; i < clb_edits.size(); ++i) {
        clb_labels[i] = new_label(page, inputs[i].label, inputs[i].caption);
        clb_edits[i] = new_edit(page, inputs[i].edit);
        form->addRow(clb_labels[i], clb_edits[i]);
    }
    cmb_clb_chan = new QComboBox(page);
    cmb_clb_chan->setObjectName("cmb_clb_chan");
    // The order is tied to the channel codes: set_channel(2) selects index 1, which has to be B.
    cmb_clb_chan->addItems({"A", "B", "R"});
    cmb_clb_chan->setCurrentIndex(0);
    cmb_clb_chan->setFixedWidth(121);
    form->addRow(new_label(page, "Label5", "Канал"), cmb_clb_chan);
}

// Pages 7 to 11 hold the pictures the picture steps show on the picture page.
void Tfrm_verif_aut::build_scheme_pages()
{
    const std::pair<const char*, const char*> schemes[] = {{"tsh_pow_meas_1_pic", "img_pow_meas_1"},
                                                           {"tsh_swr_clb_sch", "img_swr_clb"},
                                                           {"tsh_swr_meas", "img_swr_meas"},
                                                           {"tsh_gfc_clb", "img_gfc_clb"},
                                                           {"tsh_gfc_meas", "img_gfc_meas"}};
    // No member keeps these labels; image() finds them by object name, so the names listed above
    // must match those the picture steps ask for.
    for (const auto& [page_name, image_name] : schemes)
        new_image(add_page(page_name), image_name);
}

} // namespace verification_automation
