// A 5001-point two-trace frequency sweep from the emulator (measuring time zero) run by the
// worker thread through the Qt invoker, drawn by the window's chart sink into an offscreen
// chart control, against the same chain ending in a sink that draws nothing.
//  - sweeps_per_s: complete sweeps per second drawn; ratio: the bare chain's sweeps per
//    second / ours (aim: at most 1.3).
//  - gui_ms_per_pass: the GUI thread's busy time per pass (synchronised calls and replots);
//    bare_pass_ms: one pass of the bare chain (the busy time must stay below it).
#include "bench/SilentManager.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/ZlvChart.h"
#include "emulator/EmulatorThread.h"
#include "engine/CFilterSplain.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/FilterData.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/NewK5T4000Base.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "windows/FilterChart.h"
#include "windows/QtChartPanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Points = 5001;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_window_sink";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(argc, argv); // lives to the process's end
    return *application;
}

// The Qt invoker, timing the synchronised calls it runs on the GUI thread.
class TimingInvoker : public platform::IGuiInvoker {
public:
    void invokeBlocking(const std::function<void()>& fn) override
    {
        qt.invokeBlocking([&] {
            const auto start = Clock::now();
            fn();
            busy += Clock::now() - start;
        });
    }
    void serveUntil(const std::function<bool()>& done) override { qt.serveUntil(done); }
    void wake() override { qt.wake(); }

    components::QtGuiInvoker qt;
    Clock::duration busy{};
};

// The window's place: the sweep settings of the measurement filter.
class Settings : public IDeviceParamsControl {
public:
    bool FillFilterParams(const std::string& name, ParamsList& params) override
    {
        if (name != "K5TDeviceFilter")
            return true;
        for (auto [key, value] : std::vector<std::pair<const char*, platform::Variant>>{
                 {"PointsNumber", Points}, {"MinFreq", 10.0}, {"MaxFreq", 4000.0}, {"AverageValue", 1},
                 {"LeftInputChan", 2}, {"LeftChanMeasMode", 1}, {"RightInputChan", 1},
                 {"RightChanMeasMode", 2}, {"LeftUnits", 2}, {"RightUnits", 2}, {"use_left_channel", true},
                 {"use_right_channel", true}, {"LeftFrameAverageValue", 1u}, {"RightFrameAverageValue", 1u}})
            SetParamByName(params, key, value);
        return true;
    }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }
};

// Counts what the chart sink asks of the chart: a repaint per pass, a marker update per sweep.
class CountingChart : public windows::QtChartPanel {
public:
    using QtChartPanel::QtChartPanel;
    void Repaint() override
    {
        ++passes;
        QtChartPanel::Repaint();
    }
    void UpdateMarkers() override { ++sweeps; }
    long passes = 0, sweeps = 0;
};

class NullSink : public Filter {
public:
    NullSink() : Filter("ToChartGraphicsFilter") {}
    int Receive(FilterData& data) override
    {
        ++passes;
        sweeps += data.Channel(0).IsSweepComplete();
        return 0;
    }
    long passes = 0, sweeps = 0;
};

struct Station {
    Station()
        : emulator(emu::LoadEmulatorTables(K5T_SOURCE_DIR "/emulator/data/swr.dat",
                                           K5T_SOURCE_DIR "/emulator/data/gfc.dat",
                                           K5T_SOURCE_DIR "/emulator/Data/Calibr.prn"),
                   Options()),
          exchanger(std::make_unique<EthernetInterface>("127.0.0.1", emulator.Port())), hardware(&exchanger),
          detector(K5T_SOURCE_DIR "/engine/Data/calibr.txt"),
          device("K5TDeviceFilter", &hardware, &detector, &detector, &detector, &calibs, &attenuators)
    {
        hardware.ConnectAndIdentify();
    }
    emu::EmulatorOptions Options()
    {
        emu::EmulatorOptions options;
        options.clock = &clock;
        options.random = [] { return 16383; };
        return options;
    }

    // Runs the chain for `span`; the GUI thread's busy time is the invoker's plus `extraBusy`.
    Clock::duration Run(Filter& sink, std::chrono::milliseconds span)
    {
        CFilterSplain smoothing("SmoothingFilter");
        nsETThread::EventingTackingThread thread(true, &settings, {&device, &smoothing, &sink}, invoker);
        thread.SetManager(&manager);
        thread.StartProcessing();
        thread.Resume();
        const auto start = Clock::now();
        invoker.serveUntil([&] { return Clock::now() - start > span; });
        const auto elapsed = Clock::now() - start;
        thread.StopProcessing();
        thread.Terminate();
        thread.WaitFor();
        return elapsed;
    }

    emu::InstantClock clock;
    emu::EmulatorThread emulator;
    CommandExchanger exchanger;
    K5THardWare hardware;
    CalculateData detector;
    CalibDataManager calibs, attenuators;
    NewK5T4000Base device;
    Settings settings;
    SilentManager manager;
    TimingInvoker invoker;
};

void ChartSinkAgainstNullSink(benchmark::State& state)
{
    Application();
    Station station;
    components::TZlvChart plot;
    plot.resize(1000, 600);
    plot.show();
    CountingChart chart(plot);
    Clock::duration replotting{};
    Clock::time_point replotStart;
    QObject::connect(&plot, &QCustomPlot::beforeReplot, [&] { replotStart = Clock::now(); });
    QObject::connect(&plot, &QCustomPlot::afterReplot, [&] { replotting += Clock::now() - replotStart; });
    windows::FilterChart sink("ToChartGraphicsFilter", chart);
    NullSink bare;

    double ours = 0, reference = 0, guiPerPass = 0, barePass = 0;
    for (auto _ : state) {
        chart.passes = chart.sweeps = 0;
        station.invoker.busy = {};
        replotting = {};
        const auto drawn = station.Run(sink, std::chrono::milliseconds(3000));
        ours = chart.sweeps / std::chrono::duration<double>(drawn).count();
        guiPerPass = Ms(station.invoker.busy + replotting) / std::max(chart.passes, 1L);

        bare.passes = bare.sweeps = 0;
        const auto bareTime = station.Run(bare, std::chrono::milliseconds(3000));
        reference = bare.sweeps / std::chrono::duration<double>(bareTime).count();
        barePass = Ms(bareTime) / std::max(bare.passes, 1L);
    }
    state.counters["sweeps_per_s"] = ours;
    state.counters["ratio"] = ours > 0 ? reference / ours : 0;
    state.counters["gui_ms_per_pass"] = guiPerPass;
    state.counters["bare_pass_ms"] = barePass;
}

} // namespace

BENCHMARK(ChartSinkAgainstNullSink)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
