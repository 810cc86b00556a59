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
// Both sides run at the same priority: the bare client takes the priority the system gave the
// chain's worker (the lowest real-time one where granted, else the ordinary one), and keeps to
// the processor it is on, as the worker does where it took a processor of its own.
// The two run in pairs of short spans, one right after the other, the side that goes first
// changing from pair to pair; the machine's other work changes far less within a pair than over
// the whole run, so each pair's ratio compares the two under the same load. The chain's span
// runs from the end of a sweep to the end of a later one, as the worker finished them, after
// 100 ms of live sweeps.
// Arguments: points per sweep; 1 to measure with a frequency calibration on both channels.
//  - ratio: the median over the pairs of the chain's sweeps per second / the bare client's in the
//    same pair (aim: at least 0.95); mean_ratio: all the chain's sweeps per second / all the bare
//    client's, which follows the machine's load over the run as well;
//  - load: the machine's load average over the last minute when the run ended (state it beside
//    the figures);
//  - realtime: 1 when both sides ran at the lowest real-time priority, 0 when both ran at the
//    ordinary one (the label says which; -1 if they differed);
//  - gui_busy: the GUI thread's CPU time / wall time while the chain runs (aim: below 0.3);
//  - worker_cpu_ms: the worker thread's own CPU time per sweep; bare_cpu_ms: the bare client's;
//    cpu_vs_bare: the median over the pairs of their quotient in the same pair (aim: at most
//    1.5); mean_cpu_vs_bare: the quotient of the whole run's figures, which follows the
//    processors' speed over the run as well (on a virtual machine it drifts by a fifth from
//    minute to minute); worker_share: worker_cpu_ms / 5.1 ms, the
//    time a 100 Mbit/s link needs for the data of a 5001-point sweep (aim at 5001 points: at
//    most 0.15); worker_switches: the worker's context switches per sweep;
//  - worker_transfers, bare_transfers: the socket calls (sends, waits, reads) per sweep of the
//    chain's connection, and of the bare client's: the same packets cost the same calls;
//  - worker_allocs, bare_allocs: the allocations (operator new) the worker, or the bare client,
//    made per sweep (aim for the worker: 0 in a steady sweep);
//  - worker_queued, bare_queued: the share of the time the worker, or the bare client, was ready
//    to run but waited for a processor (the scheduler's run-queue time; no aim: it tells how much
//    of a difference between the two the machine's scheduling made);
//  - instrument_busy, bare_instrument_busy: the share of the time the emulator's thread ran while
//    the chain, or the bare client, read from it; with the same work per sweep on both sides
//    (instrument_us, bare_instrument_us: its time per sweep), the ratio follows their quotient,
//    and the rest of the time the instrument waited for its client's next request, or for a
//    processor (instrument_queued, bare_instrument_queued: the share of the time it did);
//  - replot_ms: the chart's mean redraw time as the chart measured it (the window's thread is
//    busy that long in one piece, at most once per 20 ms).
// MemoryAfterAChangeOfPoints: the same window sweeping `first` points (calibration off), then,
// its settings changed as the user changes them, `points` points, 3 s each; run each case in a
// process of its own (--benchmark_filter=MemoryAfterAChangeOfPoints/first:5001/points:201), the
// case 201/201 being a fresh window of 201 points, the reference:
//  - first_rss_mb: the process's resident memory after the first sweeps; rss_mb: after the
//    later ones; heap_mb: the bytes the heap has given out and not taken back then.
#include "bench/SilentManager.h"
#include "bench/instant_station.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/ZlvChart.h"
#include "engine/CFilterSplain.h"
#include "engine/CalibData.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/FilterData.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/NewK5T4000Base.h"
#include "link/GraphEvent.h"
#include "tests/support/ResidentBytes.h"
#include "windows/FilterChart.h"
#include "windows/MinMaxHolder.h"
#include "windows/QtChartPanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

