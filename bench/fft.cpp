// The fast Fourier transform of 2^10 ... 2^20 complex points against FFTW (out of place, plan
// made with FFTW_MEASURE before timing). The iteration time is ours; "fftw_ns" is FFTW's time
// for the same transform and "ratio" ours / FFTW.
#include <benchmark/benchmark.h>
#include <fftw3.h>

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
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double t = Seconds([&] { fft.Run(in.data(), out.data(), size, false); });
        benchmark::DoNotOptimize(out.data());
        reference += Seconds([&] { fftw_execute(plan); });
        benchmark::DoNotOptimize(fftwOut.data());
        ours += t;
        state.SetIterationTime(t);
    }
    fftw_destroy_plan(plan);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["fftw_ns"] = 1e9 * reference / iterations;
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(BM_Fft)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
