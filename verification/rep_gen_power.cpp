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
    if (cells.empty())
        throw std::invalid_argument("table_power_verif: пустая таблица");
}

void table_power_verif::add(i_rep_one_val_reader* reader)
{
    cells[cursor].reset(reader);
    advance();
}

double table_power_verif::next_value()
{
    i_rep_one_val_reader* reader = cells[cursor].get();
    advance();
    if (!reader)
        throw std::runtime_error("table_power_verif: нет значения");
    return reader->value();
}

rep_gen_power::rep_gen_power(std::vector<double> frequencies_, std::vector<double> levels_,
                             char separator)
    : frequencies(std::move(frequencies_)), levels(std::move(levels_)),
      first(levels.size(), frequencies.size()), second(levels.size(), frequencies.size()),
      separator(separator)
{
}

void rep_gen_power::gen(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    first.rewind();
    second.rewind();
    add_text(fact, parent, "2. Определение погрешности установки уровня выходной мощности\n");
    const double e1 = gen_table(fact, parent, first);
    add_text(fact, parent, "\n");
    const double e2 = gen_table(fact, parent, second);
    add_text(fact, parent, "Максимально значение погрешности, дБм: " +
                               rep_general(std::max(e1, e2), separator) + "\n\n");
}

double rep_gen_power::gen_table(ns_report::report_class_fact& fact, ns_report::report& parent,
                                table_power_verif& grid)
{
    const int f_count = static_cast<int>(frequencies.size());
    const int l_count = static_cast<int>(levels.size());
    std::unique_ptr<ns_report::report_table> table(fact.new_table(l_count + 2, f_count + 1));
    table->merge(0, 0, 2, 1);
    table->set_cell(0, 0, fact.new_text("Установленное значение\n мощности, дБм"));
    table->merge(0, 1, 1, f_count);
    table->set_cell(0, 1, fact.new_text("Измеренное значение мощности с помощью эталонного\n "
                                        "ваттметра в зависимости от частоты, дБм"));
    for (int c = 1; c <= f_count; ++c)
        table->set_cell(1, c, fact.new_text(rep_general(frequencies[c - 1], separator)));
    double max_error = 0.0;
    for (int r = 2; r < l_count + 2; ++r) {
        const double level = levels[r - 2];
        table->set_cell(r, 0, fact.new_text(rep_general(level, separator)));
        for (int c = 1; c <= f_count; ++c) {
            const double value = grid.next_value();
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
