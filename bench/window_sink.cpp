// Meltra's transmission/reflection chain ("sg": measurement device filter, smoothing, the chart
// sink) run by its worker thread through the Qt invoker, drawing live sweeps into an offscreen
// chart set up as the window sets it up (its 21 series, the markers enabled, both holds after
// every redraw), against the bare client pulling the same sweeps, portion by portion, from the
// same instrument that answers at once (the emulator without measuring time), with the packets
// the chain sends in the chain's order: the reset, the next plan (none for a sweep of one
// portion) and the next portion's start in one send, the start's reply read with that portion.
// The ratio is thus the chain's own cost: converting, smoothing, handing over and drawing. The
// instrument has a processor of its own, as a real one has, and the chain and the bare client
// keep to the others (where the process may use three or more): sharing one with the window's
// thread, the emulator would wait for the window's redraws, which no instrument does.
// The two run in pairs of short spans, one right after the other, the side that goes first
// changing from pair to pair; the machine's other work changes far less within a pair than over
// the whole run, so each pair's ratio compares the two under the same load. Argument: points
// per sweep.
//  - ratio: the median over the pairs of the chain's sweeps per second / the bare client's in the
//    same pair (aim: at least 0.95); mean_ratio: all the chain's sweeps per second / all the bare
//    client's, which follows the machine's load over the run as well;
//  - load: the machine's load average over the last minute when the run ended (state it beside
//    the figures);
//  - gui_busy: the GUI thread's CPU time / wall time while the chain runs (aim: below 0.3);
//  - worker_cpu_ms: the worker thread's own CPU time per sweep; worker_share: that time / 5.1 ms,
//    the time a 100 Mbit/s link needs for the data of a 5001-point sweep (aim at 5001 points:
//    at most 0.15); worker_switches: the worker's context switches per sweep;
//  - worker_queued, bare_queued: the share of the time the worker, or the bare client, was ready
//    to run but waited for a processor (the scheduler's run-queue time; no aim: it tells how much
//    of a difference between the two the machine's scheduling made);
//  - instrument_busy, bare_instrument_busy: the share of the time the emulator's thread ran while
//    the chain, or the bare client, read from it; with the same work per sweep on both sides
//    (instrument_us, bare_instrument_us: its time per sweep), the ratio follows their quotient,
//    and the rest of the time the instrument waited for its client's next request, or for a
//    processor (instrument_queued, bare_instrument_queued: the share of the time it did);
//  - worker_realtime: 1 when the system granted the worker its real-time priority, else 0;
//  - replot_ms: the chart's mean redraw time as the chart measured it (the window's thread is
//    busy that long in one piece, at most once per 20 ms).
#include "bench/SilentManager.h"
#include "bench/instant_station.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/ZlvChart.h"
#include "engine/CFilterSplain.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/NewK5T4000Base.h"
#include "windows/FilterChart.h"
#include "windows/MinMaxHolder.h"
#include "windows/QtChartPanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double MinFreq = 10.0;
constexpr double MaxFreq = 4000.0;
constexpr double SweepDataMs = 5.1; // 5001 points of 12 bytes over 100 Mbit/s
constexpr auto Span = std::chrono::milliseconds(250);
constexpr auto StartLimit = std::chrono::seconds(5);
constexpr int Pairs = 24;
constexpr long WarmUpSweeps = 2;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Context switches of a thread of this process, voluntary and not.
long Switches(pid_t tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos)
            total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

// Seconds a thread of this process has run on a processor, and has waited on a run queue,
// ready to run.
struct SchedTimes {
    double running = 0, queued = 0;
};
SchedTimes ThreadTimes(pid_t tid)
{
    std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long running = 0, waiting = 0;
    schedstat >> running >> waiting;
    return {1e-9 * static_cast<double>(running), 1e-9 * static_cast<double>(waiting)};
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_window_sink";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(argc, argv); // lives to the process's end
    return *application;
}

// The window's place: the sweep settings of the measurement filter.
class Settings : public IDeviceParamsControl {
public:
    explicit Settings(int points) : points(points) {}
    bool FillFilterParams(const std::string& name, ParamsList& params) override
    {
        if (name != "K5TDeviceFilter")
            return true;
        for (auto [key, value] : std::vector<std::pair<const char*, platform::Variant>>{
                 {"PointsNumber", points}, {"MinFreq", MinFreq}, {"MaxFreq", MaxFreq}, {"AverageValue", 1},
                 {"LeftInputChan", 2}, {"LeftChanMeasMode", 1}, {"RightInputChan", 1},
                 {"RightChanMeasMode", 2}, {"LeftUnits", 2}, {"RightUnits", 2}, {"use_left_channel", true},
                 {"use_right_channel", true}, {"LeftFrameAverageValue", 1u}, {"RightFrameAverageValue", 1u}})
            SetParamByName(params, key, value);
        return true;
    }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }

private:
    int points;
};

// What one run of the chain measured after its warm-up sweeps.
struct Sample {
    long sweeps = 0;
    double seconds = 0, guiCpu = 0, workerCpu = 0, workerQueued = 0, replotMs = 0;
    SchedTimes instrument;
    long workerSwitches = 0, replots = 0;
    bool realTime = false;
};

