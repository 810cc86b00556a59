/*
 * Builds the main window of one chart with its plot, toolbars, menus and five-page parameter
 * panel, and connects their signals to the window logic. The constructor creates widgets under
 * fixed object names. Bind then finds those names and routes edits, checks, buttons, menu commands
 * and plot hooks to ChartWindow, so it must run after construction and with a logic object that
 * outlives the signals. The same class answers the logic's requests for progress bars, wait
 * dialogs, markers and captions. A close is never carried out directly: it is refused, and a
 * queued handler does the release.
 */
#include "windows/TfrmChartForm.h"

#include "components/qt/QtHelpers.h"
#include "components/qt/ZlvChart.h"
#include "components/qt/ZlvSpinEdit.h"
#include "documents/qt/HotProfilesMenu.h"
#include "windows/ChartFormLayout.h"
#include "windows/ChartWindow.h"
#include "windows/DisplayChannels.h"
#include "windows/QtElidedCheckBox.h"
#include "windows/Tfrm_synchro_wait.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace windows {

namespace {

using components::Q;


// Linear search by text in the SpinEdits table. The returned reference points into that table, and
// an unknown name throws, so a misspelt name in a page builder stops the window's construction
// instead of giving an edit without limits.
const SpinEditSpec& SpinSpec(const char* name)
{
    for (const SpinEditSpec& spec : SpinEdits())
        if (std::string(spec.name) == name)
            return spec;
    throw std::out_of_range(std::string("no spin edit ") + name);
}

using components::TZlvSpinEdit;

// Makes the edit under the name in its specification, which is also the name Bind looks up later.
// The caller places it in a layout; the parent owns it.
TZlvSpinEdit* NewSpin(QWidget* parent, const SpinEditSpec& spec)
{
    auto* spin = new TZlvSpinEdit(parent);
    spin->setObjectName(spec.name);
    spin->SetFormat(platform::TFloatFormat::ffFixed);
    spin->SetPrecision(15);
    spin->SetDigits(spec.decimals);
    spin->SetMinValue(spec.min);
    spin->SetMaxValue(spec.max);
    spin->SetIncrement(spec.step);
    spin->SetCommitOnExit(true);
    // The starting value goes in last, when the format, digits, limits and step of this field are
    // already in place.
    spin->SetValue(spec.value);
    return spin;
}

// Adds the controls of one group box row by row: a label and a control, or a control alone.
class Group {
public:
    // The page must already have a layout, because the box is added to it here. Qt's parent chain
    // owns the box, its grid and every control inside, so a Group is only a local helper: when it
    // goes out of scope the widgets stay.
    Group(QWidget* page, const char* name, const char* title) : box(new QGroupBox(Q(title), page))
    {
        box->setObjectName(name);
        grid = new QGridLayout(box);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(2);
        page->layout()->addWidget(box);
    }
    // The limits and the starting value come from the SpinEdits table under the same name, so a
    // new field needs an entry there first or the call throws.
    TZlvSpinEdit* Spin(const char* name, const char* label)
    {
        auto* spin = NewSpin(box, SpinSpec(name));
        Row(label, spin);
        return spin;
    }
    // Creates the widget and gives it a row of its own, across two columns by default. T needs a
    // constructor taking a text and a parent, as Qt's buttons, check boxes and labels have.
    template <class T>
    T* Add(const char* name, const char* caption, int span = 2)
    {
        auto* widget = new T(Q(caption), box);
        widget->setObjectName(name);
        grid->addWidget(widget, row++, 0, 1, span);
        return widget;
    }
    QComboBox* Combo(const char* name, const char* label, std::initializer_list<const char*> items = {})
    {
        QComboBox* combo = NewCombo(name, items);
        Row(label, combo);
        return combo;
    }
    // Creates the list without placing it in the grid, so that the caller can put it through Row
    // or Sides. Without items the list starts empty.
    QComboBox* NewCombo(const char* name, std::initializer_list<const char*> items = {})
    {
        auto* combo = new QComboBox(box);
        combo->setObjectName(name);
        for (const char* item : items)
            combo->addItem(Q(item));
        return combo;
    }
    QProgressBar* Progress(const char* name)
    {
        auto* bar = new QProgressBar(box);
        bar->setObjectName(name);
        bar->setValue(0);
        grid->addWidget(bar, row++, 0, 1, 2);
        return bar;
    }
    QLabel* Label(const char* name, const char* text = "") { return Add<QLabel>(name, text); }
    // A label takes its control's name with the prefix "lb_".
    void Row(const char* label, QWidget* widget)
    {
        // A null or empty label gives the widget both columns. Otherwise the row number advances
        // only with the second addWidget, which keeps the label and its control on the same row.
        if (label && *label) {
            auto* caption = new QLabel(Q(label), box);
            // For the control edtMaxL the label becomes lb_edtMaxL. BuildGraphPage relies on this
            // rule to find and hide the labels of its reference fields.
            caption->setObjectName("lb_" + widget->objectName());
            grid->addWidget(caption, row, 0);
            grid->addWidget(widget, row++, 1);
        } else {
            grid->addWidget(widget, row++, 0, 1, 2);
        }
    }
    // Two widgets side by side in one row.
    void Pair(QWidget* a, QWidget* b)
    {
        // The first widget must not advance the row; the second call does it for both.
        grid->addWidget(a, row, 0);
        grid->addWidget(b, row++, 1);
    }
    // A label and the left and right side's controls in one row (no label: none).
    void Sides(const char* label, QWidget* left, QWidget* right)
    {
        // The label is dereferenced directly, so a row without one passes an empty string and not
        // null. Column 0 then stays empty and the two controls still line up in columns 1 and 2
        // with the rows around them.
        if (*label) {
            auto* caption = new QLabel(Q(label), box);
            caption->setObjectName("lb_" + left->objectName());
            grid->addWidget(caption, row, 0);
        }
        grid->addWidget(left, row, 1);
        grid->addWidget(right, row++, 2);
    }
    // Creates a widget as a child of the box but leaves it out of the grid. Each one has to be
    // handed to Pair or Sides afterwards, or the layout will not position it.
    template <class T>
    T* Make(const char* name, const char* caption)
    {
        auto* widget = new T(Q(caption), box);
        widget->setObjectName(name);
        return widget;
    }

