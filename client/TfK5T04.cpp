/*
 * Builds the main window from the control list and ties its Qt signals to ClientUnit, which holds
 * the logic. Each widget carries its listed name as object name, and that name is how layout code
 * finds it and how events are reported: Bind sends clicks, edits and picks to the unit, and
 * eventFilter adds certain keys and double-clicks. QtControls is the way back, from the logic to
 * the widgets. The unit also gets two timers and the socket, which is detached when the window
 * closes or is destroyed.
 */
#include "client/TfK5T04.h"

#include "client/ControlList.h"
#include "client/PacketDisplay.h"
#include "components/qt/QtHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <qcustomplot.h>

#include <algorithm>

namespace client {

namespace {

using components::Q;

// The smallest widths in pixels; HeadGrid widens a column whose text needs more.
constexpr int kColumnWidths[3] = {85, 65, 120};
constexpr int kMemoHeight = 64;


QStringList Items(std::string_view items)
{
    // Splitting an empty string would give one empty item, so no items is handled apart.
    return items.empty() ? QStringList() : Q(items).split('|');
}

// A header grid: labels in column 0, values in column 1, the combos over column 2.
QTableWidget* HeadGrid(bool editable)
{
    auto* grid = new QTableWidget(kHeadRows, 3);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    for (int row = 0; row < kHeadRows; ++row) {
        auto* label = new QTableWidgetItem(Q(HeadRowLabels()[row]));
        label->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, 0, label);
        auto* value = new QTableWidgetItem;
        // Cells of the grid that is not editable are enabled but can be neither selected nor
        // changed.
        value->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
        grid->setItem(row, 1, value);
    }
    // The form's widths, widened where this system's font needs more room.
    int width = 2 * 3;
    for (int column = 0; column < 3; ++column) {
        grid->resizeColumnToContents(column);
        // Column 2 is still empty here, as Place puts the combos in later, so its width comes from
        // a sample text plus room for the combo's arrow and frame.
        const int needed = column == 2 ? grid->fontMetrics().horizontalAdvance("Unknown status") + 40 : grid->columnWidth(column) + 8;
        grid->setColumnWidth(column, std::max(kColumnWidths[column], needed));
        width += grid->columnWidth(column);
    }
    // The scroll bars are off, so the fixed size has to show all rows and columns.
    grid->setFixedSize(width, grid->verticalHeader()->defaultSectionSize() * kHeadRows + 4);
    return grid;
}

// The control an event the window filters is for: an edit, or the memo whose viewport took it.
QWidget* FilteredControl(QObject* watched)
{
    // A memo's filter sits on its viewport, whose parent is the memo itself.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(watched->parent()))
        return memo;
    return qobject_cast<QWidget*>(watched);
}

// The tool has greyed the control or made it read-only: it takes nothing from the user.
bool Closed(const QWidget& control)
{
    // Qt also reports a control as disabled when a container around it is.
    if (!control.isEnabled())
        return true;
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return edit->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&control))
        return memo->isReadOnly();
    return false;
}

// Null for any name that is not a command or status combo of a header grid; Create and Place use
// this to tell those combos from ordinary ones.
const HeadSide* SideOfCombo(std::string_view name)
{
    for (const HeadSide* side : {&kWriteSide, &kReadSide})
        if (side->command == name || side->status == name)
            return side;
    return nullptr;
}

} // namespace

// The order matters. QtControls needs the tabs and the chart that BuildControls makes, the unit
// needs QtControls, and the handlers use the unit. FormCreate runs once everything is connected,
// so changes it makes to the controls already reach the connected slots, and polling starts after
// it. The keep-connect timer is connected but not started here.
TfK5T04::TfK5T04(QWidget* parent) : QWidget(parent)
{
    setObjectName("fK5T04");
    setWindowTitle("Программа управления параметрами К5Т");
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    BuildControls();
    BuildTimers();
    controls_ = std::make_unique<QtControls>(*this, *pages_, *chart_);
    unit_ = std::make_unique<ClientUnit>(*controls_, socket_);
    socket_.Attach(unit_.get());
    for (QWidget* widget : findChildren<QWidget*>())
        Bind(widget);
    BindCalibration();
    connect(keepConnect_, &QTimer::timeout, this, [this] { unit_->TimerKeepConnectTimer(); });
    connect(poll_, &QTimer::timeout, this, [this] { unit_->Timer1Timer(); });
    unit_->FormCreate();
    poll_->start();
    resize(kMinimumWidth, 573);
}

