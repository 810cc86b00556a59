/*
 * Builds the five-row table in two steps: new_load_table makes it with its row labels, then
 * set_load_column fills one column of values per call.
 */
#include "verification/rep_load_table.h"

#include <array>
#include <memory>

namespace verification_automation {

ns_report::report_table* new_load_table(ns_report::report_class_fact& fact, int columns)
{
    static const std::array<const char*, 5> labels = {
        "Частота, ГГц", "Действительное значение меры", "Измеренное значение меры",
        "Погрешность измерений %", "Предел погрешности измерений %"};
    // The unique_ptr holds the table while the labels go in, so an exception from new_text or
    // set_cell frees it.
    std::unique_ptr<ns_report::report_table> table(fact.new_table(5, columns + 1));
    for (int row = 0; row < 5; ++row)
        table->set_cell(row, 0, fact.new_text(labels[row]));
    return table.release();
}

void set_load_column(ns_report::report_class_fact& fact, ns_report::report_table& table, int col,
                     const std::vector<std::string>& rows)
{
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        table.set_cell(row, col, fact.new_text(rows[row]));
}

} // namespace verification_automation
