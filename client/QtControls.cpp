/*
 * Lets the window's logic read and change Qt widgets by object name, without knowing their
 * classes. The constructor fills a name table once; the control methods find the widget there
 * through At and then pick the behaviour by casting to the widget types they support. Chart
 * methods work directly on the plot and queue their redraws, and timers are searched in the form
 * by name. The message and question methods share closed_: once it is set they show nothing and
 * answer as if the user had declined.
 */
#include "client/QtControls.h"

#include "client/CalibrationPlan.h"
#include "client/Series.h"
#include "client/TextLines.h"
#include "components/core/MessageService.h"
#include "components/qt/QtHelpers.h"
#include "platform/paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace client {

namespace {

using components::Q;

// The property that marks a control whose value is no longer current.
constexpr const char* kNotCurrent = "notCurrent";


std::string FromQt(const QString& text)
{
    return text.toStdString();
}

// The buttons of a radio group, by item index.
QButtonGroup* GroupOf(QWidget& widget)
{
    // Direct children only, so a group nested deeper is not taken for this widget's own; null when
    // the widget has none.
    return widget.findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The table is a snapshot holding plain pointers: a widget created or renamed later is not found,
// and one deleted later must not be asked for. Names starting with "qt_" belong to the inner parts
// of Qt's own widgets and are left out. If two widgets share a name, the one inserted last is
// found.
QtControls::QtControls(QWidget& form, QTabWidget& pages, QCustomPlot& chart)
    : form_(form), pages_(pages), chart_(chart)
{
    widgets_.insert(form.objectName(), &form);
    for (QWidget* widget : form.findChildren<QWidget*>())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            widgets_.insert(widget->objectName(), widget);
}

// An unknown name throws instead of giving null, so callers use the reference unchecked, and a
// misspelt name shows at its first use.
QWidget& QtControls::At(std::string_view name) const
{
    QWidget* widget = widgets_.value(Q(name));
    if (!widget)
        throw std::out_of_range("no control " + std::string(name));
    return *widget;
}

std::string QtControls::Text(std::string_view name) const
{
    QWidget& w = At(name);
    if (auto* edit = qobject_cast<QLineEdit*>(&w))
        return FromQt(edit->text());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&w))
        return FromQt(memo->toPlainText());
    if (auto* label = qobject_cast<QLabel*>(&w))
        return FromQt(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(&w))
        return FromQt(button->text());
    if (auto* combo = qobject_cast<QComboBox*>(&w))
        return FromQt(combo->currentText());
    if (auto* group = qobject_cast<QGroupBox*>(&w))
        return FromQt(group->title());
    // Lines reads a list item by item and calls Text only for other types, so the two do not call
    // each other in a circle.
    if (qobject_cast<QListWidget*>(&w))
        return JoinLines(Lines(name));
    return {};
}

// A combo box has no branch here and stays as it is; its selection is made with SetItemIndex.
void QtControls::SetText(std::string_view name, const std::string& text)
{
    QWidget& w = At(name);
    // The user in the field keeps the cursor where it was.
    if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        // setText moves the cursor to the end, so the position has to be read before it.
        const int cursor = edit->cursorPosition();
        edit->setText(Q(text));
        if (edit->hasFocus())
            edit->setCursorPosition(cursor);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&w)) {
        // writing_ is true while setPlainText emits its change signals, and gets its former value
        // back when the scope ends, also after an exception.
        const QScopedValueRollback writing(writing_, true);
        QTextCursor cursor = memo->textCursor();
        const int at = cursor.position();
        memo->setPlainText(Q(text));
        if (memo->hasFocus()) {
            // The character count includes the closing paragraph mark, so the last valid position
            // is one less. With the cursor at 10 and the new text "abc" the count is 4, and the
            // cursor goes to 3.
            cursor.setPosition(std::min(at, static_cast<int>(memo->document()->characterCount()) - 1));
            memo->setTextCursor(cursor);
        }
    } else if (auto* label = qobject_cast<QLabel*>(&w))
        label->setText(Q(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(&w))
        button->setText(Q(text));
    else if (auto* group = qobject_cast<QGroupBox*>(&w))
        group->setTitle(Q(text));
    else if (qobject_cast<QListWidget*>(&w))
        SetLines(name, SplitText(text));
}

