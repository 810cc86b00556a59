// The worker thread of a filter chain with the test invoker as its GUI thread.
//  - NullChainPasses: passes per second of a chain that does nothing but the pass's own
//    synchronised sink call, against bare blocking calls through the same invoker
//    (counter "ratio": reference calls per second / our passes per second).
//  - StoppedWorkerCpu: the process's CPU time during one second with the worker stopped
//    (counter "cpu_fraction", aim about zero).
#include "engine/DeviceFilter.h"
#include "engine/EventingTackingThread.h"
#include "engine/IDeviceParamsControl.h"
#include "link/GraphEvent.h"
#include "platform/QueueGuiInvoker.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <thread>

using namespace std::chrono_literals;

namespace {

class NullDevice : public DeviceFilter {
public:
    using DeviceFilter::DeviceFilter;
    void AttachHardware() override {}
    int ResetHardware() override { return 0; }
    int SwitchRfOff() override { return 0; }
};

class CountingSink : public Filter {
public:
    using Filter::Filter;
    int Receive(FilterData&) override
    {
        ++passes;
        return 0;
    }
    std::atomic<long> passes{0};
};

class NullWindow : public IDeviceParamsControl, public EventProcessor {
public:
    bool FillFilterParams(const std::string&, ParamsList&) override { return true; }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }
    void ProcessEvent(GraphEvent* event) override
    {
        stopped = event->GetEventName() == "HaveStopped";
        delete event;
    }
    bool stopped = false;
};

double PerSecond(long count, std::chrono::steady_clock::duration d)
{
    return count / std::chrono::duration<double>(d).count();
}

double BareCallsPerSecond(platform::QueueGuiInvoker& gui, std::chrono::milliseconds span)
{
    std::atomic<bool> done{false};
    long calls = 0;
    auto start = std::chrono::steady_clock::now();
    std::thread caller([&] {
        while (std::chrono::steady_clock::now() - start < span)
            gui.invokeBlocking([&] { ++calls; });
        done = true;
        gui.wake();
    });
    gui.serveUntil([&] { return done.load(); });
    caller.join();
    return PerSecond(calls, std::chrono::steady_clock::now() - start);
}

// A null chain, started, with the test invoker as its GUI thread.
struct RunningChain {
    RunningChain()
    {
        thread.SetManager(&window);
        thread.StartProcessing();
        thread.Resume();
    }
    platform::QueueGuiInvoker gui;
    NullWindow window;
    NullDevice device{"K5TDeviceFilter"};
    CountingSink sink{"ToChartGraphicsFilter"};
    nsETThread::EventingTackingThread thread{true, &window, {&device, &sink}, gui};
};

void NullChainPasses(benchmark::State& state)
{
    RunningChain chain;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        long before = chain.sink.passes;
        auto start = std::chrono::steady_clock::now();
        chain.gui.ServeFor([] { return false; }, 200ms);
        ours = PerSecond(chain.sink.passes - before, std::chrono::steady_clock::now() - start);
        reference = BareCallsPerSecond(chain.gui, 200ms);
    }
    chain.thread.StopProcessing();
    state.counters["passes_per_s"] = ours;
    state.counters["ratio"] = reference / ours;
}

void StoppedWorkerCpu(benchmark::State& state)
{
    RunningChain chain;
    chain.gui.ServeFor([&] { return chain.sink.passes > 10; }, 5s);
    chain.thread.StopProcessing();
    chain.gui.ServeFor([&] { return chain.window.stopped; }, 5s);
    double fraction = 0;
    for (auto _ : state) {
        timespec a{}, b{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        chain.gui.ServeFor([] { return false; }, 1s);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        fraction = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9;
    }
    state.counters["cpu_fraction"] = fraction;
}

} // namespace

BENCHMARK(NullChainPasses)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(StoppedWorkerCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
