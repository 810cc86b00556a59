#pragma once
// Radix-2 fast Fourier transform, scaled by 1/sqrt(P) in both directions, so that the
// inverse of the forward transform returns the data.
#include <complex>
#include <cstddef>
#include <valarray>
#include <vector>

namespace Fourier {

using Complex = std::complex<double>;

class CFourierTransform {
public:
    // n real samples (n a power of two); out[i] = magnitude of the i-th value, i < n.
    void Transform(int n, const double* in, double* out, bool inverse);
    // n complex samples padded with zeros to 2^(floor(log2 n) + 1) points; the first n
    // values of that transform go to outRe and outIm.
    void Transform(int n, const double* inRe, const double* inIm, double* outRe, double* outIm,
                   bool inverse);
    // in holds n points, n a power of two; out is resized to n and receives the transform.
    void Transform(int n, std::valarray<Complex> in, std::valarray<Complex>& out, bool inverse);

    // The core on raw arrays of size points; src and dst may be the same array. A size that is
    // not a power of two is reported and refused with std::invalid_argument.
    void Run(const Complex* src, Complex* dst, std::size_t size, bool inverse);

private:
    void PrepareTables(std::size_t size);

    std::vector<Complex> twiddles_;         // exp(-2 pi j i / P), i < P / 2
    std::vector<std::size_t> reversed_;     // bit-reversed index of each i < P
    std::vector<Complex> work_;
};

} // namespace Fourier
