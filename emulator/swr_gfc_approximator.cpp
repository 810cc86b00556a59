/*
 * Turns a frequency and a power into a channel's logarithmic value. The table is interpolated
 * first, then scaled and shifted by the power; noisy samples of the result are averaged as linear
 * values and the mean is taken back to a logarithm. Repeated calls draw new random numbers, while
 * the interpolation alone is repeatable.
 */
#include "emulator/swr_gfc_approximator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace emu {

namespace {

// Keys' cubic convolution kernel with a = −0.5; the outer branch serves every t > 1.
double KernelWeight(double t)
{
    if (t <= 1)
        return 1 - 2.5 * t * t + 1.5 * t * t * t;
    return 2 - 4 * t + 2.5 * t * t - 0.5 * t * t * t;
}

constexpr double kLowestLevel = -49.0;
constexpr double kSmallestSum = 1.0e-39;
constexpr double kNoiseScale = 1.0e4; // 10^(20 / 5)
constexpr double kSlopePerMHz = 0.00025;

} // namespace

swr_gfc_approximator::swr_gfc_approximator(const approximation_data& points, RandomSource random)
    : approximator_base(points), random_(std::move(random))
{
    if (points_.size() < 2)
        throw std::invalid_argument("swr_gfc_approximator: the table needs at least 2 points");
}

double swr_gfc_approximator::InterpolatedValue(double f) const
{
    const int last = static_cast<int>(points_.size()) - 1;
    const double dx = points_[1].x - points_[0].x;
    const double position = (f - points_[0].x) / dx;
    const auto nearest = [&] {
        // NaN would pass through the clamp and has no valid conversion to an index, so it takes
        // the first point.
        if (std::isnan(position))
            return points_[0].y;
        return points_[static_cast<size_t>(std::clamp(std::round(position), 0.0, double(last)))].y;
    };
    if (!std::isfinite(position))
        return nearest();
    // Beyond two points outside the table every neighbour is an end point already.
    const int b = static_cast<int>(std::clamp(std::floor(position), -2.0, double(last + 1)));
    const double xk = points_[static_cast<size_t>(std::clamp(b, 0, last))].x;
    double sum = 0;
    double weights = 0;
    for (int i = -1; i <= 2; ++i) {
        const double w = KernelWeight(std::abs((xk - f) / dx + i));
        sum += w * points_[static_cast<size_t>(std::clamp(b + i, 0, last))].y;
        weights += w;
    }
    // Inside the table the weights add up to 1. Farther out they don't: at position -1.5 they
    // total -2.5, and dividing by that gives back the end point's value.
    const double value = sum / weights;
    if (weights == 0 || !std::isfinite(value))
        return nearest();
    return value;
}

double swr_gfc_approximator::CubicConvolutionValue(double f, double p, int n, bool slope)
{
    const double level = std::max(1.5 * InterpolatedValue(f) + p, kLowestLevel);
    // The fifth power below undoes this division by 5, so without noise the result is the level
    // itself.
    const double e = std::exp(level / 5);
    const long long samples = 1LL << n;
    double sum = 0;
    for (long long s = 0; s < samples; ++s) {
        const double noise = (random_() / 32767.0 - 0.5) / kNoiseScale;
        const double x = e + noise;
        const double x2 = x * x;
        sum += x2 * x2 * x;
    }
    // Noise can pull samples to zero or below; the floor keeps the logarithm finite.
    if (sum <= kSmallestSum)
        sum = kSmallestSum;
    double result = std::log(sum / double(samples));
    // The correction is zero at 1000 MHz and takes off 0.75 at 4000 MHz.
    if (slope)
        result -= (f - 1000) * kSlopePerMHz;
    return result;
}

} // namespace emu
