/*
 * Fills a report page on screen, a chart copied from the caller's plot with two tables under it,
 * and turns it into a printout, a preview or an HTML file. Prepare copies the chart, lists its
 * visible named graphs, hands them to the model and then applies the checks, marker rows and
 * orientation. After that the handlers change the model or the chart copy and rebuild the tables
 * from the model. The rows of the trace list, listed_ and views_ share one index and must stay in
 * step.
 */
#include "components/qt/ReportManagerForm.h"

#include "components/core/CommonLibrary.h"
#include "components/core/HtmlReport.h"
#include "components/core/MessageService.h"
#include "components/core/ReportFolder.h"
#include "components/qt/PreviewPageCache.h"
#include "components/qt/QtHelpers.h"
#include "engine/DateTimeText.h"
#include "platform/paths.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace components {

namespace {

// Pixel size of the picture in the HTML report, independent of the chart's size on screen.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
// The on-screen chart at the page's zoom of 100; it is never drawn smaller, on screen, in the
// HTML picture or on paper.
constexpr QSize kChartMinimum(540, 355);
// What the axes' tick labels and the other axes take from the chart's width or height.
constexpr int kAxisMargins = 90;
// Sizes tried for an axis title, in points: one line may shrink from 9 to 7.5, two lines down to
// 6.
constexpr double kLargestTitlePoints = 9;
constexpr double kReadableTitlePoints = 7.5;
constexpr double kSmallestTitlePoints = 6;

// The box starts checked and without a parent; the layout it is added to gives it one.
QCheckBox* CheckBox(const char* name, const QString& caption)
{
    auto* box = Named(new QCheckBox(caption), name);
    box->setChecked(true);
    return box;
}

// A grid's texts into a table widget; only the cells `editable` allows can be edited.
void ShowGrid(QTableWidget& table, const ReportModel::Grid& grid,
              const std::function<bool(int, int)>& editable)
{
    // Filling the table would emit itemChanged, which GridItemChanged takes for a user's edit: it
    // would write the text back and schedule another rebuild, without end.
    const QSignalBlocker block(&table);
    table.clear();
    table.setRowCount(static_cast<int>(grid.size()));
    // The first row sets the number of columns. Shorter rows are filled up with empty cells, and
    // longer ones are cut.
    table.setColumnCount(grid.empty() ? 0 : static_cast<int>(grid[0].size()));
    for (int r = 0; r < table.rowCount(); ++r) {
        int lines = 1;
        for (int c = 0; c < table.columnCount(); ++c) {
            const std::string& text = c < static_cast<int>(grid[r].size()) ? grid[r][c] : std::string();
            QString shown = QString::fromStdString(text);
            // The pair "\r " goes first: "a\r b" becomes "a\nb". Replacing the lone "\r" first
            // would leave a blank at the start of the second line.
            shown.replace("\r ", "\n").replace('\r', '\n');
            auto* item = new QTableWidgetItem(shown);
            // Keeps the model's own text, with its "\r" marks, beside the form shown in the cell.
            item->setData(Qt::UserRole, QString::fromStdString(text));
            if (!editable(r, c))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table.setItem(r, c, item);
            lines = std::max(lines, MultiLineCount(text));
        }
        // The tallest cell sets the row's height: at a font height of 15 pixels, three lines give
        // 15 * 3 + 6 = 51.
        table.setRowHeight(r, table.fontMetrics().height() * lines + 6);
    }
    table.resizeColumnsToContents();
}

// The width of the widest line of a text.
int TextWidth(const QFont& font, const QString& text)
{
    int width = 0;
    for (const QString& line : text.split('\n'))
        width = std::max(width, QFontMetrics(font).horizontalAdvance(line));
    return width;
}

// The font, from the largest size down to `smallest`, at which the text fits the length; none when
// it does not fit even then.
std::optional<QFont> FittingFont(QFont font, const QString& text, int length, double smallest)
{
    // Half points are exact in binary, so the loop does reach `smallest` itself: from 9 to 7.5 it
    // tries 9, 8.5, 8 and 7.5.
    for (double points = kLargestTitlePoints; points >= smallest; points -= 0.5) {
        font.setPointSizeF(points);
        if (TextWidth(font, text) <= length)
            return font;
    }
    return std::nullopt;
}

// The title in two lines, broken at the blank nearest its middle (unchanged without a blank).
QString TwoLines(QString title)
{
    int best = -1;
    // In "Level in dB" the middle is 11 / 2 = 5 and the blanks are at 5 and 8, so the break falls
    // at 5: "Level" over "in dB". Of two blanks equally near, the strict comparison keeps the left
    // one.
    for (int i = 0; i < title.size(); ++i)
        if (title[i] == ' ' && (best < 0 || std::abs(i - title.size() / 2) < std::abs(best - title.size() / 2)))
            best = i;
    if (best >= 0)
        title[best] = '\n';
    return title;
}

// The axis title drawn whole at the chart's smallest size: in one line while a readable font
// lets it fit the axis, otherwise in two lines, the font shrunk as far as needed.
void FitAxisTitle(QCPAxis& axis)
{
    // A vertical axis has its title along the height, which leaves 355 - 90 = 265 pixels; a
    // horizontal one has 540 - 90 = 450. The smallest chart is measured, not the present one, so
    // the title still fits after any resize.
    const int length = (axis.orientation() == Qt::Vertical ? kChartMinimum.height() : kChartMinimum.width())
                       - kAxisMargins;
    const QString title = axis.label();
    if (const std::optional<QFont> font = FittingFont(axis.labelFont(), title, length, kReadableTitlePoints)) {
        axis.setLabelFont(*font);
        return;
    }
    // The two lines start again at the largest size, as each is shorter than the whole title. If
    // even the smallest size is too wide, that size is used all the same.
    const QString wrapped = TwoLines(title);
    QFont font = axis.labelFont();
    font.setPointSizeF(kSmallestTitlePoints);
    axis.setLabelFont(FittingFont(font, wrapped, length, kSmallestTitlePoints).value_or(font));
    // This changes the label itself. CopyChart sets the source's label again before each call, so
    // a title is not broken a second time.
    axis.setLabel(wrapped);
}

// Makes the printer dialog offer a PDF file in the report folder; the printer it shows first
// stays the system's default (a PDF file name alone would choose the PDF output).
void OfferReportFile(QPrinter& printer)
{
    printer.setOutputFileName(QString::fromStdString((ReportFolder() / "report.pdf").string()));
    // Has to follow the file name: a name ending in ".pdf" switches the printer to PDF output, and
    // this switches it back.
    printer.setOutputFormat(QPrinter::NativeFormat);
}

} // namespace

