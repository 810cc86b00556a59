#pragma once
// The table shape shared by the load sections: five labelled rows (frequency, certified value,
// measured value, error, error limit) and one column per compared point.
#include "verification/report_table.h"

#include <string>
#include <vector>

namespace verification_automation {

// A 5 × (columns + 1) table with the row labels in column 0; the caller owns it.
ns_report::report_table* new_load_table(ns_report::report_class_fact& fact, int columns);
// The five texts of one column, top to bottom.
void set_load_column(ns_report::report_class_fact& fact, ns_report::report_table& table, int col,
                     const std::vector<std::string>& rows);

} // namespace verification_automation
