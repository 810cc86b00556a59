/*
 * Accumulates the count, extremes, sum and sum of squares of a line's samples, from which the
 * getters derive the results on demand without storing the samples.
 */
#include "components/core/MarkStatistics.h"

#include <cmath>
#include <limits>

namespace components {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

void MarkStatistics::Add(double x)
{
    // The first sample replaces the initial extremes, so values beyond them are also handled.
    if (count_ == 0) {
        min_ = max_ = x;
        sum_ = x;
        sumSquares_ = static_cast<long double>(x) * x;
    } else {
        if (x < min_)
            min_ = x;
        if (x > max_)
            max_ = x;
        sum_ += x;
        sumSquares_ += static_cast<long double>(x) * x;
    }
    ++count_;
}

double MarkStatistics::Min() const
{
    return count_ ? min_ : NaN;
}

double MarkStatistics::Max() const
{
    return count_ ? max_ : NaN;
}

double MarkStatistics::Mean() const
{
    return count_ ? static_cast<double>(sum_ / count_) : NaN;
}

double MarkStatistics::RmsDeviation() const
{
    if (count_ == 0)
        return NaN;
    if (count_ < 2)
        return 0;
    // Samples 1, 2, 3 give sqrt((14 - 36 / 3) / 2) = 1. For nearly equal samples rounding can make
    // the difference slightly negative; fabs keeps the root from becoming NaN.
    return static_cast<double>(
        std::sqrt(std::fabs((sumSquares_ - sum_ * sum_ / count_) / (count_ - 1))));
}

SMarkStat MarkStatistics::Stat() const
{
    return {Min(), Max(), Mean(), count_ < 2 ? NaN : RmsDeviation(), static_cast<double>(count_)};
}

} // namespace components
