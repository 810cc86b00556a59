/*
 * Writes sections in which a load is judged at two points only, the highest and the lowest of its
 * averaged curve. The steps of a table are averaged point by point after transform, the two
 * extremes are compared through error with the load's value at their frequencies, and the larger
 * result is printed under the table after the label.
 */
#include "verification/rep_gen_swr_gfc_04.h"

#include "verification/freq_dep_load.h"
#include "verification/rep_load_table.h"
#include "verification/report_table.h"

#include <stdexcept>

namespace verification_automation {

rep_gen_04_tables::rep_gen_04_tables(std::string title, std::string label, char separator)
    : title(std::move(title)), label(std::move(label)), separator(separator)
{
}

rep_gen_04_tables::~rep_gen_04_tables() = default;

void rep_gen_04_tables::add_table(std::vector<i_meas_points*> steps, freq_dep_load* load)
{
    tables.push_back({std::move(steps), std::unique_ptr<freq_dep_load>(load)});
}

void rep_gen_04_tables::gen(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    add_text(fact, parent, title);
    for (const table_descr& descr : tables) {
        const double max_error = gen_table(fact, parent, descr);
        add_text(fact, parent, "\n");
        add_text(fact, parent, label + rep_fixed(max_error, separator));
    }
}

std::vector<chart_point> rep_gen_04_tables::averaged(const table_descr& descr) const
{
    // Also guards the front() calls below and in gen_table, which need at least one point.
    if (descr.steps.empty() || descr.steps.front()->points().empty())
        throw std::runtime_error("Нет измеренных значений меры");
    // Frequencies and point count come from the first step; its values are cleared to serve as
    // sums.
    std::vector<chart_point> mean = descr.steps.front()->points();
    for (chart_point& p : mean)
        p.value = 0.0;
    for (const i_meas_points* step : descr.steps) {
        const std::vector<chart_point>& points = step->points();
        // Each reading is transformed before it is summed, so the result is the mean of
        // transformed values. at() throws std::out_of_range if a step has fewer points than the
        // first; extra points are ignored.
        for (std::size_t j = 0; j < mean.size(); ++j)
            mean[j].value += transform(points.at(j).value);
    }
    for (chart_point& p : mean)
        p.value /= static_cast<double>(descr.steps.size());
    return mean;
}

double rep_gen_04_tables::gen_table(ns_report::report_class_fact& fact,
                                    ns_report::report& parent, const table_descr& descr)
{
    const std::vector<chart_point> mean = averaged(descr);
    chart_point high = mean.front();
    chart_point low = mean.front();
    for (const chart_point& p : mean) {
        // Strict comparisons keep the earliest of equal points; on a flat curve both columns show
        // the first point.
        if (p.value > high.value)
            high = p;
        if (p.value < low.value)
            low = p;
    }
    std::unique_ptr<ns_report::report_table> table(new_load_table(fact, 2));
    double max_error = 0.0;
    int col = 1;
    for (const chart_point& p : {high, low}) {
        const double r = descr.load->value_at(p.frequency);
        const double e = error(p.value, r);
        const std::vector<std::string> rows = {rep_fixed(p.frequency, separator),
                                               rep_fixed(r, separator),
                                               rep_fixed(p.value, separator),
                                               rep_fixed(e, separator), rep_fixed(0.0, separator)};
        set_load_column(fact, *table, col, rows);
        max_error = col == 1 ? e : std::max(max_error, e);
        ++col;
    }
    parent.add(table.get());
    table.release();
    return max_error;
}

} // namespace verification_automation
