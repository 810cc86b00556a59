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

// The passes are compiled three times on x86-64, for AVX-512, for AVX2 with FMA and for the
// baseline, and the processor picks one when the program starts. Not under ThreadSanitizer, whose instrumented
// code cannot run in the resolver, before the sanitizer is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define K5T_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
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

// The points between the passes: real and imaginary parts in arrays of their own, so that
// the butterflies work on several points at once without shuffling parts about.
struct Split {
    double* re;
    double* im;
};

// Where a pass writes: back into the split points, or, in the last pass, into the caller's
// array.
struct ToSplit {
    Split data;
    void Put(std::size_t i, double re, double im) const
    {
        data.re[i] = re;
        data.im[i] = im;
    }
};

struct ToComplex {
    Complex* out;
    void Put(std::size_t i, double re, double im) const { out[i] = Complex(re, im); }
};

// The first pass reads the source in bit-reversed order, scaled, so that it also does the
// permutation's and the scaling's work.
struct Gathered {
    const Complex* source;
    const std::uint32_t* order;
    double scale;
    Complex At(std::size_t i) const { return source[order[i]] * scale; }
    // The point whose reversed index lies `step` points after that of point i: in a group of g
    // points starting at a multiple of g, point i + k is the one `reverse(k) * size / g` after i.
    Complex After(std::size_t i, std::size_t step) const { return source[order[i] + step] * scale; }
};

// The first pass reads the source in bit-reversed order, which at large sizes would take a
// cache line (and a memory page) of the source for each point. It therefore visits its groups
// tile by tile: with the index split into its top, middle and low kTileBits bits, the points
// of one middle value read a tile of 2^kTileBits rows of 2^kTileBits neighbouring source points,
// which stays in the fastest cache while it is used. Sources of up to kPlainOrder points
// (32 KiB) stay in that cache anyway and go in plain order.
constexpr int kTileBits = 4;
constexpr std::size_t kPlainOrder = std::size_t{1} << 11;

template <class Group>
inline void InTileOrder(std::size_t size, std::size_t group, const Group& run)
{
    if (size <= kPlainOrder) {
        for (std::size_t i = 0; i < size; i += group)
            run(i);
        return;
    }
    const std::size_t tile = std::size_t{1} << kTileBits;
    const int top = std::countr_zero(size) - kTileBits;
    for (std::size_t middle = 0; middle < size >> (2 * kTileBits); ++middle)
        for (std::size_t high = 0; high < tile; ++high)
            for (std::size_t low = 0; low < tile; low += group)
                run(high << top | middle << kTileBits | low);
}

