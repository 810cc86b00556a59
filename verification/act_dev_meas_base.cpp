/*
 * Counts sweep events from a sink, stops the stage's thread at the target count and, once the
 * thread has stopped, reads the chart. on_started resets the count and on_trigger advances it. The
 * triggered flag it leaves behind is what lets the base class call take_result on "HaveStopped".
 * The two derived steps differ only in what take_result keeps: marker readings or a copy of the
 * trace.
 */
#include "verification/act_dev_meas_base.h"

#include "engine/EventingTackingThread.h"
#include "link/EventProcessor.h"

#include <stdexcept>

namespace verification_automation {

act_dev_meas_base::act_dev_meas_base(gui_chart_panel* panel, std::string name,
                                     acts_base* error_step, std::string item_text, int item_flag,
                                     int target_count, IEventProcessor* sink, bool owns_thread)
    : act_dev_thr_evnt_trigger(panel, std::move(name), error_step, std::move(item_text),
                               item_flag, "SweepCycleFinished"),
      chart_panel(panel), target_count(target_count), sink(sink)
{
    // Of the steps sharing a thread, at most one may pass true: the owner's destructor deletes the
    // thread and its filters, so a second owner would delete them again.
    set_owns_thread(owns_thread);
}

void act_dev_meas_base::on_started()
{
    sweep_count = 0;
    triggered = false;
    // Steps can share a sink, so each start points it at this step's processor; otherwise its
    // events would still go to the previous step.
    sink->SetManager(GetProcessor());
    on_measure_started();
}

void act_dev_meas_base::on_trigger()
{
    // The test is for equality, so the stop is requested once: with a target of 3, events 1 and 2
    // return, event 3 stops the thread and event 4 returns again. The target must be at least 1.
    if (++sweep_count != target_count)
        return;
    triggered = true;
    thread->StopProcessing();
}

act_dev_meas_freq_points::act_dev_meas_freq_points(gui_chart_panel* panel, std::string name,
                                                   acts_base* error_step, std::string item_text,
                                                   int item_flag, int target_count,
                                                   IEventProcessor* sink, bool owns_thread,
                                                   std::vector<double> frequencies)
    : act_dev_meas_base(panel, std::move(name), error_step, std::move(item_text), item_flag,
                        target_count, sink, owns_thread),
      frequencies(std::move(frequencies))
{
    // The parameter of the same name has been moved from, so the check has to read the member.
    if (this->frequencies.size() > 10)
        throw std::invalid_argument("act_dev_meas_freq_points: больше десяти частот");
}

void act_dev_meas_freq_points::take_result()
{
    // The instrument's frequency grid ends a few hertz off the range it was given (18000 MHz
    // is swept as 17999.999993): a frequency that close to an end is measured there.
    constexpr double edge_tolerance = 1e-3; // MHz
    const std::vector<chart_point> trace = chart_panel->series_points(0);
    values.clear();
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        // The first and last points serve as the lower and upper ends, so the trace must be in
        // ascending order of frequency.
        const bool measured = !trace.empty() && f >= trace.front().frequency - edge_tolerance &&
                              f <= trace.back().frequency + edge_tolerance;
        if (!measured) {
            // The empty entry keeps values parallel to frequencies. With frequencies 5 and 100 on
            // a trace from 10 to 4000, value(0) is empty and value(1) comes from marker 1.
            values.emplace_back();
            continue;
        }
        chart_panel->set_marker(static_cast<int>(i), f);
        values.emplace_back(chart_panel->marker_value(static_cast<int>(i)));
    }
    chart_panel->autoscale_y();
}

void act_dev_meas_min_max::take_result()
{
    trace = chart_panel->series_points(0);
    chart_panel->autoscale_y();
}

} // namespace verification_automation
