// Smoothing of a 5001-point sweep, in one portion and in 50, against a plain O(N) running-sum
// centred mean of the same points. Counter "ratio": our time / the reference's time.
#include "engine/CFilterSplain.h"
#include "engine/FilterData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int Points = 5001;

// A slow sine of amplitude 10 around -40, with a seven-point sawtooth ripple of 0 to 0.6 for the
// smoothing to work on.
std::vector<double> Sweep()
{
    std::vector<double> v(Points);
    for (int i = 0; i < Points; ++i)
        v[i] = -40 + 10 * std::sin(i * 0.01) + (i % 7) * 0.1;
    return v;
}

// Feeds the sweep through the filter portion by portion and reads back whatever is ready after
// each. The sum returned only keeps the results in use.
double SmoothWithFilter(CFilterSplain& filter, FilterData& data, const std::vector<double>& v,
                        int portions)
{
    // Rounded up so that no points are left over: 50 portions give 101 points each, 49 full ones
    // and a last one of 52.
    int size = (Points + portions - 1) / portions;
    double checksum = 0;
    for (int start = 0; start < Points; start += size) {
        int p = std::min(size, Points - start);
        for (int ch = 0; ch < 2; ++ch) {
            DataChannel& c = data.Channel(ch);
            c.AllocPortion(p);
            c.SetStartIndex(start);
            // True for the last portion only, here the one where 4949 + 52 reaches 5001.
            c.SetSweepComplete(start + p >= Points);
            std::copy(v.begin() + start, v.begin() + start + p, c.Portion().begin());
        }
        filter.Receive(data);
        // The same object carries input and output, which is why both channels are refilled for
        // every portion.
        if (filter.GetData(data) == 0)
            checksum += data.Channel(0).Portion()[0];
        filter.ReleaseData(&data);
    }
    return checksum;
}

// Both channels, as the filter smooths both.
double RunningSumMean(const std::vector<double>& v, int k, std::vector<double>& out)
{
    for (int ch = 0; ch < 2; ++ch) {
        double sum = 0;
        // An empty window: hi - lo + 1 is 0 until the first point is added.
        int lo = 0, hi = -1;
        for (int i = 0; i < Points; ++i) {
            // The window is clipped at the ends: with k = 10, point 0 averages 11 points and point
            // 10 averages 21. Both bounds only move forward, so a point is added once and
            // subtracted at most once, whatever k is.
            int newLo = std::max(0, i - k), newHi = std::min(Points - 1, i + k);
            while (hi < newHi)
                sum += v[++hi];
            while (lo < newLo)
                sum -= v[lo++];
            out[i] = sum / (hi - lo + 1);
        }
    }
    return out[0];
}

void Smoothing(benchmark::State& state)
{
    int k = static_cast<int>(state.range(0));
    int portions = static_cast<int>(state.range(1));
    std::vector<double> v = Sweep(), out(Points);
    CFilterSplain filter("SmoothingFilter");
    ParamsList params = filter.GetParams();
    SetParamByName(params, "SmoothingLeft", k);
    FilterData data;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        // Applied before the clock starts, so the cost of the settings stays out of the ratio.
        filter.ApplySettings(params);
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SmoothWithFilter(filter, data, v, portions));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunningSumMean(v, k, out));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(Smoothing)
    ->ArgsProduct({{1, 10, 100, 500}, {1, 50}})
    ->ArgNames({"K", "portions"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
