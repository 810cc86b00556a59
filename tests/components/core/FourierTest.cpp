/*
 * Checks the fast Fourier transform and the chirp-z transform against slow direct sums. Random
 * samples from fixed seeds go through a transform, and the result is compared with DirectSum after
 * applying the scale of that variant, which differs between overloads. Transform objects are
 * reused across sizes, grids and directions, so stale prepared tables would show up as wrong
 * values. Other tests pin down refusals and cases with known results.
 */
#include "components/core/ChirpZTransform.h"
#include "components/core/FourierTransform.h"

#include <gtest/gtest.h>

#include "components/core/DebugLib.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace {

using Fourier::CChirpZTransform;
using Fourier::CFourierTransform;
using Fourier::Complex;
using Samples = std::valarray<Complex>;

constexpr double kPi = std::numbers::pi;

// Both parts are uniform in [-1, 1). The caller owns the generator, so successive calls continue
// one reproducible sequence.
Samples RandomSamples(std::size_t count, std::mt19937& random)
{
    std::uniform_real_distribution<double> value(-1, 1);
    Samples samples(count);
    for (Complex& s : samples)
        s = Complex(value(random), value(random));
    return samples;
}

// The direct sum X[k] = sum x[n] exp(sign 2 pi j n (a + k b)), k < M.
Samples DirectSum(const Samples& x, double a, double b, std::size_t M, double sign)
{
    Samples X(M);
    // The exponential repeats after each whole turn, so fmod keeps just the fraction of a turn.
    // The angle stays below 2 pi in size, which preserves precision for large n. X starts at zero
    // because valarray value-initialises its elements.
    for (std::size_t k = 0; k < M; ++k)
        for (std::size_t n = 0; n < x.size(); ++n)
            X[k] += x[n] * std::polar(1.0, sign * 2 * kPi * std::fmod(n * (a + k * b), 1.0));
    return X;
}

void ExpectNear(const Samples& actual, const Samples& expected, double tolerance, const std::string& what)
{
    // Sizes must agree before elements are indexed. ASSERT leaves this helper at the first
    // mismatch, giving one message instead of thousands, but the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_LT(std::abs(actual[i] - expected[i]), tolerance) << what << " at " << i;
}

TEST(FourierTransform, ForwardIsTheScaledDftAndInverseReturnsTheData)
{
    std::mt19937 random(1);
    CFourierTransform fft;
    // Changing sizes back and forth also checks that the cached tables follow the size.
    for (int n : {8, 1, 2, 64, 4, 8, 1024, 16, 8, 32, 2048}) {
        const Samples x = RandomSamples(n, random);
        Samples X, back;
        fft.Transform(n, x, X, false);
        // Both directions are scaled by 1/sqrt(n), so a round trip gives n * (1/sqrt(n))^2 = 1 and
        // needs no correction. Four ones, for example, give X[0] = 4 / 2 = 2.
        ExpectNear(X, DirectSum(x, 0, 1.0 / n, n, -1) / Complex(std::sqrt(n)), 1e-11, "forward " + std::to_string(n));
        fft.Transform(n, X, back, true);
        ExpectNear(back, x, 1e-12, "round trip " + std::to_string(n));
        fft.Transform(n, x, X, true);
        ExpectNear(X, DirectSum(x, 0, 1.0 / n, n, +1) / Complex(std::sqrt(n)), 1e-11, "inverse " + std::to_string(n));
    }
}

