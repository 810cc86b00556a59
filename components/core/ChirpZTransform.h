#pragma once
// Chirp-z transform: the spectrum of N samples on M frequencies a, a + b, ..., a + (M-1) b
// (in cycles per sample), X[k] = sum x[n] exp(-2 pi j n (a + k b)), computed by fast
// convolution of length L, the smallest power of two >= M + N - 1. The inverse direction
// flips the sign of the exponent. The tables are kept until the parameters change.
#include <valarray>

#include "components/core/FourierTransform.h"

namespace Fourier {

class CChirpZTransform {
public:
    // Builds the tables unless the last preparation had the same five values.
    void PrepareIfNeed(double a, double b, int M, int N, bool inverse);

    // N = size of in; outRe[k], outIm[k] = X[k] / N for k < M.
    void Transform(double a, double b, const std::valarray<Complex>& in, unsigned M, double* outRe,
                   double* outIm, bool inverse);
    // N real samples; out[k] = 2 |X[k]| / N (the one-sided amplitude) for k < M.
    void Transform(double a, double b, unsigned N, const double* in, unsigned M, double* out, bool inverse);
    // With the last preparation: the first N values of in; out is resized to M and receives
    // X[k] / sqrt(L). Throws std::logic_error when nothing was prepared and
    // std::invalid_argument when in holds fewer than N values.
    void Transform(const std::valarray<double>& in, std::valarray<Complex>& out);
    void Transform(const std::valarray<Complex>& in, std::valarray<Complex>& out);

    // The convolution core on the L pre-multiplied points y (y is used as work space):
    // out (resized to M) receives X[k] / sqrt(L).
    void CZT(std::valarray<Complex>& y, std::valarray<Complex>& out);

private:
    template <class Sample>
    void TransformPrepared(const Sample* in, std::size_t count, std::valarray<Complex>& out);

    int M_ = 0, N_ = 0;
    unsigned L_ = 0;
    double a_ = 0, b_ = 0;
    bool inverse_ = false;
    CFourierTransform fft_;           // holds the twiddle table of the L-point transform
    std::valarray<Complex> A_;        // input chirp, N points
    std::valarray<Complex> V_;        // spectrum of the convolution kernel, L points
    std::valarray<Complex> C_;        // output chirp, M points
    std::valarray<Complex> y_, out_;  // work arrays
};

} // namespace Fourier