// The allocations each thread has made.
thread_local std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr double MinFreq = 10.0;
constexpr double MaxFreq = 4000.0;
constexpr double SweepDataMs = 5.1; // 5001 points of 12 bytes over 100 Mbit/s
constexpr auto Span = std::chrono::milliseconds(250);
constexpr auto StartLimit = std::chrono::seconds(5);
constexpr int Pairs = 24;
constexpr double MemorySpanSeconds = 3; // live sweeps before each change of the points, and after
// The chain's span starts at the end of a sweep after this much live sweeping: the portions'
// arrays are then going round between the worker and the window's thread.
constexpr auto WarmUp = std::chrono::milliseconds(100);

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

// The window's place: the sweep settings of the measurement filter, with a frequency
// calibration on both channels when asked.
class Settings : public IDeviceParamsControl {
public:
    Settings(int points, bool calibrated) : points(points), calibrated(calibrated) {}
    bool FillFilterParams(const std::string& name, ParamsList& params) override
    {
        if (name != "K5TDeviceFilter")
            return true;
        for (auto [key, value] : std::vector<std::pair<const char*, platform::Variant>>{
                 {"PointsNumber", points}, {"MinFreq", MinFreq}, {"MaxFreq", MaxFreq}, {"AverageValue", 1},
                 {"LeftInputChan", 2}, {"LeftChanMeasMode", 1}, {"RightInputChan", 1},
                 {"RightChanMeasMode", 2}, {"LeftUnits", 2}, {"RightUnits", 2}, {"use_left_channel", true},
                 {"use_right_channel", true}, {"LeftFrameAverageValue", 1u}, {"RightFrameAverageValue", 1u},
                 {"AccountLeftChanCalib", calibrated}, {"AccountRightChanCalib", calibrated},
                 {"UseCalibInterpolation", true}})
            SetParamByName(params, key, value);
        return true;
    }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }
    void SetPoints(int count) { points = count; } // window's thread, as the user sets it

private:
    int points;
    bool calibrated;
};

// A frequency calibration of the benchmark's sweep for an input in a mode.
CalibData Calibration(int points, std::int8_t input, std::int8_t mode)
{
    CalibData set;
    set.start = MinFreq;
    set.stop = MaxFreq;
    set.power = 0;
    set.averaging = 2;
    set.input = input;
    set.mode = mode;
    set.Create(static_cast<std::uint32_t>(points));
    for (std::size_t i = 0; i < set.Values().size(); ++i)
        set.Values()[i] = 0.25 * std::sin(0.01 * static_cast<double>(i));
    return set;
}

// The calling thread at the lowest real-time priority while this lives, when asked and granted.
class RealTimeWhile {
public:
    explicit RealTimeWhile(bool wanted)
    {
        if (!wanted || pthread_getschedparam(pthread_self(), &policy, &param) != 0)
            return;
        sched_param lowest{};
        lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
        granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowest) == 0;
    }
    ~RealTimeWhile()
    {
        if (granted)
            pthread_setschedparam(pthread_self(), policy, &param);
    }
    RealTimeWhile(const RealTimeWhile&) = delete;
    RealTimeWhile& operator=(const RealTimeWhile&) = delete;
    bool granted = false;

private:
    int policy = SCHED_OTHER;
    sched_param param{};
};

