#include "components/core/ReportModel.h"
#include "MarkerFakes.h"

#include <gtest/gtest.h>

using namespace components;
using namespace test_markers;

namespace {

// The marker set's chart with markers 0, 3 and 5 active at 100, 300 and 500 MHz; the report lists
// both traces under their short names.
struct Report {
    MarkerSet s;
    ReportModel model{','};

    Report()
    {
        const std::pair<int, double> active[] = {{0, 100}, {3, 300}, {5, 500}};
        for (const auto& [index, freq] : active) {
            s.Marker(index).Activate();
            s.Marker(index).SetOnFreq(freq, false);
        }
        s.chart.traces[1]->axisTitle = "Мощность, дБм";
        model.Execute(*s.set, {{s.chart.Series(0), 0, ShortSeriesName(s.chart.Series(0))},
                               {s.chart.Series(1), 1, ShortSeriesName(s.chart.Series(1))}});
        model.AddMarkerRows();
        model.UpdateTables();
    }
    std::vector<std::string> Column(int c) const
    {
        std::vector<std::string> column;
        for (const auto& row : model.DataGrid())
            column.push_back(row[c]);
        return column;
    }
};

using Strings = std::vector<std::string>;

} // namespace

TEST(ReportModel, NumbersStatisticsAndShortNames)
{
    const ReportModel model(',');
    EXPECT_EQ(model.Number(12345.678), "12345,680");
    EXPECT_EQ(model.Number(1234.5678), "1234,568");
    EXPECT_EQ(model.StatText({-1, 3, 0.5, 0.25, 4}), "-1,000\r 0,500\r 3,000\r 0,250");

    const struct {
        const char* caption;
        const char* name;
    } cases[] = {{"Модуль КП, дБ", "Модуль КП"}, {"КО, дБ", "Модуль КО"}, {"КСВН", "КСВН"},
                 {"Мощность, дБм", "Мощн."},     {"Фаза, град", "Фаза, град"}};
    FakeTrace trace("t", {0, 1}, {0, 1});
    for (const auto& c : cases) {
        trace.axisTitle = c.caption;
        EXPECT_EQ(ShortSeriesName(&trace), c.name);
    }
    EXPECT_EQ(ShortSeriesName(nullptr), "");
}

TEST(ReportModel, HeaderMarkerRowsAndTheEntryRow)
{
    Report r;
    const auto& grid = r.model.DataGrid();
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_EQ(grid[0], (Strings{"М", "Частота,МГц", "Модуль КП,дБ", "Мощн.,дБм"}));
    EXPECT_EQ(grid[1], (Strings{"0", "100,000", "0,000", "1,000"}));
    EXPECT_EQ(grid[3], (Strings{"2", "500,000", "0,000", "5,000"}));
    EXPECT_EQ(grid[4], (Strings{"", "", "", ""}));
}

TEST(ReportModel, DeletingTheMiddleMarkerRowKeepsTheOthersAndTheirLabels)
{
    Report r;
    r.model.DeleteRow(2);
    r.model.UpdateTables();
    EXPECT_EQ(r.Column(0), (Strings{"М", "0", "2", ""}));
    const auto labels = r.model.MarkerLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].number, 0);
    EXPECT_EQ(labels[1].number, 2);
    EXPECT_EQ(labels[1].frequency, 500);
}

TEST(ReportModel, TypedFrequenciesBecomeRowsAndMarkerRowsComeFirst)
{
    Report r;
    const struct {
        const char* typed;
        bool kept;
    } cases[] = {{"525", true}, {"abc", false}, {"1500", true}, {"12,5", true}};
    for (const auto& c : cases) {
        r.model.DataGrid().back()[1] = c.typed;
        const std::size_t before = r.model.DataGrid().size();
        r.model.UpdateTables();
        EXPECT_EQ(r.model.DataGrid().size(), before + (c.kept ? 1 : 0)) << c.typed;
    }
    const auto& grid = r.model.DataGrid();
    EXPECT_EQ(grid[4], (Strings{"", "525,000", "2,500", "5,250"}));
    EXPECT_EQ(grid[5], (Strings{"", "1500,000", "-", "-"}));
    EXPECT_EQ(grid[6][1], "12,500");

    r.model.RemoveMarkerRows();
    r.model.UpdateTables();
    EXPECT_EQ(r.Column(0), (Strings{"М", "", "", "", ""}));
    EXPECT_TRUE(r.model.MarkerLabels().empty());
    r.model.AddMarkerRows();
    r.model.UpdateTables();
    EXPECT_EQ(r.Column(0), (Strings{"М", "0", "1", "2", "", "", "", ""}));
}

TEST(ReportModel, StatisticsCellsAndPrintedTraces)
{
    Report r;
    CMarker& marker = r.s.Marker(3);
    SMarkParams p = marker.GetParams();
    p.showStatInfo = true;
    marker.SetParams(p);
    marker.SetOnFreq(300, false);
    marker.Move(0, 1, true);
    marker.UpdateList();
    r.model.SetPrinted({false, true});
    r.model.UpdateTables();
    const auto& grid = r.model.DataGrid();
    EXPECT_EQ(grid[0].size(), 3u);
    EXPECT_EQ(grid[2][1], "300,000\r 300,000\r 300,000\r NAN");
    EXPECT_EQ(grid[2][2], "3,000\r 3,000\r 3,000\r NAN");
}

TEST(ReportModel, RelationRowsUseMarkerPositions)
{
    Report r;
    const auto grid = r.model.RelationGrid({{3, 5, "Δ = 2 дБ"}, {0, 7, "x"}, {5, 0, "y"}});
    EXPECT_EQ(grid, (ReportModel::Grid{{"Связь", "Значение"}, {"1,2", "Δ = 2 дБ"}, {"", "x"}, {"2,0", "y"}}));
}