// Children named as the form names them; tests shorten their intervals.
void TfK5T04::BuildTimers()
{
    keepConnect_ = new QTimer(this);
    keepConnect_->setObjectName("TimerKeepConnect");
    keepConnect_->setInterval(kKeepConnectMs);
    poll_ = new QTimer(this);
    poll_->setObjectName("Timer1");
    poll_->setInterval(kPollMs);
}

TfK5T04::~TfK5T04()
{
    // The socket was given a pointer to the unit; the destructor's body runs before any member is
    // destroyed, so the unit still exists here.
    socket_.Detach();
}

void TfK5T04::BuildControls()
{
    auto* window = new QHBoxLayout(this);
    auto* left = new QWidget;
    leftColumn_ = new QFormLayout(left);
    leftColumn_->setContentsMargins(0, 0, 0, 0);
    auto* right = new QWidget;
    right->setFixedWidth(260);
    rightColumn_ = new QFormLayout(right);
    rightColumn_->setContentsMargins(0, 0, 0, 0);
    window->addWidget(left, 1);
    window->addWidget(right);
    // The list has to name a container before its contents and a header grid before its combos,
    // because Place looks up the parent among the widgets already placed.
    for (const ControlSpec& spec : ControlList()) {
        // The window's own entry in the list is this widget, so nothing is created for it.
        if (spec.name == "fK5T04")
            continue;
        QWidget* widget = Create(spec);
        widget->setObjectName(Q(spec.name));
        Place(spec, widget);
    }
    auto* log = findChild<QPlainTextEdit*>("Memo1");
    log->setMinimumHeight(200);
    // The log keeps no undo steps of its own.
    log->setUndoRedoEnabled(false);
    PlaceExtremumList();
    // A body memo is as wide as its header grid.
    for (const HeadSide* side : {&kWriteSide, &kReadSide})
        findChild<QPlainTextEdit*>(Q(side->body))->setFixedWidth(findChild<QTableWidget*>(Q(side->grid))->width());
}

// The widget comes back without a name or parent: BuildControls names it, and Place puts it into a
// layout, tab or cell that takes ownership.
QWidget* TfK5T04::Create(const ControlSpec& spec)
{
    const QString caption = Q(spec.caption);
    switch (spec.kind) {
    case ControlKind::Page: {
        auto* page = new QScrollArea;
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        // The scroll area has the page's name and the widget inside it the name with "_content",
        // where Place finds the form layout for the page's controls.
        content->setObjectName(Q(spec.name) + "_content");
        new QFormLayout(content);
        page->setWidget(content);
        return page;
    }
    case ControlKind::Group: {
        // The tab widget is listed as a group but made as a QTabWidget and kept in pages_, since
        // Place adds the later pages to it.
        if (spec.name == "PageControl1")
            return pages_ = new QTabWidget;
        auto* group = new QGroupBox(caption);
        new QFormLayout(group);
        return group;
    }
    case ControlKind::Edit: return new QLineEdit(Q(spec.text));
    case ControlKind::Memo: {
        auto* memo = new QPlainTextEdit(Q(spec.text));
        if (spec.name != "Memo1")
            memo->setFixedHeight(kMemoHeight);
        return memo;
    }
    case ControlKind::Label: return new QLabel(caption);
    case ControlKind::Button: return new QPushButton(caption);
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(caption);
        box->setChecked(spec.checked);
        return box;
    }
    case ControlKind::RadioButton: {
        auto* button = new QRadioButton(caption);
        button->setChecked(spec.checked);
        return button;
    }
    case ControlKind::RadioGroup: {
        auto* group = new QGroupBox(caption);
        auto* layout = new QVBoxLayout(group);
        // The button group is a direct child of the box, which is how Bind recognises a radio
        // group. Button ids are item positions, and an index of −1 leaves nothing chosen.
        auto* buttons = new QButtonGroup(group);
        const QStringList items = Items(spec.items);
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i]);
            button->setChecked(i == spec.index);
            buttons->addButton(button, i);
            layout->addWidget(button);
        }
        return group;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox;
        // A header grid's combo takes the shared command or status items first, then any from its
        // own entry; other combos have just their own.
        const HeadSide* side = SideOfCombo(spec.name);
        const auto items = side == nullptr ? std::span<const std::string_view>()
                           : side->command == spec.name ? CommandItems()
                                                         : StatusItems();
        for (std::string_view item : items)
            combo->addItem(Q(item));
        combo->addItems(Items(spec.items));
        // The index is set after the items, as an empty combo has nothing to select.
        combo->setCurrentIndex(spec.index);
        return combo;
    }
    case ControlKind::ListBox: return new QListWidget;
    case ControlKind::Grid: return HeadGrid(spec.name == kWriteSide.grid);
    case ControlKind::Chart: {
        chart_ = new QCustomPlot;
        chart_->setMinimumHeight(220);
        // Series1 is graph 0 and Series2 graph 1, by order of creation. Series2 has no line, just
        // dots, so its points are not joined.
        QCPGraph* series1 = chart_->addGraph();
        series1->setName("Series1");
        series1->setPen(QPen(Qt::red));
        QCPGraph* series2 = chart_->addGraph();
        series2->setName("Series2");
        series2->setPen(QPen(Qt::green));
        series2->setLineStyle(QCPGraph::lsNone);
        series2->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 3));
        return chart_;
    }
    }
    return new QWidget;
}

