#pragma once
// The local minima and maxima of a trace, found with a tolerance: a point is a minimum when the
// trace comes down to it by more than the tolerance and rises again by more than it (the
// lowest point of a flat stretch counts). ExtremumSearch answers the search rules' look-back
// (the nearest earlier point farther than the tolerance) in logarithmic time, so a search over
// a whole trace stays near linear also on flat and slowly rising traces.
#include <array>
#include <span>
#include <vector>

namespace client {

enum class ExtremumKind { Minimum, Maximum };

class ExtremumSearch {
public:
    ExtremumSearch(std::span<const double> y, double tolerance);
    // The index of the next extremum of the kind after `start` (−1: from the beginning); the
    // point count when there is none.
    int FindNext(int start, ExtremumKind kind);

private:
    bool OnApproach(int c, ExtremumKind kind);
    bool RefusedLikeBefore(int c, int refused, double& between, bool minimum) const;
    int LastOutside(int c);
    void Advance(int c);
    // True when a is beyond b by more than the tolerance in the direction the kind seeks.
    bool Beyond(double a, double b, ExtremumKind kind) const;

    std::span<const double> y_;
    double tolerance_;
    // Indices [0, pushed_) as the previous-greater (falling y) and previous-smaller (rising y)
    // stacks.
    std::vector<int> falling_;
    std::vector<int> rising_;
    int pushed_ = 0;
};

int FindNextExtremum(std::span<const double> y, double tolerance, int start, ExtremumKind kind);

// Up to eight deepest minima (ascending) and eight highest maxima (descending) of a trace, as
// point indices; an entry equal to the point count means none.
inline constexpr int kExtremumCount = 8;
inline constexpr double kExtremumTolerance = 0.05;
struct ExtremumLists {
    std::array<int, kExtremumCount> minima{};
    std::array<int, kExtremumCount> maxima{};
};
ExtremumLists FindExtrema(std::span<const double> y, double tolerance = kExtremumTolerance);

} // namespace client
