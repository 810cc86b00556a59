/*
 * Writes the frequency section as a two-row table, one column per point after the label column,
 * followed by the largest relative error. Points are stored as pairs of readers and read only when
 * the report is generated, so values changed between two reports show up in the second.
 */
#include "verification/rep_gen_freq.h"

#include "verification/report_table.h"

#include <algorithm>

namespace verification_automation {

void rep_gen_freq::add_point(i_rep_one_val_reader* set_frequency, i_rep_one_val_reader* reader)
{
    points.push_back({std::unique_ptr<i_rep_one_val_reader>(set_frequency),
                      std::unique_ptr<i_rep_one_val_reader>(reader)});
}

void rep_gen_freq::gen(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    add_text(fact, parent, "1. Определение погрешности установки частоты, диапазона "
                           "частот и полосы перестройки частоты\n");
    const int n = static_cast<int>(points.size());
    std::unique_ptr<ns_report::report_table> table(fact.new_table(2, n + 1));
    table->set_cell(0, 0, fact.new_text("Установленное значение, МГц"));
    table->set_cell(1, 0, fact.new_text("Измеренное значение, МГц"));
    double max_error = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double s = points[k - 1].set_frequency->value();
        const double m = points[k - 1].reader->value();
        table->set_cell(0, k, fact.new_text(rep_general(s, separator)));
        table->set_cell(1, k, fact.new_text(rep_general(m, separator)));
        const double error = (m - s) / s;
        // The first error seeds the maximum, since errors are signed: -2E-6 and -1E-6 give -1E-6,
        // where a start from 0.0 would win over both.
        max_error = k == 1 ? error : std::max(max_error, error);
    }
    parent.add(table.get());
    table.release();
    add_text(fact, parent,
             "Максимально значение погрешности 1/10Е6: " + rep_general(max_error, separator) +
                 "\n\n");
}

} // namespace verification_automation
