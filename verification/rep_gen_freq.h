#pragma once
// The frequency section: the frequencies set (as the operator left them) against the counter's
// readings, and the largest signed relative error (m - s) / s, not scaled.
#include "verification/rep_gen.h"

namespace verification_automation {

class rep_gen_freq : public rep_gen {
public:
    explicit rep_gen_freq(char separator) : separator(separator) {}
    // The readers of the frequency set and of the counter's reading are taken over.
    void add_point(i_rep_one_val_reader* set_frequency, i_rep_one_val_reader* reader);
    // Needs at least one point.
    void gen(ns_report::report_class_fact& fact, ns_report::report& parent) override;

private:
    struct point {
        std::unique_ptr<i_rep_one_val_reader> set_frequency;
        std::unique_ptr<i_rep_one_val_reader> reader;
    };
    std::vector<point> points;
    char separator;
};

} // namespace verification_automation
