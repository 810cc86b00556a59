#pragma once
// The device filter that records a dynamic-measurement calibration ("DynMeasCalibFilter"): with
// the calibration path connected it steps the generator through the levels of the power sweep
// at one frequency and stores the level measured on one input at every step in a new
// container, together with the sweep's conditions. Channel 0 carries the progress. After each
// reading it reports the instrument's temperatures and RF button ("UpdateExtInfo").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CalculateData.h"
#include "engine/DataContainer.h"
#include "engine/DeviceFilter.h"
#include "engine/InstrumentFilter.h"

// The data of the "UpdateExtInfo" notification; the filter keeps it.
struct DynMeasExtInfo {
    double temperature1 = 0.0;
    double temperature2 = 0.0;
    std::uint8_t rfButtonOn = 0;
};

class dyn_meas_calib_filter : public InstrumentFilter<DeviceFilter>, public detectors_base {
public:
    dyn_meas_calib_filter(std::string name, K5THardWare* hardware, CalculateData* a,
                          CalculateData* b, CalculateData* r);

    int GetData(FilterData& data) override;
    int ApplySettings(const ParamsList& list) override;
    // Every event, the instrument's errors included, goes on to the manager unchanged.
    void ProcessEvent(GraphEvent* event) override { Raise(event); }

    // The recorded container; the caller owns it. Without one throws std::runtime_error.
    std::unique_ptr<dyn_meas_calib_data_cont> get_calib_data();

    unsigned GetPoints() const { return points; }
    unsigned GetPortionSize() const { return portionSize; }

private:
    int ReportExtInfo();

    std::uint8_t input = 0;
    CalculateData* selected = nullptr;
    dyn_meas_calib_conditions conditions;
    unsigned points = 1;
    unsigned portionSize = 1;
    unsigned pointsDone = 0;
    bool starting = false;
    std::unique_ptr<dyn_meas_calib_data_cont> container;
    std::vector<std::uint8_t> replyBuffer;
    DynMeasExtInfo extInfo;
};
