#pragma once
// Report generators: each appends the report objects of one section of the verification
// report to a composition. The composite runs its sections in order and writes the report file.
// The measured values reach the sections through value readers that point at the steps holding
// them. Numbers are written in the class library's general form (15 digits, a three-digit
// exponent: "1E-006") or its fixed form with three decimals, with the separator given.
#include "verification/report.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace verification_automation {

// The head's declaration of the report's character set.
inline constexpr const char* ReportCharsetMeta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";

class rep_gen {
public:
    virtual ~rep_gen() = default;
    virtual void gen(ns_report::report_class_fact& fact, ns_report::report& parent) = 0;
    // Only the composite has children: the others throw std::runtime_error.
    virtual void add(rep_gen* child);
    // Called once for each generator before a report is built.
    virtual void start_report() {}
};

class rep_gen_compos : public rep_gen {
public:
    // Takes the factory over.
    explicit rep_gen_compos(ns_report::report_class_fact* fact) : fact(fact) {}
    // Appends a child, taken over; the same child may be added again (the header is written
    // first and, as the conclusion, last) and is deleted once.
    void add(rep_gen* child) override;
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;
    // Builds a fresh report and saves it in Windows-1251 (a character it lacks as a numeric
    // character reference), declared in its head (ReportCharsetMeta), through a temporary
    // file renamed over the old one: a failure (a
    // section's error, the file not written) leaves any old file as it was and throws
    // std::runtime_error. Every child is told first that a new report starts.
    void save_rep_to_file(const std::filesystem::path& path);

private:
    std::vector<rep_gen*> children;
    std::vector<std::unique_ptr<rep_gen>> owned;
    std::unique_ptr<ns_report::report_class_fact> fact;
};

class freq_dep_load;

// One reference load of a load section: the measurement steps of its positions (not owned) and
// the load (owned).
template <class Step>
struct tag_table_descr {
    std::vector<Step*> steps;
    std::unique_ptr<freq_dep_load> load;
};

class i_rep_one_val_reader {
public:
    virtual ~i_rep_one_val_reader() = default;
    virtual double value() = 0;
};

// The value a step holds (its get_value()): what the operator typed there, a reading or a value
// to set, or the step's default until the operator confirmed one.
template <class Step>
class rep_one_val_reader_step : public i_rep_one_val_reader {
public:
    explicit rep_one_val_reader_step(const Step* step) : step(step) {}
    double value() override { return step->get_value(); }

private:
    const Step* step;
};

class act_dev_getter_one_val;

// The operator's typed reading of a getter step (its default until confirmed).
using rep_one_val_reader_dev_getter_one_val = rep_one_val_reader_step<act_dev_getter_one_val>;

std::string rep_general(double value, char separator);
std::string rep_fixed(double value, char separator);

// Appends a text report.
void add_text(ns_report::report_class_fact& fact, ns_report::report& parent,
              const std::string& text);

} // namespace verification_automation
