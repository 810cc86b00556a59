#include "components/core/FourierTransform.h"

#include "components/core/DebugLib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// The loop that follows carries no dependence between its iterations (its arrays do not overlap):
// GCC is told so. Clang knows no such hint (its forced vectorising warns where it cannot) and
// goes by the __restrict pointers alone.
#if defined(__GNUC__) && !defined(__clang__)
#define K5T_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#else
#define K5T_INDEPENDENT_ITERATIONS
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
// the butterflies work on several points at once without shuffling parts about. The imaginary
// parts start kPartsApart doubles after the end of the real parts: were the two parts of a
// point a multiple of a page (4 KiB) apart, their loads and stores would compete for the same
// cache set and be taken for one another in the processor's store queue, which made whole
// transforms of 4096 points and more up to 1.6 times slower.
constexpr std::size_t kPartsApart = 96;

struct Split {
    double* re;
    double* im;
};

// The first pass reads the source in bit-reversed order, scaled, so that it also does the
// permutation's and the scaling's work.
struct Gathered {
    const Complex* source;
    const std::uint32_t* order;
    double scale;
    Complex At(std::size_t i) const { return source[order[i]] * scale; }
};

// Product of a and a twiddle w (conjugated for the inverse), written out: std::complex
// multiplication checks for infinities and is far slower.
template <bool Inverse, class T>
inline void Multiply(double wr, double wi, const T& ar, const T& ai, T& pr, T& pi)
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
        K5T_INDEPENDENT_ITERATIONS // the quarters do not overlap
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
    K5T_INDEPENDENT_ITERATIONS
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

// Real and imaginary parts of K points: plain numbers, or lanes of four transforms side by side.
template <class T, int K>
struct Parts {
    T re[K], im[K];
};

// The 4-point transform of x taken in bit-reversed order.
template <bool Inverse, class T>
inline Parts<T, 4> Dft(const Parts<T, 4>& x)
{
    const double turn = Inverse ? -1.0 : 1.0; // -j for the forward direction, +j for the inverse
    const T p0r = x.re[0] + x.re[1], p0i = x.im[0] + x.im[1];
    const T p1r = x.re[0] - x.re[1], p1i = x.im[0] - x.im[1];
    const T p2r = x.re[2] + x.re[3], p2i = x.im[2] + x.im[3];
    const T p3r = x.re[2] - x.re[3], p3i = x.im[2] - x.im[3];
    // -j * p3 = (p3i, -p3r); +j * p3 = (-p3i, p3r)
    const T jr = turn * p3i, ji = -turn * p3r;
    return {{p0r + p2r, p1r + jr, p0r - p2r, p1r - jr}, {p0i + p2i, p1i + ji, p0i - p2i, p1i - ji}};
}

// The 8-point transform of x taken in bit-reversed order: two 4-point ones joined with the
// twiddles w^k = exp(-2 pi j k / 8), which need no table.
template <bool Inverse, class T>
inline Parts<T, 8> Dft(const Parts<T, 8>& x)
{
    const double r = std::numbers::sqrt2 / 2;
    Parts<T, 4> even, odd;
    for (int k = 0; k < 4; ++k) {
        even.re[k] = x.re[k];
        even.im[k] = x.im[k];
        odd.re[k] = x.re[k + 4];
        odd.im[k] = x.im[k + 4];
    }
    const Parts<T, 4> e = Dft<Inverse>(even), o = Dft<Inverse>(odd);
    T wr[4], wi[4];
    wr[0] = o.re[0];
    wi[0] = o.im[0];
    Multiply<Inverse>(r, -r, o.re[1], o.im[1], wr[1], wi[1]);
    Multiply<Inverse>(0, -1, o.re[2], o.im[2], wr[2], wi[2]);
    Multiply<Inverse>(-r, -r, o.re[3], o.im[3], wr[3], wi[3]);
    Parts<T, 8> y;
    for (int k = 0; k < 4; ++k) {
        y.re[k] = e.re[k] + wr[k];
        y.im[k] = e.im[k] + wi[k];
        y.re[k + 4] = e.re[k] - wr[k];
        y.im[k + 4] = e.im[k] - wi[k];
    }
    return y;
}

// k with its log2(Radix) bits in reverse order.
template <int Radix>
constexpr std::size_t Reversed(int k)
{
    std::size_t r = 0;
    for (int bit = 1; bit < Radix; bit *= 2)
        r = 2 * r + ((k & bit) ? 1 : 0);
    return r;
}

// The 2-point transform.
template <bool Inverse, class T>
inline Parts<T, 2> Dft(const Parts<T, 2>& x)
{
    return {{x.re[0] + x.re[1], x.re[0] - x.re[1]}, {x.im[0] + x.im[1], x.im[0] - x.im[1]}};
}

// A transform of Radix points, whole in one butterfly on the points in bit-reversed order.
template <bool Inverse, int Radix>
void WholeButterfly(const Gathered& in, Complex* out)
{
    Parts<double, Radix> x;
    for (int k = 0; k < Radix; ++k) {
        const Complex a = in.At(k);
        x.re[k] = a.real();
        x.im[k] = a.imag();
    }
    const Parts<double, Radix> y = Dft<Inverse>(x);
    for (int k = 0; k < Radix; ++k)
        out[k] = Complex(y.re[k], y.im[k]);
}

