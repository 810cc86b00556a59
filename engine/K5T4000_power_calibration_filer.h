#pragma once
// The device filter of a power calibration ("K5T4000_power_calibration"): walks the range in
// steps of 1 MHz and asks the instrument at each frequency for the output level at which the
// chosen detector reads the wanted level; the levels go into a power-calibration container,
// which the window controller takes when the run has finished. Channel 0 carries the progress.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CalculateData.h"
#include "engine/DataContainer.h"
#include "engine/DeviceFilterWithCalib.h"
#include "engine/InstrumentFilter.h"

class K5T4000_power_calibration_filer : public InstrumentFilter<DeviceFilterWithCalib>,
                                        public detectors_base {
public:
    K5T4000_power_calibration_filer(std::string name, K5THardWare* hardware,
                                    const detectors_base& detectors);

    int GetData(FilterData& data) override;
    int ApplySettings(const ParamsList& list) override;
    int StopHardware() override { return 0; }
    void SetCalibData(const std::vector<CalibData*>&) override {}
    std::vector<CalibData*> GetCalibData() override { return {}; }

    // The container of the finished run; the caller owns it, the filter forgets it.
    std::unique_ptr<calib_data_container> TakeCalibContainer() { return std::move(container); }

    static constexpr double FrequencyStep = 1.0; // MHz

private:
    int MeasurePoint();

    std::unique_ptr<calib_data_container> container;
    power_calibration_conditions conditions;
    CalculateData* selected = nullptr;
    double wantedLevel = 0.0;
    double maxFreq = 0.0;
    unsigned count = 0;
    unsigned pointsPerPass = 1;
    double frequency = 0.0;
    unsigned pointsDone = 0;
    double level = 0.0;
    double progress = 0.0;
    double progressIncrement = 0.0;
};

// Output levels of a power calibration for `count` points evenly spaced from `from` to `to` MHz
// (see the table form in PowerCalibLookup.h); a container without conditions or entries throws
// platform::Exception "bad power_calib data".
std::vector<double> InterpolatePowerCalib(const calib_data_container& calib, double from, double to,
                                          unsigned count);
