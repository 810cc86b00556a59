/*
 * Holds a table as rows of cell objects and turns it into HTML, each cell writing its own tags
 * around its contents. Cells start as ordinary ones; merging replaces them in place by one
 * spanning cell and silent ones, so the grid keeps its shape and indexes stay valid. The same grid
 * can instead be parsed from bar-delimited text, where the table finds the opening bars and each
 * cell reads up to its closing bar.
 */
#include "verification/report_table.h"

#include "platform/cp1251.h"
#include "platform/files.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace ns_report {

std::ostream& cell_with_cont::write(std::ostream& out)
{
    open_tag(out);
    if (contents)
        contents->write(out);
    close_tag(out);
    return out;
}

report* cell_with_cont::set_contents(report* value)
{
    report* previous = contents.release();
    contents.reset(value);
    return previous;
}

void cell_with_cont::take_over(cell_with_cont& other)
{
    // The other cell is emptied by release(); what this cell held before comes back from
    // set_contents and is deleted here.
    delete set_contents(other.contents.release());
}

void cell_with_cont::read(std::istream& in)
{
    if (contents)
        throw std::runtime_error(" cell_with_cont::get. contents.get() != NULL ");
    std::string text;
    // A getline that finds the bar does not set eof, so eof means the closing bar is missing. An
    // empty cell, "||", passes with an empty text.
    if (!std::getline(in, text, '|') || in.eof())
        throw std::runtime_error("Неожиданный конец потока с таблицей");
    contents = std::make_unique<report_text>(std::move(text));
}

void cell_mult_visbl::open_tag(std::ostream& out)
{
    out << "<TD ROWSPAN = " << rows << " COLSPAN = " << cols << ">";
}

report* cell_mult_invisbl::set_contents(report*)
{
    throw std::runtime_error(
        "cell_mult_invisbl::set_contents. вы не должны выхывать эту ф-ю для данного типа.");
}

report_table::report_table(int rows, int cols)
{
    if (rows == 0)
        throw std::runtime_error("ns_report::report_table::report_table ln_num == 0");
    if (cols == 0)
        throw std::runtime_error("ns_report::report_table::report_table col_num == 0");
    cells.resize(static_cast<std::size_t>(rows));
    for (row_t& row : cells)
        for (int c = 0; c < cols; ++c)
            row.emplace_back(new_cell());
}

cell_base* report_table::new_cell()
{
    return new cell_single();
}

void report_table::set_cell(int row, int col, report* contents)
{
    // The cell hands back its previous contents, which are deleted here; deleting null is harmless
    // for a cell that was empty.
    delete cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col))->set_contents(contents);
}

void report_table::merge(int row, int col, int rows, int cols)
{
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            auto& slot = cells.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
            // Merged cells are not cell_single, so a rectangle that overlaps an earlier one is
            // refused here.
            auto* single = dynamic_cast<cell_single*>(slot.get());
            if (!single)
                throw std::runtime_error("report_table::merge. dynamic_cast<cell_signle*>( "
                                         "cells.at(ln).at(col) ) == NULL");
            if (r == row && c == col) {
                auto spanning = std::make_unique<cell_mult_visbl>(rows, cols);
                // The contents must move before the assignment to slot, which destroys the cell
                // that single points to.
                spanning->take_over(*single);
                slot = std::move(spanning);
                continue;
            }
            if (single->have_cont())
                throw std::runtime_error("report_table::merge. !tmp_cell->have_cont()");
            slot = std::make_unique<cell_mult_invisbl>();
        }
}

std::ostream& report_table::write(std::ostream& out)
{
    const std::size_t count = cells.at(0).size();
    out << "<TABLE BORDER CELLSPACING=0 CELLPADDING=1>\n";
    for (row_t& row : cells) {
        out << "<TR>\n";
        // Covered cells are visited too but write nothing; the ROWSPAN and COLSPAN of the spanning
        // cell fill their places in the HTML.
        for (std::size_t c = 0; c < count; ++c)
            row.at(c)->write(out);
        out << "\n</TR>\n";
    }
    return out << "</TABLE>\n";
}

bool report_table::load_from_file(const std::filesystem::path& path)
{
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        throw std::runtime_error("Не удалось открыть файл с данными о приборах");
    std::istringstream in(platform::Cp1251ToUtf8(*bytes));
    read(in);
    return true;
}

cell_base* report_table::read_cell(std::istream& in)
{
    auto cell = std::make_unique<cell_single>();
    cell->read(in);
    return cell.release();
}

void report_table::read(std::istream& in)
{
    cells.clear();
    // Peeking for the end before each row keeps a final line feed from starting another, empty
    // row.
    while (in.peek() != std::istream::traits_type::eof()) {
        row_t row;
        // read_cell consumes the closing bar, so a bar seen by this loop opens a cell, and a line
        // feed seen here lies outside the cells and ends the row. "|x| |y|" gives the two cells
        // "x" and "y".
        for (int c = in.get(); c != '\n' && c != std::istream::traits_type::eof(); c = in.get())
            if (c == '|')
                row.emplace_back(read_cell(in));
        if (!cells.empty() && row.size() != cells.front().size()) {
            // n rows are stored already, so counting from 1 the message names the last stored row
            // and the one that failed.
            const std::size_t n = cells.size();
            throw std::runtime_error("Количество ячеек в строках " + std::to_string(n) + " и" +
                                     std::to_string(n + 1) + " не совпадает");
        }
        cells.push_back(std::move(row));
    }
}

} // namespace ns_report