// Transforms of up to 8 points, which the first pass completes.
template <bool Inverse>
void SmallTransform(std::size_t size, const Gathered& in, Complex* out)
{
    if (size == 8)
        WholeButterfly<Inverse, 8>(in, out);
    else if (size == 4)
        WholeButterfly<Inverse, 4>(in, out);
    else if (size == 2)
        WholeButterfly<Inverse, 2>(in, out);
    else
        out[0] = in.At(0);
}

// Four doubles taken as one: each clone compiles them to its own vector instructions.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr int kLanes = 4;

// The points p[0..3] as lanes of their real and of their imaginary parts, scaled.
inline void LoadLanes(const Complex* p, double scale, Lanes& re, Lanes& im)
{
    Lanes low, high;
    std::memcpy(&low, p, sizeof low);
    std::memcpy(&high, p + 2, sizeof high);
    re = __builtin_shufflevector(low, high, 0, 2, 4, 6) * scale;
    im = __builtin_shufflevector(low, high, 1, 3, 5, 7) * scale;
}

// The lanes of v[0..3] as the rows of a matrix, transposed.
inline void Transpose(Lanes* v)
{
    const Lanes t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6);
    const Lanes t1 = __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
    const Lanes t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6);
    const Lanes t3 = __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
    v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    v[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The first pass reads the source in bit-reversed order, which at large sizes would take a
// cache line (and a memory page) of the source for each point written. It therefore goes tile by
// tile: with the source index split into its top, middle and low kTileBits bits, the transforms
// of one middle value read a tile of 2^kTileBits rows of 2^kTileBits neighbouring source points
// and write 2^kTileBits runs of 2^kTileBits neighbouring points, all of which stays in the
// fastest cache while it is used. Sources of up to kPlainOrder points (32 KiB) stay in that
// cache anyway and go in plain order. `run` receives the first of kLanes neighbouring points
// of the first row of size / Radix points; the others rows follow at multiples of that length.
constexpr int kTileBits = 4;
constexpr std::size_t kPlainOrder = std::size_t{1} << 11;

template <int Radix, class Group>
__attribute__((always_inline)) inline void InTileOrder(std::size_t size, const Group& run)
{
    if (size <= kPlainOrder) {
        for (std::size_t r = 0; r < size / Radix; r += kLanes)
            run(r);
        return;
    }
    const std::size_t tile = std::size_t{1} << kTileBits;
    const int top = std::countr_zero(size) - kTileBits;
    for (std::size_t middle = 0; middle < size >> (2 * kTileBits); ++middle)
        for (std::size_t high = 0; high < tile / Radix; ++high)
            for (std::size_t low = 0; low < tile; low += kLanes)
                run(high << top | middle << kTileBits | low);
}

// The first pass, of radix 4 (log2 P even) or 8 (log2 P odd), whose twiddles are all 1: the
// transforms of the points whose reversed indices lie size / Radix apart, that is of the
// source's points r + k * size / Radix, k < Radix, in bit-reversed order of k. Four transforms
// go side by side, those of r .. r + 3; each writes its Radix results to the group of the
// reversed index, reverse(r + u) = reverse(r) + reverse(u) * size / (4 Radix).
template <bool Inverse, int Radix>
K5T_VECTOR_CLONES
void FirstRadixPass(std::size_t size, const Gathered in, Split out)
{
    const std::size_t row = size / Radix;
    InTileOrder<Radix>(size, [&](std::size_t r) __attribute__((always_inline)) {
        Parts<Lanes, Radix> x;
        for (int k = 0; k < Radix; ++k)
            LoadLanes(in.source + r + Reversed<Radix>(k) * row, in.scale, x.re[k], x.im[k]);
        Parts<Lanes, Radix> y = Dft<Inverse>(x);
        const std::size_t group = Radix * std::size_t{in.order[Radix * r]};
        for (int half = 0; half < Radix; half += kLanes) {
            Transpose(y.re + half);
            Transpose(y.im + half);
            for (int u = 0; u < kLanes; ++u) {
                const std::size_t at = group + Reversed<kLanes>(u) * (size / 4) + half;
                std::memcpy(out.re + at, &y.re[half + u], sizeof(Lanes));
                std::memcpy(out.im + at, &y.im[half + u], sizeof(Lanes));
            }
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
        SmallTransform<Inverse>(size, in, out);
        return;
    }
    if (FirstBlock(size) == 4)
        FirstRadixPass<Inverse, 4>(size, in, data);
    else
        FirstRadixPass<Inverse, 8>(size, in, data);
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
    split_.resize(2 * size + kPartsApart);
    tableSize_ = size;
}

void CFourierTransform::Run(const Complex* src, Complex* dst, std::size_t size, bool inverse)
{
    RequirePowerOfTwo(static_cast<long long>(size), "CFourierTransform::Run", __LINE__);
    PrepareTables(size);
    // The first pass reads the whole source before the last one writes dst: src may be dst.
    const Gathered input{src, reversed_.data(), 1.0 / std::sqrt(double(size))};
    const Split data{split_.data(), split_.data() + size + kPartsApart};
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
