#pragma once
// The device filter of the dynamic (power-sweep) measurement ("dyn_meas_filter"): the generator
// stays at one frequency and steps its output level; each display channel shows the level
// measured on its input at every generator level. A channel may use a dynamic-measurement
// calibration, either subtracted from its levels or shown as its x values (the true input level
// of the device under test).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CalculateData.h"
#include "engine/DataContainer.h"
#include "engine/DeviceFilterWithCalib.h"
#include "engine/InstrumentFilter.h"
#include "engine/PowerSweepGrid.h"
#include "engine/SyncWaitIndicator.h"

class dyn_meas_filter : public InstrumentFilter<DeviceFilterWithCalib>, public detectors_base {
public:
    dyn_meas_filter(std::string name, K5THardWare* hardware, CalculateData* a, CalculateData* b,
                    CalculateData* r);

    int GetData(FilterData& data) override;
    int ApplySettings(const ParamsList& list) override;

    // The channel's calibration; the filter owns it (the old one is deleted unless it is the same).
    void SetLeftCalibData(dyn_meas_calib_data_cont* calib) { SetCalib(channels[0], calib); }
    void SetRightCalibData(dyn_meas_calib_data_cont* calib) { SetCalib(channels[1], calib); }
    dyn_meas_calib_data_cont* GetLeftCalibData() const { return channels[0].calib.get(); }
    dyn_meas_calib_data_cont* GetRightCalibData() const { return channels[1].calib.get(); }

    // One portion of the power sweep.
    struct Portion {
        double first = 0.0;
        double last = 0.0;
        unsigned count = 0;
    };
    const Portion& NextPortion() const { return nextPortion; }
    unsigned GetPortionSize() const { return portionSize; }
    unsigned GetPoints() const { return points; }
    const PowerSweep& GetSweep() const { return sweep; }

private:
    struct Channel {
        std::uint8_t input = 0;
        bool useCalib = false;
        std::unique_ptr<dyn_meas_calib_data_cont> calib;
        std::vector<double> curve; // the calibration at every sweep level
    };

    static void SetCalib(Channel& channel, dyn_meas_calib_data_cont* calib);
    int check_swp_prms_hw_valid(const dyn_meas_calib_conditions& calib);
    void FitSweepToCalibs();
    void BuildCurve(Channel& channel) const;
    int ProgramAveragingAndSync();
    void SetPortion(unsigned start);
    int ReadPortion(unsigned start);
    void ConvertPortion(FilterData& data, unsigned start, bool sendX);
    double PointLevel(std::uint8_t input, int point, double at) const;

    Channel channels[2];
    bool useFixedFrequency = false;
    double fixedFrequency = 0.0;
    double frequency = 0.0;
    PowerSweep sweep;
    bool approximate = false;
    bool subtract = false;
    unsigned points = 1;
    unsigned portionSize = 1;
    bool portionMode = false;
    Portion currentPortion;
    Portion nextPortion;
    unsigned portionStart = 0;  // where the last delivered portion starts in the sweep
    unsigned previousCount = 0; // its points
    int runCounter = 0;
    bool setUp = false;
    bool syncInActive = false;
    SyncWaitIndicator syncWait;
    static std::atomic<unsigned> syncWaitDots;
    std::vector<std::uint8_t> replyBuffer;
    std::uint8_t replyFormat = 0;
};
