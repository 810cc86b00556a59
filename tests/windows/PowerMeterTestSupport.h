#pragma once
// What the power meter tests share: a detector characteristic with round levels, the window's
// place for the thread, an event recorder, and the emulator's expected levels.
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/device_emulator.h"
#include "emulator/swr_gfc_approximator.h"
#include "link/GraphEvent.h"
#include "support/EmulatorDetector.h"
#include "support/EmulatorTables.h"
#include "support/Files.h"
#include "windows/TPowerMeterThread.h"

namespace power_meter_test {

using test_support::WriteEmulatorDetector;

using test_support::TempFolder;

// Reads 0 dBm at code 2048 and -10 dBm at code 1024 at 10 MHz, 10 dB more at 20000 MHz.
inline std::filesystem::path WriteRoundDetector(const std::filesystem::path& folder)
{
    const auto path = folder / "round_detector.txt";
    std::ofstream out(path);
    out << "10 20000\n";
    for (int row = 0; row <= 320; ++row) { // row k + 1: the level at code 2^(k/16)
        const double level = (row - 176) * 0.625;
        out << level << ' ' << level + 10 << '\n';
    }
    return path;
}

using test_support::ShippedEmulatorTables;

// The emulator's noise source at its middle: sweeps without noise.
inline int Quiet() { return 16383; }

// The emulator's noiseless level of a table at f MHz and the power (model -04).
inline double EmulatorLevel(const emu::approximation_data& table, double f, double power)
{
    emu::swr_gfc_approximator channel(table, Quiet);
    return channel.CubicConvolutionValue(f, power, 1, true);
}

// The window's place: controls the test sets, and everything the thread shows.
class ViewRecorder : public IPowerMeterView {
public:
    PowerMeterControls ReadControls() override
    {
        ++reads;
        return controls;
    }
    void ShowAccepted(const PowerMeterControls& values) override { accepted.push_back(values); }
    void ShowSyncWait(bool waiting) override { syncWaits.push_back(waiting); }
    std::array<bool, 3> ReadUnitChoices() override { return units; }
    void ShowReadings(const std::array<double, 3>& values, const std::array<bool, 3>&) override
    {
        readings.push_back(values);
    }

    PowerMeterControls controls;
    std::array<bool, 3> units{true, true, true};
    int reads = 0;
    std::vector<PowerMeterControls> accepted;
    std::vector<bool> syncWaits;
    std::vector<std::array<double, 3>> readings;
};

// The window's event face: records and deletes; the reports of the generator stopped (RF output
// off) are counted apart.
class EventLog : public IEventProcessor {
public:
    struct Event {
        int type, kind;
        std::string name;
    };
    void ProcessEvent(GraphEvent* event) override
    {
        if (event->GetEventType() == graph_event::TypeControl && event->GetEventKind() == graph_event::KindGeneratorStopped)
            ++generatorStops;
        else
            events.push_back({event->GetEventType(), event->GetEventKind(), event->GetEventName()});
        delete event;
    }
    void SetManager(IEventProcessor*) override {}
    IEventProcessor* GetProcessor() override { return this; }

    std::vector<Event> events;
    std::atomic<int> generatorStops{0};
};

} // namespace power_meter_test