// The worker thread's CPU clock and id, as the sink's GetData (run on it) finds them.
class ProbedSink : public windows::FilterChart {
public:
    using FilterChart::FilterChart;
    int GetData(FilterData&) override
    {
        if (!known.load()) {
            pthread_getcpuclockid(pthread_self(), &clock);
            tid = gettid();
            realTime = (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_FIFO;
            known = true;
        }
        return 0;
    }
    std::atomic<bool> known{false};
    clockid_t clock{};
    pid_t tid = 0;
    bool realTime = false;
};

// The readings at the start and the end of the measured sweeps.
struct Readings {
    Clock::time_point at;
    double gui, worker, queued;
    SchedTimes instrument;
    long switches;
    static Readings Take(const ProbedSink& sink, pid_t instrument)
    {
        return {Clock::now(),
                CpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                CpuSeconds(sink.clock),
                ThreadTimes(sink.tid).queued,
                ThreadTimes(instrument),
                Switches(sink.tid)};
    }
};

// The chart as the window has it; each completed sweep is counted, and the readings are taken
// when the warm-up sweeps are done.
class CountingChart : public windows::QtChartPanel {
public:
    using QtChartPanel::QtChartPanel;
    void UpdateMarkers() override
    {
        QtChartPanel::UpdateMarkers();
        if (++sweeps == WarmUpSweeps)
            start = Readings::Take(*sink, instrument);
    }
    const ProbedSink* sink = nullptr;
    pid_t instrument = 0;
    long sweeps = 0;
    Readings start{};
};

class Station {
public:
    explicit Station(int points)
        : link(emulator.Port()), detector(bench::InstantEmulator::Source() / "engine/Data/calibr.txt"),
          device("K5TDeviceFilter", &link.hardware, &detector, &detector, &detector, &calibs, &attenuators),
          settings(points), bare(emulator.Port(), {static_cast<unsigned>(points), MinFreq, MaxFreq, 1}),
          instrument(emulator.ThreadId())
    {
        GiveInstrumentItsOwnProcessor();
        link.hardware.ConnectAndIdentify();
    }

    // The chain for a span, measured after its warm-up sweeps.
    Sample RunChain()
    {
        components::TZlvChart plot;
        plot.resize(1000, 600);
        plot.show();
        CountingChart counted(plot);
        ProbedSink sink("ToChartGraphicsFilter", counted);
        counted.sink = &sink;
        counted.instrument = instrument;
        counted.EnableMarkers(static_cast<int>(MinFreq), static_cast<int>(MaxFreq));
        MinMaxHolder left(counted.Series(0), counted.Series(3), counted.Series(2));
        MinMaxHolder right(counted.Series(1), counted.Series(5), counted.Series(4));
        double replotMs = 0;
        long replots = 0;
        plot.onAfterDraw = [&] {
            if (counted.sweeps >= WarmUpSweeps) {
                replotMs += plot.replotTime();
                ++replots;
            }
            left.Update();
            right.Update();
        };
        CFilterSplain smoothing("SmoothingFilter");
        nsETThread::EventingTackingThread thread(true, &settings, {&device, &smoothing, &sink}, invoker);
        thread.SetManager(&manager);
        thread.StartProcessing();
        thread.Resume();
        // The span is timed from the end of the warm-up: a start after a stop first connects
        // to the instrument anew (the run left pending at the stop was given up with its
        // connection), which takes the instrument's pause after a connection.
        const auto begin = Clock::now();
        invoker.serveUntil([&] {
            const auto now = Clock::now();
            return (counted.sweeps >= WarmUpSweeps && now - counted.start.at > Span) || now - begin > StartLimit;
        });
        const Readings end = Readings::Take(sink, instrument);
        const long sweeps = counted.sweeps;
        thread.StopProcessing();
        thread.Terminate();
        thread.WaitFor();
        if (sweeps <= WarmUpSweeps)
            return {};
        return {sweeps - WarmUpSweeps,
                Seconds(end.at - counted.start.at),
                end.gui - counted.start.gui,
                end.worker - counted.start.worker,
                end.queued - counted.start.queued,
                replotMs,
                {end.instrument.running - counted.start.instrument.running,
                 end.instrument.queued - counted.start.instrument.queued},
                end.switches - counted.start.switches,
                replots,
                sink.realTime};
    }

    // What the bare client measured in a span.
    struct BareSample {
        long sweeps = 0;
        double seconds = 0, queued = 0;
        SchedTimes instrument;
    };
    BareSample RunBare()
    {
        if (!bare.Start() || !bare.Sweep())
            return {0, 1, 0, {}};
        long sweeps = 0;
        const pid_t tid = gettid();
        const double queued = ThreadTimes(tid).queued;
        const SchedTimes served = ThreadTimes(instrument);
        const auto begin = Clock::now();
        while (Clock::now() - begin < Span && bare.Sweep())
            ++sweeps;
        const SchedTimes now = ThreadTimes(instrument);
        const BareSample sample{sweeps, Seconds(Clock::now() - begin), ThreadTimes(tid).queued - queued,
                                {now.running - served.running, now.queued - served.queued}};
        bare.Sweep(); // reads the portion started last
        return sample;
    }

