#pragma once
// The parameter exchange between a measurement window and its filters: validators gather and
// normalise the window's control values into one record of work values per filter (0 success,
// -1 failure: a control that cannot be read, a spin value that is not finite or does not fit an
// int, or a combo text its indicator does not know), Fill writes a filter's keys into its
// parameter list by name and Show puts the values a filter accepted back into the controls.
// Runs on the GUI thread (inside the worker thread's synchronised calls).
#include "engine/DataContainer.h"
#include "engine/Parametr.h"
#include "windows/ChannelAndModeIndicator.h"
#include "windows/FormControls.h"
#include "windows/ModelFrequencies.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace windows {

struct SyncWorkValues {
    int inState = 0;
    int outState = 0;
    bool inInversion = false;
    bool outInversion = false;
    int outDuration = 0;
    double fixedFrequency = 0;
    bool useFixedFrequency = false;
};

struct SweepWorkValues {
    double maxFrequency = 0, minFrequency = 0; // MHz
    int averaging = 0;
    int points = 0;
    double powerLevel = 0;
    unsigned leftFrameAveraging = 0, rightFrameAveraging = 0;
    std::uint8_t leftUnits = 0, rightUnits = 0;
    std::uint8_t leftInput = 0, rightInput = 0, leftMode = 0, rightMode = 0;
    bool accountLeftCalib = false, accountRightCalib = false;
    SyncWorkValues sync;
    bool internalGenerator = false, dropPreviousPulses = false;
    double internalHighTime = 0, internalLowTime = 0;
    double leftReferenceLevel = 0, rightReferenceLevel = 0;
};

struct PowerSweepWorkValues {
    double minPower = 0, maxPower = 0, powerStep = 0, frequency = 0;
    int averaging = 0;
    SyncWorkValues sync;
    std::uint8_t leftInput = 0, rightInput = 0;
    bool useLeftCalib = false, useRightCalib = false, calibInterpolation = false;
};

struct DynCalibWorkValues {
    double startPower = 0, stopPower = 0, powerStep = 0, frequency = 0;
    int averaging = 0;
    bool adaptiveAveraging = false;
    bool useFixedFrequency = false;
    double fixedFrequency = 0;
    std::uint8_t input = 0;
};

struct FreqCalibWorkValues {
    double maxFrequency = 0, minFrequency = 0;
    int points = 0;
    double powerLevel = 0;
    int averaging = 0;
    std::uint8_t input = 0, mode = 0;
};

struct PowerCalibWorkValues {
    double minFrequency = 0, maxFrequency = 0, level = 0;
    int averaging = 0;
    std::uint8_t input = 0;
};

// What the exchange shows besides the controls: the chart's bottom axis and the holders.
struct ExchangeDisplay {
    std::function<void(double min, double max)> setBottomRange;
    std::function<void()> restartHolders;
};

class ChartParamsExchange {
public:
    using Indicator = nsAuxiliaryClassesForWorkWithVCL::ChannelAndModeIndicator;

    // `powerCalib` is where the window keeps the controller's power-calibration data (may hold null).
    ChartParamsExchange(IFormControls& controls, Indicator& left, Indicator& right,
                        const calib_data_container* const& powerCalib, ExchangeDisplay display);

    bool FillFilterParams(const std::string& filterName, ParamsList& params);
    bool ShowFilterParams(const std::string& filterName, ParamsList& params);

    int ValidateSweepParams();
    int ValidatePowerSweepParams();
    int ValidateDynCalibParams();
    int ValidateFreqCalibParams();
    int ValidatePowerCalibParams();

    // The sweep the device filter gets of `typed`: limited to the band of the power calibration
    // ticked and enabled, as typed without one.
    ValueRange SweepTaken(ValueRange typed) const;

private:
    double Number(const std::string& name) const;
    int Whole(const std::string& name) const;
    bool On(const std::string& name) const { return controls.Checked(name); }
    bool OnAndEnabled(const std::string& name) const;
    void ReadSync(SyncWorkValues& sync) const;
    void FillSweepParams(const ParamsList& params) const;
    void FillPowerSweepParams(const ParamsList& params) const;
    // What the controls an accepted list shows held when the filter's list was filled.
    void RememberFilledControls(const std::string& filterName);
    void ShowAccepted(const std::string& filterName, const ParamsList& params);

    IFormControls& controls;
    Indicator& left;
    Indicator& right;
    const calib_data_container* const& powerCalib;
    ExchangeDisplay display;

    SweepWorkValues sweep;
    PowerSweepWorkValues powerSweep;
    DynCalibWorkValues dynCalib;
    FreqCalibWorkValues freqCalib;
    PowerCalibWorkValues powerCalibValues;
    std::map<std::string, std::vector<std::string>> filledStates; // by filter name
};

// Power of two of the inter-frame averaging: 2^(n - 1), the shift taken modulo 32, a result
// above 2^30 giving 1.
unsigned FrameAveraging(int n);
// The smoothing half width "SmoothingLeft": trunc((points - 1) * percent * 0.005), 1 sent as 0.
int SmoothingHalfWidth(double points, double percent);

// The sync radio buttons in the order of their state codes.
extern const char* const SyncInButtons[4];
extern const char* const SyncOutButtons[6];

} // namespace windows
