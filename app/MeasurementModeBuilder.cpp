/*
 * Assembles one measurement window from its parts, in the order their dependencies force. The
 * device filter comes first in the chain and the chart sink last, and the sink needs the chart of
 * a window that already exists. The thread then takes the window and the filters, and the
 * controller takes the lot. Until that handover local owners hold the filters, so a step that
 * throws before it leaves none behind.
 */
#include "app/MeasurementModeBuilder.h"

#include "engine/CFilterSplain.h"
#include "engine/NewK5T4000Base.h"
#include "engine/dyn_meas_filter.h"
#include "windows/FilterChart.h"
#include "windows/FilterChartPower.h"

namespace windows {

using nsETThread::EventingTackingThread;
using nsK5TGraph::K5TGraphWithCalibrator;

std::unique_ptr<K5TGraphWithCalibrator> StartMeasurementMode(WindowKind kind, const MeasurementModeContext& c,
                                                             std::unique_ptr<IChartFormView> view)
{
    ChartWindowSetup setup{c.address, kind, c.info, c.modelName, c.settings, c.status, c.hotProfiles};
    auto frequencyCalibs = std::make_unique<CalibDataManager>();
    // Stays null for the power sweep, and the controller receives it so.
    std::unique_ptr<CalibDataManager> attenuatorCalibs;
    std::vector<std::unique_ptr<Filter>> chain;
    if (kind == SwrAndGfc) {
        attenuatorCalibs = std::make_unique<CalibDataManager>();
        chain.push_back(std::make_unique<NewK5T4000Base>("K5TDeviceFilter", c.hardware, c.a, c.b, c.r,
                                                         frequencyCalibs.get(), attenuatorCalibs.get()));
        chain.push_back(std::make_unique<CFilterSplain>("SmoothingFilter"));
    } else {
        chain.push_back(std::make_unique<dyn_meas_filter>("dyn_meas_filter", c.hardware, c.a, c.b, c.r));
    }
    auto window = std::make_unique<ChartWindow>(std::move(view), setup);
    if (kind == SwrAndGfc)
        chain.push_back(std::make_unique<FilterChart>("ToChartGraphicsFilter", window->Chart()));
    else
        chain.push_back(std::make_unique<FilterChartPower>("ToChartGraphicsFilter", window->Chart()));

    // The thread gets plain pointers in chain order, since ownership passes to the controller
    // later.
    std::vector<Filter*> filters;
    for (auto& filter : chain)
        filters.push_back(filter.get());
    auto thread = std::make_unique<EventingTackingThread>(true, window.get(), filters, *c.invoker);
    thread->KeepTryingOwedRfOff(); // the window's worker alone drives its instrument
    // The reference is taken before the window's owner is moved away; the object itself stays
    // where it is.
    ChartWindow& chartWindow = *window;
    auto controller = std::make_unique<K5TGraphWithCalibrator>(std::move(window), std::move(frequencyCalibs),
                                                               std::move(attenuatorCalibs), std::move(thread),
                                                               c.controller);
    // Without the release, the chain's owners would delete the filters on return while the
    // controller still uses them.
    for (auto& filter : chain)
        filter.release(); // the controller owns them now
    // The thread's owner has been moved into the controller, so the processor is reached through
    // it.
    chartWindow.SetManager(controller->Thread().GetProcessor());
    return controller;
}

} // namespace windows
