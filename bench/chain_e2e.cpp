// Sweeps per second of a 5001-point frequency sweep read by the measurement device filter from
// the emulator (measuring time zero), against reading the same sweeps with the bare instrument
// object. The ratio counter is the chain's overhead (aim: at most 1.3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "emulator/EmulatorThread.h"
#include "engine/CalibDataManager.h"
#include "engine/FilterData.h"
#include "engine/NewK5T4000Base.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "bench/SilentManager.h"

namespace {

const std::filesystem::path Source = K5T_SOURCE_DIR;
constexpr int Points = 5001;

std::filesystem::path WriteDetector()
{
    const auto path = std::filesystem::temp_directory_path() / "k5t_bench_detector.txt";
    std::ofstream out(path);
    out << "10 20000\n";
    for (int row = 0; row <= 320; ++row)
        out << -90.0 + row * 0.375 << ' ' << -90.0 + row * 0.375 << '\n';
    return path;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void ChainSweepAgainstBareSweep(benchmark::State& state)
{
    emu::EmulatorOptions options;
    emu::InstantClock clock;
    options.clock = &clock;
    emu::EmulatorThread emulator(emu::LoadEmulatorTables(Source / "emulator/data/swr.dat",
                                                         Source / "emulator/data/gfc.dat",
                                                         Source / "emulator/Data/Calibr.prn"),
                                 options);
    CommandExchanger exchanger(std::make_unique<EthernetInterface>("127.0.0.1", emulator.Port()));
    K5THardWare hardware(&exchanger);
    CalculateData detector(WriteDetector());
    CalibDataManager calibs, attenuators;
    NewK5T4000Base filter("K5TDeviceFilter", &hardware, &detector, &detector, &detector, &calibs,
                          &attenuators);
    SilentManager manager;
    filter.SetManager(&manager);
    filter.AttachHardware();
    const ParamsList params = filter.GetParams();
    for (auto [name, value] : std::vector<std::pair<const char*, platform::Variant>>{
             {"PointsNumber", Points}, {"MinFreq", 10.0}, {"MaxFreq", 4000.0}, {"AverageValue", 1},
             {"LeftInputChan", 4}, {"LeftChanMeasMode", 1}, {"RightInputChan", 2},
             {"RightChanMeasMode", 2}, {"use_left_channel", true}, {"use_right_channel", true},
             {"LeftFrameAverageValue", 4}, {"RightFrameAverageValue", 4}})
        SetParamByName(params, name, value);
    filter.ApplySettings(params);
    FilterData data;
    std::vector<std::uint8_t> buffer(Points * 12 + 2);

    double chain = 0, bare = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        do {
            data.FreeAllPortions();
            if (filter.GetData(data) != 0)
                state.SkipWithError("the chain failed");
        } while (!data.Channel(0).IsSweepComplete());
        chain += Seconds(std::chrono::steady_clock::now() - start);

        double stop = 4000.0, first = 10.0;
        int points = Points;
        start = std::chrono::steady_clock::now();
        hardware.SetFrequencySweep(&stop, &first, &points);
        int length = 0;
        std::uint8_t format = 0;
        hardware.RunMeasurement(buffer, length, &format);
        bare += Seconds(std::chrono::steady_clock::now() - start);
        filter.ApplySettings(params);
    }
    state.counters["ratio"] = bare > 0 ? chain / bare : 0;
    state.counters["sweeps/s"] = benchmark::Counter(static_cast<double>(state.iterations()) / chain);
}
BENCHMARK(ChainSweepAgainstBareSweep)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
