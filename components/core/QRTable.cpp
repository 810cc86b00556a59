/*
 * Turns a grid of texts into positioned cells in two passes. Fill first walks the rows to fix each
 * one's top, height and page, then walks the columns, measuring each and emitting its cells with
 * those shared row places. The result is therefore ordered column by column.
 */
#include "components/core/QRTable.h"

#include "components/core/CommonLibrary.h"

#include <algorithm>
#include <cmath>

namespace components {

namespace {

constexpr double kLineHeight = 4;
constexpr double kOverlap = 0.2;

const std::string& CellText(const TQRTable::Grid& grid, std::size_t row, std::size_t col)
{
    static const std::string empty;
    return col < grid[row].size() ? grid[row][col] : empty;
}

} // namespace

void TQRTable::SetPosition(int top, int left)
{
    top_ = top;
    left_ = left;
}

void TQRTable::Fill(const Grid& grid, bool skipLastRow, const WidthFunction& widthOf,
                    const TQRPageBreak& pageBreak)
{
    Clear();
    // The emptiness test keeps the unsigned size from wrapping below zero.
    const std::size_t rows = grid.size() - (skipLastRow && !grid.empty() ? 1 : 0);
    std::size_t cols = 0;
    for (std::size_t r = 0; r < rows; ++r)
        cols = std::max(cols, grid[r].size());

    // Every column shares the rows' tops, heights and pages.
    struct RowPlace {
        double top;
        double height;
        int page;
    };
    std::vector<RowPlace> places;
    double y = top_;
    int page = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const double h = MultiLineCount(CellText(grid, r, 1)) * kLineHeight;
        // A row already first on its page stays there even when too tall; moving it would only
        // leave an empty page behind.
        if (y + h > pageBreak.bottom && y > (page == 0 ? top_ : pageBreak.nextTop)) {
            ++page;
            y = pageBreak.nextTop;
        }
        places.push_back({y, h, page});
        y += h - kOverlap;
    }
    lastPage_ = page;
    // The overlap has been taken off after the last row too: two 4 mm rows give 7.6, stored as 7.
    height_ = static_cast<int>(std::trunc(y - (page == 0 ? top_ : pageBreak.nextTop)));

    double x = left_;
    for (std::size_t c = 0; c < cols; ++c) {
        double w = 0;
        for (std::size_t r = 0; r < rows; ++r)
            w = std::max(w, std::trunc(widthOf(CellText(grid, r, c))));
        for (std::size_t r = 0; r < rows; ++r)
            cells_.push_back({static_cast<int>(c), static_cast<int>(r), places[r].page,
                              CellText(grid, r, c), x, places[r].top, w, places[r].height});
        x += w - kOverlap;
    }
}

void TQRTable::Clear()
{
    cells_.clear();
    height_ = 0;
    lastPage_ = 0;
}

} // namespace components
