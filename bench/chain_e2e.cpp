// A 5001-point frequency sweep read from the emulator (measuring time zero) by the measurement
// device filter, against the bare instrument object reading the same portions with the same
// packets in the same order: read the portion the instrument measured, send the reset, the next
// portion's plan and its start in one send, read the replies of the reset and the plan, and read
// the start's with the next portion (the filter converts its portion meanwhile). A second bare
// client waits for the reply of each reset, plan and start, as a plain client would.
// Each of the three has an emulator of its own on a thread of its own, and each sweep is timed
// from an idle instrument: every emulator has served all it was sent (the run each side starts
// last included) before a side's sweep begins, so no side waits for, or shares the processors
// with, an emulator still computing another side's portion. Each timed sweep thus begins with
// its first portion measured and waiting, and ends with the next sweep's first portion started.
// At averaging 1 the sweep comes in portions of 833, 833, 833, 1251, 625, 313 and 313
// points (the label shows them): a portion is halved only once, so it may well be longer than
// 501 points.
// The first sweep of each side after the set-up is timed apart (its caches, allocations and
// threads cold), then every side sweeps a few times more outside the timing before the timed
// sweeps.
// Counters:
//  - cold_ratio = the filter's first sweep / the bare client's first; cold_chain_ms, cold_bare_ms
//    those sweeps' times;
//  - ratio = the filter's time per sweep / the bare client's: what the filter adds to the same
//    exchanges (allocating the channels' arrays, converting and averaging the codes); below 1
//    where the filter converts a portion while the instrument measures the next (aim: at most 1.3);
//  - ratio_to_waiting = the filter's time / the waiting client's: what the filter's order of
//    packets saves in round trips as well;
//  - chain_cpu_ms, bare_cpu_ms: CPU time of the calling thread per sweep;
//  - chain_calls_per_portion, bare_calls_per_portion, waiting_calls_per_portion: the socket calls
//    of the link (sends, reads, waits for the socket) per portion, counted by the transport
//    (aim for the filter: at most 7).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CalibDataManager.h"
#include "engine/FilterData.h"
#include "engine/NewK5T4000Base.h"
#include "engine/SweepPortions.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "bench/SilentManager.h"
#include "bench/instant_station.h"
#include "bench/loopback_instrument.h"

namespace {

constexpr unsigned Points = 5001;
constexpr double MinFreq = 10.0;
constexpr double MaxFreq = 4000.0;
constexpr int Averaging = 1;
constexpr int WarmUpSweeps = 5;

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

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

using bench::BareSweep;
using bench::InstantEmulator;
using bench::Link;

// A side of the comparison: its time, CPU time and socket calls over the timed sweeps.
struct Side {
    double seconds = 0, cpu = 0;
    long calls = 0;

    template <class Sweep, class Calls>
    bool Time(Sweep sweep, Calls calls)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        const long callsStart = calls();
        if (!sweep())
            return false;
        cpu += ThreadCpuSeconds() - cpuStart;
        seconds += Seconds(std::chrono::steady_clock::now() - start);
        this->calls += calls() - callsStart;
        return true;
    }
};

