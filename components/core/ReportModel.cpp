/*
 * Builds the report's tables from the active markers and the chosen traces. Execute must come
 * first: it collects the markers and sets up the starting grid. The row methods then only edit
 * texts in the data grid, and UpdateTables reads those texts back, decides which rows survive and
 * computes every value anew. Relation pairs and chart labels use positions in the list of active
 * markers, not indexes in the marker set.
 */
#include "components/core/ReportModel.h"

#include "components/core/CommonLibrary.h"
#include "platform/float_format.h"

#include <algorithm>
#include <optional>

namespace components {

namespace {

constexpr const char* kNoValue = "-";

// The whole text must be used up: "3" gives 3, while "3x", an empty text or a number too large for
// int gives nothing.
std::optional<int> ToInt(const std::string& text)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? std::optional<int>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string ShortSeriesName(const ITraceView* series)
{
    if (!series || series->Axis() == VertAxis::None)
        return {};
    const std::string caption = series->AxisTitle();
    const std::pair<const char*, const char*> names[] = {
        {"КП", "Модуль КП"}, {"КО", "Модуль КО"}, {"КСВН", "КСВН"}, {"Мощность", "Мощн."}};
    for (const auto& [part, name] : names)
        if (caption.find(part) != std::string::npos)
            return name;
    return caption;
}

// Both marker lists grow together, so a position in one is valid in the other. The first of the
// two rows becomes the header at the next UpdateTables, the second is the entry row.
void ReportModel::Execute(CMarkersManager& markers, std::vector<ReportTrace> traces)
{
    markers_.clear();
    markerIndexes_.clear();
    for (int i = 0; i < CMarkersManager::count; ++i)
        if (markers.Marker(i).GetActivated()) {
            markers_.push_back(&markers.Marker(i));
            markerIndexes_.push_back(i);
        }
    traces_ = std::move(traces);
    printed_ = traces_;
    data_ = {{"", ""}, {"", ""}};
}

// A trace without a flag counts as not printed. The grid keeps its old columns until UpdateTables
// runs.
void ReportModel::SetPrinted(const std::vector<bool>& printed)
{
    printed_.clear();
    for (std::size_t i = 0; i < traces_.size(); ++i)
        if (i < printed.size() && printed[i])
            printed_.push_back(traces_[i]);
}

// Inserting before the last row keeps the entry row at the end; the grid must hold at least one
// row, as it does after Execute.
void ReportModel::AddMarkerRows()
{
    for (int n = 0; n < MarkerCount(); ++n)
        data_.insert(data_.end() - 1, {std::to_string(n), ""});
}

void ReportModel::RemoveMarkerRows()
{
    for (std::size_t r = 1; r < data_.size(); ++r)
        if (!data_[r].empty() && !data_[r][0].empty())
            DeleteRow(static_cast<int>(r));
}

// Blanks the row instead of erasing it, so the indexes of the other rows stay valid, also for the
// loop in RemoveMarkerRows. The header and rows outside the grid are left alone.
void ReportModel::DeleteRow(int row)
{
    if (row <= 0 || row >= static_cast<int>(data_.size()))
        return;
    auto& cells = data_[row];
    cells.resize(std::max<std::size_t>(cells.size(), 2));
    cells[0].clear();
    cells[1].clear();
}

// Reads all old texts before replacing the grid. Collecting in two lists puts markers ahead of
// frequencies while each group keeps its order: rows "1", frequency 100 and "0" come out as 1, 0,
// 100.
void ReportModel::UpdateTables()
{
    std::vector<int> markerRows;
    std::vector<double> frequencies;
    for (std::size_t r = 1; r < data_.size(); ++r) {
        const auto& cells = data_[r];
        const std::string first = cells.empty() ? "" : cells[0];
        const std::string second = cells.size() < 2 ? "" : cells[1];
        // A filled column 0 makes it a marker row, whatever column 1 says. Texts that are no valid
        // position or number drop out here.
        if (!first.empty()) {
            const std::optional<int> n = ToInt(first);
            if (n && *n >= 0 && *n < MarkerCount())
                markerRows.push_back(*n);
        } else if (!second.empty()) {
            if (const auto f = platform::StrToFloat(second, separator_))
                frequencies.push_back(*f);
        }
    }

    Grid grid;
    std::vector<std::string> header{"М", "Частота,МГц"};
    for (const ReportTrace& trace : printed_)
        header.push_back(trace.title + "," + SeriesUnits(trace.series));
    grid.push_back(header);
    for (const int n : markerRows)
        grid.push_back(MarkerRow(n));
    for (const double f : frequencies)
        grid.push_back(FrequencyRow(f));
    // A frequency typed in the old entry row has become a normal row by now, so a fresh empty one
    // is added.
    grid.push_back(std::vector<std::string>(header.size()));
    data_ = std::move(grid);
}

// The number must be a valid position in markers_. Statistics replace the plain value wherever
// their count is not zero, for the frequency and for each trace separately.
std::vector<std::string> ReportModel::MarkerRow(int number)
{
    CMarker& marker = *markers_[number];
    const double f = marker.GetFreq();
    const SMarkStat freqStat = marker.GetFreqStat();
    std::vector<std::string> row{std::to_string(number),
                                 freqStat.count != 0 ? StatText(freqStat) : Number(f)};
    for (const ReportTrace& trace : printed_) {
        const SMarkStat stat = trace.seriesIndex >= 0 ? marker.GetStat(trace.seriesIndex) : SMarkStat();
        row.push_back(stat.count != 0 ? StatText(stat) : ValueText(SeriesValueAt(f, trace.series)));
    }
    return row;
}

std::vector<std::string> ReportModel::FrequencyRow(double frequency) const
{
    std::vector<std::string> row{"", Number(frequency)};
    for (const ReportTrace& trace : printed_)
        row.push_back(ValueText(SeriesValueAt(frequency, trace.series)));
    return row;
}

// With markers 2 and 5 of the set active, a relation between them reads "0,1". A relation with an
// inactive marker keeps its row and label but gets an empty pair.
ReportModel::Grid ReportModel::RelationGrid(const std::vector<ReportRelation>& relations) const
{
    Grid grid{{"Связь", "Значение"}};
    auto position = [this](int index) {
        const auto it = std::find(markerIndexes_.rbegin(), markerIndexes_.rend(), index);
        return it == markerIndexes_.rend() ? -1 : static_cast<int>(markerIndexes_.rend() - it - 1);
    };
    for (const ReportRelation& relation : relations) {
        const int a = position(relation.markerA);
        const int b = position(relation.markerB);
        const std::string pair =
            a < 0 || b < 0 ? std::string() : std::to_string(a) + "," + std::to_string(b);
        grid.push_back({pair, relation.label});
    }
    return grid;
}

// Blanked rows are passed over, but a text that is no valid position ends the list.
std::vector<ReportMarkerLabel> ReportModel::MarkerLabels() const
{
    std::vector<ReportMarkerLabel> labels;
    for (std::size_t r = 1; r < data_.size(); ++r) {
        if (data_[r].empty() || data_[r][0].empty())
            continue;
        const std::optional<int> n = ToInt(data_[r][0]);
        if (!n || *n < 0 || *n >= MarkerCount())
            break;
        labels.push_back({*n, markers_[*n]->GetFreq()});
    }
    return labels;
}

std::string ReportModel::Number(double value) const
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 7, 3, separator_);
}

std::string ReportModel::StatText(const SMarkStat& stat) const
{
    return Number(stat.min) + "\r " + Number(stat.mean) + "\r " + Number(stat.max) + "\r " +
           Number(stat.rmsDeviation);
}

std::string ReportModel::ValueText(double value) const
{
    // Compares exactly, as MarkerNoValue is a marker value and not a measurement.
    return value == MarkerNoValue ? kNoValue : Number(value);
}

} // namespace components
