/*
 * Adapts the widgets of a window to the control interface through which a profile reads and writes
 * values. FindControl looks a widget up by objectName, and MakeControl chooses the adapter from
 * the widget's class. An adapter holds plain pointers and, for charts and trees, a list of graphs
 * or rows taken once when it is built. The widget must therefore outlive its adapter, and a chart
 * or tree whose content has changed needs a new one. The file also writes out the widget names of
 * a window as source lines.
 */
#include "documents/qt/QtProfileControls.h"

#include "components/qt/QtHelpers.h"
#include "components/qt/ColorValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeView>
#include <QListView>
#include <qcustomplot.h>

#include <fstream>

namespace {

class QtControl : public IProfileControl {
public:
    QtControl(QObject* object, ProfileControlKind kind) : object_(object), kind_(kind) {}
    ProfileControlKind Kind() const override { return kind_; }
    std::string Name() const override { return object_->objectName().toStdString(); }

protected:
    QObject* object_;

private:
    ProfileControlKind kind_;
};

class EditControl : public QtControl {
public:
    explicit EditControl(QObject* edit) : QtControl(edit, ProfileControlKind::Edit) {}
    std::string Text() const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(object_))
            return line->text().toStdString();
        if (auto* text = qobject_cast<QTextEdit*>(object_))
            return text->toPlainText().toStdString();
        // MakeControl builds this adapter only for the three edit classes, so after the two failed
        // casts this one succeeds.
        return qobject_cast<QPlainTextEdit*>(object_)->toPlainText().toStdString();
    }
    void SetText(const std::string& value) override
    {
        const QString text = QString::fromStdString(value);
        if (auto* line = qobject_cast<QLineEdit*>(object_))
            line->setText(text);
        else if (auto* edit = qobject_cast<QTextEdit*>(object_))
            edit->setPlainText(text);
        else
            qobject_cast<QPlainTextEdit*>(object_)->setPlainText(text);
    }
};

class ButtonControl : public QtControl {
public:
    ButtonControl(QAbstractButton* button, ProfileControlKind kind) : QtControl(button, kind) {}
    bool Checked() const override { return button()->isChecked(); }
    void SetChecked(bool checked) override { button()->setChecked(checked); }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object_); }
};

// `named` supplies the name and may be the widget around the plot; all drawing state comes from
// `plot`.
class ChartControl : public QtControl {
public:
    ChartControl(QObject* named, QCustomPlot* plot)
        : QtControl(named, ProfileControlKind::Chart), plot_(plot)
    {
        // Plottables of other classes are skipped, so positions in graphs_ can differ from
        // plottable indices. With bars, graph, graph, SeriesCount() is 3 while graphs_ holds 2,
        // and index 0 is the second plottable.
        for (int i = 0; i < plot->plottableCount(); ++i) {
            if (auto* graph = qobject_cast<QCPGraph*>(plot->plottable(i)))
                graphs_.push_back(graph);
        }
    }
    int SeriesCount() const override { return plot_->plottableCount(); }
    std::vector<std::string> LineSeriesNames() const override
    {
        std::vector<std::string> names;
        for (QCPGraph* graph : graphs_)
            names.push_back(graph->objectName().toStdString());
        return names;
    }
    // `index` counts line series in the order of LineSeriesNames(), not the plottables of
    // SeriesCount(), and is not checked. The width is read as an integer, so a fractional part is
    // lost.
    components::TracePen GetSeriesPen(int index) const override
    {
        const QPen pen = graphs_[static_cast<size_t>(index)]->pen();
        return {components::ToTColor(pen.color()), components::PenStyleValue(pen.style()), pen.width()};
    }
    void SetSeriesPen(int index, const components::TracePen& seriesPen) override
    {
        QCPGraph* graph = graphs_[static_cast<size_t>(index)];
        // Starting from the graph's own pen keeps the properties a profile does not carry, such as
        // cap and join style.
        QPen pen = graph->pen();
        pen.setColor(components::ToQColor(seriesPen.color));
        pen.setStyle(components::QtPenStyle(seriesPen.style));
        pen.setWidth(seriesPen.width);
        graph->setPen(pen);
        // A queued replot lets several pen changes made in one pass of the event loop share a
        // single redraw.
        plot_->replot(QCustomPlot::rpQueuedReplot);
    }

private:
    QCustomPlot* plot_;
    std::vector<QCPGraph*> graphs_;
};

// Every row of the model in display order (a row, then its children).
void CollectRows(const QAbstractItemModel& model, const QModelIndex& parent,
                 std::vector<QModelIndex>& rows)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // The row goes in before its children, which gives the absolute index: for A with children
        // B and C, followed by D, the indices are A 0, B 1, C 2, D 3. Collapsed rows count too,
        // since the model is walked and not the view.
        rows.push_back(index);
        CollectRows(model, index, rows);
    }
}

