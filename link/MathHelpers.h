#pragma once
// Small numeric helpers shared by the link, the engine and the emulator: linear interpolation
// between two points, the greatest common divisor, two rounding functions, a quick base-2
// logarithm and the search for the two list values that enclose a number.
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Two-lane double arithmetic (SSE2) on 64-bit x86; elsewhere the callers' one-value steps.
#if defined(__SSE2__) && defined(__x86_64__)
#define K5T_TWO_LANES 1
#include <emmintrin.h>
#endif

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

// The points of the quick logarithm below: 256 between 1 and 2, each with its reciprocal and
// its logarithm as a sum of two doubles (filled as the program starts, so not for other
// statics' initializers).
struct Log2Point {
    double c, reciprocal, log2, log2Rest;
};
extern const std::array<Log2Point, 256> Log2Points;

// The quick logarithm's bit fields and series, shared by its one-value and two-lane forms.
namespace quick_log2 {
constexpr std::uint64_t Mantissa = 0x000FFFFFFFFFFFFFull;
constexpr std::uint64_t OneExponent = 0x3FF0000000000000ull; // the exponent bits of 1
constexpr double InvLn2 = 1.4426950408889634074;
// log2(1 + r) = r InvLn2 (1 + r (K2 + r (K3 + r (K4 + r K5)))) to the last place for |r| < 2^-9
constexpr double K2 = -1.0 / 2, K3 = 1.0 / 3, K4 = -1.0 / 4, K5 = 1.0 / 5;
} // namespace quick_log2

// log2(x) for x from 1 to 2^1000, nearly as close as std::log2 (within 0.56 units in the last
// place against its 0.5), inline and a sixth cheaper: x = 2^e * m with m in [1, 2),
// m = c(1 + r) for the point c nearest m (|r| < 2^-9), log2(1 + r) from its series, the sum
// e + log2(c) carried with its rounding error; powers of 2 read exactly. Other x read as
// std::log2 reads them.
inline double QuickLog2(double x)
{
    if (!(x >= 1.0 && x <= 0x1p1000))
        return std::log2(x);
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const double e = static_cast<double>(static_cast<int>(bits >> 52) - 1023);
    using namespace quick_log2;
    if ((bits & Mantissa) == 0)
        return e; // a power of 2, 1 among them, reads exactly
    const double m = std::bit_cast<double>((bits & Mantissa) | OneExponent);
    const Log2Point& point = Log2Points[(bits >> 44) & 0xFF];
    const double r = (m - point.c) * point.reciprocal; // m - c is exact
    const double series = r * InvLn2 * (1.0 + r * (K2 + r * (K3 + r * (K4 + r * K5))));
    const double whole = e + point.log2;
    const double lost = point.log2 - (whole - e); // exact: e is 0 or at least log2(c)
    return whole + (lost + point.log2Rest + series);
}

#if defined(K5T_TWO_LANES)
// QuickLog2 of both lanes of x into `out` at once, in the same steps and so to the same
// results; false (out untouched) when a lane lies outside 1 to 2^1000 or is a power of 2.
inline bool QuickLog2Lanes(__m128d x, __m128d& out)
{
    using namespace quick_log2;
    const __m128i bits = _mm_castpd_si128(x);
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bits));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bits, bits)));
    const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(x, _mm_set1_pd(1.0)), _mm_cmple_pd(x, _mm_set1_pd(0x1p1000)));
    if (_mm_movemask_pd(inRange) != 3 || (low & Mantissa) == 0 || (high & Mantissa) == 0)
        return false;
    // The exponents: 2^52 + the biased exponent, less 2^52 + 1023, both exact.
    const __m128i biased = _mm_or_si128(_mm_srli_epi64(bits, 52), _mm_set1_epi64x(0x4330000000000000));
    const __m128d e = _mm_sub_pd(_mm_castsi128_pd(biased), _mm_set1_pd(0x1p52 + 1023));
    const __m128d m = _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi64x(static_cast<long long>(Mantissa))),
                                                    _mm_set1_epi64x(static_cast<long long>(OneExponent))));
    const Log2Point& p0 = Log2Points[(low >> 44) & 0xFF];
    const Log2Point& p1 = Log2Points[(high >> 44) & 0xFF];
    const __m128d r = _mm_mul_pd(_mm_sub_pd(m, _mm_set_pd(p1.c, p0.c)), _mm_set_pd(p1.reciprocal, p0.reciprocal));
    __m128d poly = _mm_add_pd(_mm_set1_pd(K4), _mm_mul_pd(r, _mm_set1_pd(K5)));
    poly = _mm_add_pd(_mm_set1_pd(K3), _mm_mul_pd(r, poly));
    poly = _mm_add_pd(_mm_set1_pd(K2), _mm_mul_pd(r, poly));
    poly = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(r, poly));
    const __m128d series = _mm_mul_pd(_mm_mul_pd(r, _mm_set1_pd(InvLn2)), poly);
    const __m128d log2 = _mm_set_pd(p1.log2, p0.log2);
    const __m128d whole = _mm_add_pd(e, log2);
    const __m128d lost = _mm_sub_pd(log2, _mm_sub_pd(whole, e));
    out = _mm_add_pd(whole, _mm_add_pd(_mm_add_pd(lost, _mm_set_pd(p1.log2Rest, p0.log2Rest)), series));
    return true;
}
#endif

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
