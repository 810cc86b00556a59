// The fast Fourier transform of 2^10 ... 2^20 complex points against FFTW (out of place, plan
// made with FFTW_MEASURE before timing, on arrays aligned by FFTW's own allocator, ours as
// well), the two alternately. The iteration time is ours; "fftw_ns" is FFTW's fastest time for
// the transform and "ratio" our fastest / FFTW's fastest (aim: at most 1.8 at every size), which
// other programs on the machine disturb far less than the means ("mean_ratio"). Each size runs
// for two seconds of ours, so that even the largest transforms are taken often enough (over a
// hundred times) for the fastest of each to show.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <complex>
#include <random>

#include "bench/Seconds.h"
#include "components/core/FourierTransform.h"

namespace {
using Fourier::Complex;

// An array of complex points from FFTW's allocator, aligned for its vector code.
class Aligned {
public:
    explicit Aligned(std::size_t size)
        : size_(size), points_(static_cast<Complex*>(fftw_malloc(size * sizeof(Complex))))
    {
        std::fill(points_, points_ + size, Complex());
    }
    ~Aligned() { fftw_free(points_); }
    Aligned(const Aligned&) = delete;
    Aligned& operator=(const Aligned&) = delete;
    Complex* data() const { return points_; }
    fftw_complex* fftw() const { return reinterpret_cast<fftw_complex*>(points_); }
    Complex* begin() const { return points_; }
    Complex* end() const { return points_ + size_; }

private:
    std::size_t size_;
    Complex* points_;
};

void BM_Fft(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    Aligned in(size), out(size), fftwIn(size), fftwOut(size);
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(size), fftwIn.fftw(), fftwOut.fftw(), FFTW_FORWARD,
                                      FFTW_MEASURE);
    // Planning with FFTW_MEASURE overwrites the arrays: the data go in afterwards.
    std::mt19937 random(1);
    std::uniform_real_distribution<double> value(-1, 1);
    for (Complex& c : in)
        c = Complex(value(random), value(random));
    std::copy(in.begin(), in.end(), fftwIn.begin());

    Fourier::CFourierTransform fft;
    fft.Run(in.data(), out.data(), size, false);   // tables built outside the timing
    double ours = 0, reference = 0, fastestOurs = 1e9, fastestReference = 1e9;
    for (auto _ : state) {
        const double t = Seconds([&] { fft.Run(in.data(), out.data(), size, false); });
        benchmark::DoNotOptimize(out.data());
        const double r = Seconds([&] { fftw_execute(plan); });
        benchmark::DoNotOptimize(fftwOut.data());
        ours += t;
        reference += r;
        fastestOurs = std::min(fastestOurs, t);
        fastestReference = std::min(fastestReference, r);
        state.SetIterationTime(t);
    }
    fftw_destroy_plan(plan);
    state.counters["fftw_ns"] = 1e9 * fastestReference;
    state.counters["ratio"] = fastestOurs / fastestReference;
    state.counters["mean_ratio"] = ours / reference;
}

} // namespace

BENCHMARK(BM_Fft)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->MinTime(2.0)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
