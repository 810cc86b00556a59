// The service tool's extremum lists of a sweep of 5 000 and 50 000 points (noisy, flat within
// the tolerance, slowly rising) against a plain O(n) scan for the minimum and maximum of the
// same points. Counter "ratio": our time / the reference's time; it should stay the same from
// 5 000 to 50 000 points (linear growth).
#include "bench/Seconds.h"
#include "client/ExtremumSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

enum Shape { Noisy, Flat, Monotone };

std::vector<double> Trace(Shape shape, int points)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<double> y(points);
    for (int i = 0; i < points; ++i) {
        switch (shape) {
        case Noisy: y[i] = -30 + 5 * std::sin(i * 0.002) + noise(random); break;
        case Flat: y[i] = -30 + 0.02 * noise(random); break;
        case Monotone: y[i] = -30 + i * 1e-5; break;
        }
    }
    return y;
}

void Extrema(benchmark::State& state)
{
    const auto y = Trace(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        ours += Seconds([&] { benchmark::DoNotOptimize(client::FindExtrema(y)); });
        reference += Seconds([&] { benchmark::DoNotOptimize(std::minmax_element(y.begin(), y.end())); });
    }
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(Extrema)->ArgsProduct({{Noisy, Flat, Monotone}, {5000, 50000}})->ArgNames({"shape", "points"});

BENCHMARK_MAIN();
