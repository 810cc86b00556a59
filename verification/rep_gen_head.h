#pragma once
// The report's header and conclusion: written alternately, so each report has the header first
// and the conclusion last. The header names the instrument, the date, the operator's conditions
// (with & < > escaped) and appends the instruments table read from its file (cells kept raw);
// a table that cannot be read ends the report.
#include "verification/rep_gen.h"

#include <functional>

namespace verification_automation {

class rep_gen_head : public rep_gen {
public:
    // date: today's date text (engine::CurrentDateText unless a test gives another).
    rep_gen_head(std::string type_name, std::filesystem::path instruments_table,
                 std::function<std::string()> date = {});
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;
    // The next call writes the header again, also after a report that failed midway.
    void start_report() override { header_next = true; }

    void set_temperature(std::string text) { temperature = std::move(text); }
    void set_humidity(std::string text) { humidity = std::move(text); }
    void set_pressure(std::string text) { pressure = std::move(text); }
    void set_number(std::string text) { number = std::move(text); }

private:
    void gen_header(ns_report::report_class_fact& fact, ns_report::report& parent);

    std::filesystem::path instruments_table;
    std::string type_name;
    std::function<std::string()> date;
    std::string temperature;
    std::string humidity;
    std::string pressure;
    std::string number;
    bool header_next = true;
};

} // namespace verification_automation
