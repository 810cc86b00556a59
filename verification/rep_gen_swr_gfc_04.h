#pragma once
// The -04 load sections: each table describes one reference load measured in several positions
// over the whole trace. The positions' traces are averaged point by point (after the section's
// transform of the measured value); the table shows the averaged point with the largest and the
// one with the smallest value (the first of equal ones) against the load's certified value, with
// the section's error of each and the larger of the two after the table.
#include "verification/gui_chart_panel.h"
#include "verification/rep_gen.h"

#include <cmath>

namespace verification_automation {

// A step holding a measured trace.
class i_meas_points {
public:
    virtual ~i_meas_points() = default;
    virtual const std::vector<chart_point>& points() const = 0;
};

class rep_gen_04_tables : public rep_gen {
public:
    rep_gen_04_tables(std::string title, std::string label, char separator);
    ~rep_gen_04_tables() override;
    // The steps are not owned, the load is taken over.
    void add_table(std::vector<i_meas_points*> steps, freq_dep_load* load);
    // Throws std::runtime_error when a position holds no trace or fewer points than the first.
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;

protected:
    virtual double transform(double measured) const = 0;
    virtual double error(double measured, double reference) const = 0;

private:
    using table_descr = tag_table_descr<i_meas_points>;
    // Appends the table; returns its largest error.
    double gen_table(ns_report::report_class_fact& fact, ns_report::report& parent,
                     const table_descr& descr);
    std::vector<chart_point> averaged(const table_descr& descr) const;

    std::string title;
    std::string label;
    char separator;
    std::vector<table_descr> tables;
};

struct tp_no_transform {
    static double apply(double x) { return x; }
};
// A level in dB to a linear magnitude.
struct cp_from_db {
    static double apply(double x) { return std::pow(10.0, 0.05 * x); }
};
struct cep_simple_diff {
    static double apply(double m, double r) { return std::fabs(m - r); }
};
// A ratio, not multiplied by 100.
struct cep_percents {
    static double apply(double m, double r) { return std::fabs(m - r) / r; }
};

template <class TP, class CEP>
class rep_gen_swr_gfc_04_base : public rep_gen_04_tables {
public:
    using rep_gen_04_tables::rep_gen_04_tables;

protected:
    double transform(double measured) const override { return TP::apply(measured); }
    double error(double measured, double reference) const override
    {
        return CEP::apply(measured, reference);
    }
};

} // namespace verification_automation
