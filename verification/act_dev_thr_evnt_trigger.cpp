/*
 * Waits for a named control event of a running thread, then turns the thread's stop into a result.
 * An awaited event reaches on_trigger or on_named_trigger, where a derived step sets triggered and
 * stops the thread. The later "HaveStopped" then runs take_result and enables Next. The
 * calibration step stores its data at the event itself, so its take_result is empty.
 */
#include "verification/act_dev_thr_evnt_trigger.h"

#include "engine/CalibDataManager.h"
#include "engine/DeviceFilterWithCalib.h"
#include "engine/EventingTackingThread.h"
#include "link/GraphEvent.h"

#include <algorithm>
#include <stdexcept>

namespace verification_automation {

act_dev_thr_evnt_trigger::act_dev_thr_evnt_trigger(gui_base_panel* panel, std::string name,
                                                   acts_base* error_step, std::string item_text,
                                                   int item_flag, std::string awaited_name)
    : act_dev_worker(panel, std::move(name), error_step, std::move(item_text), item_flag),
      awaited{std::move(awaited_name)}
{
}

void act_dev_thr_evnt_trigger::on_work_started()
{
    enable_next(false);
    // Cleared before on_started, so a flag left from an earlier run cannot turn this run's stop
    // into a result.
    triggered = false;
    on_started();
}

void act_dev_thr_evnt_trigger::on_worker_event(GraphEvent* event)
{
    if (event->GetEventType() != graph_event::TypeControl)
        return;
    const std::string& name = event->GetEventName();
    if (name == "HaveStopped") {
        // A stop that no trigger asked for, or one with an error, leaves Next disabled and the
        // previous result in place. Next is enabled after take_result, so the operator cannot move
        // on before the result exists.
        if (!has_error() && triggered) {
            take_result();
            enable_next(true);
        }
        return;
    }
    const auto found = std::find(awaited.begin(), awaited.end(), name);
    if (found == awaited.end())
        return;
    if (awaited.size() == 1)
        on_trigger();
    else
        on_named_trigger(name);
}

act_dev_clbtr::act_dev_clbtr(gui_base_panel* panel, std::string name, acts_base* error_step,
                             std::string item_text, int item_flag, CalibDataManager* manager)
    : act_dev_thr_evnt_trigger(panel, std::move(name), error_step, std::move(item_text),
                               item_flag, "CalibrationFinished"),
      manager(manager)
{
}

void act_dev_clbtr::on_trigger()
{
    const std::vector<Filter*> chain = thread->GetFilters();
    auto* calibrator = chain.empty() ? nullptr : dynamic_cast<DeviceFilterWithCalib*>(chain.front());
    if (!calibrator)
        throw std::runtime_error("DeviceFilterWithCalib::GetCalibData");
    const std::vector<CalibData*> sets = calibrator->GetCalibData();
    if (sets.empty() || !sets.front())
        throw std::runtime_error("DeviceFilterWithCalib::GetCalibData");
    // The set is handed to the manager before the stop is requested, so it is in place by the time
    // "HaveStopped" enables Next.
    manager->SetLeftCalib(*sets.front());
    triggered = true;
    thread->StopProcessing();
}

} // namespace verification_automation
