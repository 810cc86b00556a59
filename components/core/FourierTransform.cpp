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

// What the first pass reads at i: the point in place, or gathered from the source in
// bit-reversed order; scaled either way, so that the first pass also does the permutation's and
// the scaling's work.
struct InPlace {
    double scale;
    Complex At(const Complex* data, std::size_t i) const { return data[i] * scale; }
};

struct Gathered {
    const Complex* source;
    const std::uint32_t* order;
    double scale;
    Complex At(const Complex*, std::size_t i) const { return source[order[i]] * scale; }
};

// Two points, no twiddle: the first radix-2 stage when log2 P is odd.
template <class Input>
K5T_VECTOR_CLONES
void Radix2Pass(Complex* data, std::size_t size, Input in)
{
    for (std::size_t i = 0; i < size; i += 2) {
        const Complex a = in.At(data, i), b = in.At(data, i + 1);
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

// The 4-point transform of x0..x3 taken in bit-reversed order, into out[0..3].
template <bool Inverse>
inline void Dft4(Complex x0, Complex x1, Complex x2, Complex x3, Complex* out)
{
    const double turn = Inverse ? -1.0 : 1.0; // -j for the forward direction, +j for the inverse
    const Complex p0 = x0 + x1, p1 = x0 - x1, p2 = x2 + x3, p3 = x2 - x3;
    const Complex jp3(turn * p3.imag(), -turn * p3.real());
    out[0] = p0 + p2;
    out[2] = p0 - p2;
    out[1] = p1 + jp3;
    out[3] = p1 - jp3;
}

// The first radix-4 pass (h = 1), whose twiddles are all 1.
template <bool Inverse, class Input>
K5T_VECTOR_CLONES
void FirstRadix4Pass(Complex* data, std::size_t size, Input in)
{
    for (std::size_t i = 0; i < size; i += 4)
        Dft4<Inverse>(in.At(data, i), in.At(data, i + 1), in.At(data, i + 2), in.At(data, i + 3),
                      data + i);
}

// The first pass when log2 P is odd: 8-point transforms, two 4-point ones joined with the
// twiddles w^k = exp(-2 pi j k / 8), which need no table.
template <bool Inverse, class Input>
K5T_VECTOR_CLONES
void FirstRadix8Pass(Complex* data, std::size_t size, Input in)
{
    const double r = std::numbers::sqrt2 / 2;
    for (std::size_t i = 0; i < size; i += 8) {
        Complex e[4], o[4];
        Dft4<Inverse>(in.At(data, i), in.At(data, i + 1), in.At(data, i + 2), in.At(data, i + 3), e);
        Dft4<Inverse>(in.At(data, i + 4), in.At(data, i + 5), in.At(data, i + 6), in.At(data, i + 7), o);
        double wr[4], wi[4];
        wr[0] = o[0].real();
        wi[0] = o[0].imag();
        Multiply<Inverse>(r, -r, o[1].real(), o[1].imag(), wr[1], wi[1]);
        Multiply<Inverse>(0, -1, o[2].real(), o[2].imag(), wr[2], wi[2]);
        Multiply<Inverse>(-r, -r, o[3].real(), o[3].imag(), wr[3], wi[3]);
        for (int k = 0; k < 4; ++k) {
            data[i + k] = Complex(e[k].real() + wr[k], e[k].imag() + wi[k]);
            data[i + k + 4] = Complex(e[k].real() - wr[k], e[k].imag() - wi[k]);
        }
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

// The first pass needs no twiddle table: radix 4 when log2 P is even, radix 8 when it is odd
// (radix 2 for two points). It leaves blocks of this many points transformed, the quarter
// length of the first radix-4 pass after it.
std::size_t FirstBlock(std::size_t size)
{
    if (std::countr_zero(size) % 2 == 0)
        return 4;
    return size >= 8 ? 8 : 2;
}

template <bool Inverse, class Input>
void AllButterflies(Complex* data, std::size_t size, const Complex* twiddles, Input in)
{
    const std::size_t first = FirstBlock(size);
    if (size < first) {
        for (std::size_t i = 0; i < size; ++i)
            data[i] = in.At(data, i);
        return;
    }
    if (first == 2)
        Radix2Pass(data, size, in);
    else if (first == 4)
        FirstRadix4Pass<Inverse>(data, size, in);
    else
        FirstRadix8Pass<Inverse>(data, size, in);
    // Passes whose blocks fit the cache run block by block, the larger ones over everything.
    const std::size_t block = std::min(size, kCacheBlock);
    std::pair<std::size_t, const Complex*> next;
    for (std::size_t begin = 0; begin < size; begin += block)
        next = Passes<Inverse>(data, begin, begin + block, first, twiddles, block);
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
    if (src != dst) {
        const Gathered input{src, reversed_.data(), scale};
        if (inverse)
            AllButterflies<true>(dst, size, twiddles_.data(), input);
        else
            AllButterflies<false>(dst, size, twiddles_.data(), input);
        return;
    }
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t r = reversed_[i];
        if (i < r)
            std::swap(dst[i], dst[r]);
    }
    if (inverse)
        AllButterflies<true>(dst, size, twiddles_.data(), InPlace{scale});
    else
        AllButterflies<false>(dst, size, twiddles_.data(), InPlace{scale});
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