    // Open to the page builders, which hide a whole group through it or look up a child they did
    // not keep a pointer to.
    QGroupBox* box;

private:
    QGridLayout* grid;
    // The next free grid row. Each method that places something raises it by one, so controls
    // appear in the order of the calls.
    int row = 0;
};

// Creates an empty tab with the vertical layout that Group and FinishPage expect. The object name
// matters beyond styling: Bind recognises the calibration page by it when the tab changes.
QWidget* NewPage(QTabWidget* pages, const PageSpec& spec)
{
    auto* page = new QWidget(pages);
    page->setObjectName(spec.name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    pages->addTab(page, Q(spec.caption));
    return page;
}

// The stretch takes up the spare height below the groups, so it must come after the last of them.
// The cast holds only for pages made by NewPage, which gives them a QVBoxLayout.
void FinishPage(QWidget* page) { static_cast<QVBoxLayout*>(page->layout())->addStretch(1); }

void BuildDevicePage(QWidget* page)
{
    Group freq(page, "gbFreqParams", "Параметры синтезатора");
    freq.Spin("edtMinFreq", "Начальная, МГц");
    freq.Spin("edtMaxFreq", "Конечная, МГц");
    freq.Spin("edt_cnt_freq", "Центральная, МГц");
    freq.Spin("edt_delta_freq", "Полоса, МГц");
    freq.Spin("edtPointsNumber", "Число точек");
    freq.Spin("edtPowerLev", "Мощность, дБм");
    // Made separately and not through Add, since both are disabled first and then share one row.
    auto* list = freq.Make<QCheckBox>("chb_use_frequency_list", "Список частот");
    auto* listButton = freq.Make<QPushButton>("bt_frequency_list", "Список...");
    list->setEnabled(false);
    listButton->setEnabled(false);
    freq.Pair(list, listButton);

    Group measure(page, "gb_measure", "Параметры измерителя");
    measure.Spin("edtAverage", "Усреднение (2^n)");
    measure.Add<QCheckBox>("chb_use_adaptive_average", "Адаптивно");
    measure.Add<QCheckBox>("chb_use_synth_frequency", "синтезатора")->setChecked(true);
    // Starts disabled to match the box above, which starts checked: the correction frequency is
    // then the synthesiser's and not this field. Later changes of that box go to
    // OnSynthFrequencyClicked.
    measure.Spin("edt_fixed_frequency", "Частота коррекции, МГц")->setEnabled(false);

    Group delay(page, "gb_delay", "Задержка");
    delay.Spin("edtDelay", "Задержка");
    delay.Add<QCheckBox>("chb_use_filter", "Фильтр");

    Group frames(page, "gb_interframe_processing", "Фильтрация");
    frames.Spin("edtLeftFrameAverage", "Левый: усреднение (2^n)");
    frames.Pair(frames.Make<QCheckBox>("chb_left_frame_aver_max", "Макс"),
                frames.Make<QCheckBox>("chb_left_frame_aver_min", "Мин"));
    // Resets the left side; Button2 below resets the right. BindChecks connects them to
    // ResetHolding with side 0 and side 1, and the names alone don't show which is which.
    frames.Add<QPushButton>("Button4", "Сброс");
    frames.Spin("edtRightFrameAverage", "Правый: усреднение (2^n)");
    frames.Pair(frames.Make<QCheckBox>("chb_right_frame_aver_max", "Макс"),
                frames.Make<QCheckBox>("chb_right_frame_aver_min", "Мин"));
    frames.Add<QPushButton>("Button2", "Сброс");
    frames.Spin("edtSmoothingLeft", "Сглаживание, %");

    Group power(page, "gb_dyn_meas_params", "Параметры синтезатора");
    power.Spin("edt_min_power", "Начальная мощность, дБм");
    power.Spin("edt_max_power", "Конечная мощность, дБм");
    power.Spin("edt_power_step", "Шаг, дБ");
    power.Spin("edt_power_freq", "Частота, МГц");
    // Hiding the box hides its four edits with it, but they still exist and can be found by name.
    power.box->hide();

    auto* names = new QPushButton(Q("Сохранить имена контролов"), page);
    names->setObjectName("Button1");
    names->hide();
    page->layout()->addWidget(names);
    FinishPage(page);
}

void BuildGraphPage(QWidget* page)
{
    // One pass per side builds the same group under different names. In the first pass side is
    // 'L', so the fields are edtMaxL, edtMinL and edtRefLevelL; in the second they end in R.
    for (const char side : {'L', 'R'}) {
        const bool left = side == 'L';
        Group channel(page, left ? "gb_left_ind_channel" : "gb_right_ind_channel",
                      left ? "Левый канал" : "Правый канал");
        auto* shown = channel.Make<QCheckBox>(left ? "chbEnabledL" : "chbEnabledR", "Отображать");
        shown->setChecked(true);
        auto* grid = channel.Make<QCheckBox>(left ? "chb_left_grid_enabled" : "chb_right_grid_enabled", "Сетка");
        grid->setChecked(left); // the right axis starts without a grid
        channel.Pair(shown, grid);
        channel.Add<QPushButton>(left ? "btn_left_grid_autoscale" : "btn_right_grid_autoscale", "Автомасштаб");
        channel.Spin(left ? "edtMaxL" : "edtMaxR", "Верхняя граница");
        channel.Spin(left ? "edtMinL" : "edtMinR", "Нижняя граница");
        static const char* const reference[2][3] = {{"edtRefLevelL", "edtRefScaleL", "edtRefPosL"},
                                                    {"edtRefLevelR", "edtRefScaleR", "edtRefPosR"}};
        const char* captions[3] = {"Опорный ур.", "Ед./дел.", "Смещение"};
        // The reference fields are created but start hidden, together with their labels. For the
        // left side and i = 0 the edit is edtRefLevelL and its label, named by Row, is
        // lb_edtRefLevelL; hiding only the edit would leave the caption standing alone.
        for (int i = 0; i < 3; ++i) {
            channel.Spin(reference[left ? 0 : 1][i], captions[i])->hide();
            channel.box->findChild<QLabel*>(QString("lb_") + reference[left ? 0 : 1][i])->hide();
        }
    }
    Group s2p(page, "gb_s2p", "S2P");
    s2p.Pair(s2p.Make<QPushButton>("but_save_2p_data", "Сохранить"), s2p.Make<QPushButton>("but_load_s2p_data", "Загрузить"));
    Group top(page, "gb_top_axis", "Верхняя ось");
    top.Add<QCheckBox>("chb_use_top_axis", "Использовать");
    // The two radio buttons exclude each other because they share the group box as parent. The
    // choice below of the axis mode sits in a box of its own, so the two choices don't disturb
    // each other.
    auto* offset = top.Make<QRadioButton>("rbt_top_axis_offset", "Смещение");
    offset->setChecked(true);
    top.Pair(offset, top.Make<QRadioButton>("rbt_top_axis_limits", "Указать пределы"));
    top.Spin("edt_top_axis_offset", "Смещение, МГц");
    top.Spin("edt_top_axis_min", "Нижний предел, МГц");
    top.Spin("edt_top_axis_max", "Верхний предел, МГц");
    top.Add<QCheckBox>("chb_top_axis_grid_enabled", "Сетка");
    Group axes(page, "gb_axis_mode", "Режим осей ординат");
    axes.Add<QRadioButton>("RadioButtonScaleAdaptive", "Адаптивная сетка")->setChecked(true);
    axes.Add<QRadioButton>("RadioButtonScaleFixed", "Фиксированная сетка");
    FinishPage(page);
}

void BuildCalibratePage(QWidget* page)
{
    Group calib(page, "gbCalibParams", "Калибровка");
    calib.Pair(calib.Make<QRadioButton>("rbCalibChanLeft", "Левый"), calib.Make<QRadioButton>("rbCalibChanRight", "Правый"));
    // Pair returns nothing and the buttons were made inside its arguments, so the one to check is
    // looked up by name.
    calib.box->findChild<QRadioButton*>("rbCalibChanLeft")->setChecked(true);
    calib.Pair(calib.Make<QPushButton>("btSatrtCalib", "Старт"), calib.Make<QPushButton>("btStopCalib", "Стоп"));
    calib.Progress("pbCalibration");
    calib.Pair(calib.Make<QCheckBox>("chb_use_calib_interp", "Интерполяция"),
               calib.Make<QCheckBox>("chb_sbtr_clb", "Вычесть калиб."));

    Group state(page, "gbCurrentCalubState", "Текущее состояние");
    // Each side's check box beside its first state line, so that the page fits a laptop's screen.
    state.Pair(state.Make<QtElidedCheckBox>("chbAccountLeftChanCalib", "Левый"),
               state.Make<QLabel>("lbLeftFileNameAndPowerLevel", "Некалиброванный"));
    state.Label("lbLeftMode");
    state.Label("lb_left_chan_range");
    state.Pair(state.Make<QtElidedCheckBox>("chbAccountRightChanCalib", "Правый"),
               state.Make<QLabel>("lbRightFileNameAndPowerLevel", "Некалиброванный"));
    state.Label("lbRightMode");
    state.Label("lb_right_chan_range");
    state.Pair(state.Make<QPushButton>("btSaveCalib", "Сохранить"), state.Make<QPushButton>("btLoadCalib", "Загрузить"));

    Group mode(page, "gb_mode", "Режимы работы");
    // The two sides in columns, so that the page fits a laptop's screen.
    mode.Sides("", mode.Make<QLabel>("lb_mode_left", "Левый"), mode.Make<QLabel>("lb_mode_right", "Правый"));
    mode.Sides("Вход", mode.NewCombo("cmbLeftChannel"), mode.NewCombo("cmbRightChannel"));
    mode.Sides("Режим", mode.NewCombo("cmbLeftMode"), mode.NewCombo("cmbRightMode"));
    // Index 0 is decibels and index 1 is the plain ratio on both sides, so the order of the items
    // is part of their meaning to code that works with the index.
    mode.Sides("Ед.", mode.NewCombo("cmbLeftUnits", {"дБ", "раз"}), mode.NewCombo("cmbRightUnits", {"дБ", "раз"}));

    Group band(page, "gb_calib_freq_band", "Частотный диапазон");
    band.Spin("edt_min_calib_freq", "Начальная, МГц");
    band.Spin("edt_max_calib_freq", "Конечная, МГц");
    band.Spin("edt_calib_points_num", "Число точек");

    Group dynamic(page, "gb_dm_clb_swp_prms", "Параметры");
    dynamic.Spin("mse_dm_clb_stt_pwr", "Начальная мощность, дБм");
    dynamic.Spin("mse_dm_clb_stp_pwr", "Конечная мощность, дБм");
    dynamic.Spin("mse_dm_clb_pwr_stp", "Шаг, дБ");
    // As on the device page, the hidden group keeps its edits alive and reachable by name.
    dynamic.box->hide();

    Group attenuator(page, "grb_att_clb", "Внешний аттенюатор");
    attenuator.Pair(attenuator.Make<QCheckBox>("chb_acc_lft_att_clb", "Левый"),
                    attenuator.Make<QCheckBox>("chb_acc_rht_att_clb", "Правый"));
    attenuator.box->findChild<QCheckBox*>("chb_acc_lft_att_clb")->setEnabled(false);
    attenuator.box->findChild<QCheckBox*>("chb_acc_rht_att_clb")->setEnabled(false);
    attenuator.Add<QPushButton>("but_load_att_clb", "Загрузить");
    FinishPage(page);
}

void BuildSyncPage(QWidget* page)
{
    Group in(page, "gb_sync_in", "Вход синхронизации");
    const char* inCaptions[] = {"Не используется", "Старт развертки", "Следующая точка", "Начало измерения"};
    // The captions run parallel to SyncInButtons: caption i belongs to button i, so both lists
    // must change together. The count of 4 is repeated in Bind, which connects the same buttons.
    for (int i = 0; i < 4; ++i)
        in.Add<QRadioButton>(SyncInButtons[i], inCaptions[i]);
    // Entry 0 is the "not used" choice, which makes synchronisation input off the starting state.
    // It is set before Bind connects the buttons, so the logic gets no notice of it.
    in.box->findChild<QRadioButton*>(SyncInButtons[0])->setChecked(true);
    in.Add<QCheckBox>("chb_sync_in_inversion", "Инвертирование");
    in.Add<QCheckBox>("chb_sync_in_internal_synchrogenerator", "От внутр. синхрогенератора");
    in.Add<QCheckBox>("chb_sync_in_drop_previous_synchroimpulse", "Сбрасывать предыдущий импульс");

    Group out(page, "gb_sync_out", "Выход синхронизации");
    const char* outCaptions[] = {"Не используется",  "Старт развертки",    "Следующая точка",
                                 "Захват ФАПЧ",      "Транслируется вход", "Подключен к внутр. синхрогенератору"};
    // Same pairing as for the input, with 6 entries. Bind repeats this count as well, and a button
    // beyond it would appear on the page without being connected.
    for (int i = 0; i < 6; ++i)
        out.Add<QRadioButton>(SyncOutButtons[i], outCaptions[i]);
    out.box->findChild<QRadioButton*>(SyncOutButtons[0])->setChecked(true);
    out.Add<QCheckBox>("chb_sync_out_inversion", "Инвертирование");
    out.Spin("edt_sync_out_duration", "Длительность");
    out.Add<QCheckBox>("chb_use_ramp_gen", "Включить ГПН");

    Group reference(page, "gb_ext_ref_gen", "Внешний опорный генератор");
    reference.Add<QCheckBox>("chb_use_ext_ref_gen", "Включен");

    Group generator(page, "gb_internal_synchrogenerator", "Внутренний синхрогенератор");
    generator.Spin("edt_internal_synchrogenerator_high_time", "Высокий уровень");
    generator.Spin("edt_internal_synchrogenerator_low_time", "Низкий уровень");
    FinishPage(page);
}

void BuildPowerCalibPage(QWidget* page)
{
    Group level(page, "gb_power_calib_level", "Параметры");
    level.Spin("edt_power_calibration_lelvel", "Уровень, дБм");
    level.Combo("cmb_power_calibration_channel", "Вход", {"A", "B", "R"});
    Group calib(page, "gb_power_calib", "Калибровка");
    calib.Pair(calib.Make<QPushButton>("bt_start_power_calibration", "Старт"),
               calib.Make<QPushButton>("bt_stop_power_calibration", "Стоп"));
    calib.Progress("prb_power_calibration");
    Group result(page, "gb_power_calib_result", "Результаты калибровки");
    result.Add<QCheckBox>("chb_power_calibration_enabled", "Не калиброван")->setEnabled(false);
    result.Pair(result.Make<QPushButton>("but_save_power_calib_data", "Сохранить"),
                result.Make<QPushButton>("but_load_power_calib_data", "Загрузить"));
    FinishPage(page);
}

// Toolbar and dock positions under the current user's "ToolsState" key.
const char* const ToolsStateKey = "ToolsState/state";

// When nothing has been stored yet the result is an empty array. restoreState refuses that and
// leaves the bars and the dock as they were built.
QByteArray LoadToolsState() { return QSettings("Zelvar", "Meltra").value(ToolsStateKey).toByteArray(); }
void SaveToolsState(const QByteArray& state) { QSettings("Zelvar", "Meltra").setValue(ToolsStateKey, state); }

} // namespace

TfrmChartForm::TfrmChartForm(QMdiArea* area, ChartFormServices services) : services(std::move(services))
{
    setObjectName("frmChartForm");
    setMinimumSize(450, 470);
    QFont arial("Arial");
    arial.setPointSize(9);
    setFont(arial);
    // The order of these steps matters. The toolbars menu lists the bars and the parameter dock
    // found by name, so BuildPages must come before it, and restoreState can only place bars and
    // docks that exist and have their object names.
    BuildChart();
    BuildMenuAndToolbars();
    BuildPages();
    FillToolbarsMenu(findChild<QMenu*>("mi_toolbars")); // Ctrl+P works before the menu opens
    restoreState(LoadToolsState());
    if (area) {
        subWindow = area->addSubWindow(this);
        // Closing the frame must not delete it, because the release is left to the close handler.
        // The event filter installed next catches the frame's own close request, which does not
        // arrive at this form's closeEvent first.
        subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        subWindow->installEventFilter(this);
        // No active child: the program lost the focus (or every child is gone).
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
            // chartWindow is set in Bind, so activations before that are ignored. A null active
            // child is ignored too, which keeps the logic's last known state when the whole
            // program loses the focus.
            if (chartWindow && active)
                chartWindow->OnActiveChildChanged(active == subWindow);
        });
        // The form is deleted first and takes its frame with it. The deletion is deferred since
        // the frame is the form's parent, and deleting it inside the form's own destruction would
        // reach back into an object half gone.
        connect(this, &QObject::destroyed, subWindow, &QObject::deleteLater);
    }
}