// The model gets the decimal sign of the user's locale. The controls must be built before they are
// bound, since BindControls connects the pointers that BuildControls sets.
TfrmReportManager::TfrmReportManager(QWidget* parent) : QDialog(parent), model_(QLocale().decimalPoint().at(0).toLatin1())
{
    setObjectName("frmReportManager");
    setWindowTitle("Менеждер отчётов");
    // False means the user cancelled; BuildPrintout then stops before anything is printed.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    now = [] { return QString::fromStdString(engine::CurrentDateText() + " " + engine::CurrentTimeText()); };
    templatePath = platform::DataPath("Report.dat").string();
    BuildControls();
    BindControls();
}

TfrmReportManager::~TfrmReportManager() = default;

void TfrmReportManager::BuildControls()
{
    auto* page = Named(new QWidget, "QuickRep1");
    auto* pageLayout = new QVBoxLayout(page);
    chart_ = Named(new QCustomPlot(page), "Chart");
    chart_->setMinimumSize(kChartMinimum);
    // The legend goes in a row under the plot, where it hides no trace.
    chart_->plotLayout()->addElement(1, 0, chart_->legend);
    // The tiny stretch leaves the legend row about the height it needs and gives the rest to the
    // plot.
    chart_->plotLayout()->setRowStretchFactor(1, 0.001);
    // With columns filled first, the wrap counts entries in a row: five traces make a row of four
    // and a second row of one.
    chart_->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    chart_->legend->setWrap(4);
    chart_->legend->setMargins(QMargins(4, 2, 4, 2));
    chart_->legend->setBorderPen(Qt::NoPen);
    grid1_ = Named(new QTableWidget(page), "StringGrid1");
    grid2_ = Named(new QTableWidget(page), "StringGrid2");
    for (QTableWidget* grid : {grid1_, grid2_}) {
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setMinimumHeight(120);
    }
    grid1_->setContextMenuPolicy(Qt::CustomContextMenu);
    // These triggers open an editor only where the item's flags permit it; ShowGrids leaves one
    // such cell.
    grid1_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    grid2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pageLayout->addWidget(chart_);
    pageLayout->addWidget(grid1_);
    pageLayout->addWidget(grid2_);
    auto* scroll = Named(new QScrollArea, "ScrollBoxReport");
    scroll->setWidget(page);
    // The page follows the width and height of the window, and scroll bars appear only when the
    // minimum sizes of its parts no longer fit.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet("QScrollArea { background: white; }");

    popup_ = Named(new QMenu(this), "PopupMenu2");
    delete_ = Named(popup_->addAction("Удалить"), "N5");

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(BuildPanel());
    resize(1000, 700);
}

