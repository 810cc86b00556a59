/*
 * Clamps the settings of a simulated sweep and plays them back as a measurement. Setters take
 * hertz and dBm, correct the caller's variables and store the result, with frequencies kept in
 * MHz. The range setters also choose which quantity the sweep steps; the other stays at its start
 * value, the same field its fixed-value setter writes. A sweep computes its points first and then
 * waits out what is left of the simulated time.
 */
#include "emulator/emulator.h"

namespace emu {

namespace {

template <class T>
void Clamp(T& x, T low, T high)
{
    if (x < low)
        x = low;
    else if (x > high)
        x = high;
}

// Clamps a sweep's ends to [low, high]; reversed ends become the whole range. The point count is
// clamped to what the instrument takes.
template <class T>
void ClampSweep(T& start, T& stop, int& points, T low, T high, int fewest, int most)
{
    Clamp(start, low, high);
    Clamp(stop, low, high);
    // The ends are compared after clamping, so 5 GHz to 6 GHz under a 4 GHz limit becomes 4 GHz at
    // both ends, not the whole range.
    if (start > stop) {
        start = low;
        stop = high;
    }
    Clamp(points, fewest, most);
}

} // namespace

emulator::emulator(std::unique_ptr<approximator_base> approximator1,
                   std::unique_ptr<approximator_base> approximator2,
                   approximator_base& approximator3, MeasuringClock& clock)
    : approximator1_(std::move(approximator1)), approximator2_(std::move(approximator2)),
      approximator3_(approximator3), clock_(clock)
{
}

void emulator::SetFixedFrequency(double& hz)
{
    Clamp(hz, kLowestFrequencyHz, highestFrequency_);
    startFrequency_ = hz * 1e-6;
}

void emulator::SetSweepRange(double& startHz, double& stopHz, int& points)
{
    powerSweep_ = false;
    ClampSweep(startHz, stopHz, points, kLowestFrequencyHz, highestFrequency_, kFewestPoints,
               kMostPoints);
    startFrequency_ = startHz * 1e-6;
    stopFrequency_ = stopHz * 1e-6;
    points_ = static_cast<std::uint32_t>(points);
}

void emulator::SetFixedPower(double& dbm)
{
    Clamp(dbm, kLowestPowerDbm, kHighestPowerDbm);
    startPower_ = dbm;
}

void emulator::SetPowerSweepRange(double& startDbm, double& stopDbm, int& points)
{
    powerSweep_ = true;
    ClampSweep(startDbm, stopDbm, points, kLowestPowerDbm, kHighestPowerDbm, kFewestPoints,
               kMostPoints);
    startPower_ = startDbm;
    stopPower_ = stopDbm;
    points_ = static_cast<std::uint32_t>(points);
}

void emulator::SetAveraging(int& n)
{
    if (n > kMostAveraging)
        n = kMostAveraging;
    if (n <= 0)
        n = 1;
    averaging_ = n;
}

void emulator::SetUpperFrequency(bool model18)
{
    // The limit also decides whether RunSweep asks the approximators for the slope.
    highestFrequency_ = model18 ? kHighestFrequency18Hz : kHighestFrequency04Hz;
}

std::uint32_t emulator::MeasuringTimeMs() const
{
    const std::uint32_t perPointUs = 100u * (1u << (averaging_ - 1)) + 200u;
    // 201 points at averaging 1 take 60300 µs, cut to 60 ms. The largest product, 5001 × 205000 =
    // 1025205000, still fits 32 bits.
    return points_ * perPointUs / 1000u;
}

void emulator::RunSweep(std::vector<double>& list1, std::vector<double>& list2,
                        std::vector<double>& list3)
{
    const bool slope = highestFrequency_ != kHighestFrequency18Hz;
    const std::uint32_t t0 = clock_.Ticks();
    const std::uint32_t wait = MeasuringTimeMs();
    double step = 0;
    // A single point has no interval to divide by, so its step stays 0.
    if (points_ > 1)
        step = powerSweep_ ? (stopPower_ - startPower_) / (points_ - 1)
                           : (stopFrequency_ - startFrequency_) / (points_ - 1);
    double f = startFrequency_;
    double p = startPower_;
    list1.clear();
    list2.clear();
    list3.clear();
    for (std::uint32_t i = 0; i < points_; ++i) {
        list1.push_back(approximator1_->CubicConvolutionValue(f, p, averaging_, slope));
        list2.push_back(approximator2_->CubicConvolutionValue(f, p, averaging_, slope));
        list3.push_back(approximator3_.CubicConvolutionValue(f, p, averaging_, slope));
        (powerSweep_ ? p : f) += step;
    }
    // The unsigned difference stays right when the 32-bit tick count wraps during the sweep; the
    // test below keeps the remaining wait from going under zero.
    const std::uint32_t elapsed = clock_.Ticks() - t0;
    if (elapsed < wait)
        clock_.Wait(wait - elapsed);
}

} // namespace emu