// The rows are ordinary model indexes, not persistent ones, so they hold only until the model
// inserts, removes or resets rows.
class TreeControl : public QtControl {
public:
    explicit TreeControl(QTreeView* tree) : QtControl(tree, ProfileControlKind::TreeView)
    {
        if (tree->model())
            CollectRows(*tree->model(), QModelIndex(), rows_);
    }
    int SelectedIndex() const override
    {
        const QItemSelectionModel* selection = tree()->selectionModel();
        if (!selection || !selection->hasSelection())
            return -1;
        // The current cell may lie in any column, while rows_ holds column 0 only; without the
        // shift a click in another column would match nothing.
        const QModelIndex current = selection->currentIndex().siblingAtColumn(0);
        for (size_t i = 0; i < rows_.size(); ++i) {
            // The current row can be deselected while others stay selected, so being current is
            // not enough; the result is then -1.
            if (rows_[i] == current && selection->isRowSelected(current.row(), current.parent()))
                return static_cast<int>(i);
        }
        return -1;
    }
    int IndexCount() const override { return static_cast<int>(rows_.size()); }
    void SetSelectedIndex(int index) override
    {
        // Clearing the selection leaves the view's current index in place; SelectedIndex() still
        // gives -1 afterwards because it tests the selection first.
        if (index < 0) {
            tree()->clearSelection();
            return;
        }
        // The index must be below IndexCount(); it is not checked here.
        tree()->setCurrentIndex(rows_[static_cast<size_t>(index)]);
    }

private:
    QTreeView* tree() const { return static_cast<QTreeView*>(object_); }
    std::vector<QModelIndex> rows_;
};

class ComboControl : public QtControl {
public:
    explicit ComboControl(QComboBox* combo) : QtControl(combo, ProfileControlKind::ComboBox) {}
    int SelectedIndex() const override { return combo()->currentIndex(); }
    int IndexCount() const override { return combo()->count(); }
    void SetSelectedIndex(int index) override { combo()->setCurrentIndex(index); }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object_); }
};

// Accepts the plot itself or a direct child. Looking deeper would turn every outer panel that
// contains a chart somewhere inside into a chart control. Null when there is none.
QCustomPlot* ChartPlot(QObject* object)
{
    if (auto* plot = qobject_cast<QCustomPlot*>(object))
        return plot;
    return object->findChild<QCustomPlot*>(QString(), Qt::FindDirectChildrenOnly);
}

// The order of the tests decides: a tree or combo box with a plot as its direct child would count
// as a chart. A widget that fits no kind still gets an adapter, of kind Other, so the result is
// not null.
std::unique_ptr<IProfileControl> MakeControl(QObject* object)
{
    if (qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object)
        || qobject_cast<QPlainTextEdit*>(object))
        return std::make_unique<EditControl>(object);
    if (auto* check = qobject_cast<QCheckBox*>(object))
        return std::make_unique<ButtonControl>(check, ProfileControlKind::CheckBox);
    if (auto* radio = qobject_cast<QRadioButton*>(object))
        return std::make_unique<ButtonControl>(radio, ProfileControlKind::RadioButton);
    if (QCustomPlot* plot = ChartPlot(object))
        return std::make_unique<ChartControl>(object, plot);
    if (auto* tree = qobject_cast<QTreeView*>(object))
        return std::make_unique<TreeControl>(tree);
    // Comparing the meta-object demands the exact class; qobject_cast would also accept derived
    // ones such as QFontComboBox, which end up as Other.
    if (object->metaObject() == &QComboBox::staticMetaObject)
        return std::make_unique<ComboControl>(static_cast<QComboBox*>(object));
    return std::make_unique<QtControl>(object, ProfileControlKind::Other);
}

} // namespace

std::unique_ptr<IProfileControl> QtProfileControlOwner::FindControl(std::string_view name)
{
    const QString wanted = components::Q(name);
    // Series of a chart are QObjects too; only widgets are controls.
    const QList<QWidget*> found = owner_->findChildren<QWidget*>(wanted);
    // When several widgets share the name, the first one found is used.
    return found.isEmpty() ? nullptr : MakeControl(found.front());
}

void write_control_names_file(QWidget* owner, const std::filesystem::path& path)
{
    std::ofstream file(path);
    if (!file)
        throw std::ios_base::failure("Не удалось открыть файл");
    const QList<QWidget*> widgets = owner->findChildren<QWidget*>();
    auto aligned = [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QCheckBox*>(w)
               || qobject_cast<const QRadioButton*>(w);
    };
    qsizetype longest = 0;
    for (const QWidget* w : widgets) {
        if (aligned(w))
            longest = std::max(longest, w->objectName().size());
    }
    for (const QWidget* w : widgets) {
        // Tree and list views are written as well, though their names did not count towards
        // `longest`.
        if (!aligned(w) && !qobject_cast<const QTreeView*>(w) && !qobject_cast<const QListView*>(w))
            continue;
        const QString name = w->objectName();
        // With `longest` 8, a name of 5 characters gets 3 spaces. A tree name of 12 would give -4,
        // which as an unsigned length would be enormous, hence the floor of 0.
        file << "cnts_names.push_back( \"" << name.toStdString() << "\""
             << std::string(static_cast<size_t>(std::max<qsizetype>(0, longest - name.size())), ' ')
             << " );\n";
    }
}