// The calling thread on the processor it is on while this lives, when asked.
class OwnProcessorWhile {
public:
    explicit OwnProcessorWhile(bool wanted)
    {
        if (!wanted || sched_getaffinity(0, sizeof all, &all) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        kept = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OwnProcessorWhile()
    {
        if (kept)
            sched_setaffinity(0, sizeof all, &all);
    }
    OwnProcessorWhile(const OwnProcessorWhile&) = delete;
    OwnProcessorWhile& operator=(const OwnProcessorWhile&) = delete;

private:
    cpu_set_t all{};
    bool kept = false;
};

// Whether the calling thread may use one processor only.
bool OnOneProcessor()
{
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) == 1;
}

// The worker's own readings at the end of a sweep, taken on it without allocating.
struct Mark {
    Clock::time_point at;
    double cpu = 0;
    long allocations = 0, sweeps = 0, transfers = 0;
};

// Once asked, marks the end of the next sweep, for the span's start and then for its end, on
// the worker thread (the sink's GetData runs there), and finds the worker's id and priority.
class ProbedSink : public windows::FilterChart {
public:
    using FilterChart::FilterChart;
    int GetData(FilterData& data) override
    {
        if (!data.Channel(0).IsSweepComplete())
            return 0;
        if (++sweeps == 1) {
            tid = gettid();
            realTime = (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_FIFO;
            ownProcessor = OnOneProcessor();
            running = true;
        }
        if (startWanted.load() && !started.load())
            Take(start, started);
        else if (endWanted.load() && !ended.load())
            Take(end, ended);
        return 0;
    }
    Mark start, end;
    std::atomic<bool> running{false}, startWanted{false}, started{false}, endWanted{false}, ended{false};
    pid_t tid = 0;         // set before `running`
    bool realTime = false;     // set before `running`
    bool ownProcessor = false; // set before `running`
    const bench::Link* link = nullptr; // the chain's connection, read on the worker

private:
    void Take(Mark& mark, std::atomic<bool>& taken)
    {
        mark = {Clock::now(), CpuSeconds(CLOCK_THREAD_CPUTIME_ID), allocations.load(std::memory_order_relaxed),
                sweeps, link->TransferCalls()};
        taken = true;
    }
    long sweeps = 0; // worker only
};

// What the window's thread reads of the threads around the worker's marks.
struct Readings {
    double gui, queued;
    SchedTimes instrument;
    long switches;
    static Readings Take(pid_t worker, pid_t instrument)
    {
        return {CpuSeconds(CLOCK_THREAD_CPUTIME_ID), ThreadTimes(worker).queued, ThreadTimes(instrument),
                Switches(worker)};
    }
};

// What one run of the chain measured after its warm-up sweeps.
struct Sample {
    long sweeps = 0, allocations = 0, workerSwitches = 0, replots = 0, transfers = 0;
    double seconds = 0, guiCpu = 0, workerCpu = 0, workerQueued = 0, replotMs = 0;
    SchedTimes instrument;
    bool realTime = false;
};

// A live window's memory: resident bytes after its first sweeps and after its later ones, and
// the bytes its heap gives out after the later ones.
struct Resident {
    long long first = 0, later = 0, heap = 0;
};

long long HeapBytes()
{
    return static_cast<long long>(mallinfo2().uordblks);
}

// What the bare client measured in a span.
struct BareSample {
    long sweeps = 0, allocations = 0, transfers = 0;
    double seconds = 0, cpu = 0, queued = 0;
    SchedTimes instrument;
    bool realTime = false;
};

class Station {
public:
    Station(int points, bool calibrated)
        : link(emulator.Port()), detector(bench::InstantEmulator::Source() / "engine/Data/calibr.txt"),
          device("K5TDeviceFilter", &link.hardware, &detector, &detector, &detector, &calibs, &attenuators),
          settings(points, calibrated), bare(emulator.Port(), {static_cast<unsigned>(points), MinFreq, MaxFreq, 1}),
          instrument(emulator.ThreadId())
    {
        GiveInstrumentItsOwnProcessor();
        link.hardware.ConnectAndIdentify();
        if (calibrated) {
            CalibData left = Calibration(points, 2, 1);
            CalibData right = Calibration(points, 1, 2);
            calibs.SetLeftCalib(left);
            calibs.SetRightCalib(right);
        }
    }
    // This thread may use its processors of before again: the next station gives its emulator
    // the same one.
    ~Station() { sched_setaffinity(0, sizeof processors, &processors); }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The chain for a span, measured after its warm-up sweeps.
    Sample RunChain()
    {
        LiveWindow window(*this);
        ProbedSink& sink = window.sink;
        // The span starts after the warm-up: a start after a stop first connects to the
        // instrument anew (the run left pending at the stop was given up with its connection),
        // which takes the instrument's pause after a connection.
        const auto begin = Clock::now();
        const auto timedOut = [&] { return Clock::now() - begin > StartLimit + WarmUp + Span; };
        invoker.serveUntil([&] { return sink.running || timedOut(); });
        const auto live = Clock::now();
        invoker.serveUntil([&] { return Clock::now() - live > WarmUp || timedOut(); });
        sink.startWanted = true;
        invoker.serveUntil([&] { return sink.started || timedOut(); });
        const Readings first = Readings::Take(sink.tid, instrument);
        invoker.serveUntil([&] {
            if (Clock::now() - sink.start.at > Span)
                sink.endWanted = true;
            return sink.ended || timedOut();
        });
        const Readings last = Readings::Take(sink.tid, instrument);
        window.Stop();
        workerRealTime = sink.realTime;
        workerOwnProcessor = sink.ownProcessor;
        if (!sink.ended)
            return {};
        return {sink.end.sweeps - sink.start.sweeps,
                sink.end.allocations - sink.start.allocations,
                last.switches - first.switches,
                window.replots,
                sink.end.transfers - sink.start.transfers,
                Seconds(sink.end.at - sink.start.at),
                last.gui - first.gui,
                sink.end.cpu - sink.start.cpu,
                last.queued - first.queued,
                window.replotMs,
                {last.instrument.running - first.instrument.running, last.instrument.queued - first.instrument.queued},
                sink.realTime};
    }

