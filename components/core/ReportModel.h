#pragma once
// The report's data: the data grid of trace values at the active markers and at frequencies the
// user adds, and the relation grid. The data grid is the source of truth for which rows exist:
// column 0 holds a marker's position in the marker list, a row with an empty column 0 and a
// number in column 1 is an added frequency, the last row is the empty entry row. The window
// edits the grid's texts and calls UpdateTables to rebuild it. Numbers are FloatToStrF(value,
// ffFixed, 7, 3) with the decimal separator given; a value that cannot be computed is "-".
// GUI thread only; markers and traces outlive the model.
#include "components/core/CMarkersManager.h"
#include "components/core/MarkStatistics.h"

#include <string>
#include <string_view>
#include <vector>

namespace components {

// A trace of the report: the chart's series, its index in the chart and its shown title.
struct ReportTrace {
    const ITraceView* series = nullptr;
    int seriesIndex = -1;
    std::string title;
};

// A shown relation marker: the indexes (0 … 9) of its two markers in the set, its label text.
struct ReportRelation {
    int markerA = -1;
    int markerB = -1;
    std::string label;
};

// A marker label of the report chart: the marker's position in the list and its frequency.
struct ReportMarkerLabel {
    int number = 0;
    double frequency = 0;
};

// The short display name of a trace by its vertical axis' title: "Модуль КП", "Модуль КО",
// "КСВН", "Мощн." or the title itself; empty for no trace or one on neither vertical axis.
std::string ShortSeriesName(const ITraceView* series);

class ReportModel {
public:
    using Grid = std::vector<std::vector<std::string>>; // [row][column]

    explicit ReportModel(char decimalSeparator) : separator_(decimalSeparator) {}

    // A new opening: the active markers of the set in marker order, the listed traces (all
    // printed), a data grid of two empty rows.
    void Execute(CMarkersManager& markers, std::vector<ReportTrace> traces);
    // Which listed traces are printed (one flag per listed trace, in list order).
    void SetPrinted(const std::vector<bool>& printed);
    const std::vector<ReportTrace>& Printed() const { return printed_; }
    int MarkerCount() const { return static_cast<int>(markers_.size()); }

    // The "Маркеры" check box: adds a row for every active marker after the existing rows, or
    // empties every marker row (it goes at the next rebuild).
    void AddMarkerRows();
    void RemoveMarkerRows();
    // "Удалить" on a row: empties its columns 0 and 1 (it goes at the next rebuild).
    void DeleteRow(int row);

    Grid& DataGrid() { return data_; }
    const Grid& DataGrid() const { return data_; }
    // Rebuilds the data grid: header, marker rows, frequency rows, the empty entry row.
    void UpdateTables();
    // The relation grid: a header and one row per relation, "a,b" being the markers' positions in
    // the marker list (empty when either is not active).
    Grid RelationGrid(const std::vector<ReportRelation>& relations) const;
    // The labels of the report chart: one per marker row of the data grid.
    std::vector<ReportMarkerLabel> MarkerLabels() const;

    std::string Number(double value) const;
    // min, mean, max and rms deviation, separated by a CR and a blank each.
    std::string StatText(const SMarkStat& stat) const;

private:
    std::string ValueText(double value) const;
    std::vector<std::string> MarkerRow(int number);
    std::vector<std::string> FrequencyRow(double frequency) const;

    char separator_;
    std::vector<CMarker*> markers_;
    std::vector<int> markerIndexes_;
    std::vector<ReportTrace> traces_;
    std::vector<ReportTrace> printed_;
    Grid data_;
};

} // namespace components