QWidget* TfrmReportManager::BuildPanel()
{
    auto* panel = Named(new QWidget, "PanelReportControls");
    panel->setMinimumSize(150, 500);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel("Ориентация страницы:"));
    portrait_ = Named(new QToolButton, "SpeedButtonPortrait");
    landscapeButton_ = Named(new QToolButton, "SpeedButtonLandscape");
    portrait_->setText("Книжная");
    landscapeButton_->setText("Альбомная");
    // The group is exclusive by default, so checking one orientation button releases the other.
    auto* orientation = new QButtonGroup(panel);
    auto* orientationRow = new QHBoxLayout;
    for (QToolButton* button : {portrait_, landscapeButton_}) {
        button->setCheckable(true);
        orientation->addButton(button);
        orientationRow->addWidget(button);
    }
    layout->addLayout(orientationRow);
    layout->addWidget(new QLabel("Заголовок:"));
    layout->addWidget(title_ = Named(new QLineEdit, "EditTitle"));
    layout->addWidget(new QLabel("Доп. информация:"));
    layout->addWidget(memo_ = Named(new QPlainTextEdit, "MemoInfo"));
    layout->addWidget(new QLabel("Трассы"));
    layout->addWidget(traces_ = Named(new QListWidget, "CheckListBoxMarks"));
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoomLabel_ = Named(new QLabel("Масштаб:"), "Label2"));
    zoomRow->addWidget(zoomBox_ = Named(new QComboBox, "ComboBoxZoom"));
    // Filling the box changes its current text, but BindControls has not connected it yet, so no
    // zoom step is carried out here.
    zoomBox_->addItems({"75", "100"});
    zoomBox_->setCurrentText("100");
    for (QWidget* hidden : {static_cast<QWidget*>(zoomLabel_), static_cast<QWidget*>(zoomBox_)}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    layout->addLayout(zoomRow);
    auto* group = new QGroupBox("Печать");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(date_ = CheckBox("CheckBoxDate", "Дата"));
    groupLayout->addWidget(graph_ = CheckBox("CheckBoxGraph", "График"));
    groupLayout->addWidget(markers_ = CheckBox("CheckBoxMarkers", "Маркеры"));
    groupLayout->addWidget(table_ = CheckBox("CheckBoxTable", "Таблица данных"));
    groupLayout->addWidget(linkTable_ = CheckBox("CheckBoxLinkTable", "Таблица связей"));
    layout->addWidget(group);
    layout->addWidget(view_ = Named(new QPushButton("Просмотр..."), "ButtonView"));
    layout->addWidget(print_ = Named(new QPushButton("Печать"), "ButtonPrint"));
    layout->addWidget(save_ = Named(new QPushButton("Экспорт в HTML..."), "ButtonSave"));
    layout->addWidget(close_ = Named(new QPushButton("Закрыть"), "ButtonClose"));
    return panel;
}

