#pragma once
// The device filter of a frequency calibration run ("K5T4000CalibFilter", in a verification
// "CalibVerifAutFilter"): sweeps one input over the calibration range once, in portions, and
// records one level per point in a calibration set. Power and transmission take one through
// measurement; reflection and VSWR an open-load and a short-circuit step, each asked for first,
// whose levels are averaged. Channel 0 carries the run's progress (0 to 100).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CalculateData.h"
#include "engine/CalibData.h"
#include "engine/DeviceFilterWithCalib.h"
#include "engine/InstrumentFilter.h"

class K5T4000Calibrator : public InstrumentFilter<DeviceFilterWithCalib>, public detectors_base {
public:
    K5T4000Calibrator(std::string name, K5THardWare* hardware, const detectors_base& detectors);

    int GetData(FilterData& data) override;
    int ApplySettings(const ParamsList& list) override;
    // The calibration sets of other filters are not used here.
    void SetCalibData(const std::vector<CalibData*>&) override {}
    // The result set; the filter keeps owning it.
    std::vector<CalibData*> GetCalibData() override { return {&result}; }
    void SetPowerCalibData(calib_data_container** slot) override { powerCalibSlot = slot; }

    static constexpr int ProgressMaximum = 100;

private:
    int ProgramRange();
    int ProgramPowerCalibRange(double& min, double& max, int& count, double step);
    int MeasurePortion(FilterData& data, unsigned first, unsigned count);
    bool AskForLoad(FilterData& data);
    int FinishStep(FilterData& data);
    double PointLevel(const std::uint8_t* body, int point, std::uint8_t format, double frequency) const;
    const calib_data_container& PowerCalib() const;
    double GridStep() const { return points > 1 ? (maxFreq - minFreq) / (points - 1) : 0.0; }

    CalibData result;
    CalculateData* selected = nullptr;
    std::uint8_t input = 0;
    std::uint8_t mode = 0;
    bool usePowerCalib = false;
    calib_data_container** powerCalibSlot = nullptr;

    double minFreq = 0.0;
    double maxFreq = 0.0;
    int points = 1;
    int averaging = 0;
    double outputLevel = 0.0;
    int instrumentMode = 2;
    int outputMode = 1;
    unsigned portionSize = 1;
    bool restart = true;
    bool promptPending = false;
    int step = 1;
    int stepCount = 1;
    int skipped = 0;
    double progress = 0.0;
    std::vector<std::uint8_t> replyBuffer;
};