// Sizes beyond the cache blocks, whose first pass reads the source tile by tile, with an odd and
// an even number of stages, up to the largest the benchmark takes: single bins against their
// direct sums, then the round trip.
TEST(FourierTransform, LargeSizes)
{
    std::mt19937 random(2);
    CFourierTransform fft;
    for (int n : {1 << 15, 1 << 16, 1 << 20}) {
        const Samples x = RandomSamples(n, random);
        Samples X, back;
        fft.Transform(n, x, X, false);
        // A complete direct sum would take n * n steps, about 10^12 for 2^20 samples, so six bins
        // per size stand for the whole.
        for (int k : {0, 1, 7, 12345, n / 2 + 3, n - 1}) {
            Complex direct;
            // The product i * k reaches about 2^40, hence the 64-bit type. Reducing it modulo n
            // before the conversion to double keeps the angle exact to rounding.
            for (int i = 0; i < n; ++i)
                direct += x[i] * std::polar(1.0, -2 * kPi * double((static_cast<long long>(i) * k) % n) / n);
            EXPECT_LT(std::abs(X[k] - direct / std::sqrt(double(n))), 1e-11) << n << " bin " << k;
        }
        fft.Transform(n, X, back, true);
        ExpectNear(back, x, 1e-12, "round trip " + std::to_string(n));
    }
}

TEST(FourierTransform, RealSamplesGiveMagnitudes)
{
    CFourierTransform fft;
    double in[8] = {1, 1, 1, 1, 1, 1, 1, 1}, out[8];
    fft.Transform(8, in, out, false);
    EXPECT_NEAR(out[0], std::sqrt(8.0), 1e-14);
    for (int i = 1; i < 8; ++i)
        EXPECT_NEAR(out[i], 0, 1e-14) << i;

    // One cosine period over four samples puts 2 / sqrt(4) = 1 into bins 1 and 3. For real input
    // the two directions give conjugate results, so the inverse flag does not change the
    // magnitudes.
    const double cosine[4] = {1, 0, -1, 0};
    fft.Transform(4, cosine, out, true);
    const double expected[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-15) << i;
}

TEST(FourierTransform, SplitArraysArePaddedToTheNextLargerPowerOfTwo)
{
    CFourierTransform fft;
    double re[8] = {1, 1, 1, 1, 1, 1, 1, 1}, im[8] = {}, outRe[8], outIm[8];
    fft.Transform(8, re, im, outRe, outIm, false);
    EXPECT_NEAR(outRe[0], 2.0, 1e-14);   // 8 / sqrt(16)
    EXPECT_NEAR(outIm[0], 0.0, 1e-14);

    std::mt19937 random(3);
    for (int n : {1, 5, 8}) {
        const Samples x = RandomSamples(n, random);
        std::vector<double> xr(n), xi(n), yr(n), yi(n);
        for (int i = 0; i < n; ++i) {
            xr[i] = x[i].real();
            xi[i] = x[i].imag();
        }
        // The padded size is strictly larger than n: 5 goes to 8, but 1 goes to 2 and 8 goes to
        // 16. The output holds the first n of the P bins, and the scale is 1/sqrt(P).
        const int P = n == 5 ? 8 : 2 * n;
        fft.Transform(n, xr.data(), xi.data(), yr.data(), yi.data(), true);
        const Samples X = DirectSum(x, 0, 1.0 / P, n, +1) / Complex(std::sqrt(P));
        for (int i = 0; i < n; ++i)
            EXPECT_LT(std::abs(Complex(yr[i], yi[i]) - X[i]), 1e-12) << n << " at " << i;
    }
}

TEST(FourierTransform, SizeThatIsNotAPowerOfTwoIsReportedAndRefused)
{
    std::vector<std::string> reports;
    // The callback refers to the local `reports`, so the previous box must be put back before this
    // test ends. Answering No lets the call continue to its exception; Yes would end the program.
    AssertionBox previous = SetAssertionBox([&](const std::string&, const std::string& text) {
        reports.push_back(text);
        return false;   // No: go on
    });
    CFourierTransform fft;
    // The -1 values are markers that show whether a refused call wrote to the output.
    double in[6] = {}, out[6] = {-1, -1, -1, -1, -1, -1};
    for (int n : {6, 0, -4})
        EXPECT_THROW(fft.Transform(n, in, out, false), std::invalid_argument) << n;
    EXPECT_EQ(out[0], -1);
    Samples result;
    EXPECT_THROW(fft.Transform(6, Samples(6), result, false), std::invalid_argument);
    // Eight is a valid size, so this call throws for the short input without a report. The
    // split-array call below also throws silently, which is why six refusals give four reports.
    EXPECT_THROW(fft.Transform(8, Samples(4), result, false), std::invalid_argument);
    EXPECT_THROW(fft.Transform(0, in, in, out, out, false), std::invalid_argument);
    SetAssertionBox(previous);
    ASSERT_EQ(reports.size(), 4u);   // n = 6, 0, -4 and the value-array 6
    EXPECT_NE(reports[0].find("Fourier"), std::string::npos) << reports[0];
    // Pins the text of the asserted condition, so rewording that assertion in the transform also
    // changes this test.
    EXPECT_NE(reports[0].find("std::has_single_bit(size)"), std::string::npos) << reports[0];
}

