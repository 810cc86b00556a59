#pragma once
// The mode start of the two measurement windows: builds the calibration data managers, the
// filter chain (device filter, smoothing filter for the frequency sweep, chart sink), the
// measurement window over the given form, the worker thread (suspended) and the window
// controller, which then owns all of it. "sg" ("Модуль КП и КО", "swr_and_gfc") sweeps
// frequency, "dm" ("Динамические характеристики", "dyn_meas") sweeps power.
#include "engine/CalculateData.h"
#include "link/K5THardWare.h"
#include "platform/GuiInvoker.h"
#include "windows/K5TGraphWithCalibrator.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace windows {

struct MeasurementModeContext {
    K5THardWare* hardware = nullptr; // the device object's, not owned
    CalculateData* a = nullptr;       // detector characteristics, not owned
    CalculateData* b = nullptr;
    CalculateData* r = nullptr;
    std::string address;
    sDeviceInfo info;
    std::string modelName;
    platform::IGuiInvoker* invoker = nullptr;
    IWindowCounter* settings = nullptr;
    IStatusInfo* status = nullptr;
    std::filesystem::path hotProfiles; // the hot-profile list file; empty: none kept
    nsK5TGraph::ControllerSetup controller;
};

std::unique_ptr<nsK5TGraph::K5TGraphWithCalibrator> StartMeasurementMode(WindowKind kind,
                                                                          const MeasurementModeContext& context,
                                                                          std::unique_ptr<IChartFormView> view);

} // namespace windows
