// The GOST R 34.11-94 digest of 64 MiB against librhash's, both with the test parameters.
// The iteration time is ours; "rhash_ms" is librhash's time for the same bytes and "ratio"
// ours / librhash.
#include <benchmark/benchmark.h>
#include <rhash.h>

#include <random>
#include <string>

#include "bench/Seconds.h"
#include "components/core/Gosthash.h"

namespace {

void BM_Digest(benchmark::State& state)
{
    rhash_library_init();
    std::string message(std::size_t{64} << 20, '\0');
    std::mt19937 random(1);
    for (char& c : message)
        c = static_cast<char>(random());

    double ours = 0, reference = 0;
    GostDigest digest, expected;
    for (auto _ : state) {
        const double t = Seconds([&] {
            GostHash hash(&GostR3411_94_TestParamSet);
            hash.Add(message);
            digest = hash.Finish();
        });
        reference += Seconds([&] { rhash_msg(RHASH_GOST94, message.data(), message.size(), expected.data()); });
        if (digest != expected)
            state.SkipWithError("the digests differ");
        ours += t;
        state.SetIterationTime(t);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(iterations * message.size()));
    state.counters["rhash_ms"] = 1e3 * reference / iterations;
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(BM_Digest)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