    // The bare client for a span, at the priority the chain's worker had, on one processor if
    // the worker was.
    BareSample RunBare()
    {
        RealTimeWhile priority(workerRealTime);
        OwnProcessorWhile processor(workerOwnProcessor);
        if (!bare.Start() || !bare.Sweep())
            return {};
        long sweeps = 0;
        const pid_t tid = gettid();
        const double queued = ThreadTimes(tid).queued;
        const SchedTimes served = ThreadTimes(instrument);
        const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const long allocated = allocations.load(std::memory_order_relaxed);
        const long transfers = bare.TransferCalls();
        const auto begin = Clock::now();
        while (Clock::now() - begin < Span && bare.Sweep())
            ++sweeps;
        const double seconds = Seconds(Clock::now() - begin);
        const long allocatedNow = allocations.load(std::memory_order_relaxed);
        const double cpuNow = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const SchedTimes now = ThreadTimes(instrument);
        const BareSample sample{sweeps,
                                allocatedNow - allocated,
                                bare.TransferCalls() - transfers,
                                seconds,
                                cpuNow - cpu,
                                ThreadTimes(tid).queued - queued,
                                {now.running - served.running, now.queued - served.queued},
                                priority.granted};
        bare.Sweep(); // reads the portion started last
        return sample;
    }

    std::string Portions() const { return bare.Portions(); }

    // The resident memory after `seconds` of live sweeps of the station's points and then as
    // many of `later` points, the window's settings changed as the user changes them.
    Resident RunChanging(int later, double seconds)
    {
        LiveWindow window(*this);
        const auto sweepFor = [&] {
            const auto begin = Clock::now();
            invoker.serveUntil([&] { return Seconds(Clock::now() - begin) > seconds; });
        };
        sweepFor();
        Resident resident;
        resident.first = ResidentBytes();
        settings.SetPoints(later);
        window.thread.ProcessEvent(NewNotification(nullptr, "ChangeParameters", new std::string));
        sweepFor();
        resident.later = ResidentBytes();
        resident.heap = HeapBytes();
        window.Stop();
        return resident;
    }

private:
    // The measurement window's chain ("sg") drawing into an offscreen chart set up as the window
    // sets it up (its 21 series, the markers enabled, both holds after every redraw), its worker
    // started.
    struct LiveWindow {
        explicit LiveWindow(Station& station)
            : chart(plot), sink("ToChartGraphicsFilter", chart), left(chart.Series(0), chart.Series(3), chart.Series(2)),
              right(chart.Series(1), chart.Series(5), chart.Series(4)),
              thread(true, &station.settings, {&station.device, &smoothing, &sink}, station.invoker)
        {
            plot.resize(1000, 600);
            plot.show();
            sink.link = &station.link;
            chart.EnableMarkers(static_cast<int>(MinFreq), static_cast<int>(MaxFreq));
            plot.onAfterDraw = [this] {
                if (sink.started) {
                    replotMs += plot.replotTime();
                    ++replots;
                }
                left.Update();
                right.Update();
            };
            thread.SetManager(&station.manager);
            thread.StartProcessing();
            thread.Resume();
        }
        ~LiveWindow() { Stop(); }
        LiveWindow(const LiveWindow&) = delete;
        LiveWindow& operator=(const LiveWindow&) = delete;
        void Stop()
        {
            if (stopped)
                return;
            thread.StopProcessing();
            thread.Terminate();
            thread.WaitFor();
            stopped = true;
        }

