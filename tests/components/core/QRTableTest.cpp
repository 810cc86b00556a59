#include "components/core/QRTable.h"

#include <gtest/gtest.h>

#include <map>

using namespace components;

namespace {

// Widths by text; anything else is 5 mm.
TQRTable::WidthFunction Widths(std::map<std::string, double> widths)
{
    return [widths](std::string_view text) {
        const auto it = widths.find(std::string(text));
        return it == widths.end() ? 5.0 : it->second;
    };
}

const TQRCell& At(const TQRTable& table, int col, int row)
{
    for (const TQRCell& cell : table.Cells())
        if (cell.col == col && cell.row == row)
            return cell;
    throw std::out_of_range("no such cell");
}

} // namespace

TEST(QRTable, ColumnsTakeTheirWidestTextTruncated)
{
    TQRTable table;
    table.SetPosition(20, 30);
    table.Fill({{"a", "bb"}, {"wide", "wider"}}, false, Widths({{"wide", 10.6}, {"wider", 22.3}}));
    EXPECT_EQ(At(table, 0, 0).width, 10);
    EXPECT_EQ(At(table, 1, 1).width, 22);
    EXPECT_DOUBLE_EQ(At(table, 0, 1).left, 30);
    EXPECT_DOUBLE_EQ(At(table, 1, 0).left, 39.8);
    EXPECT_DOUBLE_EQ(At(table, 1, 0).top, 20);
    EXPECT_EQ(At(table, 1, 1).text, "wider");
}

TEST(QRTable, ColumnOneSetsEveryRowsHeight)
{
    TQRTable table;
    table.Fill({{"М", "F"}, {"0", "1"}, {"1", "2"}, {"2", "a\r b\r c\r d"}, {"", "5"}}, false, Widths({}));
    EXPECT_DOUBLE_EQ(At(table, 0, 3).height, 16);
    EXPECT_DOUBLE_EQ(At(table, 0, 2).height, 4);
    EXPECT_DOUBLE_EQ(At(table, 0, 3).top, 3 * 3.8);
    EXPECT_DOUBLE_EQ(At(table, 0, 4).top - At(table, 0, 3).top, 15.8);
    EXPECT_DOUBLE_EQ(At(table, 1, 2).top - At(table, 1, 1).top, 3.8);
}

TEST(QRTable, HeightAndTheSkippedEntryRow)
{
    TQRTable table;
    table.Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}}, false, Widths({}));
    EXPECT_EQ(table.FHeight(), 11);
    table.Fill({{"М", "Частота,МГц"}, {"", ""}}, true, Widths({}));
    ASSERT_EQ(table.Cells().size(), 2u);
    EXPECT_EQ(table.Cells()[0].row, 0);
    EXPECT_EQ(table.Cells()[1].row, 0);
    table.Clear();
    EXPECT_TRUE(table.Cells().empty());
}

TEST(QRTable, AnyGridSizeAndRowsPastThePageBottomContinueOnTheNextPage)
{
    TQRTable::Grid grid;
    for (int r = 0; r < 60; ++r)
        grid.push_back(std::vector<std::string>(12, std::to_string(r)));
    TQRTable table;
    table.SetPosition(150, 0);
    table.Fill(grid, false, Widths({}), {277, 10});
    ASSERT_EQ(table.Cells().size(), 60u * 12u);
    EXPECT_EQ(table.LastPage(), 1);
    for (const TQRCell& cell : table.Cells()) {
        EXPECT_LE(cell.top + cell.height, 277 + 1e-9);
        if (cell.page == 1) {
            EXPECT_GE(cell.top, 10);
        }
    }
    const int firstOnNext = static_cast<int>((277 - 150 - 4) / 3.8) + 1; // rows 0 … 32 fit
    EXPECT_EQ(At(table, 0, firstOnNext).page, 1);
    EXPECT_DOUBLE_EQ(At(table, 3, firstOnNext).top, 10);
    EXPECT_EQ(At(table, 0, firstOnNext - 1).page, 0);
}