void TfrmReportManager::BindControls()
{
    connect(portrait_, &QToolButton::clicked, this, [this] { SetOrientation(false); });
    connect(landscapeButton_, &QToolButton::clicked, this, [this] { SetOrientation(true); });
    // itemChanged also fires for changes made by code, which is why ListTraces blocks it while it
    // fills the list.
    connect(traces_, &QListWidget::itemChanged, this, &TfrmReportManager::ApplyTraceChecks);
    // clicked fires for the user's clicks and not for setChecked, so Prepare calls MarkersClicked
    // itself.
    connect(markers_, &QCheckBox::clicked, this, &TfrmReportManager::MarkersClicked);
    connect(grid1_, &QTableWidget::itemChanged, this, &TfrmReportManager::GridItemChanged);
    connect(grid1_, &QTableWidget::customContextMenuRequested, this, &TfrmReportManager::GridContextMenu);
    connect(delete_, &QAction::triggered, this, &TfrmReportManager::DeletePopupRow);
    connect(view_, &QPushButton::clicked, this, [this] { BuildPrintout(false); });
    connect(print_, &QPushButton::clicked, this, [this] { BuildPrintout(true); });
    connect(save_, &QPushButton::clicked, this, &TfrmReportManager::ExportHtml);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(zoomBox_, &QComboBox::currentTextChanged, this, &TfrmReportManager::ComboBoxZoomChange);
}

// Blocks until the dialog closes and returns its result code. Prepare does all the filling, so it
// can also be used without showing the dialog.
int TfrmReportManager::Execute(const QCustomPlot& chart, CMarkersManager& markers,
                               std::vector<ReportRelation> relations)
{
    Prepare(chart, markers, std::move(relations));
    return exec();
}

void TfrmReportManager::Prepare(const QCustomPlot& chart, CMarkersManager& markers,
                                std::vector<ReportRelation> relations)
{
    relations_ = std::move(relations);
    // The order is fixed: the list is made from the copied graphs, the model gets the listed
    // traces, and only then can the checks and marker rows be applied to it.
    CopyChart(chart);
    ListTraces();
    std::vector<ReportTrace> traces;
    // listed_ keeps the order of the chart's graphs, so one pass finds the graph index of each
    // entry. With graphs 0, 1 and 2 and graph 1 not listed, the traces get the indexes 0 and 2
    // with views 0 and 1.
    for (int index = 0, i = 0; index < chart_->graphCount() && i < static_cast<int>(listed_.size()); ++index)
        if (chart_->graph(index) == listed_[i]) {
            // The model gets a bare pointer; views_ stays the owner of the view.
            traces.push_back({views_[i].get(), index, listed_[i]->name().toStdString()});
            ++i;
        }
    model_.Execute(markers, std::move(traces));
    // These calls bring the model and the chart in line with the boxes as they stand, so a markers
    // box left off by an earlier use still counts.
    ApplyTraceChecks();
    MarkersClicked();
    portrait_->setChecked(true);
    SetOrientation(false);
}