TfrmChartForm::~TfrmChartForm()
{
    // The logic that the chart's hooks call is going.
    plot->onAfterDraw = nullptr;
    // The plot is a child widget and outlives this destructor's body, so a hook left in place
    // could still call into the logic.
    plot->onZoom = plot->onUndoZoom = nullptr;
    plot->onMouseUp = nullptr;
    // Must happen here, while the bars and the dock still exist; the base class destructors delete
    // them afterwards.
    SaveToolsState(saveState());
}

void TfrmChartForm::BuildChart()
{
    plot = new components::TZlvChart(this);
    plot->setObjectName("Chart");
    plot->setMinimumSize(200, 150);
    setCentralWidget(plot);
    // The panel works on the plot by reference. The plot itself belongs to the main window as its
    // central widget.
    chart = std::make_unique<QtChartPanel>(*plot);
}

void TfrmChartForm::BuildMenuAndToolbars()
{
    auto* control = addToolBar(Q("Управление"));
    control->setObjectName("ToolbarControl");
    auto* stop = control->addAction(Q("Стоп"));
    stop->setObjectName("tbtStop");
    auto* start = control->addAction(Q("Старт"));
    start->setObjectName("tbtStart");

    QMenu* run = menuBar()->addMenu(Q("Управление"));
    QAction* startMenu = run->addAction(Q("Старт"));
    startMenu->setObjectName("mnuStart");
    startMenu->setShortcut(Qt::Key_F5);
    // Only created here. Bind connects it to the logic's memories and the chart panel, which needs
    // the chart to exist already.
    memoryBar = new QtMemoryToolbar(*this);
    QMenu* settings = menuBar()->addMenu(Q("Настройки"));
    settings->addAction(Q("Выбрать калибровочные данные детектороа"))->setObjectName("mi_load_detector_calib_data");
    BuildCommandActions(settings);
}

