#pragma once
// The report step: Next puts the operator's conditions and instrument number into the report
// header and writes the report into the data folder under the typed file name. The name must be
// a bare file name; another name, or a report that cannot be written, is reported in a box and
// the step stays on its page. A report already in the folder under that name (an earlier run's)
// is replaced only when the operator says Yes; No keeps it and the step stays.
#include "verification/acts_base.h"
#include "verification/rep_gen.h"

namespace verification_automation {

class gui_rep_panel;
class rep_gen_head;

// True for a plain file name: not empty, no folder separators, not "." or "..".
bool is_bare_file_name(const std::string& name);

class act_rep : public acts_base {
public:
    // The composite is taken over; the header generator is one of its children.
    act_rep(gui_rep_panel* panel, std::string name, rep_gen_compos* generators,
            rep_gen_head* head);
    ~act_rep() override;

protected:
    void on_next() override;

private:
    bool write_report();

    gui_rep_panel* rep_panel;
    std::unique_ptr<rep_gen_compos> generators;
    rep_gen_head* head;
};

} // namespace verification_automation