        components::TZlvChart plot;
        windows::QtChartPanel chart;
        ProbedSink sink;
        MinMaxHolder left, right;
        CFilterSplain smoothing{"SmoothingFilter"};
        nsETThread::EventingTackingThread thread;
        double replotMs = 0;
        long replots = 0;
        bool stopped = false;
    };

    // The last processor this process may use for the emulator, the others for this thread and
    // the threads it starts (the chain's worker among them).
    void GiveInstrumentItsOwnProcessor()
    {
        if (sched_getaffinity(0, sizeof processors, &processors) != 0)
            return;
        cpu_set_t others = processors;
        if (CPU_COUNT(&others) < 3)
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
    bool workerRealTime = false;
    bool workerOwnProcessor = false;
    cpu_set_t processors{}; // this thread's before the station gave the emulator one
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
    const bool calibrated = state.range(1) != 0;
    Station station(points, calibrated);
    Sample chain;
    BareSample bare;
    std::vector<double> ratios, cpuRatios;
    bool chainFirst = true; // the first chain's span finds the worker's priority for the bare client
    bool sameRealTime = true, sameOrdinary = true;
    for (auto _ : state) {
        Sample s;
        BareSample b;
        if (chainFirst) {
            s = station.RunChain();
            b = station.RunBare();
        } else {
            b = station.RunBare();
            s = station.RunChain();
        }
        chainFirst = !chainFirst;
        if (s.sweeps > 0 && b.sweeps > 0) {
            ratios.push_back((static_cast<double>(s.sweeps) / s.seconds) /
                             (static_cast<double>(b.sweeps) / b.seconds));
            cpuRatios.push_back((s.workerCpu / static_cast<double>(s.sweeps)) /
                                (b.cpu / static_cast<double>(b.sweeps)));
        }
        sameRealTime = sameRealTime && s.realTime && b.realTime;
        sameOrdinary = sameOrdinary && !s.realTime && !b.realTime;
        chain.sweeps += s.sweeps;
        chain.allocations += s.allocations;
        chain.seconds += s.seconds;
        chain.guiCpu += s.guiCpu;
        chain.workerCpu += s.workerCpu;
        chain.workerQueued += s.workerQueued;
        chain.workerSwitches += s.workerSwitches;
        chain.instrument.running += s.instrument.running;
        chain.instrument.queued += s.instrument.queued;
        chain.replotMs += s.replotMs;
        chain.replots += s.replots;
        chain.transfers += s.transfers;
        bare.sweeps += b.sweeps;
        bare.allocations += b.allocations;
        bare.transfers += b.transfers;
        bare.seconds += b.seconds;
        bare.cpu += b.cpu;
        bare.queued += b.queued;
        bare.instrument.running += b.instrument.running;
        bare.instrument.queued += b.instrument.queued;
    }
    if (ratios.empty()) {
        state.SkipWithError("no sweeps");
        return;
    }
    const double sweeps = static_cast<double>(chain.sweeps);
    const double bareSweeps = static_cast<double>(bare.sweeps);
    state.counters["sweeps_per_s"] = sweeps / chain.seconds;
    const double bareRate = bareSweeps / bare.seconds;
    state.counters["bare_sweeps_per_s"] = bareRate;
    state.counters["ratio"] = Median(ratios);
    state.counters["mean_ratio"] = (sweeps / chain.seconds) / bareRate;
    state.counters["load"] = LoadAverage();
    state.counters["realtime"] = sameRealTime ? 1 : sameOrdinary ? 0 : -1;
    state.counters["gui_busy"] = chain.guiCpu / chain.seconds;
    state.counters["worker_cpu_ms"] = 1e3 * chain.workerCpu / sweeps;
    state.counters["bare_cpu_ms"] = 1e3 * bare.cpu / bareSweeps;
    state.counters["cpu_vs_bare"] = Median(cpuRatios);
    state.counters["mean_cpu_vs_bare"] = (chain.workerCpu / sweeps) / (bare.cpu / bareSweeps);
    state.counters["worker_share"] = 1e3 * chain.workerCpu / sweeps / SweepDataMs;
    state.counters["worker_allocs"] = static_cast<double>(chain.allocations) / sweeps;
    state.counters["bare_allocs"] = static_cast<double>(bare.allocations) / bareSweeps;
    state.counters["worker_transfers"] = static_cast<double>(chain.transfers) / sweeps;
    state.counters["bare_transfers"] = static_cast<double>(bare.transfers) / bareSweeps;
    state.counters["worker_switches"] = static_cast<double>(chain.workerSwitches) / sweeps;
    state.counters["worker_queued"] = chain.workerQueued / chain.seconds;
    state.counters["bare_queued"] = bare.queued / bare.seconds;
    state.counters["instrument_busy"] = chain.instrument.running / chain.seconds;
    state.counters["bare_instrument_busy"] = bare.instrument.running / bare.seconds;
    state.counters["instrument_us"] = 1e6 * chain.instrument.running / sweeps;
    state.counters["bare_instrument_us"] = 1e6 * bare.instrument.running / bareSweeps;
    state.counters["instrument_queued"] = chain.instrument.queued / chain.seconds;
    state.counters["bare_instrument_queued"] = bare.instrument.queued / bare.seconds;
    state.counters["replot_ms"] = chain.replots > 0 ? chain.replotMs / static_cast<double>(chain.replots) : 0;
    const char* priority = sameRealTime   ? "both sides real-time (SCHED_FIFO 1)"
                           : sameOrdinary ? "both sides ordinary"
                                          : "the sides' priorities differed";
    state.SetLabel(std::string(priority) + (calibrated ? ", calibration on" : ", calibration off") +
                   "; aims: ratio 0.95 or more, cpu_vs_bare 1.5 or less, gui_busy below 0.3" +
                   (points == 5001 ? ", worker_share 0.15 or less" : "") + "; portions " + station.Portions());
}

void MemoryAfterAChangeOfPoints(benchmark::State& state)
{
    Application();
    const int first = static_cast<int>(state.range(0));
    const int later = static_cast<int>(state.range(1));
    Station station(first, false);
    Resident resident;
    for (auto _ : state)
        resident = station.RunChanging(later, MemorySpanSeconds);
    constexpr double MB = 1e6;
    state.counters["first_rss_mb"] = static_cast<double>(resident.first) / MB;
    state.counters["rss_mb"] = static_cast<double>(resident.later) / MB;
    state.counters["heap_mb"] = static_cast<double>(resident.heap) / MB;
    state.counters["load"] = LoadAverage();
    state.SetLabel("run each case in a process of its own: a fresh window of the later points is the reference");
}

} // namespace

BENCHMARK(ChainAgainstBareClient)
    ->ArgsProduct({{5001, 1001, 201}, {0, 1}})
    ->ArgNames({"points", "calibration"})
    ->Iterations(Pairs)
    ->Unit(benchmark::kSecond);
BENCHMARK(MemoryAfterAChangeOfPoints)
    ->Args({5001, 201})
    ->Args({201, 201})
    ->ArgNames({"first", "points"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