TEST(ChirpZTransform, MatchesTheDirectSumForRandomGrids)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<double> frequency(-0.5, 0.5);
    std::uniform_int_distribution<int> count(1, 40);
    CChirpZTransform czt;
    for (int trial = 0; trial < 40; ++trial) {
        // Start and step may be negative. The step stays within 0.05 in size, and odd trials run
        // the inverse direction.
        const double a = frequency(random), b = frequency(random) / 10;
        const int N = count(random), M = count(random);
        const bool inverse = trial % 2 == 1;
        const double sign = inverse ? +1 : -1;
        const std::string what = "a=" + std::to_string(a) + " b=" + std::to_string(b) + " N=" +
                                 std::to_string(N) + " M=" + std::to_string(M);

        Samples x = RandomSamples(N, random);
        const Samples X = DirectSum(x, a, b, M, sign);
        std::vector<double> re(M), im(M);
        // This overload prepares the object for a, b, M, N and the direction. The shorter overload
        // below takes no grid and depends on this call coming first.
        czt.Transform(a, b, x, M, re.data(), im.data(), inverse);
        Samples scaled(M);
        for (int k = 0; k < M; ++k)
            scaled[k] = Complex(re[k], im[k]);
        // The complex variant is scaled by 1/N.
        ExpectNear(scaled, X / Complex(N), 1e-12, "complex " + what);

        // The variant without a and b uses the same preparation and is scaled by 1/sqrt(L).
        unsigned L = 1;
        // L is the smallest power of two that holds M + N - 1 values: N = M = 40 needs 79 and gets
        // 128.
        while (L < unsigned(M + N - 1))
            L *= 2;
        Samples prepared;
        czt.Transform(x, prepared);
        ExpectNear(prepared, X / Complex(std::sqrt(L)), 1e-12, "prepared " + what);

        std::valarray<double> real(N);
        for (int n = 0; n < N; ++n)
            real[n] = x[n].real();
        Samples realX(N);
        for (int n = 0; n < N; ++n)
            realX[n] = real[n];
        const Samples XR = DirectSum(realX, a, b, M, sign);
        std::vector<double> amplitude(M);
        // From real samples this overload gives 2|X|/N, so that a sine of amplitude 1 reads about
        // 1 at its own frequency. It also leaves the object prepared for the real variant below.
        czt.Transform(a, b, N, std::begin(real), M, amplitude.data(), inverse);
        for (int k = 0; k < M; ++k)
            ASSERT_NEAR(amplitude[k], 2 * std::abs(XR[k]) / N, 1e-12) << what << " at " << k;
        czt.Transform(real, prepared);
        ExpectNear(prepared, XR / Complex(std::sqrt(L)), 1e-12, "prepared real " + what);
    }
}

TEST(ChirpZTransform, UniformGridIsTheDft)
{
    std::mt19937 random(5);
    CChirpZTransform czt;
    CFourierTransform fft;
    const int N = 16;
    Samples x = RandomSamples(N, random), X;
    fft.Transform(N, x, X, false);
    std::vector<double> re(N), im(N);
    // Start 0 and step 1/N land exactly on the DFT bins. The FFT is scaled by 1/sqrt(N) and this
    // by 1/N, so X[k] is multiplied by sqrt(N)/N before comparing.
    czt.Transform(0, 1.0 / N, x, N, re.data(), im.data(), false);
    for (int k = 0; k < N; ++k)
        EXPECT_LT(std::abs(Complex(re[k], im[k]) - X[k] * std::sqrt(N) / double(N)), 1e-12) << k;
}

