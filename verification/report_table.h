#pragma once
// A report table: rows of cells, each cell holding any report; a rectangle of cells can be
// merged into one spanning cell. Written as an HTML table. A table is also read from the
// instruments table file ("devices.dat"): rows are lines, a cell is the text between two bars
// ('|'), kept exactly (line feeds included); text outside bars is ignored; every row must have
// as many cells as the first. The file is Windows-1251; one LF or CR LF at its very end closes
// the last row. Failures are std::runtime_error with the texts the report writing shows.
#include "verification/report.h"

#include <filesystem>
#include <istream>
#include <memory>
#include <vector>

namespace ns_report {

class cell_base {
public:
    virtual ~cell_base() = default;
    virtual std::ostream& write(std::ostream& out) = 0;
    // Takes the contents over and hands back the previous contents (null when none).
    virtual report* set_contents(report* contents) = 0;
};

class cell_with_cont : public cell_base {
public:
    std::ostream& write(std::ostream& out) override;
    report* set_contents(report* contents) override;
    bool have_cont() const { return contents != nullptr; }
    // Takes over the other cell's contents, leaving that cell empty.
    void take_over(cell_with_cont& other);
    // Reads the text up to the next bar (consumed, not kept) as the contents; the cell must be
    // empty.
    void read(std::istream& in);

protected:
    virtual void open_tag(std::ostream&) {}
    virtual void close_tag(std::ostream&) {}

private:
    std::unique_ptr<report> contents;
};

class cell_single : public cell_with_cont {
protected:
    void open_tag(std::ostream& out) override { out << "<TD>"; }
    void close_tag(std::ostream& out) override { out << "</TD>"; }
};

// The visible cell of a merged rectangle.
class cell_mult_visbl : public cell_with_cont {
public:
    cell_mult_visbl(int rows, int cols) : rows(rows), cols(cols) {}

protected:
    void open_tag(std::ostream& out) override;
    void close_tag(std::ostream& out) override { out << "</TD>"; }

private:
    int rows;
    int cols;
};

// A position covered by a spanning cell: writes nothing.
class cell_mult_invisbl : public cell_base {
public:
    std::ostream& write(std::ostream& out) override { return out; }
    report* set_contents(report*) override;
};

class report_table : public report {
public:
    // rows × cols empty ordinary cells; neither may be 0.
    report_table(int rows, int cols);
    // No rows yet, for reading.
    report_table() = default;

    // Sets the contents of a cell (taken over); an index outside the table throws
    // std::out_of_range.
    void set_cell(int row, int col, report* contents);
    // Merges the rectangle from (row, col) over rows × cols into one spanning cell, which keeps
    // the first cell's contents; every other cell of it must be an empty ordinary cell.
    void merge(int row, int col, int rows, int cols);

    // Writes the first row's count of cells per row; a table without rows throws
    // std::out_of_range.
    std::ostream& write(std::ostream& out) override;

    // Reads the instruments table file; true on success.
    bool load_from_file(const std::filesystem::path& path);
    // Replaces the cells by the rows read from the stream (UTF-8 text).
    void read(std::istream& in);
    virtual cell_base* new_cell();
    virtual cell_base* read_cell(std::istream& in);

    std::size_t row_count() const { return cells.size(); }
    std::size_t col_count() const { return cells.empty() ? 0 : cells.front().size(); }

private:
    using row_t = std::vector<std::unique_ptr<cell_base>>;
    std::vector<row_t> cells;
};

} // namespace ns_report
