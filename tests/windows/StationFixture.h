#pragma once
// A measurement window built by the mode start over a fake form, with the real worker thread,
// filters and an instrument on loopback (the emulator, or a recording instrument), its
// synchronised calls served by the test's thread, and every box answered by a script.
#include "FakeForm.h"
#include "chain/RecordingInstrument.h"
#include "emulator/EmulatorThread.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "platform/QueueGuiInvoker.h"
#include "support/Files.h"
#include "support/TestEmulator.h"
#include "support/ScriptedMessageService.h"
#include "app/MeasurementModeBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace windows_test {

class Station : public ::testing::Test {
protected:
    Station() : detector(K5T_SOURCE_DIR "/engine/Data/calibr.txt") {}
    ~Station() override { controller.reset(); }

    // The emulator (no measuring time, no noise) on a free loopback port.
    void StartEmulator(bool syncAllowed = false)
    {
        emulator = test_support::StartTestEmulator(clock, syncAllowed);
        Connect(emulator->Port());
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
    }
    void StartRecordingInstrument()
    {
        recording = std::make_unique<RecordingInstrument>();
        Connect(recording->Port());
    }
    void Open(windows::WindowKind kind)
    {
        windows::MeasurementModeContext context;
        context.hardware = hardware.get();
        context.a = context.b = context.r = &detector;
        context.address = "127.0.0.1";
        hardware->GetInfo(context.info);
        context.modelName = "К5Т-04";
        context.invoker = &invoker;
        context.controller.timeOfDay = [] { return std::string("12:34:56"); };
        context.controller.releaseDevice = [this] { ++releases; };
        controller = windows::StartMeasurementMode(kind, context, std::make_unique<FakeView>(parts));
    }

    windows::ChartWindow& window() { return controller->Window(); }
    FakeControls& controls() { return parts.controls; }
    bool Serve(const std::function<bool()>& done, int seconds = 30)
    {
        return invoker.ServeFor(done, std::chrono::seconds(seconds));
    }
    bool Stopped() { return window().GetRunState() == windows::GuiRunState::Stopped; }
    // Waits for `n` more complete sweeps drawn.
    bool Sweeps(int n)
    {
        const int target = parts.chart.markerUpdates + n;
        return Serve([&] { return parts.chart.markerUpdates >= target; });
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    bool ErrorShown() const
    {
        for (const auto& request : messages.shown)
            if (request.icon == components::Icon::Error)
                return true;
        return false;
    }

    test_support::TempFolder folder;
    CalculateData detector;
    emu::InstantClock clock;
    platform::QueueGuiInvoker invoker;
    test_support::ScriptedMessageService messages;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<RecordingInstrument> recording;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    FakeFormParts parts;
    int releases = 0;
    std::unique_ptr<nsK5TGraph::K5TGraphWithCalibrator> controller;

    // A link to the instrument on `port` (the emulator's, or a cable's to it).
    void Connect(int port)
    {
        exchanger = std::make_unique<CommandExchanger>(std::make_unique<EthernetInterface>("127.0.0.1", port));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
    }
};

} // namespace windows_test