std::vector<std::string> QtControls::Lines(std::string_view name) const
{
    QWidget& w = At(name);
    if (auto* list = qobject_cast<QListWidget*>(&w)) {
        std::vector<std::string> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(FromQt(list->item(i)->text()));
        return lines;
    }
    return SplitText(Text(name));
}

void QtControls::SetLines(std::string_view name, const std::vector<std::string>& lines)
{
    QWidget& w = At(name);
    if (auto* list = qobject_cast<QListWidget*>(&w)) {
        // Clearing also loses the current row; a caller that needs a selection sets it again
        // afterwards.
        list->clear();
        for (const std::string& line : lines)
            list->addItem(Q(line));
    } else if (!qobject_cast<QGroupBox*>(&w)) {
        SetText(name, JoinLines(lines));
    }
}

void QtControls::AddLine(std::string_view name, const std::string& line)
{
    QWidget& w = At(name);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&w)) {
        // A line the tool adds is no change of the user's: it leaves no step to undo.
        const QScopedValueRollback writing(writing_, true);
        // Switching undo off also clears the steps collected so far, so the user cannot undo edits
        // made before this line either.
        memo->document()->setUndoRedoEnabled(false);
        memo->appendPlainText(Q(line));
        memo->document()->setUndoRedoEnabled(true);
    }
    else if (auto* list = qobject_cast<QListWidget*>(&w))
        list->addItem(Q(line));
    else
        SetText(name, Text(name) + "\n" + line);
}

// A control that is not a button reads as unchecked, while an unknown name still throws.
bool QtControls::Checked(std::string_view name) const
{
    auto* button = qobject_cast<QAbstractButton*>(&At(name));
    return button && button->isChecked();
}

void QtControls::SetChecked(std::string_view name, bool checked)
{
    auto* button = qobject_cast<QAbstractButton*>(&At(name));
    // A change made here emits toggled but not clicked, so handlers tied to clicks do not run.
    if (button)
        button->setChecked(checked);
}

// For a radio group the index is the button's id in its QButtonGroup. -1 means nothing is chosen,
// or a control without items.
int QtControls::ItemIndex(std::string_view name) const
{
    QWidget& w = At(name);
    if (auto* combo = qobject_cast<QComboBox*>(&w))
        return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(&w))
        return list->currentRow();
    if (QButtonGroup* group = GroupOf(w))
        return group->checkedId();
    return -1;
}

void QtControls::SetItemIndex(std::string_view name, int index)
{
    QWidget& w = At(name);
    if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        // An index past the end clears the selection: 5 in a box of three items becomes -1.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(&w)) {
        list->setCurrentRow(index);
    } else if (QButtonGroup* group = GroupOf(w)) {
        if (QAbstractButton* button = group->button(index)) {
            button->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for the moment it takes to leave none chosen.
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    }
}

std::string QtControls::Cell(std::string_view grid, int row) const
{
    auto* table = qobject_cast<QTableWidget*>(&At(grid));
    // Values are in column 1. A cell without an item, or a control that is not a table, reads as
    // empty text.
    QTableWidgetItem* item = table ? table->item(row, 1) : nullptr;
    return item ? FromQt(item->text()) : std::string();
}

void QtControls::SetCell(std::string_view grid, int row, const std::string& text)
{
    auto* table = qobject_cast<QTableWidget*>(&At(grid));
    if (!table)
        return;
    // Blocked signals keep the table from reporting this write as an edit of the cell.
    const QSignalBlocker quiet(table);
    // An empty cell may have no item yet; the table owns the new one. The row itself must already
    // exist, as none is added here.
    if (!table->item(row, 1))
        table->setItem(row, 1, new QTableWidgetItem);
    table->item(row, 1)->setText(Q(text));
}

bool QtControls::Enabled(std::string_view name) const
{
    return At(name).isEnabled();
}

void QtControls::SetEnabled(std::string_view name, bool enabled)
{
    QWidget& w = At(name);
    // This has to come before disabling: afterwards Qt would already have moved the focus on, and
    // the check would no longer find it in this control.
    if (!enabled)
        TakeFocusFrom(w);
    w.setEnabled(enabled);
}

