#pragma once
// The -18 load sections: each table describes one reference load measured in three positions
// at the load's own frequencies. A column per frequency shows the certified value r, the mean m
// of the positions' readings and the error |r - m| · 100 / |r| (percent); a frequency that a
// position could not read (outside the measured range), or r = 0, has no value there, shown as
// "не удалось опрделить", and takes no part in the maxima. After each table the section writes
// its maxima, computed afresh for every report.
#include "verification/rep_gen.h"

#include <optional>

namespace verification_automation {

// A step holding readings taken at given frequencies, in their order.
class i_meas_freq_values {
public:
    virtual ~i_meas_freq_values() = default;
    // Nothing when the reading had no value; throws std::out_of_range past the readings.
    virtual std::optional<double> value(std::size_t i) const = 0;
};

class rep_gen_freq_dep_load : public rep_gen {
public:
    rep_gen_freq_dep_load(std::string title, char separator);
    ~rep_gen_freq_dep_load() override;
    // The steps are not owned, the load is taken over.
    void add_table(std::vector<i_meas_freq_values*> steps, freq_dep_load* load);
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;

protected:
    // The maxima of tables written so far are forgotten.
    virtual void reset_maxima() = 0;
    virtual void after_table(ns_report::report_class_fact& fact, ns_report::report& parent) = 0;
    // An error of the current table (index tables_written) at a frequency.
    virtual void note_error(double error, double frequency) = 0;
    // The maxima's text: a number or "не удалось опрделить".
    std::string max_text(const std::optional<double>& max) const;
    static void raise(std::optional<double>& max, double error);
    int tables_written = 0;

private:
    using table_descr = tag_table_descr<i_meas_freq_values>;
    void gen_table(ns_report::report_class_fact& fact, ns_report::report& parent,
                   const table_descr& descr);
    std::optional<double> mean_reading(const table_descr& descr, std::size_t k) const;

    std::string title;
    char separator;
    std::vector<table_descr> tables;
};

// SWR and reflection: maxima per table for the bands 10 to 12 GHz and 12 to 18 GHz.
class rep_gen_swr_18 : public rep_gen_freq_dep_load {
public:
    explicit rep_gen_swr_18(char separator);

protected:
    void reset_maxima() override { bands.clear(); }
    void after_table(ns_report::report_class_fact& fact, ns_report::report& parent) override;
    void note_error(double error, double frequency) override;

private:
    struct band_maxima {
        std::optional<double> low;
        std::optional<double> high;
    };
    band_maxima& current();
    std::vector<band_maxima> bands;
};

// Transmission: one maximum per table.
class rep_gen_gfc_18 : public rep_gen_freq_dep_load {
public:
    explicit rep_gen_gfc_18(char separator);

protected:
    void reset_maxima() override { maxima.clear(); }
    void after_table(ns_report::report_class_fact& fact, ns_report::report& parent) override;
    void note_error(double error, double frequency) override;

private:
    std::optional<double>& current();
    std::vector<std::optional<double>> maxima;
};

} // namespace verification_automation
