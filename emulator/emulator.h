#pragma once
// The simulated measuring core of the emulated instrument: the sweep settings the protocol writes,
// clamped to what the simulated model accepts, and the sweep that computes each detector
// channel's value per point and then lets the simulated measuring time pass.
#include "emulator/MeasuringClock.h"
#include "emulator/approximator_base.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace emu {

class emulator {
public:
    static constexpr double kLowestFrequencyHz = 1.0e7;
    static constexpr double kHighestFrequency04Hz = 4.0e9;
    static constexpr double kHighestFrequency18Hz = 2.0e10;
    static constexpr double kLowestPowerDbm = -10;
    static constexpr double kHighestPowerDbm = 10;
    static constexpr int kMostPoints = 5001;
    static constexpr int kFewestPoints = 1;
    static constexpr int kMostAveraging = 12;

    // Approximators 1 and 2 are owned; approximator 3 is one of them (or another object that
    // outlives the emulator). Before the first setter: a 201-point frequency sweep over the whole
    // range of model -04 at 0 dBm, averaging 1.
    emulator(std::unique_ptr<approximator_base> approximator1,
             std::unique_ptr<approximator_base> approximator2, approximator_base& approximator3,
             MeasuringClock& clock);

    // The setters clamp their arguments in place, so that the caller can write them back.
    void SetFixedFrequency(double& hz);
    void SetSweepRange(double& startHz, double& stopHz, int& points);
    void SetFixedPower(double& dbm);
    void SetPowerSweepRange(double& startDbm, double& stopDbm, int& points);
    void SetAveraging(int& n);
    // Highest frequency 20 GHz for model -18, else 4 GHz; stored settings are not re-clamped.
    void SetUpperFrequency(bool model18);

    // Fills the lists with approximators 1, 2 and 3 per point, then lets the measuring time pass.
    void RunSweep(std::vector<double>& list1, std::vector<double>& list2,
                  std::vector<double>& list3);

    // The measuring time of a sweep in ms: points × (100 × 2^(averaging − 1) + 200) µs.
    std::uint32_t MeasuringTimeMs() const;

    bool PowerSweep() const { return powerSweep_; }
    double HighestFrequencyHz() const { return highestFrequency_; }
    double StartFrequencyMHz() const { return startFrequency_; }
    double StopFrequencyMHz() const { return stopFrequency_; }
    std::uint32_t Points() const { return points_; }
    double StartPowerDbm() const { return startPower_; }
    double StopPowerDbm() const { return stopPower_; }
    int Averaging() const { return averaging_; }

private:
    bool powerSweep_ = false;
    std::unique_ptr<approximator_base> approximator1_;
    std::unique_ptr<approximator_base> approximator2_;
    approximator_base& approximator3_;
    MeasuringClock& clock_;
    double highestFrequency_ = kHighestFrequency04Hz;
    double startFrequency_ = kLowestFrequencyHz * 1e-6;
    double stopFrequency_ = kHighestFrequency04Hz * 1e-6;
    std::uint32_t points_ = 201;
    double startPower_ = 0;
    double stopPower_ = 0;
    int averaging_ = 1;
};

} // namespace emu
