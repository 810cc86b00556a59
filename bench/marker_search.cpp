// One marker's search over a 5001-point trace read through the trace view (points stored as
// (x, y) pairs, as the chart holds them): the minimum walked up by an offset, and a fixed level.
// The reference is a plain loop over two std::vector<double> doing the same scan and walk.
// Counter "ratio": our time / the reference's time (aim: 2 or less).
#include "Seconds.h"

#include "components/core/ChartView.h"
#include "components/core/MarkerSearch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace components;

namespace {

constexpr int Points = 5001;

struct PairTrace : ITraceView {
    std::vector<double> pairs; // x0, y0, x1, y1, …
    std::string Title() const override { return "Левый"; }
    bool Active() const override { return true; }
    TColor Color() const override { return clBlue; }
    VertAxis Axis() const override { return VertAxis::Left; }
    std::string AxisTitle() const override { return "Модуль КП, дБ"; }
    TracePoints Points() const override
    {
        return {pairs.data(), pairs.data() + 1, 2, static_cast<int>(pairs.size() / 2)};
    }
};

struct Sweep {
    std::vector<double> x, y;
    PairTrace trace;
    Sweep()
    {
        for (int i = 0; i < Points; ++i) {
            x.push_back(10 + i * 4.0);
            y.push_back(-20 + 15 * std::sin(i * 0.002) + (i % 7) * 0.01);
            trace.pairs.push_back(x.back());
            trace.pairs.push_back(y.back());
        }
    }
};

// The minimum in [lo, hi], then on to the right while below minimum + offset, interpolated.
double ReferenceMinimum(const std::vector<double>& x, const std::vector<double>& y, double lo,
                        double hi, double offset)
{
    const int n = static_cast<int>(x.size());
    int best = -1;
    double low = 1e9;
    for (int j = 0; j < n; ++j)
        if (x[j] >= lo && x[j] <= hi && y[j] < low) {
            low = y[j];
            best = j;
        }
    const double h = low + offset;
    int e = best;
    while (e < n && y[e] < h)
        ++e;
    if (e >= n)
        return -1;
    return x[e] + (h - y[e]) * (x[e - 1] - x[e]) / (y[e - 1] - y[e]);
}

// The last pair from the right that brackets the level within [lo, hi].
double ReferenceFixed(const std::vector<double>& x, const std::vector<double>& y, double lo,
                      double hi, double level)
{
    for (int i = static_cast<int>(x.size()) - 2; i >= 0; --i)
        if (x[i] >= lo && x[i] <= hi
            && ((y[i] >= level && level >= y[i + 1]) || (y[i] <= level && level <= y[i + 1])))
            return y[i] == y[i + 1] ? x[i]
                                    : x[i] + (level - y[i]) * (x[i + 1] - x[i]) / (y[i + 1] - y[i]);
    return -1;
}

void MarkerSearch(benchmark::State& state)
{
    const bool fixed = state.range(0) == 1;
    const Sweep sweep;
    SMarkParams params;
    params.posMin = 10;
    params.posMax = 20010;
    params.direction = MarkerDirectionRight;
    params.action = fixed ? maFixed : maMinimum;
    params.divergence = fixed ? -33 : 3; // a level near the trough, or 3 dB up from it
    const ITraceView& view = sweep.trace;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        std::optional<double> found;
        double expected = 0;
        const double t = Seconds([&] { found = SearchPosition(params, view.Points(), nullptr); });
        ours += t;
        reference += Seconds([&] {
            expected = fixed ? ReferenceFixed(sweep.x, sweep.y, 10, 20010, -33)
                             : ReferenceMinimum(sweep.x, sweep.y, 10, 20010, 3);
        });
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(expected);
        if (!found || *found != expected)
            state.SkipWithError("the search and the reference disagree");
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(MarkerSearch)->Arg(0)->Arg(1)->ArgName("fixed")->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