void TfrmReportManager::CopyChart(const QCustomPlot& source)
{
    // Clearing the items deletes the marker labels as well. Their pointers must be dropped with
    // them, or UpdateMarkerLabels would hand deleted items to removeItem.
    chart_->clearGraphs();
    chart_->clearItems();
    markLabels_.clear();
    const QList<QCPAxis*> from = const_cast<QCustomPlot&>(source).axisRect()->axes();
    const QList<QCPAxis*> to = chart_->axisRect()->axes();
    // Axes are paired by their position in the two lists, and the shorter list ends the loop.
    for (int i = 0; i < from.size() && i < to.size(); ++i) {
        to[i]->setVisible(from[i]->visible());
        to[i]->setRange(from[i]->range());
        to[i]->setLabel(from[i]->label());
        // Needs the label just set. It shrinks or breaks the title in the copy; the source chart
        // keeps its own.
        FitAxisTitle(*to[i]);
    }
    chart_->xAxis2->setVisible(false);
    for (int i = 0; i < source.graphCount(); ++i) {
        const QCPGraph* graph = const_cast<QCustomPlot&>(source).graph(i);
        // Graphs on the right axis stay there and all others go to the left one, so each is still
        // read against its own scale.
        QCPAxis* value = graph->valueAxis() == source.yAxis2 ? chart_->yAxis2 : chart_->yAxis;
        QCPGraph* copy = chart_->addGraph(chart_->xAxis, value);
        // Copies the points into the copy's own container; sharing the source's container would
        // let later changes there show in the report.
        copy->data()->set(*graph->data());
        copy->setPen(graph->pen());
        copy->setName(graph->name());
        copy->setVisible(graph->visible());
    }
    chart_->setBackground(Qt::white);
    // The copy cannot be dragged, zoomed or selected with the mouse.
    chart_->setInteractions({});
}

