// Detector conversion of one sweep: CodeToPower for 5001 points on three channels, against a
// plain bilinear interpolation (log code × frequency) over the same table in flat arrays.
// Counter "ratio": time of CodeToPower / time of the plain interpolation (aim: within 2).
#include "engine/CalculateData.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

namespace {

constexpr int kPoints = 5001;
constexpr int kChannels = 3;

// The same table as the characteristic, for the reference.
struct FlatTable {
    std::vector<double> frequencies;
    std::vector<double> levels; // row-major, row j at exponent j
};

// The first line gets a stream of its own because >> also skips line ends: read from the common
// stream, the frequencies would run on into the levels. The levels need no line handling, as their
// order alone gives row and column.
FlatTable ReadFlat(const std::string& text)
{
    FlatTable table;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    for (double f; first >> f;)
        table.frequencies.push_back(f);
    for (double v; lines >> v;)
        table.levels.push_back(v);
    return table;
}

// Row j stands for the code 2^(j/16), so code 3 gives x = 25.36: row 25 and u = 0.36. The table
// needs at least two rows and two columns, with frequencies ascending, for the index limits below
// to hold.
double Bilinear(const FlatTable& t, double code, double f)
{
    const std::size_t columns = t.frequencies.size();
    const std::size_t rows = t.levels.size() / columns;
    // Raising codes below 1 to 1 keeps the logarithm from going negative, which the cast to an
    // unsigned index could not take.
    const double x = 16 * std::log2(std::max(code, 1.0));
    // The limit rows - 2 leaves a row above j. Past the table's end u exceeds 1, so the level
    // continues along the last segment's slope.
    const std::size_t j = std::min(static_cast<std::size_t>(x), rows - 2);
    const double u = x - static_cast<double>(j);
    const auto it = std::upper_bound(t.frequencies.begin(), t.frequencies.end(), f);
    const std::size_t c1 = std::clamp<std::size_t>(it - t.frequencies.begin(), 1, columns - 1);
    const std::size_t c0 = c1 - 1;
    // Unlike u, v is clamped: a frequency outside the table gets the level of the edge column.
    const double v = std::clamp((f - t.frequencies[c0]) / (t.frequencies[c1] - t.frequencies[c0]), 0.0, 1.0);
    const double* r0 = &t.levels[j * columns];
    const double* r1 = r0 + columns;
    const double lower = r0[c0] + u * (r1[c0] - r0[c0]);
    const double upper = r0[c1] + u * (r1[c1] - r0[c1]);
    return lower + v * (upper - lower);
}

void CodeToPowerAgainstBilinear(benchmark::State& state)
{
    const auto path = std::filesystem::temp_directory_path() / "k5t_bench_calibr.txt";
    platform::SaveFileAtomically(path, kDefaultDetectorTable);
    // Three objects read the same file, so every channel looks up through its own copy of the
    // table, while the reference shares one.
    CalculateData a(path), b(path), r(path);
    const CalculateData* detectors[kChannels] = {&a, &b, &r};
    const FlatTable flat = ReadFlat(kDefaultDetectorTable);

    // The fixed seed gives both sides, and repeated runs with the same library, the same codes.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> exponent(0, 323);
    std::vector<double> frequencies(kPoints), codes(kPoints * kChannels);
    for (int i = 0; i < kPoints; ++i)
        frequencies[i] = 10 + (20000.0 - 10) * i / (kPoints - 1);
    // Exponents from 0 to 323 sixteenths spread the codes evenly on the logarithmic scale, from 1
    // to about 1.19 million.
    for (double& code : codes)
        code = std::exp2(exponent(random) / 16);

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, reference{};
    std::vector<double> out(codes.size());
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPoints; ++i)
            for (int c = 0; c < kChannels; ++c)
                out[i * kChannels + c] = detectors[c]->CodeToPower(codes[i * kChannels + c], frequencies[i]);
        // Passing the pointer out makes the results count as used, so the compiler can't drop the
        // loop; the reference loop overwrites the same array.
        benchmark::DoNotOptimize(out.data());
        // One clock reading ends our part and starts the reference's.
        const auto t1 = Clock::now();
        for (int i = 0; i < kPoints; ++i)
            for (int c = 0; c < kChannels; ++c)
                out[i * kChannels + c] = Bilinear(flat, codes[i * kChannels + c], frequencies[i]);
        benchmark::DoNotOptimize(out.data());
        const auto t2 = Clock::now();
        ours += t1 - t0;
        reference += t2 - t1;
        // Manual timing reports our part alone: 15003 conversions per iteration.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(reference.count());
    state.counters["reference_us_per_sweep"] =
        std::chrono::duration<double, std::micro>(reference).count() / static_cast<double>(state.iterations());
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(CodeToPowerAgainstBilinear)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
