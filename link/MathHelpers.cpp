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
