#pragma once
// The power section: two grids of levels × frequencies, the power meter's readings typed by the
// operator and the instrument's own measurements, each with its largest |level - value|; the
// section's maximum is the larger of the two. Levels and frequencies are those set, as the
// operator left them: a row shows the level set for it; a column of the power meter's grid the
// frequency set for its points (for each level in row order, " / " between them, when they
// differ), a column of the instrument's grid the frequency its readings are taken at.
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
    // frequencies: those of the instrument's own readings; levels: the rows of each grid. Both
    // non-empty.
    rep_gen_power(std::vector<double> frequencies, std::size_t levels, char separator);
    // The level set for the next row of a grid (taken over).
    void add_first_level(i_rep_one_val_reader* level) { first.levels.emplace_back(level); }
    void add_second_level(i_rep_one_val_reader* level) { second.levels.emplace_back(level); }
    // The next cell of the first grid: the power meter's reading and the frequency set for it
    // (taken over).
    void add_to_first(i_rep_one_val_reader* reading, i_rep_one_val_reader* set_frequency);
    void add_to_second(i_rep_one_val_reader* reading) { second.readings.add(reading); }
    // Reads both grids from their first cell, whatever an earlier report left. Throws
    // std::runtime_error for a row without its level.
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;

private:
    struct grid {
        grid(std::size_t rows, std::size_t cols) : readings(rows, cols) {}
        table_power_verif readings;
        std::vector<std::unique_ptr<i_rep_one_val_reader>> levels;
    };
    // The power meter's columns: the frequencies set for each.
    std::vector<std::string> set_frequency_heads();
    // Appends the grid's table under the column heads; returns its largest error.
    double gen_table(ns_report::report_class_fact& fact, ns_report::report& parent, grid& g,
                     const std::vector<std::string>& heads);

    std::vector<double> frequencies;
    std::size_t level_count;
    grid first;
    table_power_verif first_frequencies;
    grid second;
    char separator;
};

} // namespace verification_automation