// Two points, no twiddle: the whole transform of two points.
template <class Output>
void Radix2Pass(std::size_t size, const Gathered& in, const Output& out)
{
    for (std::size_t i = 0; i < size; i += 2) {
        const Complex a = in.At(i), b = in.At(i + 1);
        const Complex s = a + b, d = a - b;
        out.Put(i, s.real(), s.imag());
        out.Put(i + 1, d.real(), d.imag());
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

// The radix-4 butterfly (two radix-2 stages) on a0..a3 = x[q], x[q + h], x[q + 2h], x[q + 3h]
// with the twiddles w, w^2, w^3 of q: they become
//   p0 +- p2 and p1 -+ j p3  with  p0, p1 = a0 +- w^2 a1,  p2, p3 = w a2 +- w^3 a3.
template <bool Inverse>
struct Butterfly {
    double re[4], im[4];

    Butterfly(const double (&ar)[4], const double (&ai)[4], const double (&wr)[3], const double (&wi)[3])
    {
        const double turn = Inverse ? -1.0 : 1.0; // -j for the forward direction, +j for the inverse
        double r1, i1, r2, i2, r3, i3;
        Multiply<Inverse>(wr[1], wi[1], ar[1], ai[1], r1, i1);
        Multiply<Inverse>(wr[0], wi[0], ar[2], ai[2], r2, i2);
        Multiply<Inverse>(wr[2], wi[2], ar[3], ai[3], r3, i3);
        const double p0r = ar[0] + r1, p0i = ai[0] + i1, p1r = ar[0] - r1, p1i = ai[0] - i1;
        const double p2r = r2 + r3, p2i = i2 + i3, p3r = r2 - r3, p3i = i2 - i3;
        // -j * p3 = (p3i, -p3r); +j * p3 = (-p3i, p3r)
        const double jr = turn * p3i, ji = -turn * p3r;
        re[0] = p0r + p2r;
        im[0] = p0i + p2i;
        re[2] = p0r - p2r;
        im[2] = p0i - p2i;
        re[1] = p1r + jr;
        im[1] = p1i + ji;
        re[3] = p1r - jr;
        im[3] = p1i - ji;
    }
};

// The twiddles of a pass of quarter length h: w (re, im), then w^2 and w^3, in rows of h.
struct Twiddles {
    const double* __restrict row;
    std::size_t h;
    void At(std::size_t q, double (&wr)[3], double (&wi)[3]) const
    {
        for (int k = 0; k < 3; ++k) {
            wr[k] = row[2 * k * h + q];
            wi[k] = row[(2 * k + 1) * h + q];
        }
    }
};

// One radix-4 pass of quarter length h on the split points [begin, end), in place. A short
// quarter length known when compiling (FixedH) spares the loop's set-up in every block.
template <bool Inverse, std::size_t FixedH = 0>
K5T_VECTOR_CLONES
void Radix4Pass(Split data, std::size_t begin, std::size_t end, std::size_t runtimeH, const double* w)
{
    const std::size_t h = FixedH ? FixedH : runtimeH;
    const Twiddles t{w, h};
    for (std::size_t block = begin; block < end; block += 4 * h) {
        // The quarters of a block do not overlap.
        double* __restrict r0 = data.re + block;
        double* __restrict r1 = r0 + h;
        double* __restrict r2 = r0 + 2 * h;
        double* __restrict r3 = r0 + 3 * h;
        double* __restrict i0 = data.im + block;
        double* __restrict i1 = i0 + h;
        double* __restrict i2 = i0 + 2 * h;
        double* __restrict i3 = i0 + 3 * h;
#pragma GCC ivdep // the quarters do not overlap
        for (std::size_t q = 0; q < h; ++q) {
            double wr[3], wi[3];
            t.At(q, wr, wi);
            const Butterfly<Inverse> y({r0[q], r1[q], r2[q], r3[q]}, {i0[q], i1[q], i2[q], i3[q]}, wr, wi);
            r0[q] = y.re[0];
            r1[q] = y.re[1];
            r2[q] = y.re[2];
            r3[q] = y.re[3];
            i0[q] = y.im[0];
            i1[q] = y.im[1];
            i2[q] = y.im[2];
            i3[q] = y.im[3];
        }
    }
}

// The last pass (quarter length h = P / 4), from the split points into the caller's array.
template <bool Inverse>
K5T_VECTOR_CLONES
void LastRadix4Pass(Split data, Complex* out, std::size_t h, const double* w)
{
    const Twiddles t{w, h};
    const double* __restrict re = data.re;
    const double* __restrict im = data.im;
    double* __restrict o = reinterpret_cast<double*>(out);
#pragma GCC ivdep
    for (std::size_t q = 0; q < h; ++q) {
        double wr[3], wi[3];
        t.At(q, wr, wi);
        const Butterfly<Inverse> y({re[q], re[q + h], re[q + 2 * h], re[q + 3 * h]},
                                   {im[q], im[q + h], im[q + 2 * h], im[q + 3 * h]}, wr, wi);
        for (int k = 0; k < 4; ++k) {
            o[2 * (q + k * h)] = y.re[k];
            o[2 * (q + k * h) + 1] = y.im[k];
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
template <bool Inverse, class Output>
K5T_VECTOR_CLONES
void FirstRadix4Pass(std::size_t size, const Gathered in, const Output out)
{
    InTileOrder(size, 4, [&](std::size_t i) {
        Complex y[4];
        const std::size_t q = size / 4;
        Dft4<Inverse>(in.After(i, 0), in.After(i, 2 * q), in.After(i, q), in.After(i, 3 * q), y);
        for (int k = 0; k < 4; ++k)
            out.Put(i + k, y[k].real(), y[k].imag());
    });
}

// The first pass when log2 P is odd: 8-point transforms, two 4-point ones joined with the
// twiddles w^k = exp(-2 pi j k / 8), which need no table.
template <bool Inverse, class Output>
K5T_VECTOR_CLONES
void FirstRadix8Pass(std::size_t size, const Gathered in, const Output out)
{
    const double r = std::numbers::sqrt2 / 2;
    InTileOrder(size, 8, [&](std::size_t i) {
        Complex e[4], o[4];
        const std::size_t q = size / 8;
        Dft4<Inverse>(in.After(i, 0), in.After(i, 4 * q), in.After(i, 2 * q), in.After(i, 6 * q), e);
        Dft4<Inverse>(in.After(i, q), in.After(i, 5 * q), in.After(i, 3 * q), in.After(i, 7 * q), o);
        double wr[4], wi[4];
        wr[0] = o[0].real();
        wi[0] = o[0].imag();
        Multiply<Inverse>(r, -r, o[1].real(), o[1].imag(), wr[1], wi[1]);
        Multiply<Inverse>(0, -1, o[2].real(), o[2].imag(), wr[2], wi[2]);
        Multiply<Inverse>(-r, -r, o[3].real(), o[3].imag(), wr[3], wi[3]);
        for (int k = 0; k < 4; ++k) {
            out.Put(i + k, e[k].real() + wr[k], e[k].imag() + wi[k]);
            out.Put(i + k + 4, e[k].real() - wr[k], e[k].imag() - wi[k]);
        }
    });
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

template <bool Inverse, class Output>
void FirstPass(std::size_t size, const Gathered& in, const Output& out)
{
    const std::size_t first = FirstBlock(size);
    if (size < first)
        out.Put(0, in.At(0).real(), in.At(0).imag()); // one point
    else if (first == 2)
        Radix2Pass(size, in, out);
    else if (first == 4)
        FirstRadix4Pass<Inverse>(size, in, out);
    else
        FirstRadix8Pass<Inverse>(size, in, out);
}

// The radix-4 passes on [begin, end) whose blocks are at most `lastBlock` points long,
// starting with the quarter length `h` and its twiddles `w`; the pass that completes the
// transform (its blocks `size` points long) writes to `out`. Returns where they stopped.
template <bool Inverse>
std::pair<std::size_t, const double*> Passes(Split data, Complex* out, std::size_t size, std::size_t begin,
                                             std::size_t end, std::size_t h, const double* w,
                                             std::size_t lastBlock)
{
    for (; 4 * h <= lastBlock; w += 6 * h, h *= 4) {
        if (4 * h == size)
            LastRadix4Pass<Inverse>(data, out, h, w);
        else if (h == 4)
            Radix4Pass<Inverse, 4>(data, begin, end, h, w);
        else if (h == 8)
            Radix4Pass<Inverse, 8>(data, begin, end, h, w);
        else
            Radix4Pass<Inverse>(data, begin, end, h, w);
    }
    return {h, w};
}

template <bool Inverse>
void AllButterflies(const Gathered& in, Split data, Complex* out, std::size_t size, const double* twiddles)
{
    if (4 * FirstBlock(size) > size) {   // the first pass is the whole transform
        FirstPass<Inverse>(size, in, ToComplex{out});
        return;
    }
    FirstPass<Inverse>(size, in, ToSplit{data});
    // Passes whose blocks fit the cache run block by block, the larger ones over everything.
    const std::size_t block = std::min(size, kCacheBlock);
    std::pair<std::size_t, const double*> next;
    for (std::size_t begin = 0; begin < size; begin += block)
        next = Passes<Inverse>(data, out, size, begin, begin + block, FirstBlock(size), twiddles, block);
    Passes<Inverse>(data, out, size, 0, size, next.first, next.second, size);
}

} // namespace

void CFourierTransform::PrepareTables(std::size_t size)
{
    if (tableSize_ == size)
        return;
    twiddles_.clear();
    for (std::size_t h = FirstBlock(size); 4 * h <= size; h *= 4)
        for (std::size_t power = 1; power <= 3; ++power) {
            const std::size_t row = twiddles_.size();
            twiddles_.resize(row + 2 * h);
            for (std::size_t q = 0; q < h; ++q) {
                const double angle = 2 * std::numbers::pi * double(power * q) / double(4 * h);
                twiddles_[row + q] = std::cos(angle);
                twiddles_[row + h + q] = -std::sin(angle);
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
    split_.resize(2 * size);
    tableSize_ = size;
}

void CFourierTransform::Run(const Complex* src, Complex* dst, std::size_t size, bool inverse)
{
    RequirePowerOfTwo(static_cast<long long>(size), "CFourierTransform::Run", __LINE__);
    PrepareTables(size);
    // The first pass reads the whole source before the last one writes dst: src may be dst.
    const Gathered input{src, reversed_.data(), 1.0 / std::sqrt(double(size))};
    const Split data{split_.data(), split_.data() + size};
    if (inverse)
        AllButterflies<true>(input, data, dst, size, twiddles_.data());
    else
        AllButterflies<false>(input, data, dst, size, twiddles_.data());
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