void TfK5T04::Place(const ControlSpec& spec, QWidget* widget)
{
    if (const HeadSide* side = SideOfCombo(spec.name)) {
        auto* grid = findChild<QTableWidget*>(Q(side->grid));
        // The command combo goes in row 0 and the status combo in row 1, both in column 2.
        grid->setCellWidget(side->command == spec.name ? 0 : 1, 2, widget);
        return;
    }
    if (spec.kind == ControlKind::Page) {
        pages_->addTab(widget, Q(spec.caption));
        return;
    }
    QFormLayout* layout = nullptr;
    // The tabs and the send group fill the left column, other controls without a parent the right
    // one, and the rest go into their parent's form.
    if (spec.parent == "PageControl1" || spec.name == "PageControl1" || spec.name == "gbSendCommand") {
        layout = leftColumn_;
    } else if (spec.parent.empty()) {
        layout = rightColumn_;
    } else {
        // The "_content" name is tried first because a page's own widget is a scroll area without
        // a form layout; a group box has no such child and is found by its plain name.
        QWidget* container = findChild<QWidget*>(Q(spec.parent) + "_content");
        if (!container)
            container = findChild<QWidget*>(Q(spec.parent));
        layout = qobject_cast<QFormLayout*>(container->layout());
    }
    // Other kinds show their caption themselves, so a row label would repeat it.
    const bool labelled = (spec.kind == ControlKind::Edit || spec.kind == ControlKind::ComboBox ||
                           spec.kind == ControlKind::Memo) &&
                          !spec.caption.empty();
    if (labelled)
        layout->addRow(Q(spec.caption), widget);
    else
        layout->addRow(widget);
}

void TfK5T04::Bind(QWidget* widget)
{
    const std::string name = widget->objectName().toStdString();
    // Radio buttons inside a radio group have no name; the group reports for them below.
    if (name.empty())
        return;
    // A tick or a pick is the user's before its handler runs: what the handler sends goes with it.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Slots run in the order they were connected, so Edited comes before Click. Plain push
        // buttons hold no state and skip it.
        if (button->isCheckable())
            connect(button, &QAbstractButton::clicked, this, [this, name] { unit_->Edited(name); });
        connect(button, &QAbstractButton::clicked, this, [this, name] { unit_->Click(name); });
    }
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        connect(combo, &QComboBox::activated, this, [this, name] { unit_->ComboChanged(name); });
    else if (auto* grid = qobject_cast<QTableWidget*>(widget))
        connect(grid, &QTableWidget::cellChanged, this, [this, name](int row, int column) {
            // Column 0 holds labels and column 2 the combos, which report through their own
            // signal.
            if (column == 1)
                unit_->CellEdited(name, row);
        });
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        widget->installEventFilter(this);
        // textEdited is not emitted for setText, so text the tool writes is not taken for the
        // user's.
        connect(edit, &QLineEdit::textEdited, this, [this, name] { unit_->Edited(name); });
    }
    else if (auto* items = widget->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly)) {
        connect(items, &QButtonGroup::idClicked, this, [this, name] { unit_->Edited(name); });
        // Connected after Edited for the same reason as with single buttons: the choice is
        // recorded before its handler runs.
        connect(items, &QButtonGroup::idClicked, this, [this, name] { unit_->Click(name); });
    }
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        // Mouse events in a scrolling widget arrive at its viewport, so a filter on the memo would
        // miss the double-clicks.
        memo->viewport()->installEventFilter(this);
        // Every change of the text but the tool's own is the user's, key by key.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, name] {
            if (!controls_->Writing())
                unit_->Edited(name);
        });
    }
}

