/*
 * Builds the power meter and generator sub-window out of Qt widgets and connects them to
 * PowMesAndGenLogic, which decides what the window does. The object name of a control is its key
 * throughout: the tables at the top, the signal bindings, the profile list and the logic's calls
 * all reach it through Control or findChild. Signals travel from the controls to the logic through
 * BindControls, and the logic reads and writes the controls back through the view and host methods
 * below. Construction therefore has a fixed order: menus and body, then the logic, then the
 * bindings, and Open last. Profiles pass through a short-lived document in which this window is
 * the one registered client.
 */
#include "windows/TfmPowMesAndGen.h"

#include "components/qt/QtHelpers.h"
#include "documents/qt/QtProfileControls.h"
#include "documents/profile_controls.h"
#include "components/qt/ZlvSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

using components::Q;
using components::Named;

using components::TZlvSpinEdit;
using platform::TFloatFormat;

// A spin edit: bounds (equal bounds: none), step, first value and its text format.
struct SpinSpec {
    // Serves as both the lookup key in MakeSpin and the object name of the edit, so renaming one
    // means changing the binding tables and ProfileControlNames too.
    const char* name;
    double minimum, maximum, step, initial;
    TFloatFormat format;
    int precision, digits;
};

constexpr auto Fixed = TFloatFormat::ffFixed;
constexpr auto General = TFloatFormat::ffGeneral;

// The first four frequency rows start out agreeing with each other: 10 to 4000 has its centre at
// (10 + 4000) / 2 = 2005 and a span of 4000 - 10 = 3990. Change one of them and the others need
// the same change.
const SpinSpec Spins[] = {
    {"edt_start_freq", 10, 20000, 10, 10, Fixed, 12, 6},
    {"edt_stop_freq", 10, 20000, 10, 4000, Fixed, 12, 6},
    {"edt_cnt_freq", 10, 20000, 10, 2005, Fixed, 12, 6},
    {"edt_delta_freq", 0, 20000, 10, 3990, Fixed, 12, 6},
    {"edt_step_freq", 1e-06, 20000, 1, 100, Fixed, 12, 6},
    {"edt_points_number", 1, 5001, 10, 500, Fixed, 12, 0}, // a whole number of points
    {"edt_power_level", -15, 15, 0.5, -10, Fixed, 3, 1},
    {"edt_stop_power_level", -15, 15, 0.5, 0, Fixed, 3, 1},
    {"edt_step_power_level", -15, 15, 0.5, 0.1, Fixed, 3, 1},
    {"EditAMPowerLevel1", -15, 15, 0.5, -10, Fixed, 3, 1},
    {"EditAMPowerLevel2", -15, 15, 0.5, -5, Fixed, 3, 1},
    {"EditAMInterval1", 0.1, 1000, 0.1, 0.1, General, 4, 1},
    {"EditAMInterval2", 0.1, 1000, 0.1, 0.1, General, 4, 1},
    {"edt_dwell_time", 0, 0, 1, 0, General, 16, 12},
    {"edt_sync_out_duration", 0, 0, 1, 1, General, 16, 12},
    {"EditIndFreq", 0, 0, 1, 10, Fixed, 6, 6},
};

// Every spin edit but these two offers the step popup.
bool AllowsStepChange(std::string_view name)
{
    return name != "edt_dwell_time" && name != "edt_sync_out_duration";
}

// The four modes: text and state index.
const std::pair<const char*, int> Modes[] = {
    {"Фиксированная частота и мощн.", 0},
    {"Фиксированная частота с АМ", 1},
    {"Сканирование по частоте", 2},
    {"Сканирование по мощности", 3},
};

// The controls a profile of this window records, in this order.
const std::vector<std::string> ProfileControlNames{
    "chb_sync_in_inversion", "chb_sync_out_inversion", "edt_sync_out_duration", "edt_start_freq",
    "edt_stop_freq", "edt_step_freq", "edt_points_number", "edt_cnt_freq", "edt_delta_freq",
    "edt_power_level", "edt_stop_power_level", "edt_step_power_level", "EditAMPowerLevel1",
    "EditAMPowerLevel2", "EditAMInterval1", "EditAMInterval2", "edt_dwell_time",
    "CheckBoxIndicator", "CheckBoxIndFreq", "EditIndFreq", "TreeViewMode"};

// The order A, B, R has to match the inputs array in BuildIndicatorAndPresets, which pairs a
// reading with its unit list by index.
const char* const UnitListNames[] = {"ListBoxA", "ListBoxB", "ListBoxR"};

// The window's bindings, a row each: a control and the logic's handler its signal runs.
struct Binding {
    // The control has to exist under this name when BindControls runs, or Control throws while the
    // window is being constructed.
    const char* control;
    void (PowMesAndGenLogic::*handler)();
};