void ChainSweepAgainstBareSweep(benchmark::State& state)
{
    InstantEmulator chainEmulator, bareEmulator, waitingEmulator;
    const auto waitIdle = [&] {
        for (InstantEmulator* emulator : {&chainEmulator, &bareEmulator, &waitingEmulator})
            emulator->WaitIdle();
    };
    Link link(chainEmulator.Port());
    K5THardWare& hardware = link.hardware;
    CalculateData detector(WriteDetector());
    CalibDataManager calibs, attenuators;
    NewK5T4000Base filter("K5TDeviceFilter", &hardware, &detector, &detector, &detector, &calibs,
                          &attenuators);
    SilentManager manager;
    filter.SetManager(&manager);
    filter.AttachHardware();
    const ParamsList params = filter.GetParams();
    for (auto [name, value] : std::vector<std::pair<const char*, platform::Variant>>{
             {"PointsNumber", static_cast<int>(Points)}, {"MinFreq", MinFreq}, {"MaxFreq", MaxFreq},
             {"AverageValue", Averaging}, {"LeftInputChan", 4}, {"LeftChanMeasMode", 1},
             {"RightInputChan", 2}, {"RightChanMeasMode", 2}, {"use_left_channel", true},
             {"use_right_channel", true}, {"LeftFrameAverageValue", 4},
             {"RightFrameAverageValue", 4}})
        SetParamByName(params, name, value);
    FilterData data;
    const auto chainSweep = [&] {
        do {
            data.FreeAllPortions();
            if (filter.GetData(data) != 0)
                return false;
        } while (!data.Channel(0).IsSweepComplete());
        return true;
    };
    const bench::SweepPlan plan{Points, MinFreq, MaxFreq, Averaging};
    BareSweep bare(bareEmulator.Port(), plan);
    BareSweep waiting(waitingEmulator.Port(), plan, BareSweep::Exchanges::WaitingForEach);
    if (filter.ApplySettings(params) != 0 || !bare.Start() || !waiting.Start()) {
        state.SkipWithError("the set-up failed");
        return;
    }
    // A sweep of each side, each from an idle instrument; what failed, or nothing.
    const auto sweepEach = [&](Side& c, Side& r, Side& w) -> const char* {
        waitIdle();
        if (!c.Time(chainSweep, [&] { return link.TransferCalls(); }))
            return "the chain failed";
        waitIdle();
        if (!r.Time([&] { return bare.Sweep(); }, [&] { return bare.TransferCalls(); }))
            return "the bare sweep failed";
        waitIdle();
        if (!w.Time([&] { return waiting.Sweep(); }, [&] { return waiting.TransferCalls(); }))
            return "the waiting client's sweep failed";
        return nullptr;
    };
    Side coldChain, coldReference, coldWaited, warming;
    const char* failed = sweepEach(coldChain, coldReference, coldWaited);
    for (int i = 0; i < WarmUpSweeps && !failed; ++i)
        failed = sweepEach(warming, warming, warming);
    if (failed) {
        state.SkipWithError(failed);
        return;
    }

    Side chain, reference, waited;
    for (auto _ : state) {
        if (const char* error = sweepEach(chain, reference, waited)) {
            state.SkipWithError(error);
            break;
        }
    }
    const double sweeps = static_cast<double>(state.iterations());
    const double portions = sweeps * static_cast<double>(bare.PortionSizes().size());
    state.counters["cold_ratio"] = coldChain.seconds / coldReference.seconds;
    state.counters["cold_chain_ms"] = 1e3 * coldChain.seconds;
    state.counters["cold_bare_ms"] = 1e3 * coldReference.seconds;
    state.counters["ratio"] = reference.seconds > 0 ? chain.seconds / reference.seconds : 0;
    state.counters["ratio_to_waiting"] = waited.seconds > 0 ? chain.seconds / waited.seconds : 0;
    state.counters["sweeps/s"] = benchmark::Counter(sweeps / chain.seconds);
    state.counters["chain_cpu_ms"] = 1e3 * chain.cpu / sweeps;
    state.counters["bare_cpu_ms"] = 1e3 * reference.cpu / sweeps;
    state.counters["chain_calls_per_portion"] = static_cast<double>(chain.calls) / portions;
    state.counters["bare_calls_per_portion"] = static_cast<double>(reference.calls) / portions;
    state.counters["waiting_calls_per_portion"] = static_cast<double>(waited.calls) / portions;
    state.SetLabel("portions " + bare.Portions());
}
BENCHMARK(ChainSweepAgainstBareSweep)->Unit(benchmark::kMillisecond)->Iterations(50);

// A whole 5001-point sweep in one exchange with the emulator (a reply of 60 KB), against the
// same exchange with a loopback peer that answers at once from a socket without delay. A reply
// over 32 KiB from a socket without the low-delay option waits some 40 ms for the client's
// acknowledgement; the time per reply ("Time") shows that it does not. Counter "ratio" =
// emulator time (its computing of the sweep included) / bare peer time.
void WholeSweepReply(benchmark::State& state)
{
    InstantEmulator emulator;
    Link link(emulator.Port());
    K5THardWare& hardware = link.hardware;
    double stop = MaxFreq, first = MinFreq;
    int count = static_cast<int>(Points);
    constexpr int Body = Points * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE;
    bench::LoopbackInstrument peer(Body);
    const int bare = bench::ConnectBare(peer.Port());
    if (hardware.SetFrequencySweep(&stop, &first, &count) != 0 || bare < 0) {
        state.SkipWithError("the set-up failed");
        return;
    }
    CommandHeader run;
    run.Signature = PACKET_SIGNATURE;
    run.Command = XR_RUN;
    const HeaderBytes request = EncodeHeader(run);
    std::vector<std::uint8_t> buffer(Body), reply(HEADER_SIZE + Body);
    bench::CompareAlternately(
        state, [&] { return bench::ExchangeThroughBareSocket(bare, request, reply); },
        [&] {
            int length = 0;
            std::uint8_t format = 0;
            return hardware.RunMeasurement(buffer, length, &format) == 0 && length == Body;
        });
    close(bare);
}
BENCHMARK(WholeSweepReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
