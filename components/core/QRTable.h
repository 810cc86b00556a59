#pragma once
// The layout of a printed report table in millimetres: the texts of a grid (rows of cells) become
// framed cells laid out column by column, every column as wide as its widest text (truncated to
// whole millimetres), every row 4 mm per line of its column-1 text. Neighbouring cells overlap by
// 0.2 mm so their frames share one line. The table is sized from the grid, however large; rows
// that would pass the page's bottom continue at the top of the next page. Columns wider than the
// page are not wrapped: the painter clips them at the page's edge.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace components {

struct TQRCell {
    int col = 0;
    int row = 0;
    int page = 0; // 0 for the page the table starts on
    std::string text;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Where a page ends and where its successor's table continues, in millimetres; an unlimited
// bottom keeps the table on one page.
struct TQRPageBreak {
    double bottom = 1e300;
    double nextTop = 0;
};

class TQRTable {
public:
    using Grid = std::vector<std::vector<std::string>>; // [row][column]
    // The natural width of a text in millimetres.
    using WidthFunction = std::function<double(std::string_view)>;

    void SetPosition(int top, int left);
    // Lays out the grid's texts; skipLastRow leaves out the last row (the entry row of the
    // report's data grid). Rows shorter than the widest row are taken as having empty cells.
    void Fill(const Grid& grid, bool skipLastRow, const WidthFunction& widthOf,
              const TQRPageBreak& pageBreak = {});
    void Clear();

    const std::vector<TQRCell>& Cells() const { return cells_; }
    // The height of the last fill's part on its last page, truncated to whole millimetres.
    int FHeight() const { return height_; }
    int FLeft() const { return left_; }
    int FTop() const { return top_; }
    // The page the last fill ended on.
    int LastPage() const { return lastPage_; }

private:
    std::vector<TQRCell> cells_;
    int height_ = 0;
    int left_ = 0;
    int top_ = 0;
    int lastPage_ = 0;
};

} // namespace components