// Typing in a frequency edit rewrites the others of its set.
const Binding TypingBindings[] = {
    {"edt_start_freq", &PowMesAndGenLogic::OnRangeEdited},
    {"edt_stop_freq", &PowMesAndGenLogic::OnRangeEdited},
    {"edt_step_freq", &PowMesAndGenLogic::OnRangeEdited},
    {"edt_points_number", &PowMesAndGenLogic::OnPointsEdited},
    {"edt_cnt_freq", &PowMesAndGenLogic::OnCentreEdited},
    {"edt_delta_freq", &PowMesAndGenLogic::OnCentreEdited},
};

// Committing an edit takes an undo snapshot; a centre or span committed also keeps the range
// within the model, and points committed show the count their step sweeps.
using Handler = void (PowMesAndGenLogic::*)();
Handler ValidationHandler(std::string_view edit)
{
    if (edit == "edt_cnt_freq" || edit == "edt_delta_freq")
        return &PowMesAndGenLogic::OnCentreSpanValidated;
    if (edit == "edt_points_number")
        return &PowMesAndGenLogic::OnPointsValidated;
    // The remaining edits, such as power levels, intervals and the dwell time, land here and take
    // only the plain handler.
    return &PowMesAndGenLogic::OnValidate;
}

// These rows are connected through the command wrapper in BindControls, which commits the focused
// edit before the handler runs.
const Binding CommandBindings[] = {
    {"ActionStart", &PowMesAndGenLogic::OnStart},
    {"ActionStop", &PowMesAndGenLogic::OnStop},
    {"Undo", &PowMesAndGenLogic::OnUndo},
    {"N2", &PowMesAndGenLogic::OnSaveProfile},
    {"N3", &PowMesAndGenLogic::OnOpenProfile},
};

// Unlike the commands above, these rows run their handler directly, without the explicit commit of
// the focused edit.
const Binding ButtonBindings[] = {
    {"BitBtnAdd", &PowMesAndGenLogic::OnAddPreset},
    {"BitBtnRemove", &PowMesAndGenLogic::OnRemovePreset},
    {"BitBtnApply", &PowMesAndGenLogic::OnApplyPreset},
};

// Commands that show one of the program's dialogs; without the service they stay disabled.
const std::pair<const char*, std::function<void(QWidget*)> PowMesAndGenServices::*> ServiceCommands[] = {
    {"ActionCalibData", &PowMesAndGenServices::showDetectorDialog},
    {"N4", &PowMesAndGenServices::showProgramSettings},
    {"HelpDeviceInfoItem", &PowMesAndGenServices::showDeviceInfo},
    {"HelpAboutItem", &PowMesAndGenServices::showAbout},
};

TZlvSpinEdit* MakeSpin(const char* name)
{
    // The name has to be a row of Spins, because the search result is dereferenced at once. A new
    // spin edit therefore needs its row there before a Build method asks for it.
    const SpinSpec& spec = *std::find_if(std::begin(Spins), std::end(Spins),
                                         [name](const SpinSpec& s) { return std::string_view(s.name) == name; });
    auto* spin = Named(new TZlvSpinEdit, spec.name);
    spin->SetMinValue(spec.minimum);
    spin->SetMaxValue(spec.maximum);
    spin->SetIncrement(spec.step);
    spin->SetFormat(spec.format);
    spin->SetPrecision(spec.precision);
    spin->SetDigits(spec.digits);
    spin->SetAllowStepChange(AllowsStepChange(name));
    spin->SetCommitOnExit(true);
    // The starting value goes in last, once the bounds, format and digits it is shown with are in
    // place.
    spin->SetValue(spec.initial);
    return spin;
}

