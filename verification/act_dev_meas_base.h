#pragma once
// Measurement steps: the stage's thread sweeps until its sink has reported the start of a new
// sweep the target number of times ("SweepCycleFinished"), then stops; the result is read from
// the chart: the readings at given frequencies through markers, or the whole trace. Several
// steps of a stage (the positions of one reference load) share its thread; only the step made
// owning it stops and deletes the thread with the chain. GUI thread only.
#include "verification/act_dev_thr_evnt_trigger.h"
#include "verification/gui_chart_panel.h"
#include "verification/rep_gen_freq_dep_load.h"
#include "verification/rep_gen_swr_gfc_04.h"

class IEventProcessor;

namespace verification_automation {

class act_dev_meas_base : public act_dev_thr_evnt_trigger {
public:
    // sink: the event processor of the stage's chart sink (not owned).
    act_dev_meas_base(gui_chart_panel* panel, std::string name, acts_base* error_step,
                      std::string item_text, int item_flag, int target_count,
                      IEventProcessor* sink, bool owns_thread);
    int get_target_count() const { return target_count; }

protected:
    virtual void on_measure_started() {}
    // The sink's events come to this step; the count starts again.
    void on_started() override;
    // Stops the thread at the target count; later events change nothing.
    void on_trigger() override;

    gui_chart_panel* chart_panel;

private:
    int sweep_count = 0;
    int target_count;
    IEventProcessor* sink;
};

// Readings at given frequencies (at most ten, one marker each), replaced by each measurement.
// A frequency outside the measured trace, or one whose marker reads nothing, has no reading.
class act_dev_meas_freq_points : public act_dev_meas_base, public i_meas_freq_values {
public:
    // Throws std::invalid_argument for more than ten frequencies.
    act_dev_meas_freq_points(gui_chart_panel* panel, std::string name, acts_base* error_step,
                             std::string item_text, int item_flag, int target_count,
                             IEventProcessor* sink, bool owns_thread,
                             std::vector<double> frequencies);
    std::optional<double> value(std::size_t i) const override { return values.at(i); }
    const std::vector<double>& get_frequencies() const { return frequencies; }

protected:
    void take_result() override;

private:
    std::vector<double> frequencies;
    std::vector<std::optional<double>> values;
};

// The whole trace, replaced by each measurement.
class act_dev_meas_min_max : public act_dev_meas_base, public i_meas_points {
public:
    using act_dev_meas_base::act_dev_meas_base;
    const std::vector<chart_point>& points() const override { return trace; }

protected:
    void take_result() override;

private:
    std::vector<chart_point> trace;
};

} // namespace verification_automation
