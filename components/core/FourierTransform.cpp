#include "components/core/FourierTransform.h"

#include "components/core/DebugLib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Fourier {

namespace {

// The passes are compiled twice on x86-64, for AVX2 with FMA and for the baseline, and the
// processor picks one when the program starts. Not under ThreadSanitizer, whose instrumented
// code cannot run in the resolver, before the sanitizer is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define K5T_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define K5T_VECTOR_CLONES
#endif

// Butterflies run block by block while a block of this many points fits a fast cache.
constexpr std::size_t kCacheBlock = std::size_t{1} << 13;

// A size that is not a power of two gets the assertion report (whose No returns here) and is
// then refused: the passes assume a power of two.
void RequirePowerOfTwo(long long size, const char* function, int line)
{
    if (size > 0 && std::has_single_bit(static_cast<unsigned long long>(size)))
        return;
    AssertFunction(__DATE__, "Fourier", function, line, "size > 0 && std::has_single_bit(size)");
    throw std::invalid_argument("Fourier transform of " + std::to_string(size) +
                                " points: the size must be a power of two");
}

// Two points, no twiddle: the first radix-2 stage when log2 P is odd.
K5T_VECTOR_CLONES
void Radix2Pass(Complex* data, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; i += 2) {
        const Complex a = data[i], b = data[i + 1];
        data[i] = a + b;
        data[i + 1] = a - b;
    }
}

// Product of a and a twiddle w (conjugated for the inverse), written out: std::complex
// multiplication checks for infinities and is far slower.
template <bool Inverse>
inline void Multiply(double wr, double wi, double ar, double ai, double& pr, double& pi)
{
    if (Inverse)
        wi = -wi;
    pr = wr * ar - wi * ai;
    pi = wr * ai + wi * ar;
}

// One radix-4 pass (two radix-2 stages) of quarter length h on the points [begin, end):
// a0..a3 = x[q], x[q + h], x[q + 2h], x[q + 3h] become
//   p0 +- p2 and p1 -+ j p3  with  p0, p1 = a0 +- w^2 a1,  p2, p3 = w a2 +- w^3 a3.
template <bool Inverse>
K5T_VECTOR_CLONES
void Radix4Pass(Complex* data, std::size_t begin, std::size_t end, std::size_t h, const Complex* __restrict w)
{
    const double turn = Inverse ? -1.0 : 1.0;   // -j for the forward direction, +j for the inverse
    for (std::size_t block = begin; block < end; block += 4 * h) {
        Complex* x = data + block;
        for (std::size_t q = 0; q < h; ++q) {
            const Complex* t = w + 3 * q;
            double r1, i1, r2, i2, r3, i3;
            Multiply<Inverse>(t[1].real(), t[1].imag(), x[q + h].real(), x[q + h].imag(), r1, i1);
            Multiply<Inverse>(t[0].real(), t[0].imag(), x[q + 2 * h].real(), x[q + 2 * h].imag(), r2, i2);
            Multiply<Inverse>(t[2].real(), t[2].imag(), x[q + 3 * h].real(), x[q + 3 * h].imag(), r3, i3);
            const double r0 = x[q].real(), i0 = x[q].imag();
            const double p0r = r0 + r1, p0i = i0 + i1, p1r = r0 - r1, p1i = i0 - i1;
            const double p2r = r2 + r3, p2i = i2 + i3, p3r = r2 - r3, p3i = i2 - i3;
            // -j * p3 = (p3i, -p3r); +j * p3 = (-p3i, p3r)
            const double jr = turn * p3i, ji = -turn * p3r;
            x[q] = Complex(p0r + p2r, p0i + p2i);
            x[q + 2 * h] = Complex(p0r - p2r, p0i - p2i);
            x[q + h] = Complex(p1r + jr, p1i + ji);
            x[q + 3 * h] = Complex(p1r - jr, p1i - ji);
        }
    }
}

// The first radix-4 pass (h = 1), whose twiddles are all 1.
template <bool Inverse>
K5T_VECTOR_CLONES
void FirstRadix4Pass(Complex* data, std::size_t begin, std::size_t end)
{
    const double turn = Inverse ? -1.0 : 1.0;
    for (std::size_t i = begin; i < end; i += 4) {
        Complex* x = data + i;
        const Complex p0 = x[0] + x[1], p1 = x[0] - x[1], p2 = x[2] + x[3], p3 = x[2] - x[3];
        const Complex jp3(turn * p3.imag(), -turn * p3.real());
        x[0] = p0 + p2;
        x[2] = p0 - p2;
        x[1] = p1 + jp3;
        x[3] = p1 - jp3;
    }
}

// All passes on the points [begin, end) whose blocks are at most `lastBlock` points long,
// starting with the quarter length `h` and its twiddles `w`. Returns where they stopped.
template <bool Inverse>
std::pair<std::size_t, const Complex*> Passes(Complex* data, std::size_t begin, std::size_t end,
                                              std::size_t h, const Complex* w, std::size_t lastBlock)
{
    for (; 4 * h <= lastBlock; w += 3 * h, h *= 4)
        Radix4Pass<Inverse>(data, begin, end, h, w);
    return {h, w};
}

// The first pass needs no twiddles: radix 2 when log2 P is odd, radix 4 otherwise. It leaves
// blocks of this many points transformed, the quarter length of the first radix-4 pass after it.
std::size_t FirstBlock(std::size_t size)
{
    return std::countr_zero(size) % 2 == 1 ? 2 : 4;
}

template <bool Inverse>
void AllButterflies(Complex* data, std::size_t size, const Complex* twiddles)
{
    const std::size_t first = FirstBlock(size);
    if (size < first)
        return;
    // Passes whose blocks fit the cache run block by block, the larger ones over everything.
    const std::size_t block = std::min(size, kCacheBlock);
    std::pair<std::size_t, const Complex*> next;
    for (std::size_t begin = 0; begin < size; begin += block) {
        if (first == 2)
            Radix2Pass(data, begin, begin + block);
        else
            FirstRadix4Pass<Inverse>(data, begin, begin + block);
        next = Passes<Inverse>(data, begin, begin + block, first, twiddles, block);
    }
    Passes<Inverse>(data, 0, size, next.first, next.second, size);
}

} // namespace

void CFourierTransform::PrepareTables(std::size_t size)
{
    if (tableSize_ == size)
        return;
    twiddles_.clear();
    for (std::size_t h = FirstBlock(size); 4 * h <= size; h *= 4) {
        for (std::size_t q = 0; q < h; ++q)
            for (std::size_t power = 1; power <= 3; ++power) {
                const double angle = 2 * std::numbers::pi * double(power * q) / double(4 * h);
                twiddles_.emplace_back(std::cos(angle), -std::sin(angle));
            }
    }
    reversed_.resize(size);
    const int bits = std::countr_zero(size);
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= std::uint32_t((i >> b) & 1) << (bits - 1 - b);
        reversed_[i] = r;
    }
    tableSize_ = size;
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
            dst[i] = src[reversed_[i]] * scale;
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