QLabel* Label(const char* text, const char* name = nullptr)
{
    // Created without a parent; the layout it is added to hands it to the widget that owns the
    // layout. A name is needed only for labels that are looked up later.
    auto* label = new QLabel(QString::fromUtf8(text));
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QGroupBox* Group(const char* title, const char* name = nullptr)
{
    auto* group = new QGroupBox(QString::fromUtf8(title));
    if (name)
        group->setObjectName(QString::fromLatin1(name));
    return group;
}

QListWidget* UnitList(const char* name)
{
    auto* list = Named(new QListWidget, name);
    // Row 0 is dBm and row 1 is mW. ItemIndex returns this row number, so the order is part of
    // what the logic reads.
    list->addItems({QString::fromUtf8("дБм"), QString::fromUtf8("мВт")});
    list->setFixedSize(56, 44);
    list->setCurrentRow(0);
    return list;
}

// A column of groups, top to bottom.
QVBoxLayout* ColumnLayout(QWidget* column)
{
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A labelled row of spin edits in a grid.
void SpinRow(QGridLayout* grid, int row, QLabel* label, std::initializer_list<const char*> spins)
{
    // Caption depends on this placement: it finds the text for a spin edit in column 0 of the same
    // row. The spin edits follow from column 1, so {"edt_start_freq", "edt_stop_freq"} take
    // columns 1 and 2.
    grid->addWidget(label, row, 0);
    int column = 1;
    for (const char* spin : spins)
        grid->addWidget(MakeSpin(spin), row, column++);
}

} // namespace

TfmPowMesAndGen::TfmPowMesAndGen(const PowMesAndGenInstrument& instrument,
                                 const std::string& address, PowMesAndGenServices services,
                                 platform::IGuiInvoker& invoker, QWidget* parent)
    : QMdiSubWindow(parent), services(std::move(services))
{
    setObjectName(QStringLiteral("fmPowMesAndGen"));
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menus come first because BuildMenus creates the actions that the tool bar looks up by
    // name just below. They are children of the window itself, so findChild sees them before any
    // widget is placed.
    layout->setMenuBar(BuildMenus());
    auto* toolbar = new QToolBar;
    toolbar->addAction(Control<QAction>("ActionStart"));
    toolbar->addAction(Control<QAction>("ActionStop"));
    toolbar->addAction(Control<QAction>("ActionIndicator"));
    layout->addWidget(toolbar);
    layout->addWidget(BuildBody());
    // Makes the frame and everything in it descendants of this window. Until then Control cannot
    // find the body's widgets, so this has to precede the logic and the bindings.
    setWidget(frame);

    // One object plays both roles. The logic is handed references to it, so it must not outlive
    // the window.
    IPowMesAndGenView& view = *this;
    IPowMesAndGenHost& host = *this;
    logic = std::make_unique<PowMesAndGenLogic>(view, host, instrument, invoker,
                                                components::SystemDecimalSeparator());
    setWindowTitle(QString::fromStdString(logic->Title(address)));
    // Bound only now, so the values set while the widgets were being built ran no handlers, and
    // the logic the handlers point to exists.
    BindControls();
    // Runs last, when the controls can be both looked up and heard.
    logic->Open();
}

TfmPowMesAndGen::~TfmPowMesAndGen()
{
    // closeEvent makes this call as well, so a window that was closed before being destroyed comes
    // through here a second time.
    logic->SaveOnExit(); // ends the thread while the controls still exist
    // Controls going away say so (focus, current item); nobody listens any more.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // The handlers hold a plain pointer to the logic, while the widgets are destroyed later by the
    // base class. The signals blocked above keep a dying widget from calling through that pointer.
    logic.reset();
}

QMenuBar* TfmPowMesAndGen::BuildMenus()
{
    // Adding the action to the window as well as to a menu is what lets its shortcut work here.
    // The shortcut context limits it to the time the focus is in this window or its children, so
    // several open windows can use the same keys.
    const auto action = [this](const char* name, const char* text, QKeySequence key = {}) {
        auto* a = Named(new QAction(QString::fromUtf8(text), this), name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    auto* menus = new QMenuBar;
    auto* settings = menus->addMenu(QString::fromUtf8("Настройки"));
    settings->addAction(action("ActionCalibData", "Выбрать калибровочные данные детектора",
                               QKeySequence(Qt::CTRL | Qt::Key_K)));
    settings->addAction(action("N4", "Настройки программы"));
    auto* control = menus->addMenu(QString::fromUtf8("Управление"));
    QAction* start = action("ActionStart", "Старт", QKeySequence(Qt::Key_F5));
    start->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    // Shares F5 with the start action. Qt ignores the shortcut of a disabled action, so F5 starts
    // or stops depending on which of the two is enabled; with both enabled the key would be
    // ambiguous and trigger neither.
    QAction* stop = action("ActionStop", "Стоп", QKeySequence(Qt::Key_F5));
    stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    stop->setEnabled(false);
    QAction* indicator = action("ActionIndicator", "Индикатор", QKeySequence(Qt::Key_F6));
    indicator->setCheckable(true);
    control->addActions({start, stop, indicator});
    control->addSeparator();
    control->addAction(action("N2", "Сохранить профиль", QKeySequence(Qt::CTRL | Qt::Key_S)));
    control->addAction(action("N3", "Открыть профиль", QKeySequence(Qt::CTRL | Qt::Key_O)));
    QAction* undo = action("Undo", "Отмена", QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setEnabled(false);
    control->addAction(undo);
    auto* help = menus->addMenu(QString::fromUtf8("Помощь"));
    help->addAction(action("HelpDeviceInfoItem", "Информация о приборе...",
                           QKeySequence(Qt::CTRL | Qt::Key_I)));
    help->addAction(action("HelpAboutItem", "О программе..."));
    return menus;
}

QWidget* TfmPowMesAndGen::BuildBody()
{
    auto* body = new QWidget;
    auto* layout = new QHBoxLayout(body);
    layout->addWidget(BuildModeAndSync());
    layout->addWidget(BuildFrequencyAndPower());
    layout->addWidget(BuildIndicatorAndPresets());
    return body;
}

QWidget* TfmPowMesAndGen::BuildModeAndSync()
{
    auto* column = new QWidget;
    QVBoxLayout* layout = ColumnLayout(column);

    auto* tree = Named(new QTreeWidget, "TreeViewMode");
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    for (const auto& [text, state] : Modes) {
        auto* item = new QTreeWidgetItem(tree, {QString::fromUtf8(text)});
        // The mode is identified by this stored index and not by its row, because RemoveMode can
        // shift the rows.
        item->setData(0, Qt::UserRole, state);
    }
    // The first row is the fixed frequency mode, state 0, which matches the AM group starting out
    // hidden.
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFixedHeight(92);
    tree->setMinimumWidth(230);
    auto* modes = Group("Режим");
    (new QVBoxLayout(modes))->addWidget(tree);
    layout->addWidget(modes);

    auto* syncIn = Group("Вход", "GroupBoxSyncIn");
    auto* inLayout = new QVBoxLayout(syncIn);
    auto* inCombo = Named(new QComboBox, "ComboBoxSyncIn");
    // The position in this list is the value ItemIndex returns: 0 unused, 1 sweep start, 2 next
    // point. Reordering the texts would change what a selection means.
    for (const char* item : {"Не используется", "Старт развёртки", "Следующая точка"})
        inCombo->addItem(QString::fromUtf8(item));
    inLayout->addWidget(inCombo);
    inLayout->addWidget(Named(new QCheckBox(QString::fromUtf8("Инвертирование")), "chb_sync_in_inversion"));
    layout->addWidget(syncIn);

    auto* syncOut = Group("Выход", "GroupBoxSyncOut");
    auto* outLayout = new QGridLayout(syncOut);
    auto* outCombo = Named(new QComboBox, "ComboBoxSyncOut");
    // As with the input, the position is the value: 0 to 2 have the same texts as there, 3 is PLL
    // lock and 4 passes the input through.
    for (const char* item : {"Не используется", "Старт развёртки", "Следующая точка", "Захват ФАПЧ",
                             "Трансляция входа"})
        outCombo->addItem(QString::fromUtf8(item));
    outLayout->addWidget(outCombo, 0, 0, 1, 2);
    outLayout->addWidget(Named(new QCheckBox(QString::fromUtf8("Инвертирование")), "chb_sync_out_inversion"),
                         1, 0, 1, 2);
    SpinRow(outLayout, 2, Label("Длительность, мкс", "Label9"), {"edt_sync_out_duration"});
    layout->addWidget(syncOut);

    auto* delay = Group("Задержка", "GroupBoxDelay");
    // This group uses a horizontal box and not the SpinRow grid, so Caption cannot be asked about
    // the dwell edit.
    auto* delayLayout = new QHBoxLayout(delay);
    delayLayout->addWidget(Label("Удержание точки, мс", "Label11"));
    delayLayout->addWidget(MakeSpin("edt_dwell_time"));
    layout->addWidget(delay);

    auto* reference = Group("Внешний опорный генератор");
    (new QVBoxLayout(reference))->addWidget(Named(new QCheckBox(QString::fromUtf8("Включен")), "chb_external_ref_gen"));
    layout->addWidget(reference);
    layout->addStretch();
    return column;
}

QWidget* TfmPowMesAndGen::BuildFrequencyAndPower()
{
    auto* column = new QWidget;
    QVBoxLayout* layout = ColumnLayout(column);

    auto* frequency = Group("Параметры частоты");
    auto* grid = new QGridLayout(frequency);
    // The label texts of these rows are also what Caption returns, so rewording one changes the
    // caption handed to the logic.
    SpinRow(grid, 0, Label("Диапазон, МГц"), {"edt_start_freq", "edt_stop_freq"});
    SpinRow(grid, 1, Label("Центр, МГц"), {"edt_cnt_freq"});
    SpinRow(grid, 2, Label("Полоса, МГц"), {"edt_delta_freq"});
    SpinRow(grid, 3, Label("Шаг, МГц"), {"edt_step_freq"});
    SpinRow(grid, 4, Label("Число точек"), {"edt_points_number"});
    layout->addWidget(frequency);

    // Power and amplitude modulation share one place; the mode shows one of them.
    auto* power = Group("Параметры уровня мощности", "GroupBoxPower");
    auto* powerGrid = new QGridLayout(power);
    SpinRow(powerGrid, 0, Label("Диапазон, дБм"), {"edt_power_level", "edt_stop_power_level"});
    SpinRow(powerGrid, 1, Label("Шаг, дБм"), {"edt_step_power_level"});
    layout->addWidget(power);

    auto* am = Group("Амплитудная модуляция", "GroupBoxAM");
    auto* amGrid = new QGridLayout(am);
    // Headings for the first and second AM level; columns 1 and 2 are where SpinRow puts the two
    // spin edits of a row.
    amGrid->addWidget(Label("Первый"), 0, 1, Qt::AlignHCenter);
    amGrid->addWidget(Label("Второй"), 0, 2, Qt::AlignHCenter);
    SpinRow(amGrid, 1, Label("Мощность, дБм", "LabelAMPowerLevel1"), {"EditAMPowerLevel1", "EditAMPowerLevel2"});
    SpinRow(amGrid, 2, Label("Задержка, мс", "LabelAMPowerLevel2"), {"EditAMInterval1", "EditAMInterval2"});
    // Hidden and disabled together, so the group neither shows nor takes input until the mode
    // calls for it.
    am->setVisible(false);
    am->setEnabled(false);
    layout->addWidget(am);
    layout->addStretch();
    return column;
}

QWidget* TfmPowMesAndGen::BuildIndicatorAndPresets()
{
    auto* column = new QWidget;
    QVBoxLayout* layout = ColumnLayout(column);

    auto* indicator = Group("Индикатор мощности");
    auto* grid = new QGridLayout(indicator);
    // Index i selects the label, the reading field and the entry of UnitListNames together, so the
    // two arrays have to keep the same order.
    const char* inputs[][2] = {{"Вход A:", "EditA"}, {"Вход B:", "EditB"}, {"Вход R:", "EditR"}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(Label(inputs[i][0]), i, 0);
        auto* edit = Named(new QLineEdit, inputs[i][1]);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(110);
        QFont font = edit->font();
        // Enlarges the reading relative to the platform font: a 10 point font becomes 13 points.
        font.setPointSizeF(font.pointSizeF() * 1.3);
        font.setBold(true);
        edit->setFont(font);
        grid->addWidget(edit, i, 1);
        grid->addWidget(UnitList(UnitListNames[i]), i, 2);
    }
    auto* frequencyBox = Named(new QCheckBox(QString::fromUtf8("синтезатора")), "CheckBoxIndFreq");
    frequencyBox->setChecked(true);
    grid->addWidget(frequencyBox, 3, 0);
    auto* correction = MakeSpin("EditIndFreq");
    // Goes with the box above being checked: while the synthesizer's frequency is used, a
    // correction frequency cannot be typed.
    correction->setEnabled(false);
    grid->addWidget(correction, 3, 1);
    grid->addWidget(Label("МГц"), 3, 2);
    grid->addWidget(Named(new QCheckBox(QString::fromUtf8("Индикатор")), "CheckBoxIndicator"), 4, 0, 1, 2);
    auto* waiting = Label("Ожидание...", "LabelSyncro");
    waiting->setStyleSheet(QStringLiteral("QLabel { color: red; background: yellow; padding: 2px; }"));
    // The label takes no space until SetVisible shows it.
    waiting->setVisible(false);
    grid->addWidget(waiting, 5, 0, 1, 3);
    layout->addWidget(indicator);

    auto* presets = Group("Частота/мощность");
    auto* presetLayout = new QVBoxLayout(presets);
    auto* list = Named(new QTreeWidget, "ListViewPreset");
    // Column 0 holds the frequency and column 1 the power, the order in which AddPreset writes and
    // Presets reads them.
    list->setHeaderLabels({QString::fromUtf8("Частота"), QString::fromUtf8("Мощ.")});
    list->setRootIsDecorated(false);
    // SelectedPreset takes the first selected item as the answer, which relies on at most one
    // being selected.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setMinimumHeight(110);
    presetLayout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    const std::tuple<const char*, const char*, QStyle::StandardPixmap> buttonSpecs[] = {
        {"BitBtnAdd", "Добавить пару частота/мощность в список", QStyle::SP_FileDialogNewFolder},
        {"BitBtnRemove", "Удалить пару частота/мощность из списка", QStyle::SP_TrashIcon},
        {"BitBtnApply", "Установить текущую пару частота/мощность", QStyle::SP_DialogApplyButton}};
    for (const auto& [name, hint, icon] : buttonSpecs) {
        auto* button = Named(new QPushButton(style()->standardIcon(icon), {}), name);
        button->setToolTip(QString::fromUtf8(hint));
        buttons->addWidget(button);
    }
    presetLayout->addLayout(buttons);
    layout->addWidget(presets);
    layout->addStretch();
    return column;
}

void TfmPowMesAndGen::BindControls()
{
    // The connections below capture this plain pointer, so the logic has to stay in place for as
    // long as signals can arrive.
    PowMesAndGenLogic* l = logic.get();
    // Copies the member pointer out of the binding and does not keep the reference, because the
    // validation loop below passes a binding that lives for a single pass.
    const auto run = [l](const Binding& binding) { return [l, handler = binding.handler] { (l->*handler)(); }; };
    // Qt emits textChanged for text set by code as well as for typing, so a handler that rewrites
    // the other edits can set off their handlers in turn.
    for (const Binding& binding : TypingBindings)
        connect(Control<TZlvSpinEdit>(binding.control), &QLineEdit::textChanged, this, run(binding));
    // A command from the menu, a shortcut or the tool bar leaves the focus in the edit being typed
    // in: what was typed there is committed before the command acts on what the edits show.
    const auto command = [l](const Binding& binding) {
        return [l, handler = binding.handler] {
            components::CommitFocusedSpinEdit();
            (l->*handler)();
        };
    };
    for (const Binding& binding : CommandBindings)
        connect(Control<QAction>(binding.control), &QAction::triggered, this, command(binding));
    for (const Binding& binding : ButtonBindings)
        connect(Control<QPushButton>(binding.control), &QPushButton::clicked, this, run(binding));
    for (const auto& spec : Spins) {
        const Binding validate{spec.name, ValidationHandler(spec.name)};
        connect(Control<TZlvSpinEdit>(spec.name), &TZlvSpinEdit::OnValidate, this, run(validate));
    }
    // The lambda keeps the pointer to the name and not a copy of its text, so the names this list
    // returns have to live as long as the window.
    for (const char* name : PowMesAndGenLogic::ModelRangeFields()) {
        auto* spin = Control<TZlvSpinEdit>(name);
        // Refusal is switched on only for a field the model gives a range for; the handler is
        // connected either way.
        spin->SetRefuseOutOfRange(l->ModelRange(name).has_value());
        connect(spin, &TZlvSpinEdit::OnRangeRefused, this, [l, name] { l->OnRangeRefused(name); });
    }
    // A step that would sweep more points than an instrument takes is refused, as is one beyond the largest.
    auto* step = Control<TZlvSpinEdit>("edt_step_freq");
    step->SetRefuseOutOfRange(true);
    connect(step, &TZlvSpinEdit::OnRangeRefused, this,
            [l](double typed) { l->OnStepRefused(typed); });
    connect(Control<QTreeWidget>("TreeViewMode"), &QTreeWidget::currentItemChanged, this,
            [l] { l->OnModeChanged(); });
    connect(Control<QTreeWidget>("ListViewPreset"), &QTreeWidget::itemDoubleClicked, this,
            [l] { l->OnApplyPreset(); });
    for (const char* name : UnitListNames)
        connect(Control<QListWidget>(name), &QListWidget::itemDoubleClicked, this,
                [l, name] { l->OnUnitDoubleClicked(name); });

    auto* indicatorAction = Control<QAction>("ActionIndicator");
    auto* indicatorBox = Control<QCheckBox>("CheckBoxIndicator");
    // The box follows the action with its own signals blocked, otherwise its toggled signal would
    // call back into the action. Ticking the box runs box, action, this silent update and then
    // OnIndicator(true), once; using the action runs the last two steps only.
    connect(indicatorAction, &QAction::toggled, indicatorBox, [indicatorBox](bool on) {
        const QSignalBlocker blocker(indicatorBox);
        indicatorBox->setChecked(on);
    });
    // Connected after the update of the box, so by the time the logic hears of the change both
    // controls show the same state.
    connect(indicatorAction, &QAction::toggled, this, [l](bool on) { l->OnIndicator(on); });
    // A check box's click runs also when its state is set (a profile being applied).
    connect(indicatorBox, &QCheckBox::toggled, indicatorAction, &QAction::setChecked);
    connect(Control<QCheckBox>("CheckBoxIndFreq"), &QCheckBox::toggled, this,
            [l] { l->OnIndicatorFrequencyClicked(); });

    for (const auto& [name, member] : ServiceCommands) {
        auto* action = Control<QAction>(name);
        // The check is made once, here: a service has to be present when the window is constructed
        // for its command to become available.
        action->setEnabled(static_cast<bool>(services.*member));
        // a structured binding is captured through a name of its own: clang 14 captures none
        connect(action, &QAction::triggered, this, [this, member = member] { (services.*member)(this); });
    }
}

void TfmPowMesAndGen::closeEvent(QCloseEvent* event)
{
    // Comes before the device is released, because by the destructor's note this call also ends
    // the thread, which works with the instrument.
    logic->SaveOnExit();
    event->accept();
    if (services.releaseDevice)
        services.releaseDevice();
}

template <class T>
T* TfmPowMesAndGen::Control(std::string_view name) const
{
    // The search covers all descendants and also matches the type, so an existing control asked
    // for as the wrong class counts as absent.
    T* control = findChild<T*>(Q(name));
    // A missing control is a programming error and is raised at the lookup, so callers can use the
    // pointer without a test.
    if (!control)
        throw std::logic_error("no control " + std::string(name));
    return control;
}

double TfmPowMesAndGen::Value(std::string_view edit)
{
    return Control<TZlvSpinEdit>(edit)->GetValue();
}

void TfmPowMesAndGen::SetValue(std::string_view edit, double value)
{
    Control<TZlvSpinEdit>(edit)->SetValue(value);
}

void TfmPowMesAndGen::SetRange(std::string_view edit, double min, double max)
{
    auto* spin = Control<TZlvSpinEdit>(edit);
    // The value is set again only after both bounds are in, so it is never measured against one
    // new bound and one old one.
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    // A value being typed (modified since last set) meets the bounds when it is committed.
    if (!spin->isModified())
        spin->SetValue(spin->GetValue());
}

std::string TfmPowMesAndGen::Caption(std::string_view edit)
{
    // Works for spin edits placed by SpinRow: the parent's layout must be a grid and column 0 of
    // the row must hold a label. The edit's row comes from its grid position, so for edt_stop_freq
    // in row 0, column 2 the result is the text at row 0, column 0.
    auto* spin = Control<TZlvSpinEdit>(edit);
    auto* grid = qobject_cast<QGridLayout*>(spin->parentWidget()->layout());
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(spin), &row, &column, &rows, &columns);
    return qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->text().toStdString();
}

std::string TfmPowMesAndGen::GroupCaption(std::string_view edit)
{
    // Relies on the edit sitting directly in a group box, which the layouts of the Build methods
    // ensure by giving the group as parent.
    return qobject_cast<QGroupBox*>(Control<TZlvSpinEdit>(edit)->parentWidget())->title().toStdString();
}

void TfmPowMesAndGen::SetText(std::string_view control, const std::string& text)
{
    Control<QLineEdit>(control)->setText(QString::fromStdString(text));
}

bool TfmPowMesAndGen::Checked(std::string_view control)
{
    // Actions are tried first, so one method answers for both kinds of control; a name that is
    // neither an action nor a check box throws.
    if (auto* action = findChild<QAction*>(Q(control)))
        return action->isChecked();
    return Control<QCheckBox>(control)->isChecked();
}

void TfmPowMesAndGen::SetChecked(std::string_view control, bool checked)
{
    // Signals are blocked in both branches, so a state set by the logic does not come back to it
    // as a user's click.
    if (auto* action = findChild<QAction*>(Q(control))) {
        const QSignalBlocker blocker(action);
        action->setChecked(checked);
        // The blocked action cannot run the connection that keeps the check box in step, so the
        // box is set by hand. The reverse does not hold: setting CheckBoxIndicator through this
        // method leaves the action as it was.
        if (control == "ActionIndicator")
            SetChecked("CheckBoxIndicator", checked);
        return;
    }
    auto* box = Control<QCheckBox>(control);
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

int TfmPowMesAndGen::ItemIndex(std::string_view list)
{
    // Serves combo boxes and unit lists alike; the result is -1 when nothing is current.
    if (auto* combo = findChild<QComboBox*>(Q(list)))
        return combo->currentIndex();
    return Control<QListWidget>(list)->currentRow();
}

void TfmPowMesAndGen::SetItemIndex(std::string_view list, int index)
{
    if (auto* combo = findChild<QComboBox*>(Q(list)))
        combo->setCurrentIndex(index);
    else
        Control<QListWidget>(list)->setCurrentRow(index);
}

void TfmPowMesAndGen::SetEnabled(std::string_view control, bool enabled)
{
    // An action is not a QWidget, so it needs its own lookup before the general one.
    if (auto* action = findChild<QAction*>(Q(control)))
        action->setEnabled(enabled);
    else
        Control<QWidget>(control)->setEnabled(enabled);
}

void TfmPowMesAndGen::SetVisible(std::string_view control, bool visible)
{
    // Takes widgets only: the name of an action makes Control throw here, unlike in SetEnabled.
    Control<QWidget>(control)->setVisible(visible);
}

int TfmPowMesAndGen::SelectedMode()
{
    const QTreeWidgetItem* item = Control<QTreeWidget>("TreeViewMode")->currentItem();
    // Returns the stored state index, not the row, and -1 when no item is current.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfmPowMesAndGen::RemoveMode(int stateIndex)
{
    auto* tree = Control<QTreeWidget>("TreeViewMode");
    // The state indexes in Modes are distinct, so at most one row matches and the shift of the
    // later rows skips nothing that matters. Removing state 1 leaves states 0, 2 and 3 in rows 0,
    // 1 and 2, which is why SelectedMode reads the stored index.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == stateIndex)
            delete tree->takeTopLevelItem(i);
}

std::vector<std::pair<std::string, std::string>> TfmPowMesAndGen::Presets()
{
    auto* list = Control<QTreeWidget>("ListViewPreset");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.emplace_back(list->topLevelItem(i)->text(0).toStdString(),
                          list->topLevelItem(i)->text(1).toStdString());
    return rows;
}

void TfmPowMesAndGen::ClearPresets()
{
    Control<QTreeWidget>("ListViewPreset")->clear();
}

void TfmPowMesAndGen::AddPreset(const std::string& frequency, const std::string& power)
{
    auto* list = Control<QTreeWidget>("ListViewPreset");
    // Giving the list as parent appends the item and makes the list its owner. Making it current
    // also selects it, so SelectedPreset then returns the new row.
    auto* item = new QTreeWidgetItem(list, {QString::fromStdString(frequency), QString::fromStdString(power)});
    list->setCurrentItem(item);
}

int TfmPowMesAndGen::SelectedPreset()
{
    auto* list = Control<QTreeWidget>("ListViewPreset");
    const auto selected = list->selectedItems();
    // Reads the selection and not the current item, since an item can stay current without being
    // selected.
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

void TfmPowMesAndGen::RemovePreset(int row)
{
    // Taking the item out passes its ownership to the caller, hence the delete. A row outside the
    // list yields null, and nothing is removed.
    delete Control<QTreeWidget>("ListViewPreset")->takeTopLevelItem(row);
}

void TfmPowMesAndGen::SelectPreset(int row)
{
    auto* list = Control<QTreeWidget>("ListViewPreset");
    list->setCurrentItem(list->topLevelItem(row));
}

void TfmPowMesAndGen::Beep()
{
    QApplication::beep();
}

bool TfmPowMesAndGen::GetSaveSettingsOnExit()
{
    // Without the service the answer is false.
    return services.saveSettingsOnExit && services.saveSettingsOnExit();
}

int TfmPowMesAndGen::AddWindowOfKind(int kind)
{
    // Without the service the answer is a fixed 1, and 0 in RemoveWindowOfKind, so the logic gets
    // a number either way.
    return services.addWindowOfKind ? services.addWindowOfKind(kind) : 1;
}

int TfmPowMesAndGen::RemoveWindowOfKind(int kind)
{
    return services.removeWindowOfKind ? services.removeWindowOfKind(kind) : 0;
}

NewXmlNode TfmPowMesAndGen::write_profile()
{
    NewXmlNode item = create_profile_item(get_client_type());
    QtProfileControlOwner owner(this);
    // Only the controls in ProfileControlNames are recorded. The sync combo boxes, the external
    // reference box, the unit lists and the presets are not among them, so a profile does not
    // carry these.
    save_controls_to_profile(owner, ProfileControlNames, item.get());
    // Whitespace after the last control, so that the closing tag of the item stands on an indented
    // line of its own.
    append_text(item.get(), "\n\t");
    return item;
}

void TfmPowMesAndGen::read_profile(xmlNode* item)
{
    // The loading is passed in as a function, so the logic decides when the controls are
    // overwritten and what it does around that. The node is captured as a plain pointer and has to
    // stay valid until the function has run.
    logic->ApplyProfile(item, [this, item] {
        QtProfileControlOwner owner(this);
        load_controls_from_profile(owner, ProfileControlNames, item);
    });
}

void TfmPowMesAndGen::ApplyProfile(profile& document)
{
    // Turns the document's own exception for a foreign profile into the one declared for the
    // host's callers; other exceptions pass through unchanged.
    try {
        document.set_profile();
    } catch (const ns_profile::wrong_client_type&) {
        throw WrongProfileClient();
    }
}

std::string TfmPowMesAndGen::SaveProfileToString()
{
    // The order matters: the window has to be registered before the document collects, and the
    // document has to collect before it is written out. The document is local, so the registration
    // lasts for this call only.
    profile document;
    document.add_client(this);
    document.collect_from_clients();
    std::string text;
    document.save_to_string(text);
    return text;
}

void TfmPowMesAndGen::LoadProfileFromString(const std::string& text)
{
    profile document;
    // Registered before anything is applied, because ApplyProfile works on the clients the
    // document knows.
    document.add_client(this);
    document.load_from_string(text);
    ApplyProfile(document);
}

void TfmPowMesAndGen::SaveProfileToFile(const std::filesystem::path& path)
{
    profile document;
    document.add_client(this);
    document.collect_from_clients();
    // Differs from SaveProfileToString only in the destination; a failure to write is not caught
    // here and reaches the caller.
    document.save_to_file(path);
}

void TfmPowMesAndGen::LoadProfileFromFile(const std::filesystem::path& path)
{
    profile document;
    document.add_client(this);
    // Loading and applying are separate steps, so a file that makes loading throw leaves the
    // controls as they were.
    document.load_from_file(path);
    ApplyProfile(document);
}