TEST(ChirpZTransform, ConvolutionLength)
{
    CChirpZTransform czt;
    Samples out;
    // N = 5, M = 4: L = 8, so the unscaled result of a unit impulse is 1/sqrt(8).
    czt.PrepareIfNeed(0.1, 0.05, 4, 5, false);
    // An impulse at n = 0 has modulus 1 at any frequency, so what remains in the result is the
    // scale alone.
    czt.Transform(std::valarray<double>{1, 0, 0, 0, 0}, out);
    ASSERT_EQ(out.size(), 4u);
    for (const Complex& value : out)
        EXPECT_NEAR(std::abs(value), 1 / std::sqrt(8.0), 1e-14);
    // N = M = 1: L = 1.
    czt.PrepareIfNeed(0.3, 0.1, 1, 1, false);
    std::valarray<double> one{2.5};
    // A single sample has index 0 and therefore no phase, so it comes back unchanged whatever the
    // start frequency.
    czt.Transform(one, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].real(), 2.5, 1e-14);
    EXPECT_NEAR(out[0].imag(), 0, 1e-14);
}

TEST(ChirpZTransform, OppositeDirectionsPrepareAgain)
{
    CChirpZTransform czt;
    Samples x = {Complex(1, 0), Complex(0, 1), Complex(-1, 0.5)};
    std::vector<double> re1(5), im1(5), re2(5), im2(5);
    czt.Transform(0.05, 0.07, x, 5, re1.data(), im1.data(), false);
    // Grid and lengths are the same as before and only the direction differs. If that were left
    // out of the check for a new preparation, this call would repeat the forward result.
    czt.Transform(0.05, 0.07, x, 5, re2.data(), im2.data(), true);
    const Samples forward = DirectSum(x, 0.05, 0.07, 5, -1) / Complex(3);
    const Samples inverse = DirectSum(x, 0.05, 0.07, 5, +1) / Complex(3);
    for (int k = 0; k < 5; ++k) {
        EXPECT_LT(std::abs(Complex(re1[k], im1[k]) - forward[k]), 1e-13) << k;
        EXPECT_LT(std::abs(Complex(re2[k], im2[k]) - inverse[k]), 1e-13) << k;
    }
}

TEST(ChirpZTransform, SineAmplitudeAtItsFrequency)
{
    CChirpZTransform czt;
    const unsigned N = 200;
    std::vector<double> sine(N);
    // At 0.1 per sample, 200 samples hold 20 whole periods. The mirror term at -0.1 then sums to
    // zero at 0.1, so the amplitude there is 1 to rounding.
    for (unsigned n = 0; n < N; ++n)
        sine[n] = std::sin(2 * kPi * 0.1 * n);
    std::vector<double> amplitude(11);
    czt.Transform(0.05, 0.01, N, sine.data(), 11, amplitude.data(), false);
    EXPECT_NEAR(amplitude[5], 1.0, 1e-12);   // 0.05 + 5 * 0.01 = 0.1
    EXPECT_LT(amplitude[0], 0.2);
}

TEST(ChirpZTransform, UnpreparedOrShortInputIsRefused)
{
    CChirpZTransform czt;
    std::valarray<double> in(4);
    Samples complexIn(4), out;
    EXPECT_THROW(czt.Transform(in, out), std::logic_error);
    EXPECT_THROW(czt.Transform(complexIn, out), std::logic_error);
    // The output count comes before the sample count: 4 frequencies from 8 samples, so the four
    // samples below are too few.
    czt.PrepareIfNeed(0, 0.25, 4, 8, false);
    EXPECT_THROW(czt.Transform(in, out), std::invalid_argument);
    Samples wrongLength(3);
    EXPECT_THROW(czt.CZT(wrongLength, out), std::invalid_argument);
    // An empty input has no usable 1/N scale and is refused.
    Samples none;
    double re[1], im[1];
    EXPECT_THROW(czt.Transform(0, 0.1, none, 1, re, im, false), std::invalid_argument);
}

} // namespace
