// The fast Fourier transform of 2^10 ... 2^20 complex points against FFTW (out of place, plan
// made with FFTW_MEASURE before timing, the same arrays), the two alternately. The iteration
// time is ours; "fftw_ns" is FFTW's fastest time for the transform and "ratio" our fastest /
// FFTW's fastest (aim: at most 2), which other programs on the machine disturb far less than
// the means ("mean_ratio"). Each size runs for two seconds of ours, so that even the largest
// transforms are taken often enough (over a hundred times) for the fastest of each to show.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

#include "bench/Seconds.h"
#include "components/core/FourierTransform.h"

namespace {
using Fourier::Complex;

void BM_Fft(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    std::vector<Complex> in(size), out(size), fftwOut(size);
    std::mt19937 random(1);
    std::uniform_real_distribution<double> value(-1, 1);
    for (Complex& c : in)
        c = Complex(value(random), value(random));

    std::vector<Complex> fftwIn(size);
    auto* fin = reinterpret_cast<fftw_complex*>(fftwIn.data());
    auto* fout = reinterpret_cast<fftw_complex*>(fftwOut.data());
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(size), fin, fout, FFTW_FORWARD, FFTW_MEASURE);
    fftwIn = in;   // planning with FFTW_MEASURE overwrites the arrays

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
