#pragma once
// Triggered worker steps: the stage's thread runs until an awaited event of the thread (or of
// its sink) has come often enough; the step then stops the thread and takes its result when
// "HaveStopped" arrives without an error, and only then enables Next. Next stays off while the
// step waits; Back stops the thread and returns without a result. GUI thread only (the events
// arrive inside the thread's synchronised calls).
#include "verification/act_dev_worker.h"

#include <string>
#include <vector>

class CalibDataManager;

namespace verification_automation {

class act_dev_thr_evnt_trigger : public act_dev_worker {
public:
    act_dev_thr_evnt_trigger(gui_base_panel* panel, std::string name, acts_base* error_step,
                             std::string item_text, int item_flag, std::string awaited);

protected:
    virtual void on_started() {}
    virtual void take_result() = 0;
    // The awaited event came (one awaited name).
    virtual void on_trigger() {}
    // One of several awaited names came.
    virtual void on_named_trigger(const std::string&) {}

    void on_work_started() override;
    void on_worker_event(GraphEvent* event) override;

    std::vector<std::string> awaited;
    bool triggered = false;
};

// A calibration: when the calibrator reports "CalibrationFinished", its first calibration set
// becomes the left calibration of the stage's manager (not owned) and the thread stops.
class act_dev_clbtr : public act_dev_thr_evnt_trigger {
public:
    act_dev_clbtr(gui_base_panel* panel, std::string name, acts_base* error_step,
                  std::string item_text, int item_flag, CalibDataManager* manager);

protected:
    void take_result() override {}
    // Throws when the chain's first filter holds no calibration.
    void on_trigger() override;

private:
    CalibDataManager* manager;
};

} // namespace verification_automation
