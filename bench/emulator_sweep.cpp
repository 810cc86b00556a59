// The emulated instrument's work for one sweep answer (computing every point's noisy, averaged
// channel values and turning them into detector codes) without the simulated wait, against the
// simulated measuring time the sweep stands for. Counter "ratio" = computation time / simulated
// measuring time: it must stay a small fraction.
#include "emulator/device_emulator.h"
#include "link/HardWareParametr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

class Sink : public emu::ClientLink {
public:
    bool IsOpen() const override { return true; }
    void Send(std::span<const std::uint8_t> bytes) override { sent += bytes.size(); }
    size_t sent = 0;
};

DevCommand SetRequest(std::uint16_t id, int count, int size, const std::vector<double>& values)
{
    HardWareParametr image(static_cast<std::int16_t>(id), count, size, 0);
    for (size_t i = 0; i < values.size(); ++i)
        image.SetValue(int(i), values[i]);
    DevCommand request;
    request.header.Command = XR_SET;
    request.header.FlagA = image.GetCount();
    request.header.FlagB = image.GetFormat();
    request.AppendBody(image.BuildBody());
    return request;
}

void Sweep(benchmark::State& state)
{
    const int points = int(state.range(0));
    const int averaging = int(state.range(1));
    const std::filesystem::path folder = std::filesystem::path(K5T_SOURCE_DIR) / "emulator";
    const emu::EmulatorTables tables = emu::LoadEmulatorTables(
        folder / "data/swr.dat", folder / "data/gfc.dat", folder / "Data/Calibr.prn");
    emu::InstantClock clock;
    emu::device_emulator device(false, tables, clock);
    auto sink = std::make_shared<Sink>();
    bool syncMode = false;
    device.ProcessRequest(SetRequest(P_FREQUENCY, 3, 4, {1e7, double(points), 1e6}), sink, syncMode, 0);
    device.ProcessRequest(SetRequest(P_AVERAGING, 1, 1, {double(averaging)}), sink, syncMode, 0);
    const double simulatedSeconds = device.Instrument().MeasuringTimeMs() / 1000.0;
    DevCommand run;
    run.header.Command = XR_RUN;
    run.header.FlagB = RUN_FORMAT_FRACTIONAL;
    double computedSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        device.ProcessRequest(run, sink, syncMode, 0);
        computedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sink->sent);
    state.counters["simulated_s"] = simulatedSeconds;
    state.counters["ratio"] = computedSeconds / double(state.iterations()) / simulatedSeconds;
}

} // namespace

BENCHMARK(Sweep)->Args({5001, 12})->Args({201, 4})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