    std::string Portions() const { return bare.Portions(); }

private:
    // The last processor this process may use for the emulator, the others for this thread and
    // the threads it starts (the chain's worker among them).
    void GiveInstrumentItsOwnProcessor() const
    {
        cpu_set_t others;
        if (sched_getaffinity(0, sizeof others, &others) != 0 || CPU_COUNT(&others) < 3)
            return;
        int last = CPU_SETSIZE - 1;
        while (!CPU_ISSET(last, &others))
            --last;
        cpu_set_t own;
        CPU_ZERO(&own);
        CPU_SET(last, &own);
        CPU_CLR(last, &others);
        if (sched_setaffinity(instrument, sizeof own, &own) == 0)
            sched_setaffinity(0, sizeof others, &others);
    }

    bench::InstantEmulator emulator;
    bench::Link link;
    CalculateData detector;
    CalibDataManager calibs, attenuators;
    NewK5T4000Base device;
    Settings settings;
    SilentManager manager;
    components::QtGuiInvoker invoker;
    bench::BareSweep bare;
    pid_t instrument;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void ChainAgainstBareClient(benchmark::State& state)
{
    Application();
    const int points = static_cast<int>(state.range(0));
    Station station(points);
    Sample chain;
    Station::BareSample bare;
    std::vector<double> ratios;
    bool chainFirst = true;
    for (auto _ : state) {
        Sample s;
        Station::BareSample b;
        if (chainFirst) {
            s = station.RunChain();
            b = station.RunBare();
        } else {
            b = station.RunBare();
            s = station.RunChain();
        }
        chainFirst = !chainFirst;
        if (s.sweeps > 0 && b.sweeps > 0)
            ratios.push_back((static_cast<double>(s.sweeps) / s.seconds) /
                             (static_cast<double>(b.sweeps) / b.seconds));
        chain.sweeps += s.sweeps;
        chain.seconds += s.seconds;
        chain.guiCpu += s.guiCpu;
        chain.workerCpu += s.workerCpu;
        chain.workerQueued += s.workerQueued;
        chain.workerSwitches += s.workerSwitches;
        chain.instrument.running += s.instrument.running;
        chain.instrument.queued += s.instrument.queued;
        chain.realTime = chain.realTime || s.realTime;
        chain.replotMs += s.replotMs;
        chain.replots += s.replots;
        bare.sweeps += b.sweeps;
        bare.seconds += b.seconds;
        bare.queued += b.queued;
        bare.instrument.running += b.instrument.running;
        bare.instrument.queued += b.instrument.queued;
    }
    if (ratios.empty()) {
        state.SkipWithError("no sweeps");
        return;
    }
    const double sweeps = static_cast<double>(chain.sweeps);
    state.counters["sweeps_per_s"] = sweeps / chain.seconds;
    const double bareRate = static_cast<double>(bare.sweeps) / bare.seconds;
    state.counters["bare_sweeps_per_s"] = bareRate;
    state.counters["ratio"] = Median(ratios);
    state.counters["mean_ratio"] = (sweeps / chain.seconds) / bareRate;
    state.counters["load"] = LoadAverage();
    state.counters["gui_busy"] = chain.guiCpu / chain.seconds;
    state.counters["worker_cpu_ms"] = 1e3 * chain.workerCpu / sweeps;
    state.counters["worker_share"] = 1e3 * chain.workerCpu / sweeps / SweepDataMs;
    state.counters["worker_switches"] = static_cast<double>(chain.workerSwitches) / sweeps;
    state.counters["worker_queued"] = chain.workerQueued / chain.seconds;
    state.counters["bare_queued"] = bare.queued / bare.seconds;
    state.counters["instrument_busy"] = chain.instrument.running / chain.seconds;
    state.counters["bare_instrument_busy"] = bare.instrument.running / bare.seconds;
    state.counters["instrument_us"] = 1e6 * chain.instrument.running / sweeps;
    state.counters["bare_instrument_us"] = 1e6 * bare.instrument.running / static_cast<double>(bare.sweeps);
    state.counters["instrument_queued"] = chain.instrument.queued / chain.seconds;
    state.counters["bare_instrument_queued"] = bare.instrument.queued / bare.seconds;
    state.counters["worker_realtime"] = chain.realTime ? 1 : 0;
    state.counters["replot_ms"] = chain.replots > 0 ? chain.replotMs / static_cast<double>(chain.replots) : 0;
    state.SetLabel(std::string("aims: ratio 0.95 or more, gui_busy below 0.3") +
                   (points == 5001 ? ", worker_share 0.15 or less" : "") + "; portions " + station.Portions());
}

} // namespace

BENCHMARK(ChainAgainstBareClient)->Arg(5001)->Arg(1001)->Arg(201)->Iterations(Pairs)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
