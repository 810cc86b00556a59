/*
 * Rewrites 2nk as n² + k² - (k - n)², which turns the sum into a convolution with a chirp that
 * FFTs can compute. PrepareIfNeed builds the tables, TransformPrepared multiplies the samples by
 * A_ and pads them, and CZT convolves and applies C_. The overloads taking a and b prepare by
 * themselves; the two without them rely on an earlier preparation. Calls share the tables and work
 * arrays, so one object cannot serve two threads at once.
 */
#include "components/core/ChirpZTransform.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Fourier {

namespace {

// exp(j * pi * phase); whole turns are taken off first, where they cost no precision.
Complex Turn(double phase)
{
    return std::polar(1.0, std::numbers::pi * std::fmod(phase, 2.0));
}

// Zero is refused because the callers divide by N_ when scaling. A negative count passes here and
// is refused by PrepareIfNeed.
void RequireSamples(int N)
{
    if (N == 0)
        throw std::invalid_argument("chirp-z transform of no samples");
}

} // namespace

void CChirpZTransform::PrepareIfNeed(double a, double b, int M, int N, bool inverse)
{
    // L_ is at least 1 after a preparation, so 0 marks an object without tables.
    if (L_ != 0 && a == a_ && b == b_ && M == M_ && N == N_ && inverse == inverse_)
        return;
    if (M < 0 || N < 0)
        throw std::invalid_argument("chirp-z transform of " + std::to_string(N) + " to " +
                                    std::to_string(M) + " points");
    unsigned L = 1;
    // Summed in 64 bits because M + N may exceed an int. M = 5 and N = 8 need 12 points, so L
    // becomes 16.
    while (static_cast<long long>(L) < static_cast<long long>(M) + N - 1)
        L *= 2;

    const double sign = inverse ? -1.0 : 1.0;
    A_.resize(N);
    for (int n = 0; n < N; ++n)
        A_[n] = Turn(-sign * (b * double(n) * n + 2 * a * n));
    std::valarray<Complex> kernel(Complex(), L);
    C_.resize(M);
    for (int k = 0; k < M; ++k) {
        kernel[k] = Turn(sign * b * double(k) * k);
        C_[k] = std::conj(kernel[k]);
    }
    // Negative offsets k - n wrap to the end of the kernel. With M = 5, N = 8, L = 16 they fill 9
    // to 15, clear of the outputs' 0 to 4; an L below M + N - 1 would make the two parts overlap.
    for (unsigned k = L - N + 1; k < L; ++k)
        kernel[k] = Turn(sign * b * double(L - k) * (L - k));
    V_.resize(L);
    fft_.Run(std::begin(kernel), std::begin(V_), L, false);

    a_ = a;
    b_ = b;
    M_ = M;
    N_ = N;
    L_ = L;
    inverse_ = inverse;
}

void CChirpZTransform::CZT(std::valarray<Complex>& y, std::valarray<Complex>& out)
{
    if (y.size() != L_)
        throw std::invalid_argument("chirp-z convolution of " + std::to_string(y.size()) +
                                    " points, prepared for " + std::to_string(L_));
    fft_.Run(std::begin(y), std::begin(y), L_, false);
    y *= V_;
    fft_.Run(std::begin(y), std::begin(y), L_, true);
    if (out.size() != C_.size())
        out.resize(C_.size());
    for (std::size_t k = 0; k < C_.size(); ++k)
        out[k] = y[k] * C_[k];
}

template <class Sample>
void CChirpZTransform::TransformPrepared(const Sample* in, std::size_t count, std::valarray<Complex>& out)
{
    if (L_ == 0)
        throw std::logic_error("chirp-z transform used before it was prepared");
    if (count < static_cast<std::size_t>(N_))
        throw std::invalid_argument("chirp-z transform prepared for " + std::to_string(N_) +
                                    " points given " + std::to_string(count));
    if (y_.size() != L_)
        y_.resize(L_);
    for (int n = 0; n < N_; ++n)
        y_[n] = A_[n] * in[n];
    // y_ still holds the previous convolution, so the tail must be zeroed again.
    for (unsigned n = N_; n < L_; ++n)
        y_[n] = Complex();
    CZT(y_, out);
}

void CChirpZTransform::Transform(const std::valarray<double>& in, std::valarray<Complex>& out)
{
    TransformPrepared(std::begin(in), in.size(), out);
}

void CChirpZTransform::Transform(const std::valarray<Complex>& in, std::valarray<Complex>& out)
{
    TransformPrepared(std::begin(in), in.size(), out);
}

void CChirpZTransform::Transform(double a, double b, const std::valarray<Complex>& in, unsigned M,
                                 double* outRe, double* outIm, bool inverse)
{
    RequireSamples(static_cast<int>(in.size()));
    PrepareIfNeed(a, b, static_cast<int>(M), static_cast<int>(in.size()), inverse);
    TransformPrepared(std::begin(in), in.size(), out_);
    const double scale = std::sqrt(double(L_)) / N_;
    for (unsigned k = 0; k < M; ++k) {
        outRe[k] = out_[k].real() * scale;
        outIm[k] = out_[k].imag() * scale;
    }
}

void CChirpZTransform::Transform(double a, double b, unsigned N, const double* in, unsigned M, double* out,
                                 bool inverse)
{
    RequireSamples(static_cast<int>(N));
    PrepareIfNeed(a, b, static_cast<int>(M), static_cast<int>(N), inverse);
    TransformPrepared(in, N, out_);
    // sqrt(L) cancels the factor left by CZT. The 2 restores a real tone's amplitude: a unit
    // cosine gives |X| near N / 2, hence about 1.
    const double scale = 2 * std::sqrt(double(L_)) / N_;
    for (unsigned k = 0; k < M; ++k)
        out[k] = std::abs(out_[k]) * scale;
}

} // namespace Fourier