// The keyboard focus on `w` or within it goes to the window: Qt would pass it on to the next
// control, a field the user never chose to type in, and answers leave a field with the focus.
void QtControls::TakeFocusFrom(QWidget& w)
{
    QWidget* focused = QApplication::focusWidget();
    // The ancestor test covers containers: disabling a group box also takes the focus from an edit
    // inside it.
    if (focused && (focused == &w || w.isAncestorOf(focused)))
        form_.setFocus(Qt::OtherFocusReason);
}

bool QtControls::Visible(std::string_view name) const
{
    QWidget& w = At(name);
    const int tab = pages_.indexOf(&w);
    // The tab widget hides the pages that are not in front, so a page's visibility is read from
    // its tab. For other controls isHidden tells only their own state; isVisible would also be
    // false for a control on a page in the background.
    return tab >= 0 ? pages_.isTabVisible(tab) : !w.isHidden();
}

void QtControls::SetVisible(std::string_view name, bool visible)
{
    QWidget& w = At(name);
    const int tab = pages_.indexOf(&w);
    if (tab >= 0) {
        pages_.setTabVisible(tab, visible);
        return;
    }
    if (!visible)
        TakeFocusFrom(w);
    w.setVisible(visible);
    // An edit's label goes with it.
    auto* form = w.parentWidget() ? qobject_cast<QFormLayout*>(w.parentWidget()->layout()) : nullptr;
    // Only a direct row of a form layout has such a label; elsewhere the control changes alone.
    if (QWidget* label = form ? form->labelForField(&w) : nullptr)
        label->setVisible(visible);
}

bool QtControls::Current(std::string_view name) const
{
    // A control never marked has no such property, which reads as false, so controls start out as
    // current.
    return !At(name).property(kNotCurrent).toBool();
}

// A value no longer current shows in the grey of a disabled control; a current one in the
// colours the control inherits.
void QtControls::SetCurrent(std::string_view name, bool current)
{
    QWidget& w = At(name);
    // Without a change the palette stays untouched, so colours given to a control that was never
    // marked survive a call with true.
    if (Current(name) == current)
        return;
    w.setProperty(kNotCurrent, !current);
    if (current) {
        // An empty palette removes the control's own colours, and it inherits again from its
        // parent.
        w.setPalette(QPalette());
        return;
    }
    QPalette palette = w.palette();
    // Edits draw with Text, labels with WindowText and buttons with ButtonText, so setting all
    // three serves each kind. The control stays enabled; only its colours change.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, palette.color(QPalette::Disabled, role));
    w.setPalette(palette);
}

void QtControls::ShowMessage(const std::string& text)
{
    if (closed_)
        return;
    components::ShowMessage(text, FromQt(form_.windowTitle()));
}

void QtControls::ShowError(const std::string& text)
{
    if (closed_)
        return;
    components::ShowMessage(text, FromQt(form_.windowTitle()), components::Buttons::Ok, components::Icon::Error);
}

void QtControls::ShowLastErrorBox(int error)
{
    if (closed_)
        return;
    components::ShowMessage(std::system_category().message(error), "GetLastError", components::Buttons::Ok,
                            components::Icon::Error);
}

// An empty result means cancelled or closed; callers need no separate test.
std::string QtControls::AskSaveFileName(const std::string& proposed)
{
    if (closed_)
        return {};
    components::FileDialogRequest request;
    request.save = true;
    request.filter = "Данные для АРМ (*.prn);;Все файлы (*)";
    request.folder = platform::DataDir().string();
    request.fileName = proposed;
    request.defaultSuffix = "prn";
    return components::MessageService().AskFileName(request).value_or(std::string());
}

std::string QtControls::AskOpenFileName(const std::string& filter, const std::string& suffix)
{
    if (closed_)
        return {};
    components::FileDialogRequest request;
    request.filter = filter;
    request.folder = std::string("."); // GCC 12 sees a false overlap (-Wrestrict) in assigning the literal
    request.defaultSuffix = suffix;
    return components::MessageService().AskFileName(request).value_or(std::string());
}