void TfrmChartForm::BuildPages()
{
    auto* dock = new QDockWidget(Q("Панель параметров измерения"), this);
    dock->setObjectName("ToolWindowParams");
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    pages = new QTabWidget(dock);
    pages->setObjectName("tcParams");
    pages->setTabPosition(QTabWidget::West);
    // The builders are matched to the specifications by position: entry 2 must describe the
    // calibration page, entry 3 the synchronisation page, and so on. Reordering the table without
    // reordering these calls would put controls under the wrong tab.
    const auto specs = Pages();
    BuildDevicePage(NewPage(pages, specs[0]));
    BuildGraphPage(NewPage(pages, specs[1]));
    BuildCalibratePage(NewPage(pages, specs[2]));
    BuildSyncPage(NewPage(pages, specs[3]));
    BuildPowerCalibPage(NewPage(pages, specs[4]));
    auto* scroll = new QScrollArea(dock); // a small window scrolls the panel instead of cutting it
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(pages);
    dock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // Comes last, when the pages are filled. ProgressBar, BindClick and the Bind methods all look
    // up their controls through this object.
    controls = std::make_unique<QtFormControls>(*this, *pages);
}

IProgressBar& TfrmChartForm::ProgressBar(const std::string& name)
{
    // The lookup creates an empty entry on the first request, which is then filled. Later requests
    // for the same name return the same wrapper, so a caller may keep the reference for as long as
    // the form lives.
    auto& bar = progressBars[name];
    if (!bar)
        bar = std::make_unique<QtProgressBar>(controls->Get<QProgressBar>(name));
    return *bar;
}

