// The power meter thread parked, against an idle std::thread sleeping on a condition variable,
// each beside the same recording instrument: the process's CPU time over one second.
//  - Parked/<state>: generator stopped, fixed frequency without the indicator, error state
//    (counters "cpu_ms_per_s" and "ratio" = ours / the idle reference's, aim about 1).
//  - SyncWait: the indicator on while the emulator holds the sweep for its synchronisation pulse,
//    against the emulator with an idle thread (counter "extra_cpu_ms_per_s", aim a few ms).
#include "chain/RecordingInstrument.h"
#include "emulator/EmulatorThread.h"
#include "engine/CalculateData.h"
#include "link/CommandExchanger.h"
#include "link/DevCommand.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "platform/QueueGuiInvoker.h"
#include "windows/TPowerMeterThread.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Sums the CPU time of all threads in the process, so the instrument's, the emulator's and the
// benchmark's own threads count too. Only differences between two calls are used.
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU milliseconds the process spends over one second of serving the invoker.
double CpuMsOverOneSecond(platform::QueueGuiInvoker& gui)
{
    const double before = ProcessCpuSeconds();
    // The condition never holds, so serving ends on the time limit and the interval stays one
    // second.
    gui.ServeFor([] { return false; }, 1s);
    return (ProcessCpuSeconds() - before) * 1000;
}

// The reference: a thread asleep on a condition variable for the whole measurement.
double IdleThreadCpuMs(platform::QueueGuiInvoker& gui)
{
    std::mutex mutex;
    std::condition_variable woken;
    bool end = false;
    std::thread idle([&] {
        std::unique_lock lock(mutex);
        // The predicate covers a spurious wake-up, and also a notification sent before this thread
        // has begun to wait.
        woken.wait(lock, [&] { return end; });
    });
    const double ms = CpuMsOverOneSecond(gui);
    {
        // The flag changes under the mutex, so the thread cannot check it, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex);
        end = true;
    }
    woken.notify_all();
    // The lambda holds references to this function's locals, so the thread has to end before they
    // go out of scope.
    idle.join();
    return ms;
}

// A view without a window: it hands out fixed controls and records what it is told in shown and
// waiting, which the benchmarks poll while serving the invoker. The fields are plain, so the
// view's methods must run on the thread that polls them.
class Window : public IPowerMeterView {
public:
    PowerMeterControls ReadControls() override
    {
        PowerMeterControls c;
        c.start = 1000;
        c.stop = 2000;
        c.step = 100;
        c.power = -10;
        c.amInterval1 = c.amInterval2 = 0.1;
        c.syncInMode = syncIn;
        return c;
    }
    void ShowAccepted(const PowerMeterControls&) override { ++shown; }
    void ShowSyncWait(bool on) override { waiting = on; }
    std::array<bool, 3> ReadUnitChoices() override { return {true, true, true}; }
    void ShowReadings(const std::array<double, 3>&, const std::array<bool, 3>&) override {}
    int syncIn = 0;
    int shown = 0;
    bool waiting = false;
};

// Writes a table whose two columns are equal: 321 rows from -100 to 60 in steps of 0.5, under one
// header row. The stream closes on return, so the file is complete before the caller opens it.
// Each call overwrites the same file.
std::filesystem::path Detector()
{
    const auto path = std::filesystem::temp_directory_path() / "k5t_bench_pm_detector.txt";
    std::ofstream out(path);
    out << "10 20000\n";
    for (int row = 0; row <= 320; ++row)
        out << row * 0.5 - 100 << ' ' << row * 0.5 - 100 << '\n';
    return path;
}

// The values double as the benchmark's argument, cast back in Parked.
enum ParkedState { GeneratorStopped, FixedFrequency, ErrorState };

void Parked(benchmark::State& state)
{
    const auto parked = static_cast<ParkedState>(state.range(0));
    RecordingInstrument instrument;
    // The script is in place before anything connects, so the first matching request already gets
    // the failing reply.
    if (parked == ErrorState)
        instrument.SetScript([](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
            if (r.IsSet(P_MODE) || r.IsReset())
                return InstrumentReply{-5, 0, r.body};
            return std::nullopt;
        });
    CommandExchanger exchanger(std::make_unique<EthernetInterface>("127.0.0.1", instrument.Port()));
    K5THardWare hardware(&exchanger);
    CalculateData detector(Detector());
    platform::QueueGuiInvoker gui;
    Window window;
    // Declared last and so destroyed first, while the window, hardware, detector and invoker it
    // was given still exist.
    TPowerMeterThread thread(window, &hardware, &detector, &detector, &detector, gui);
    if (parked == FixedFrequency) {
        thread.SetMode(PowerMeterFixedFrequency);
        // Waits for the view's first ShowAccepted, for 5 s at most.
        gui.ServeFor([&] { return window.shown > 0; }, 5s);
    }
    gui.ServeFor([] { return false; }, 200ms); // the step reaches its park
    double ours = 0, reference = 0;
    for (auto _ : state) {
        ours = CpuMsOverOneSecond(gui);
        reference = IdleThreadCpuMs(gui);
        // The time reported is CPU time, not the second that passed.
        state.SetIterationTime(ours / 1000);
    }
    state.counters["cpu_ms_per_s"] = ours;
    state.counters["reference_cpu_ms_per_s"] = reference;
    // The floor of 0.001 ms prevents a division by zero: 0.05 ms against 0 gives 50.
    state.counters["ratio"] = ours / std::max(reference, 1e-3);
}

void SyncWait(benchmark::State& state)
{
    const std::filesystem::path source = K5T_SOURCE_DIR;
    const auto tables = emu::LoadEmulatorTables(source / "emulator/data/swr.dat",
                                                source / "emulator/data/gfc.dat",
                                                source / "emulator/Data/Calibr.prn");
    emu::EmulatorOptions options;
    options.syncAllowed = true;
    emu::EmulatorThread emulator(tables, options);
    platform::QueueGuiInvoker gui;
    // Taken with the emulator running but before the power meter thread exists, so subtracting it
    // leaves out the emulator's own cost.
    const double idle = IdleThreadCpuMs(gui);

    CommandExchanger exchanger(std::make_unique<EthernetInterface>("127.0.0.1", emulator.Port()));
    K5THardWare hardware(&exchanger);
    hardware.ConnectAndIdentify();
    CalculateData detector(Detector());
    Window window;
    // Set before the thread is created, so whichever ReadControls call comes first already returns
    // it.
    window.syncIn = 1;
    TPowerMeterThread thread(window, &hardware, &detector, &detector, &detector, gui);
    thread.PostRequest(PowerMeterFixedFrequency, true, false);
    gui.ServeFor([&] { return window.waiting; }, 5s);
    double ours = 0;
    for (auto _ : state) {
        ours = CpuMsOverOneSecond(gui);
        state.SetIterationTime(ours / 1000);
    }
    // Shows 1 if the wait still held at the end; 0 means the CPU figure does not describe a
    // synchronisation wait.
    state.counters["waiting"] = window.waiting;
    state.counters["extra_cpu_ms_per_s"] = ours - idle;
}

} // namespace

// One iteration is fixed because the manual time is tiny: at 1 ms of CPU each, filling the
// library's default half second would take 500 iterations of over two seconds.
BENCHMARK(Parked)
    ->ArgName("state")
    ->Arg(GeneratorStopped)
    ->Arg(FixedFrequency)
    ->Arg(ErrorState)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SyncWait)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
