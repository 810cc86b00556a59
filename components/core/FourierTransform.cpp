#include "components/core/FourierTransform.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Fourier {

namespace {

// Butterflies run block by block while a block of this many points fits a fast cache.
constexpr std::size_t kCacheBlock = std::size_t{1} << 13;

// Reports a size that is not a power of two.
// TODO: route through the program's assertion report once it is available.
void ReportSizeNotPowerOfTwo(const char* function, int line) {}

void RequirePowerOfTwo(long long size, const char* function, int line)
{
    if (size > 0 && std::has_single_bit(static_cast<unsigned long long>(size)))
        return;
    ReportSizeNotPowerOfTwo(function, line);
    throw std::invalid_argument("Fourier transform of " + std::to_string(size) +
                                " points: the size must be a power of two");
}

// Butterflies of the stages whose span (twice the half length) is from `firstSpan` to
// `lastSpan`, on the points [begin, end). w = twiddles[q * (size / span)].
template <bool Inverse>
void Butterflies(Complex* data, std::size_t begin, std::size_t end, std::size_t firstSpan,
                 std::size_t lastSpan, const Complex* twiddles, std::size_t size)
{
    for (std::size_t span = firstSpan; span <= lastSpan; span *= 2) {
        const std::size_t half = span / 2, stride = size / span;
        for (std::size_t block = begin; block < end; block += span) {
            Complex* lo = data + block;
            Complex* hi = lo + half;
            for (std::size_t q = 0; q < half; ++q) {
                const double wr = twiddles[q * stride].real();
                const double wi = Inverse ? -twiddles[q * stride].imag() : twiddles[q * stride].imag();
                const double xr = hi[q].real(), xi = hi[q].imag();
                const double tr = wr * xr - wi * xi, ti = wr * xi + wi * xr;
                const double ur = lo[q].real(), ui = lo[q].imag();
                lo[q] = Complex(ur + tr, ui + ti);
                hi[q] = Complex(ur - tr, ui - ti);
            }
        }
    }
}

template <bool Inverse>
void AllButterflies(Complex* data, std::size_t size, const Complex* twiddles)
{
    const std::size_t block = std::min(size, kCacheBlock);
    for (std::size_t begin = 0; begin < size; begin += block)
        Butterflies<Inverse>(data, begin, begin + block, 2, block, twiddles, size);
    if (block < size)
        Butterflies<Inverse>(data, 0, size, 2 * block, size, twiddles, size);
}

} // namespace

void CFourierTransform::PrepareTables(std::size_t size)
{
    const std::size_t half = size / 2;
    if (twiddles_.size() != half) {
        twiddles_.resize(half);
        for (std::size_t i = 0; i < half; ++i) {
            const double angle = std::numbers::pi * double(i) / double(half);
            twiddles_[i] = Complex(std::cos(angle), -std::sin(angle));
        }
    }
    if (reversed_.size() != size) {
        reversed_.resize(size);
        const int bits = std::countr_zero(size);
        for (std::size_t i = 0; i < size; ++i) {
            std::size_t r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            reversed_[i] = r;
        }
    }
}

void CFourierTransform::Run(const Complex* src, Complex* dst, std::size_t size, bool inverse)
{
    RequirePowerOfTwo(static_cast<long long>(size), "CFourierTransform::Run", __LINE__);
    PrepareTables(size);
    const double scale = 1.0 / std::sqrt(double(size));
    if (src == dst) {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t r = reversed_[i];
            if (i < r)
                std::swap(dst[i], dst[r]);
        }
        for (std::size_t i = 0; i < size; ++i)
            dst[i] *= scale;
    } else {
        for (std::size_t i = 0; i < size; ++i)
            dst[reversed_[i]] = src[i] * scale;
    }
    if (inverse)
        AllButterflies<true>(dst, size, twiddles_.data());
    else
        AllButterflies<false>(dst, size, twiddles_.data());
}

void CFourierTransform::Transform(int n, const double* in, double* out, bool inverse)
{
    RequirePowerOfTwo(n, "CFourierTransform::Transform", __LINE__);
    work_.resize(n);
    for (int i = 0; i < n; ++i)
        work_[i] = Complex(in[i], 0.0);
    Run(work_.data(), work_.data(), work_.size(), inverse);
    for (int i = 0; i < n; ++i)
        out[i] = std::sqrt(std::norm(work_[i]));
}

void CFourierTransform::Transform(int n, const double* inRe, const double* inIm, double* outRe,
                                  double* outIm, bool inverse)
{
    if (n <= 0)
        throw std::invalid_argument("Fourier transform of " + std::to_string(n) + " points");
    const std::size_t size = std::size_t{2} << (std::bit_width(static_cast<unsigned>(n)) - 1);
    work_.assign(size, Complex());
    for (int i = 0; i < n; ++i)
        work_[i] = Complex(inRe[i], inIm[i]);
    Run(work_.data(), work_.data(), size, inverse);
    for (int i = 0; i < n; ++i) {
        outRe[i] = work_[i].real();
        outIm[i] = work_[i].imag();
    }
}

void CFourierTransform::Transform(int n, std::valarray<Complex> in, std::valarray<Complex>& out,
                                  bool inverse)
{
    RequirePowerOfTwo(n, "CFourierTransform::Transform", __LINE__);
    if (in.size() != static_cast<std::size_t>(n))
        throw std::invalid_argument("Fourier transform of " + std::to_string(n) + " points given " +
                                    std::to_string(in.size()));
    if (out.size() != in.size())
        out.resize(in.size());
    Run(std::begin(in), std::begin(out), in.size(), inverse);
}

} // namespace Fourier
