#pragma once
// The report manager dialog ("Менеждер отчётов"): a copy of a chart with markers, the data grid
// of trace values at the markers and at added frequencies, the relation grid, and the report's
// title, description and print options; it previews or prints the report page (ReportPage) or
// exports it as HTML with a JPEG of the chart (HtmlReport). The form works on copies: nothing it
// does changes the source chart. The grids' logic is ReportModel; this class binds it. Title,
// description and check boxes stay between openings; Execute resets the orientation to portrait
// and empties the added frequencies. GUI thread only.
#include "components/core/ReportModel.h"
#include "components/qt/QcpChartView.h"
#include "components/qt/ReportPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <qcustomplot.h>

#include <functional>
#include <memory>
#include <vector>

namespace components {

class TfrmReportManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportManager(QWidget* parent = nullptr);
    ~TfrmReportManager() override;

    // Prepares the form for the chart, its markers and its shown relation markers, and runs it
    // modally.
    int Execute(const QCustomPlot& chart, CMarkersManager& markers, std::vector<ReportRelation> relations);
    // Prepares without running (tests show the form themselves).
    void Prepare(const QCustomPlot& chart, CMarkersManager& markers, std::vector<ReportRelation> relations);

    // Where "Печать" prints: the printer dialog by default; tests print into a PDF. False cancels.
    std::function<bool(QPrinter&)> choosePrinter;
    // The date and time of the report, "14.12.2026 22:14:11" by default.
    std::function<QString()> now;
    // The report template's path ("Data/Report.dat" beside the program by default).
    std::string templatePath;

    QCustomPlot* Chart() const { return chart_; }
    // The page as the check boxes and grids give it now.
    ReportPageContent PageContent();

private:
    void BuildControls();
    QWidget* BuildPanel();
    void BindControls();
    void CopyChart(const QCustomPlot& source);
    void ListTraces();
    void UpdateTables();
    void ShowGrids();
    void UpdateMarkerLabels();
    void ApplyTraceChecks();
    void MarkersClicked();
    void GridItemChanged(QTableWidgetItem* item);
    void GridContextMenu(const QPoint& pos);
    void DeletePopupRow();
    // The page's zoom in percent, from the hidden zoom box: the data grid and the chart are
    // scaled from the old zoom to the new.
    void ComboBoxZoomChange(const QString& text);
    void SetOrientation(bool landscape);
    void BuildPrintout(bool print);
    void ExportHtml();

    ReportModel model_;
    std::vector<std::unique_ptr<QcpTrace>> views_;
    std::vector<QCPGraph*> listed_;
    std::vector<ReportRelation> relations_;
    std::vector<QCPAbstractItem*> markLabels_;
    int popupRow_ = -1;
    bool landscape_ = false;
    int zoom_ = 100;

    QCustomPlot* chart_;
    QTableWidget* grid1_;
    QTableWidget* grid2_;
    QToolButton* portrait_;
    QToolButton* landscapeButton_;
    QLineEdit* title_;
    QPlainTextEdit* memo_;
    QListWidget* traces_;
    QCheckBox* date_;
    QCheckBox* graph_;
    QCheckBox* markers_;
    QCheckBox* table_;
    QCheckBox* linkTable_;
    QPushButton* view_;
    QPushButton* print_;
    QPushButton* save_;
    QPushButton* close_;
    QLabel* zoomLabel_;
    QComboBox* zoomBox_;
    QMenu* popup_;
    QAction* delete_;
};

} // namespace components