void TfrmChartForm::BindClick(const std::string& name, Handler handler)
{
    QObject& control = controls->Find(name);
    // Drops the handler bound earlier to this name, so binding again replaces it instead of
    // running both. On the first call the connection is empty and disconnecting it does nothing.
    QObject::disconnect(clicks[name]);
    // Menu and toolbar actions report through triggered, buttons through clicked. The name must
    // belong to one of these two kinds, since the second cast is used without a test for null.
    if (auto* action = qobject_cast<QAction*>(&control))
        clicks[name] = connect(action, &QAction::triggered, this, [handler] { handler(); });
    else
        clicks[name] = connect(qobject_cast<QAbstractButton*>(&control), &QAbstractButton::clicked, this,
                               [handler] { handler(); });
}

void TfrmChartForm::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
    // In an MDI area the user sees the frame's title, so it is kept equal to the form's own.
    if (subWindow)
        subWindow->setWindowTitle(windowTitle());
}

bool TfrmChartForm::IsActiveChild() const
{
    // Inside an MDI area the question is which child the area holds active. Without a frame the
    // form is a top-level window and Qt's own window activation answers it.
    return subWindow ? subWindow->mdiArea()->activeSubWindow() == subWindow : isActiveWindow();
}

namespace {

// The program's synchronisation-wait window as the controller sees it.
class SyncWaitWindow : public ISyncWaitDialog {
public:
    // The parent widget owns the Qt window; this adapter only points to it and never deletes it.
    // It must therefore not be used once the owner is gone.
    explicit SyncWaitWindow(QWidget* owner) : form(new Tfrm_synchro_wait(owner)) {}
    void Show() override
    {
        form->show();
        // Brings the window to the front even when it was already shown behind another one, where
        // show alone changes nothing.
        form->raise();
    }
    void Hide() override { form->hide(); }
    bool IsVisible() const override { return form->isVisible(); }
    void SetText(const std::string& text) override { form->SetText(text); }
    std::string Text() const override { return form->Text(); }
    void SetCancelHandler(Handler handler) override { form->SetCancelHandler(std::move(handler)); }

private:
    Tfrm_synchro_wait* form; // a child of the window's form
};

} // namespace

ISyncWaitDialog& TfrmChartForm::CreateSyncWaitDialog()
{
    // Each call makes another dialog and keeps it for the life of the form. The list stores
    // pointers, so references returned earlier stay valid when it grows.
    syncWaitDialogs.push_back(std::make_unique<SyncWaitWindow>(this));
    return *syncWaitDialogs.back();
}

void TfrmChartForm::RequestClose()
{
    // The release deletes this form: run it once the close event has returned.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires, not when the close was asked for. The form is the timer's
        // context, so if several closes were queued and the first one deletes the form, the rest
        // are dropped.
        if (closeHandler)
            closeHandler();
    });
}

void TfrmChartForm::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the form alive and visible until the handler has decided; accepting
    // it would let Qt hide the window at once.
    event->ignore();
    RequestClose();
}

