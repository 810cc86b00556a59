#pragma once
// Running statistics of one marker line (the argument or a trace's value): minimum, maximum,
// mean and rms deviation of the samples added since the last reset. Plain values; the marker
// keeps one per line while its statistics are on.
#include <cstdint>

namespace components {

// Statistics of a line: NaN where there is no value (min, max and mean without samples,
// rmsDeviation below two samples).
struct SMarkStat {
    double min = 0;
    double max = 0;
    double mean = 0;
    double rmsDeviation = 0;
    double count = 0;
};

class MarkStatistics {
public:
    void Reset() { *this = MarkStatistics(); }
    void Add(double x);
    std::uint32_t Count() const { return count_; }
    // The values the value line shows: rmsDeviation 0 below two samples.
    double Min() const;
    double Max() const;
    double Mean() const;
    double RmsDeviation() const;
    // The record handed to callers, with NaN where there is no value.
    SMarkStat Stat() const;

private:
    double min_ = 1.0e9;
    double max_ = -1.0e9;
    long double sum_ = 0;
    long double sumSquares_ = 0;
    std::uint32_t count_ = 0;
};

} // namespace components