// A closed window answers no, so an action that asks first does not go ahead.
bool QtControls::AskYesNo(const std::string& text)
{
    if (closed_)
        return false;
    return components::AskYesNo(text, FromQt(form_.windowTitle()));
}

// The zoom lasts until the next ShowSeries, which fits the axes to the data again. A queued replot
// is drawn once when control returns to the event loop, however many changes asked for it.
void QtControls::ZoomChart(const ChartRange& range)
{
    chart_.xAxis->setRange(range.xFrom, range.xTo);
    chart_.yAxis->setRange(range.yFrom, range.yTo);
    chart_.replot(QCustomPlot::rpQueuedReplot);
}

void QtControls::UndoChartZoom()
{
    // By default hidden graphs count too, so the second series affects the ranges even while it is
    // not shown.
    chart_.rescaleAxes();
    chart_.replot(QCustomPlot::rpQueuedReplot);
}

void QtControls::MarkChart(std::optional<double> x)
{
    if (!x) {
        // The chart owns the line and deletes it on removal, so the pointer must be cleared with
        // it; the next mark then creates a new line.
        if (mark_)
            chart_.removeItem(mark_);
        mark_ = nullptr;
    } else {
        if (!mark_) {
            mark_ = new QCPItemStraightLine(&chart_);
            mark_->setPen(QPen(Qt::blue, 1, Qt::DashLine));
        }
        // Two points with the same x make the line vertical, and it runs on beyond both: for x = 5
        // they are (5, 0) and (5, 1).
        mark_->point1->setCoords(*x, 0);
        mark_->point2->setCoords(*x, 1);
    }
    chart_.replot(QCustomPlot::rpQueuedReplot);
}

void QtControls::ShowSeries2(const Series& series, bool visible)
{
    QCPGraph* graph = chart_.graph(1);
    // The final true says the keys are already sorted, so series.x must be ascending. Graph 1 must
    // exist by now. The axes are not refitted here, unlike in ShowSeries.
    graph->setData(QVector<double>(series.x.begin(), series.x.end()),
                   QVector<double>(series.y.begin(), series.y.end()), true);
    graph->setVisible(visible);
    chart_.replot(QCustomPlot::rpQueuedReplot);
}

bool QtControls::AskOkCancel(const std::string& text)
{
    if (closed_)
        return false;
    // Any answer other than Ok counts as a refusal.
    return components::ShowMessage(text, FromQt(form_.windowTitle()), components::Buttons::OkCancel,
                                   components::Icon::Warning) == components::Answer::Ok;
}

// The window's timers are children of the form named as the form names them.
void QtControls::SetTimerActive(std::string_view timer, bool active)
{
    auto* found = form_.findChild<QTimer*>(Q(timer));
    if (!found)
        throw std::out_of_range("no timer " + std::string(timer));
    // Starting a timer that already runs begins its interval anew.
    if (active)
        found->start();
    else
        found->stop();
}

// Pass rebuilt as false only when the number of points is unchanged and x still ascends: points
// are neither added, removed nor sorted in place. With 100 points in the graph and 80 in the
// series, the last 20 would keep their old values. The first call for an empty graph therefore
// needs true.
void QtControls::ShowSeries(const Series& series, bool rebuilt)
{
    QCPGraph* graph = chart_.graph(0);
    if (rebuilt) {
        graph->setData(QVector<double>(series.x.begin(), series.x.end()),
                       QVector<double>(series.y.begin(), series.y.end()), true);
    } else {
        // The same number of points: the values change in place.
        std::size_t i = 0;
        for (auto point = graph->data()->begin(); point != graph->data()->end() && i < series.Count(); ++point, ++i) {
            point->key = series.x[i];
            point->value = series.y[i];
        }
    }
    chart_.rescaleAxes();
    chart_.replot(QCustomPlot::rpQueuedReplot);
}

char QtControls::DecimalSeparator() const
{
    const QString point = QLocale::system().decimalPoint();
    // The result must fit one ASCII character: a comma is returned as it is, while a longer or
    // non-ASCII separator falls back to a point.
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

} // namespace client
