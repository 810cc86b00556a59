#pragma once
// Radix-2 fast Fourier transform, scaled by 1/sqrt(P) in both directions, so that the
// inverse of the forward transform returns the data.
#include <complex>
#include <cstddef>
#include <cstdint>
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

    // Tables of the last size: for each radix-4 pass of quarter length h (h = 4 or 8, then
    // times 4 up to P / 4; the first pass before them has no twiddles), the twiddles w^q,
    // w^2q, w^3q with w = exp(-2 pi j / 4h), q < h, in rows of h real parts and h imaginary
    // parts, one pass after the other; the bit-reversed index of each point; and the points
    // between the passes, real parts, a short gap, then imaginary parts.
    std::size_t tableSize_ = 0;
    std::vector<double> twiddles_;
    std::vector<std::uint32_t> reversed_;
    std::vector<double> split_;
    std::vector<Complex> work_;
};

} // namespace Fourier
