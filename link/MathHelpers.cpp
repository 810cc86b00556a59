#include "link/MathHelpers.h"

#include <limits>

double LinearInterpolation(double x1, double y1, double x2, double y2, double x)
{
    if (y1 == y2)
        return y1;
    if (y1 > y2)
        return y2 + (y1 - y2) / std::fabs(x2 - x1) * std::fabs(x2 - x);
    return y1 + (y2 - y1) / std::fabs(x2 - x1) * std::fabs(x - x1);
}

namespace {

std::uint64_t Magnitude(std::int64_t v)
{
    // Negating in unsigned arithmetic keeps INT64_MIN representable.
    const auto bits = static_cast<std::uint64_t>(v);
    return v < 0 ? ~bits + 1 : bits;
}

} // namespace

std::int64_t Gcd(std::int64_t a, std::int64_t b)
{
    std::uint64_t x = Magnitude(a);
    std::uint64_t y = Magnitude(b);
    while (y != 0) {
        const std::uint64_t rest = x % y;
        x = y;
        y = rest;
    }
    if (x > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw std::overflow_error("Gcd: the result does not fit a 64-bit integer");
    return static_cast<std::int64_t>(x);
}

double RoundTowardZero(double x)
{
    return x >= 0 ? std::floor(x) : std::ceil(x);
}

double RoundAwayFromZero(double x)
{
    return x >= 0 ? std::ceil(x) : std::floor(x);
}

// Point k is the middle of [1 + k/256, 1 + (k + 1)/256); its logarithm is taken in long double
// and split into the nearest double and what that leaves.
const std::array<Log2Point, 256> Log2Points = [] {
    std::array<Log2Point, 256> points{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double c = 1.0 + (static_cast<double>(k) + 0.5) / 256.0;
        const long double log2 = std::log2(static_cast<long double>(c));
        const double rounded = static_cast<double>(log2);
        points[k] = {c, 1.0 / c, rounded, static_cast<double>(log2 - rounded)};
    }
    return points;
}();