// Catches the close of the MDI frame, which the user reaches through its title bar. Returning true
// stops the frame from handling the event itself, so both ways of closing end in RequestClose.
// Other events pass through unchanged.
bool TfrmChartForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == subWindow && event->type() == QEvent::Close) {
        event->ignore();
        RequestClose();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Window commands ------------------------------------------------------------------------------

namespace {

// The bars of the toolbar visibility menu, in its order.
const char* const Bars[] = {"ToolWindowParams", "ToolbarMemo", "ToolbarMarkers", "ToolbarProfiles", "ToolbarControl"};

// SP_CustomBase stands for "no icon" here and an empty key sequence for "no shortcut". The object
// name is what BindCommands later finds the action by, so the two places have to agree.
QAction* NewAction(QObject* owner, const char* name, const char* caption, QKeySequence key = {},
                   QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* action = new QAction(Q(caption), owner);
    action->setObjectName(name);
    action->setShortcut(key);
    if (icon != QStyle::SP_CustomBase)
        action->setIcon(QApplication::style()->standardIcon(icon));
    return action;
}

// The chart control's markers.
class ChartMarkersFace : public IWindowMarkers {
public:
    explicit ChartMarkersFace(components::TZlvChart& chart) : chart(chart) {}
    int SaveToFile(const std::string& path) override { return Markers().SaveToFile(path); }
    int LoadFromFile(const std::string& path) override { return Markers().LoadFromFile(path); }
    // Goes to the chart directly because the Markers helper is not const and cannot be called from
    // a const method.
    bool Activated() const override { return chart.GetMarkers()->GetActivated(); }
    void SetActivated(bool activated) override { Markers().SetActivated(activated); }
    void ShowReport() override { Markers().GetReport()->ShowModal(); }
    void WriteToXml(xmlNode* item) override { Markers().WriteMarksToXMLNode(item); }
    void ReadFromXml(xmlNode* item) override { Markers().ReadMarksFromXMLNode(item); }

private:
    components::TMarkersManager& Markers() { return *chart.GetMarkers(); }
    components::TZlvChart& chart;
};

} // namespace

IWindowMarkers& TfrmChartForm::Markers()
{
    // The adapter is created at the first request and kept, so repeated calls return the same
    // object.
    if (!markers)
        markers = std::make_unique<ChartMarkersFace>(*plot);
    return *markers;
}

void TfrmChartForm::BuildCommandActions(QMenu* settings)
{
    QMenu* view = new QMenu(Q("Вид"), menuBar());
    view->setObjectName("mi_view");
    // Puts the view menu before the first menu already on the bar. With an empty bar value(0)
    // would give null and the menu would simply be appended.
    menuBar()->insertMenu(menuBar()->actions().value(0), view);
    QAction* params = view->addAction(Q("Параметры отображения"));
    params->setObjectName("mi_params_dialog");
    params->setCheckable(true);
    // The dialog can be opened or closed by other means than this item, so the check mark is read
    // afresh each time the menu is about to open.
    connect(view, &QMenu::aboutToShow, this, [this, params] {
        params->setChecked(ParamsDialog() && ParamsDialog()->IsVisible());
    });
    QMenu* bars = view->addMenu(Q("Панели инструментов"));
    bars->setObjectName("mi_toolbars");
    // Bars can also be hidden from their own controls or by the restored layout, so the list and
    // its check marks are rebuilt at each opening.
    connect(bars, &QMenu::aboutToShow, this, [this, bars] { FillToolbarsMenu(bars); });

    settings->addAction(NewAction(settings, "mi_save_profile", "Сохранить профиль", QKeySequence::Save,
                                  QStyle::SP_DialogSaveButton));
    settings->addAction(NewAction(settings, "mi_open_profile", "Открыть профиль", QKeySequence::Open,
                                  QStyle::SP_DialogOpenButton));
    settings->addAction(NewAction(settings, "mi_program_settings", "Настройки программы"));
    QAction* undo = NewAction(settings, "mi_undo", "Отмена", QKeySequence::Undo);
    undo->setEnabled(false);
    settings->addAction(undo);
    QMenu* help = menuBar()->addMenu(Q("&Помощь"));
    help->addAction(NewAction(help, "mi_about", "&О программе...", Qt::Key_F1));
    help->addAction(NewAction(help, "mi_device_info", "Информация о приборе...", QKeySequence(Qt::CTRL | Qt::Key_I)));

    auto* marks = addToolBar(Q("Метки"));
    marks->setObjectName("ToolbarMarkers");
    marks->addAction(NewAction(marks, "tbt_save_markers", "Сохранить предустановки маркеров", {}, QStyle::SP_DialogSaveButton));
    marks->addAction(NewAction(marks, "tbt_open_markers", "Открыть предустановки маркеров", {}, QStyle::SP_DialogOpenButton));
    marks->addAction(NewAction(marks, "tbt_markers_on_off", "Скрыть/Отобразить маркеры", {}, QStyle::SP_DialogApplyButton));
    marks->addAction(NewAction(marks, "tbt_report_manager", "Менеджер отчётов", {}, QStyle::SP_FileDialogDetailedView));

    auto* profiles = addToolBar(Q("Профили"));
    profiles->setObjectName("ToolbarProfiles");
    // The toolbar shows the same action objects as the settings menu, not copies. Their icon,
    // shortcut and enabled state stay common, and one connection in BindCommands serves both
    // places.
    profiles->addAction(findChild<QAction*>("mi_save_profile"));
    profiles->addAction(findChild<QAction*>("mi_open_profile"));
    hotProfilesMenu = new QMenu(Q("Горячие профили"), this);
    hotProfilesMenu->setObjectName("PopupMenuHotProfiles");
    hotProfilesMenu->addAction(NewAction(hotProfilesMenu, "mi_hot_profiles_setup", "Настроить горячие профили..."));
    auto* hot = new QToolButton(profiles);
    hot->setObjectName("tbt_hot_profiles");
    hot->setText(Q("Горячие профили"));
    hot->setToolTip(hot->text());
    hot->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    hot->setMenu(hotProfilesMenu);
    hot->setPopupMode(QToolButton::InstantPopup);
    profiles->addWidget(hot);
    // A separate owner for the actions of the hot profile entries. It is passed with the menu to
    // BuildHotProfilesMenu, apart from the fixed setup item above.
    hotProfileActions = new QObject(this);

    findChild<QAction*>("mi_params_dialog")->setEnabled(ParamsDialog() != nullptr);
    // An empty service function would throw when called, so the item is only enabled when the
    // service was supplied. EditHotProfiles relies on this and calls it without a test.
    findChild<QAction*>("mi_hot_profiles_setup")->setEnabled(static_cast<bool>(services.editHotProfiles));
}

void TfrmChartForm::FillToolbarsMenu(QMenu* menu)
{
    // Clearing deletes the items this menu owns, so refilling it leaves no duplicates.
    menu->clear();
    for (int i = 0; i < static_cast<int>(std::size(Bars)); ++i) {
        // The bars and the dock are direct children of the main window, and the search goes no
        // deeper. A bar that isn't there is left out of the menu.
        auto* bar = findChild<QWidget*>(Bars[i], Qt::FindDirectChildrenOnly);
        if (!bar)
            continue;
        QAction* item = menu->addAction(bar->windowTitle(), this, [bar] { bar->setVisible(!bar->isVisible()); });
        item->setObjectName(QString("mi_bar_%1").arg(i));
        // The number is the position in Bars, not in the menu. If ToolbarMemo were absent,
        // ToolbarMarkers would still be mi_bar_2 with data 2.
        item->setData(i);
        item->setCheckable(true);
        // False for every bar as long as the form itself isn't shown, as in the call from the
        // constructor. The refill before the menu opens corrects the marks.
        item->setChecked(bar->isVisible());
        if (i == 0)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    }
}

// Qt calls this for the context menu of the bars and docks and takes over the returned menu, so
// each call has to build a new one.
QMenu* TfrmChartForm::createPopupMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName("PopupMenuToolbar");
    FillToolbarsMenu(menu);
    return menu;
}

