/*
 * Writes the sections that compare reference loads with readings taken at each load's own
 * frequencies. For each table the base class averages the steps, computes the errors that exist
 * and passes them to note_error; after_table then prints what the derived class has gathered. Both
 * find their entry through tables_written, which therefore moves on only after after_table has
 * run.
 */
#include "verification/rep_gen_freq_dep_load.h"

#include "verification/freq_dep_load.h"
#include "verification/rep_load_table.h"

#include <cmath>

namespace verification_automation {

namespace {
const char* const no_value = "не удалось опрделить";
}

rep_gen_freq_dep_load::rep_gen_freq_dep_load(std::string title, char separator)
    : title(std::move(title)), separator(separator)
{
}

// Defined here, where freq_dep_load is complete: the header only declares it, and deleting the
// owned loads needs the full type.
rep_gen_freq_dep_load::~rep_gen_freq_dep_load() = default;

void rep_gen_freq_dep_load::add_table(std::vector<i_meas_freq_values*> steps,
                                      freq_dep_load* load)
{
    tables.push_back({std::move(steps), std::unique_ptr<freq_dep_load>(load)});
}

void rep_gen_freq_dep_load::gen(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    // Both resets are needed on every run, or a second report would continue the table index and
    // mix in the first one's maxima.
    tables_written = 0;
    reset_maxima();
    add_text(fact, parent, title);
    for (const table_descr& descr : tables) {
        gen_table(fact, parent, descr);
        after_table(fact, parent);
        add_text(fact, parent, "\n");
        ++tables_written;
    }
}

// One missing reading voids the mean instead of averaging the remaining positions; k must stand
// for the same frequency in each step as in the load's list.
std::optional<double> rep_gen_freq_dep_load::mean_reading(const table_descr& descr,
                                                          std::size_t k) const
{
    double sum = 0.0;
    for (const i_meas_freq_values* step : descr.steps) {
        const std::optional<double> reading = step->value(k);
        if (!reading)
            return std::nullopt;
        sum += *reading;
    }
    return sum / static_cast<double>(descr.steps.size());
}

void rep_gen_freq_dep_load::gen_table(ns_report::report_class_fact& fact,
                                      ns_report::report& parent, const table_descr& descr)
{
    const std::vector<double>& freqs = descr.load->frequencies();
    std::unique_ptr<ns_report::report_table> table(
        new_load_table(fact, static_cast<int>(freqs.size())));
    for (std::size_t k = 0; k < freqs.size(); ++k) {
        const double f = freqs[k];
        const double r = descr.load->value_at(f);
        const std::optional<double> m = mean_reading(descr, k);
        std::optional<double> e;
        // Relative to the certified value: r = 2.0 and m = 1.9 give 0.1 * 100 / 2 = 5 percent. A
        // zero r is left out before it can divide.
        if (m && r != 0.0)
            e = std::fabs(r - *m) * 100.0 / std::fabs(r);
        if (e)
            note_error(*e, f);
        set_load_column(fact, *table, static_cast<int>(k) + 1,
                        {rep_fixed(f, separator), rep_fixed(r, separator), max_text(m),
                         max_text(e), rep_fixed(0.0, separator)});
    }
    parent.add(table.get());
    table.release();
}

std::string rep_gen_freq_dep_load::max_text(const std::optional<double>& max) const
{
    return max ? rep_fixed(*max, separator) : no_value;
}

// An empty maximum takes the first error whatever its size, so a real 0.0 stays distinct from no
// value.
void rep_gen_freq_dep_load::raise(std::optional<double>& max, double error)
{
    if (!max || error > *max)
        max = error;
}

rep_gen_swr_18::rep_gen_swr_18(char separator)
    : rep_gen_freq_dep_load(
          "3. Определение погрешности измерения КСВН, модуля коэффициента отражения\n",
          separator)
{
}

rep_gen_swr_18::band_maxima& rep_gen_swr_18::current()
{
    // Grows the list up to the current table and never shrinks it: index 2 needs three entries.
    bands.resize(std::max(bands.size(), static_cast<std::size_t>(tables_written) + 1));
    return bands[static_cast<std::size_t>(tables_written)];
}

void rep_gen_swr_18::note_error(double error, double frequency)
{
    // Frequencies are in MHz, as the GHz labels in after_table show; exactly 12000 counts in the
    // upper band only, and errors outside 10000 to 18000 reach neither maximum.
    if (frequency >= 10000.0 && frequency < 12000.0)
        raise(current().low, error);
    else if (frequency >= 12000.0 && frequency <= 18000.0)
        raise(current().high, error);
}

void rep_gen_swr_18::after_table(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    const band_maxima maxima = current();
    const std::string head = "Максимальное значение погрешности КСВНi (КО) в ";
    add_text(fact, parent,
             head + "диапазоне часто от 10 до 12 ГГц: " + max_text(maxima.low) + "\n");
    add_text(fact, parent,
             head + "диапазоне часто от 12 до 18 ГГц: " + max_text(maxima.high) + "\n");
}

rep_gen_gfc_18::rep_gen_gfc_18(char separator)
    : rep_gen_freq_dep_load("4. Определение погрешности измерения модуля коэффициента передачи\n",
                            separator)
{
}

std::optional<double>& rep_gen_gfc_18::current()
{
    maxima.resize(std::max(maxima.size(), static_cast<std::size_t>(tables_written) + 1));
    return maxima[static_cast<std::size_t>(tables_written)];
}

void rep_gen_gfc_18::note_error(double error, double)
{
    raise(current(), error);
}

void rep_gen_gfc_18::after_table(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    // A table without a single usable error gets its empty entry created here, and max_text prints
    // the fallback text.
    const std::optional<double> max = current();
    add_text(fact, parent, "Максимальное значение погрешности Ai: " + max_text(max) + "\n");
}

} // namespace verification_automation
