#pragma once
// Channel approximators: a point table of a channel's base value over frequency, and the
// approximator that turns it into noisy, averaged detector levels for the simulated instrument.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace emu {

// One point of a channel table: x is the frequency in MHz, y the channel's base value.
struct tag_approximation_point {
    double x = 0;
    double y = 0;
};

using approximation_data = std::vector<tag_approximation_point>;

// A uniform pseudo-random integer in 0 … 32767 per call.
using RandomSource = std::function<int()>;

// The emulator's generator: never seeded from outside, so its answers repeat from run to run.
// Copies of the returned source share one sequence.
RandomSource DefaultRandomSource();

class approximator_base {
public:
    explicit approximator_base(approximation_data points) : points_(std::move(points)) {}
    virtual ~approximator_base() = default;

    // The channel value at frequency f (MHz) for output power p (dBm), averaged over 2^n noisy
    // samples, with the model -04 frequency slope when `slope` is set.
    virtual double CubicConvolutionValue(double frequencyMHz, double powerDbm, int averaging,
                                         bool slope) = 0;

    const approximation_data& Points() const { return points_; }

protected:
    approximation_data points_;
};

// Reads a point table: numbers separated by any white space, taken as consecutive pairs x, y.
// Replaces `points`; on failure returns false with the message for the user in `message`.
bool LoadApproximationPoints(const std::filesystem::path& fileName, approximation_data& points,
                             std::string& message);

} // namespace emu