void TfrmChartForm::BindCommands(ChartWindow& logic)
{
    WindowCommands& c = logic.Commands();
    // Relies on every name here having been created in BuildCommandActions; the result of the
    // search isn't tested. Handlers hold a reference to the logic's commands, and a second call
    // would connect everything twice, since lambdas are not recognised as duplicates.
    const auto bind = [this](const char* name, auto handler) {
        connect(findChild<QAction*>(name), &QAction::triggered, this, handler);
    };
    bind("mi_params_dialog", [&c] { c.OnParamsDialog(); });
    bind("mi_save_profile", [&c] { c.OnSaveProfile(); });
    bind("mi_open_profile", [&c] { c.OnOpenProfile(); });
    bind("mi_undo", [&c] { c.OnUndo(); });
    bind("mi_hot_profiles_setup", [&c] { c.OnSetUpHotProfiles(); });
    bind("tbt_save_markers", [&c] { c.OnSaveMarkers(); });
    bind("tbt_open_markers", [&c] { c.OnOpenMarkers(); });
    bind("tbt_markers_on_off", [&c] { c.OnToggleMarkers(); });
    bind("tbt_report_manager", [&c] { c.OnReport(); });
    // Each pair joins an action with a member pointer to the service that opens its dialog, so a
    // new dialog needs one more pair and no new code.
    for (const auto& [name, dialog] : {std::pair{"mi_program_settings", &ProgramDialogServices::showProgramSettings},
                                       std::pair{"mi_about", &ProgramDialogServices::showAbout},
                                       std::pair{"mi_device_info", &ProgramDialogServices::showDeviceInfo}}) {
        auto* action = findChild<QAction*>(name);
        // An action whose service is empty stays disabled, and a disabled action neither triggers
        // from the menu nor by its shortcut. The handler below can therefore call the function
        // without testing it.
        action->setEnabled(static_cast<bool>(services.dialogs.*dialog));
        // a structured binding is captured through a name of its own: clang 14 captures none
        connect(action, &QAction::triggered, this, [this, dialog = dialog] { (services.dialogs.*dialog)(this); });
    }
    for (const auto& [name, command] : {std::pair{"but_save_2p_data", &WindowCommands::OnSaveS2P},
                                        std::pair{"but_load_s2p_data", &WindowCommands::OnLoadS2P}}) {
        auto& button = controls->Get<QPushButton>(name);
        // Saving and loading both depend on the trace choice service, so without it neither button
        // can be pressed and ChooseS2PTraces isn't reached from them.
        button.setEnabled(static_cast<bool>(services.chooseS2PTraces));
        connect(&button, &QPushButton::clicked, this, [&c, command = command] { (c.*command)(); });
    }
}

void TfrmChartForm::Beep() { QApplication::beep(); }

// Hands over to the global function of the same name; the leading :: is needed, or the method
// would find itself. Each entry's action carries an integer in its data, which is passed to load.
void TfrmChartForm::BuildHotProfilesMenu(const THotProfilesList& list, std::function<void(int)> load)
{
    ::BuildHotProfilesMenu(list, hotProfilesMenu, hotProfileActions,
                           [load](QAction* action) { load(action->data().toInt()); });
}

void TfrmChartForm::EditHotProfiles(THotProfilesList& list)
{
    services.editHotProfiles(list);
}

std::optional<std::pair<int, int>> TfrmChartForm::ChooseS2PTraces(const std::vector<std::string>& titles)
{
    return services.chooseS2PTraces(titles);
}

