/*
 * Writes the power section: two tables of levels against frequencies, each measured value fetched
 * through a reader, and the larger of their two greatest absolute errors. Filling and generating
 * walk the grids in the same order, so callers must add cells in the order the tables print them.
 * The column heads of the first table come from a parallel grid of frequency readers, walked in
 * full before that table is built.
 */
#include "verification/rep_gen_power.h"

#include "verification/report_table.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace verification_automation {

double rep_one_val_reader_power_dev_meas_freq_points::value()
{
    const std::optional<double> reading = step->value(index);
    if (!reading)
        throw std::runtime_error("Не удалось измерить мощность");
    return *reading;
}

table_power_verif::table_power_verif(std::size_t rows, std::size_t cols) : cells(rows * cols)
{
    // An empty grid is refused because advance() takes the cursor modulo the number of cells.
    if (cells.empty())
        throw std::invalid_argument("table_power_verif: пустая таблица");
}

void table_power_verif::add(i_rep_one_val_reader* reader)
{
    // After 2 × 3 cells the cursor is back at 0, so a seventh add would replace and delete the
    // first reader.
    cells[cursor].reset(reader);
    advance();
}

double table_power_verif::next_value()
{
    i_rep_one_val_reader* reader = cells[cursor].get();
    // Moves on before the check, so the cursor has passed the cell even when the call throws.
    advance();
    if (!reader)
        throw std::runtime_error("table_power_verif: нет значения");
    return reader->value();
}

// The sizes are taken from the member frequencies, not the moved-from parameter; this works
// because frequencies is declared before the grids.
rep_gen_power::rep_gen_power(std::vector<double> frequencies_, std::size_t levels,
                             char separator)
    : frequencies(std::move(frequencies_)), level_count(levels),
      first(levels, frequencies.size()), first_frequencies(levels, frequencies.size()),
      second(levels, frequencies.size()), separator(separator)
{
}

void rep_gen_power::add_to_first(i_rep_one_val_reader* reading, i_rep_one_val_reader* set_frequency)
{
    // Both grids advance together, so a reading and its set frequency share the same cell index.
    first.readings.add(reading);
    first_frequencies.add(set_frequency);
}

void rep_gen_power::gen(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    first.readings.rewind();
    first_frequencies.rewind();
    second.readings.rewind();
    std::vector<std::string> heads;
    for (double f : frequencies)
        heads.push_back(rep_general(f, separator));
    add_text(fact, parent, "2. Определение погрешности установки уровня выходной мощности\n");
    const double e1 = gen_table(fact, parent, first, set_frequency_heads());
    add_text(fact, parent, "\n");
    const double e2 = gen_table(fact, parent, second, heads);
    add_text(fact, parent, "Максимально значение погрешности, дБм: " +
                               rep_general(std::max(e1, e2), separator) + "\n\n");
}

std::vector<std::string> rep_gen_power::set_frequency_heads()
{
    // Cells come row by row while heads are needed by column, so each level deals one value to
    // every column.
    std::vector<std::vector<double>> columns(frequencies.size());
    for (std::size_t r = 0; r < level_count; ++r)
        for (std::vector<double>& column : columns)
            column.push_back(first_frequencies.next_value());
    std::vector<std::string> heads;
    for (const std::vector<double>& column : columns) {
        std::string head = rep_general(column.front(), separator);
        // Values are compared exactly: 100, 100, 101 counts 2 of 3 and yields "100 / 100 / 101",
        // while three equal ones give a single "100".
        if (std::count(column.begin(), column.end(), column.front()) !=
            static_cast<std::ptrdiff_t>(column.size()))
            for (std::size_t r = 1; r < column.size(); ++r)
                head += " / " + rep_general(column[r], separator);
        heads.push_back(head);
    }
    return heads;
}

double rep_gen_power::gen_table(ns_report::report_class_fact& fact, ns_report::report& parent,
                                grid& g, const std::vector<std::string>& heads)
{
    if (g.levels.size() != level_count)
        throw std::runtime_error("rep_gen_power: не заданы уровни мощности");
    const int f_count = static_cast<int>(frequencies.size());
    const int l_count = static_cast<int>(level_count);
    // Two head rows and one label column: 3 levels and 4 frequencies make a 5 × 5 table, with
    // levels[0] shown in row 2.
    std::unique_ptr<ns_report::report_table> table(fact.new_table(l_count + 2, f_count + 1));
    table->merge(0, 0, 2, 1);
    table->set_cell(0, 0, fact.new_text("Установленное значение\n мощности, дБм"));
    table->merge(0, 1, 1, f_count);
    table->set_cell(0, 1, fact.new_text("Измеренное значение мощности с помощью эталонного\n "
                                        "ваттметра в зависимости от частоты, дБм"));
    for (int c = 1; c <= f_count; ++c)
        table->set_cell(1, c, fact.new_text(heads[c - 1]));
    double max_error = 0.0;
    for (int r = 2; r < l_count + 2; ++r) {
        const double level = g.levels[r - 2]->value();
        table->set_cell(r, 0, fact.new_text(rep_general(level, separator)));
        for (int c = 1; c <= f_count; ++c) {
            const double value = g.readings.next_value();
            table->set_cell(r, c, fact.new_text(rep_general(value, separator)));
            const double error = std::fabs(level - value);
            max_error = r == 2 && c == 1 ? error : std::max(max_error, error);
        }
    }
    parent.add(table.get());
    table.release();
    return max_error;
}

} // namespace verification_automation