void TfK5T04::closeEvent(QCloseEvent* event)
{
    // Closing hides the window without necessarily destroying it, so the socket is detached here
    // and not just in the destructor.
    controls_->WindowClosed();
    socket_.Detach();
    QWidget::closeEvent(event);
}

// The calibration chart's extremum list beside the chart.
void TfK5T04::PlaceExtremumList()
{
    auto* list = findChild<QListWidget*>("lbCalibr");
    auto* page = qobject_cast<QFormLayout*>(chart_->parentWidget()->layout());
    // The rows' layout items are ours once taken; the widgets move.
    const auto drop = [](QFormLayout::TakeRowResult taken) {
        delete taken.labelItem;
        delete taken.fieldItem;
    };
    // The list's row goes first: the chart's row number is looked up afterwards, when removing the
    // list can no longer shift it. The new pair is then inserted at that same number.
    drop(page->takeRow(list));
    int row = 0;
    QFormLayout::ItemRole role{};
    page->getWidgetPosition(chart_, &row, &role);
    drop(page->takeRow(row));
    auto* both = new QWidget;
    auto* beside = new QHBoxLayout(both);
    beside->setContentsMargins(0, 0, 0, 0);
    beside->addWidget(chart_, 1);
    beside->addWidget(list);
    // Wide enough for a typical long line of the list, with room for the frame and scroll bar.
    list->setFixedWidth(list->fontMetrics().horizontalAdvance("00000 МГц, 0000.00000") + 24);
    page->insertRow(row, both);
}

// The calibration page's list, chart and file name prefix.
void TfK5T04::BindCalibration()
{
    // The slots keep a reference to the page, which the unit hands out, so the unit must outlive
    // them.
    CalibrationPage& page = unit_->Calibration();
    auto* list = findChild<QListWidget*>("lbCalibr");
    // The flag tells the page whether the line was activated (true) or just clicked (false).
    connect(list, &QListWidget::itemClicked, this, [&page] { page.lbCalibrSelect(false); });
    connect(list, &QListWidget::itemActivated, this, [&page] { page.lbCalibrSelect(true); });
    // After each redraw the page learns the x range now visible, including one changed by zooming
    // or dragging.
    connect(chart_, &QCustomPlot::afterReplot, this,
            [this, &page] { page.Chart1AfterDraw(chart_->xAxis->range().lower, chart_->xAxis->range().upper); });
    // textChanged also fires when the program sets the text, so the page hears of prefixes that
    // were not typed.
    for (const char* name : {"edFileNamePrefix", "edCalibrFileNamePrefix"})
        connect(findChild<QLineEdit*>(name), &QLineEdit::textChanged, this, [&page, name] { page.PrefixChanged(name); });
}

// Keys and double-clicks reach the logic only from a control the user may change now; a greyed
// or read-only one is left to what Qt itself does with them.
bool TfK5T04::eventFilter(QObject* watched, QEvent* event)
{
    const QWidget* control = FilteredControl(watched);
    if (control && Closed(*control))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        // Enter, comma and point are the keys the logic sees; all others, and any key in a memo,
        // go on to Qt.
        if (!edit || (!enter && keyEvent->text() != "," && keyEvent->text() != "."))
            return false;
        // Both Enter keys are passed on as a carriage return.
        char key = enter ? '\r' : keyEvent->text().at(0).toLatin1();
        const char typed = key;
        // KeyPress may change the key through its reference; true means the logic has dealt with
        // it and Qt must not see it.
        if (unit_->KeyPress(edit->objectName().toStdString(), key))
            return true;
        // A changed key, such as a comma turned into a point, is inserted at the cursor over any
        // selection, and the original event is swallowed so that the typed character is not added
        // too.
        if (key != typed) {
            edit->insert(QString(QChar(key)));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* memo = qobject_cast<QPlainTextEdit*>(watched->parent());
        if (memo) {
            unit_->DoubleClicked(memo->objectName().toStdString());
            // Handled here, so Qt does not select the word under the pointer.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace client