void TfrmReportManager::ListTraces()
{
    // Each new item would emit itemChanged while listed_ is still one entry short, and
    // ApplyTraceChecks would then index past its end.
    const QSignalBlocker block(traces_);
    traces_->clear();
    views_.clear();
    // These pointers refer to the graphs of the previous copy, which CopyChart has deleted.
    listed_.clear();
    for (int i = 0; i < chart_->graphCount(); ++i) {
        QCPGraph* graph = chart_->graph(i);
        if (!graph->visible())
            continue;
        // A graph without a name gets no row, so the user could not switch it off; it is hidden
        // and stays out of the report.
        if (graph->name().isEmpty()) {
            graph->setVisible(false);
            continue;
        }
        auto view = std::make_unique<QcpTrace>(graph);
        // The first two listed traces get a short name. It is set on the graph before the row is
        // made, so the list, the legend and the model all show the same one.
        if (listed_.size() < 2)
            graph->setName(QString::fromStdString(ShortSeriesName(view.get())));
        auto* item = new QListWidgetItem(graph->name(), traces_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        listed_.push_back(graph);
        views_.push_back(std::move(view));
    }
}

void TfrmReportManager::ApplyTraceChecks()
{
    std::vector<bool> printed;
    for (int i = 0; i < traces_->count(); ++i) {
        // Row i of the list belongs to listed_[i]; ListTraces adds to both together.
        printed.push_back(traces_->item(i)->checkState() == Qt::Checked);
        listed_[i]->setVisible(printed.back());
    }
    // The legend names the printed traces only.
    chart_->legend->clearItems();
    for (QCPGraph* graph : listed_)
        if (graph->visible())
            graph->addToLegend();
    // Without entries the legend is hidden, so no empty box remains under the plot.
    chart_->legend->setVisible(chart_->legend->itemCount() > 0);
    // The flags go in before the tables and marker labels are rebuilt, as both are read from the
    // model.
    model_.SetPrinted(printed);
    UpdateTables();
    UpdateMarkerLabels();
}

void TfrmReportManager::MarkersClicked()
{
    // The state of the box decides, not the click, so the call from Prepare works in the same way.
    if (markers_->isChecked())
        model_.AddMarkerRows();
    else
        model_.RemoveMarkerRows();
    UpdateTables();
    UpdateMarkerLabels();
}

void TfrmReportManager::UpdateTables()
{
    // The model is brought up to date first, since ShowGrids only displays what it holds.
    model_.UpdateTables();
    ShowGrids();
}

void TfrmReportManager::ShowGrids()
{
    const ReportModel::Grid& data = model_.DataGrid();
    const int last = static_cast<int>(data.size()) - 1;
    // Only the second cell of the last row can be edited: with five rows, the one at row 4, column
    // 1. An empty grid gives last = -1 and no cells at all.
    ShowGrid(*grid1_, data, [&](int r, int c) { return r == last && c == 1; });
    // Clearing the table dropped the current cell; this puts it back on the editable one.
    grid1_->setCurrentCell(last, 1);
    ShowGrid(*grid2_, model_.RelationGrid(relations_), [](int, int) { return false; });
}

void TfrmReportManager::UpdateMarkerLabels()
{
    // removeItem also deletes the item, so the list is emptied right after the loop.
    for (QCPAbstractItem* item : markLabels_)
        chart_->removeItem(item);
    markLabels_.clear();
    if (model_.Printed().empty()) {
        // Still needed without printed traces: the labels have just been removed and graphs may
        // have been hidden.
        chart_->replot();
        return;
    }
    // The visible range of the left axis gives the top and bottom ends of each arrow, so it spans
    // the plot's full height.
    const QCPRange range = chart_->yAxis->range();
    for (const ReportMarkerLabel& label : model_.MarkerLabels()) {
        auto* text = new QCPItemText(chart_);
        text->setObjectName(QString("MarkLabel%1").arg(label.number));
        text->position->setCoords(label.frequency, range.upper);
        // The point on the plot's upper edge is the middle of the text's bottom, so the number
        // stands above the plot.
        text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // The number lies outside the axis rectangle and would be cut away if clipped to it.
        text->setClipToAxisRect(false);
        text->setText(QString::number(label.number));
        auto* arrow = new QCPItemLine(chart_);
        arrow->start->setCoords(label.frequency, range.upper);
        arrow->end->setCoords(label.frequency, range.lower);
        arrow->setPen(QPen(Qt::black, 1));
        // The head is at the end point, so the arrow points down to the bottom axis.
        arrow->setHead(QCPLineEnding::esSpikeArrow);
        markLabels_.push_back(text);
        markLabels_.push_back(arrow);
    }
    chart_->replot();
}

void TfrmReportManager::GridItemChanged(QTableWidgetItem* item)
{
    auto& grid = model_.DataGrid();
    // The table pads short rows with cells that the model does not have; those are left alone.
    if (item->row() >= static_cast<int>(grid.size()) || item->column() >= static_cast<int>(grid[item->row()].size()))
        return;
    grid[item->row()][item->column()] = item->text().toStdString();
    // The rebuild replaces the items: it runs after the edit has finished.
    QTimer::singleShot(0, this, [this] {
        // ShowGrid blocks the table's signals, so this rebuild does not lead back here. The form
        // is the timer's context: if it is destroyed first, the call is dropped.
        UpdateTables();
        UpdateMarkerLabels();
    });
}

void TfrmReportManager::GridContextMenu(const QPoint& pos)
{
    const int row = grid1_->rowAt(pos.y());
    // The first and last rows cannot be deleted, and below the rows rowAt gives -1. With five rows
    // the menu opens on rows 1 to 3.
    if (row <= 0 || row >= grid1_->rowCount() - 1)
        return;
    // popup returns at once, so the row is kept for DeletePopupRow, which runs when the action is
    // chosen.
    popupRow_ = row;
    popup_->popup(grid1_->viewport()->mapToGlobal(pos));
}

void TfrmReportManager::DeletePopupRow()
{
    // The table shows the model's rows one to one, so the table row is also the model's row.
    model_.DeleteRow(popupRow_);
    UpdateTables();
    UpdateMarkerLabels();
}

void TfrmReportManager::ComboBoxZoomChange(const QString& text)
{
    bool number = false;
    const int zoom = text.toInt(&number);
    // Text that is not a positive whole number leaves the zoom as it is, and so zero never becomes
    // the divisor below.
    if (!number || zoom <= 0)
        return;
    QFont font = grid1_->font();
    // The font is scaled from the last zoom, the chart from its fixed base. Going from 100 to 75
    // turns 10 points into 7.5, and going back gives 7.5 * 100 / 75 = 10; the chart's minimum
    // width becomes 540 * 75 / 100 = 405.
    font.setPointSizeF(font.pointSizeF() * zoom / zoom_);
    grid1_->setFont(font);
    chart_->setMinimumSize(kChartMinimum * zoom / 100);
    zoom_ = zoom;
    // Row heights and column widths depend on the font and are measured again here.
    UpdateTables();
}

void TfrmReportManager::SetOrientation(bool landscape)
{
    landscape_ = landscape;
    // setChecked does not emit clicked, so the buttons do not call this method again.
    landscapeButton_->setChecked(landscape);
    portrait_->setChecked(!landscape);
    UpdateTables();
}

ReportPageContent TfrmReportManager::PageContent()
{
    ReportPageContent content;
    // The time is read once here, so every repaint of a preview shows the same one.
    content.date = date_->isChecked() ? now() : QString();
    content.title = title_->text();
    content.description = memo_->toPlainText();
    // A null chart stands for a report without the graph. The tables are passed either way, each
    // with a flag that says whether it is wanted.
    content.chart = graph_->isChecked() ? chart_ : nullptr;
    content.landscape = landscape_;
    content.dataGrid = model_.DataGrid();
    content.dataTable = table_->isChecked();
    content.relationGrid = model_.RelationGrid(relations_);
    content.relationTable = linkTable_->isChecked();
    return content;
}

void TfrmReportManager::BuildPrintout(bool print)
{
    // Collected before any dialog opens and used for both ways out, so preview and paper are laid
    // out from the same content by the same PrintReport.
    const ReportPageContent content = PageContent();
    if (print) {
        QPrinter printer(QPrinter::HighResolution);
        OfferReportFile(printer);
        if (!choosePrinter(printer))
            return;
        // The user may have picked a real printer in the dialog; only PDF output has a file whose
        // place is worth remembering.
        if (printer.outputFormat() == QPrinter::PdfFormat)
            RememberReportFolder(printer.outputFileName().toStdString());
        PrintReport(printer, content);
        return;
    }
    QPrintPreviewDialog preview(this);
    preview.setObjectName("PrintPreview");
    // The page view is an inner child of Qt's dialog and is reached by its type; if none is found,
    // the preview works without the cache.
    if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
        CachePreviewPages(*pages);
    // The signal can come again, for instance after a change of page setup. Capturing by reference
    // is sound because exec returns before content leaves scope.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&content](QPrinter* printer) { PrintReport(*printer, content); });
    preview.exec();
}

void TfrmReportManager::ExportHtml()
{
    FileDialogRequest request;
    request.save = true;
    request.filter = "HTML files (*.html)";
    request.defaultSuffix = "html";
    request.folder = ReportFolder().string();
    const std::optional<std::string> file = MessageService().AskFileName(request);
    // No name means the user cancelled, and nothing is written or remembered.
    if (!file)
        return;
    RememberReportFolder(*file);
    HtmlReportExport report;
    QString description = memo_->toPlainText();
    // The memo separates lines with "\n" alone; the report gets "\r\n".
    description.replace("\n", "\r\n");
    // The texts are told apart by position, so their order must be kept. The boxes of the print
    // group are not read here: they act on printing and preview.
    report.texts = {"Отчет", title_->text().toStdString(), now().toStdString(), description.toStdString(),
                    "", GridToHtml(model_.DataGrid()), GridToHtml(model_.RelationGrid(relations_))};
    report.templatePath = templatePath;
    report.savePicture = [this](const std::filesystem::path& picture) {
        const QSize old = chart_->size();
        QPixmap pixmap(kPictureWidth, kPictureHeight);
        // A new pixmap has undefined content and JPEG has no transparency, so the ground is
        // painted first.
        pixmap.fill(Qt::white);
        QCPPainter painter(&pixmap);
        chart_->toPainter(&painter, kPictureWidth, kPictureHeight);
        // The painter must let go of the pixmap before it is converted to an image.
        painter.end();
        chart_->resize(old);
        QImageWriter writer(QString::fromStdString(picture.string()), "jpeg");
        writer.setQuality(100);
        // False reports that the picture could not be written.
        return writer.write(pixmap.toImage());
    };
    report.showMessage = [](const std::string& text) { ShowMessage(text, ""); };
    ExportHtmlReport(*file, report);
}

} // namespace components
