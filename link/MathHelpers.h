#pragma once
// Small numeric helpers shared by the link, the engine and the emulator: linear interpolation
// between two points, the greatest common divisor, two rounding functions and the search for the
// two list values that enclose a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The value at x of the line through (x1, y1) and (x2, y2), built from distances taken without
// sign: beyond the end with the smaller y the line is mirrored, beyond the other it runs on.
// x1 = x2 with y1 != y2 has no defined result; callers pass distinct abscissas.
double LinearInterpolation(double x1, double y1, double x2, double y2, double x);

// Greatest common divisor of |a| and |b| (Euclid on 64-bit magnitudes); when either is 0 the
// other one's magnitude. Throws std::overflow_error when the result (2^63) has no int64 form.
std::int64_t Gcd(std::int64_t a, std::int64_t b);

// Floor for x >= 0, ceiling below.
double RoundTowardZero(double x);
// Ceiling for x >= 0, floor below.
double RoundAwayFromZero(double x);

// The indexes of the two values of an ascending list that enclose x: both 0 at or below the first
// value, both the last index at or above the last value, (i, i) when x equals value i, otherwise
// (i, i + 1) with value i < x < value i + 1. With `uniform` the indexes are computed from the step
// between the first two values (floor and ceiling); they never leave the list, and a list whose
// first two values do not step upwards is searched instead. An empty list throws
// std::length_error; a search that finds nothing (values that do not compare, such as NaN) throws
// std::invalid_argument. On a throw lower and upper are left as they were.
template <class T>
void find_nearest_val_indexes(const std::vector<T>& values, double x, int& lower, int& upper,
                              bool uniform)
{
    if (values.empty())
        throw std::length_error("find_nearest_val_indexes: длинна vector'а равна нулю");
    const int last = static_cast<int>(values.size()) - 1;
    const double first = static_cast<double>(values.front());
    if (last == 0 || x <= first) {
        lower = upper = 0;
        return;
    }
    if (x >= static_cast<double>(values.back())) {
        lower = upper = last;
        return;
    }
    const double step = static_cast<double>(values[1]) - first;
    if (uniform && step > 0 && std::isfinite(step)) {
        const double position = (x - first) / step;
        const auto clamp = [last](double index) {
            return index >= last ? last : static_cast<int>(index);
        };
        lower = clamp(std::floor(position));
        upper = clamp(std::ceil(position));
        return;
    }
    for (int i = 0; i < last; ++i) {
        const double here = static_cast<double>(values[i]);
        if (here < x && x < static_cast<double>(values[i + 1])) {
            lower = i;
            upper = i + 1;
            return;
        }
        if (x == here) {
            lower = upper = i;
            return;
        }
    }
    throw std::invalid_argument("find_nearest_val_indexes: vector<T> yне упорядочен");
}
