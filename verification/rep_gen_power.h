#pragma once
// The power section: two grids of levels × frequencies, the power meter's readings typed by the
// operator and the instrument's own measurements at the same points, each with its largest
// |level - value|; the section's maximum is the larger of the two.
#include "verification/rep_gen.h"
#include "verification/rep_gen_freq_dep_load.h"

namespace verification_automation {

// The instrument's own reading of a frequency-point step at an index; a reading without a
// value ends the report with std::runtime_error.
class rep_one_val_reader_power_dev_meas_freq_points : public i_rep_one_val_reader {
public:
    rep_one_val_reader_power_dev_meas_freq_points(i_meas_freq_values* step, std::size_t index)
        : step(step), index(index)
    {
    }
    double value() override;

private:
    i_meas_freq_values* step;
    std::size_t index;
};

// Readers (taken over) filled and read row by row through one cursor that returns to the first
// cell after the last.
class table_power_verif {
public:
    table_power_verif(std::size_t rows, std::size_t cols);
    // Puts the reader at the cursor and advances it.
    void add(i_rep_one_val_reader* reader);
    // The value of the reader at the cursor; advances it.
    double next_value();
    void rewind() { cursor = 0; }

private:
    void advance() { cursor = (cursor + 1) % cells.size(); }

    std::vector<std::unique_ptr<i_rep_one_val_reader>> cells;
    std::size_t cursor = 0;
};

class rep_gen_power : public rep_gen {
public:
    // Both lists non-empty.
    rep_gen_power(std::vector<double> frequencies, std::vector<double> levels, char separator);
    void add_to_first(i_rep_one_val_reader* reader) { first.add(reader); }
    void add_to_second(i_rep_one_val_reader* reader) { second.add(reader); }
    // Reads both grids from their first cell, whatever an earlier report left.
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;

private:
    // Appends the grid's table; returns its largest error.
    double gen_table(ns_report::report_class_fact& fact, ns_report::report& parent,
                     table_power_verif& grid);

    std::vector<double> frequencies;
    std::vector<double> levels;
    table_power_verif first;
    table_power_verif second;
    char separator;
};

} // namespace verification_automation