void TfrmChartForm::Bind(ChartWindow& logic)
{
    using components::TZlvSpinEdit;
    // From here on the activation handler set up in the constructor starts to report to the logic.
    chartWindow = &logic;
    // The centre and span fields take a different path from the other parameter edits, because
    // they describe the same frequency band as the start and stop fields. Comparing as std::string
    // compares the text and not the pointers.
    for (const std::string name : ParamSpinEdits())
        if (name == "edt_cnt_freq" || name == "edt_delta_freq")
            connect(&controls->Get<TZlvSpinEdit>(name), &TZlvSpinEdit::OnValidate, this,
                    [&logic] { logic.OnCentreSpanValidated(); });
        else
            connect(&controls->Get<TZlvSpinEdit>(name), &TZlvSpinEdit::OnValidate, this,
                    [&logic] { logic.OnParamEditValidated(); });
    for (const char* name : ModelRangeFields()) {
        auto& edit = controls->Get<TZlvSpinEdit>(name);
        // Refusal is switched on only for fields for which the logic gives a range. This is
        // decided once, at binding, so a range that appears later doesn't turn it on.
        edit.SetRefuseOutOfRange(logic.ModelRange(name).has_value());
        connect(&edit, &TZlvSpinEdit::OnRangeRefused, this, [&logic, name] { logic.OnRangeRefused(name); });
    }
    connect(&controls->Get<TZlvSpinEdit>("edt_sync_out_duration"), &TZlvSpinEdit::OnValidate, this,
            [&logic] { logic.NotifyParamsChanged(); });
    // Comparing the pointer with SyncInButtons tells which array is being walked, and with it the
    // length: 4 inputs or 6 outputs. The arrays have decayed to pointers, so their size can't be
    // asked for here.
    for (const char* const* group : {SyncInButtons, SyncOutButtons})
        for (int i = 0; i < (group == SyncInButtons ? 4 : 6); ++i)
            connect(&controls->Get<QRadioButton>(group[i]), &QRadioButton::toggled, this, [&logic](bool on) {
                // A change of choice toggles two buttons, the old one off and the new one on.
                // Reacting only to the second gives the logic one call per change.
                if (on)
                    logic.OnSyncButtonClicked();
            });
    for (const char* name : {"rbCalibChanLeft", "rbCalibChanRight"})
        connect(&controls->Get<QRadioButton>(name), &QRadioButton::toggled, this, [&logic](bool on) {
            // Ignores the button that goes off, as with the synchronisation buttons above.
            if (on)
                logic.OnCalibChannelClicked();
        });
    // Side 0 is the left, side 1 the right. The activated signal comes only from the user's
    // choice, so filling the lists or setting an index in code doesn't call OnChannelChanged.
    for (int side = 0; side < 2; ++side)
        for (const char* name : {side ? "cmbRightChannel" : "cmbLeftChannel", side ? "cmbRightMode" : "cmbLeftMode"})
            connect(&controls->Get<QComboBox>(name), &QComboBox::activated, this, [&logic, side] { logic.OnChannelChanged(side); });
    // Reacts when the button goes down, earlier than clicked, which waits for the release.
    connect(&controls->Get<QPushButton>("btSatrtCalib"), &QPushButton::pressed, this, [&logic] { logic.OnCalibStartPressed(); });
    // The menu's shortcut leaves the focus in the edit being typed in: what was typed there is
    // committed before the sweep starts with what the edits show.
    connect(findChild<QAction*>("mnuStart"), &QAction::triggered, this, [&logic] {
        components::CommitFocusedSpinEdit();
        logic.OnStartMenu();
    });
    connect(pages, &QTabWidget::currentChanged, this, [this, &logic](int index) {
        // Compared by name and not by index, so moving the tab does no harm but renaming it in the
        // page table would silence the call.
        if (pages->widget(index)->objectName() == "tsCalibrate")
            logic.OnCalibPageShown();
    });
    // These hooks are plain function members with room for one handler, not Qt signals. Qt doesn't
    // disconnect them when the logic goes, which is why the destructor clears all four.
    plot->onAfterDraw = [&logic] { logic.ChartAfterDraw(); };
    plot->onMouseUp = [&logic](Qt::MouseButton button) { logic.OnChartMouseUp(button == Qt::RightButton); };
    plot->onZoom = [&logic] { logic.OnChartZoom(); };
    // Undoing a zoom also changes the visible range, so it takes the same path as zooming.
    plot->onUndoZoom = [&logic] { logic.OnChartZoom(); };
    BindChecks(logic);
    BindDisplay(logic);
    memoryBar->Bind(logic.Memories(), *chart);
    // A profile or the display dialog may recolour the traces.
    connect(plot, &QCustomPlot::afterReplot, memoryBar, [this] { memoryBar->UpdateMemoryButtonImages(); });
    BindCommands(logic);
}

// Uses toggled throughout for the check boxes, so a change made by code, such as a restored state,
// reaches the logic just like a click.
void TfrmChartForm::BindChecks(ChartWindow& logic)
{
    using components::TZlvSpinEdit;
    for (const char* name : ParamChangeChecks())
        connect(&controls->Get<QCheckBox>(name), &QCheckBox::toggled, this, [&logic] { logic.OnParamGroupChanged(); });
    for (const char* name : ParamChangeEdits())
        connect(&controls->Get<TZlvSpinEdit>(name), &TZlvSpinEdit::OnValidate, this, [&logic] { logic.OnParamGroupChanged(); });
    for (int side = 0; side < 2; ++side)
        connect(&controls->Get<QCheckBox>(side ? "chbEnabledR" : "chbEnabledL"), &QCheckBox::toggled, this,
                [&logic, side](bool on) { logic.Memories().OnShowChannel(side, on); });
    // The index is copied into the handler. Capturing the loop variable by reference would leave
    // the handler with a reference to an element it doesn't own.
    for (const TraceMemories::HoldCheck& hold : TraceMemories::HoldChecks())
        connect(&controls->Get<QCheckBox>(hold.name), &QCheckBox::toggled, this,
                [&logic, index = hold.index](bool on) { logic.Memories().OnShowHold(index, on); });
    // Side 0 is Button4 and side 1 is Button2, matching the order in which BuildDevicePage places
    // them under the left and the right averaging fields.
    for (int side = 0; side < 2; ++side)
        connect(&controls->Get<QPushButton>(side ? "Button2" : "Button4"), &QPushButton::clicked, this,
                [&logic, side] { logic.ResetHolding(side); });
    connect(&controls->Get<QCheckBox>("chb_use_synth_frequency"), &QCheckBox::toggled, this,
            [&logic] { logic.OnSynthFrequencyClicked(); });
    connect(&controls->Get<QCheckBox>("chb_power_calibration_enabled"), &QCheckBox::toggled, this,
            [&logic] { logic.OnPowerCalibrationClicked(); });
}

} // namespace windows
