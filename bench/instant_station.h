#pragma once
// The emulator without measuring time (an instrument that answers at once) on a free loopback
// port, and the bare client the sweep benchmarks compare with: the instrument object alone,
// reading a frequency sweep portion by portion with the packets the measurement device filter
// sends, in their order (read the portion the instrument measured; the reset, the next
// portion's plan and its start in one send, or the reset and the start when the sweep is one
// portion; the start's reply header is read with the next portion), or else waiting for every
// reply.
#include "emulator/EmulatorThread.h"
#include "emulator/MeasuringClock.h"
#include "engine/SweepPortions.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"

#include <QCoreApplication>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// No measuring time; but where the instrument waits, the emulator's pending and arriving events
// are handled as with the real clock, so that the answers made before a run (the reset's, the
// plan's) go out before the run is computed, as an instrument's do.
class InstantClock : public emu::MeasuringClock {
public:
    std::uint32_t Ticks() override { return 0; }
    void Wait(std::uint32_t) override { QCoreApplication::processEvents(); }
};

class InstantEmulator {
public:
    InstantEmulator()
        : thread(emu::LoadEmulatorTables(Source() / "emulator/data/swr.dat", Source() / "emulator/data/gfc.dat",
                                         Source() / "emulator/Data/Calibr.prn"),
                 Options(clock))
    {
    }
    std::uint16_t Port() const { return thread.Port(); }
    static std::filesystem::path Source() { return K5T_SOURCE_DIR; }
    // Returns once the emulator has served every request it holds: a sweep timed from here
    // starts on an idle instrument.
    void WaitIdle() { thread.Run([](emu::EmulatorServer&) {}); }
    // The id of the thread the emulator serves on, to read its times from /proc.
    pid_t ThreadId()
    {
        pid_t id = 0;
        thread.Run([&id](emu::EmulatorServer&) { id = gettid(); });
        return id;
    }

private:
    static emu::EmulatorOptions Options(InstantClock& clock)
    {
        emu::EmulatorOptions options;
        options.clock = &clock;
        options.random = [] { return 16383; };
        return options;
    }
    InstantClock clock;
    emu::EmulatorThread thread;
};

// The instrument object over a connection of its own.
struct Link {
    explicit Link(std::uint16_t port) : Link(std::make_unique<EthernetInterface>("127.0.0.1", port)) {}
    // The socket calls the connection's transfers have made so far.
    long TransferCalls() const { return socket.TransferCalls(); }

    const EthernetInterface& socket;
    CommandExchanger exchanger;
    K5THardWare hardware;

private:
    explicit Link(std::unique_ptr<EthernetInterface> transport)
        : socket(*transport), exchanger(std::move(transport)), hardware(&exchanger)
    {
    }
};

struct SweepPlan {
    unsigned points;
    double minFreq;
    double maxFreq;
    int averaging;
};

class BareSweep {
public:
    enum class Exchanges {
        AsTheChain,    // the filter's packets in the filter's order
        WaitingForEach // reset, plan and start one by one, each waiting for its reply
    };

    BareSweep(std::uint16_t port, SweepPlan plan, Exchanges exchanges = Exchanges::AsTheChain)
        : link(port), hardware(link.hardware), plan(plan),
          portionSize(FrequencyPortionSize(plan.points, plan.averaging)), exchanges(exchanges),
          buffer(plan.points * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE)
    {
    }

    // Programs and starts the first portion.
    bool Start()
    {
        start = 0;
        return ProgramPlan() && hardware.StartRun(RUN_FORMAT_FRACTIONAL) == 0;
    }

    // One sweep: every portion read, the next one started at once.
    bool Sweep()
    {
        do {
            int length = 0;
            std::uint8_t format = 0;
            if (hardware.get_data(buffer, length, &format) != 0)
                return false;
            start = NextPortionStart(start, PortionPoints(plan.points, start, portionSize), plan.points);
            if (!StartNext(format))
                return false;
        } while (start != 0);
        return true;
    }

    long TransferCalls() const { return link.TransferCalls(); }

    // The points of each portion of one sweep.
    std::vector<unsigned> PortionSizes() const
    {
        std::vector<unsigned> sizes;
        unsigned s = 0;
        do {
            sizes.push_back(PortionPoints(plan.points, s, portionSize));
            s = NextPortionStart(s, sizes.back(), plan.points);
        } while (s != 0);
        return sizes;
    }

    // The portions of one sweep, as text.
    std::string Portions() const
    {
        std::string text;
        for (const unsigned points : PortionSizes()) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(points);
        }
        return text;
    }

private:
    bool StartNext(std::uint8_t format)
    {
        if (exchanges == Exchanges::WaitingForEach)
            return hardware.SendResetCommand() == 0 && ProgramPlan() &&
                   hardware.StartRun(format) == 0;
        if (PortionPoints(plan.points, 0, portionSize) == plan.points)
            return hardware.ResetAndSendRun(format) == 0;
        return Program([&](double* last, double* first, int* count) {
            return hardware.ResetSetFrequencySweepAndSendRun(last, first, count, format);
        });
    }

    // The plan of the portion from `start`, written with `write`.
    template <class Write>
    bool Program(Write write)
    {
        const double step = (plan.maxFreq - plan.minFreq) / (plan.points - 1);
        int count = static_cast<int>(PortionPoints(plan.points, start, portionSize));
        double first = plan.minFreq + start * step;
        double last = first + (count - 1) * step;
        return write(&last, &first, &count) == 0;
    }

    bool ProgramPlan()
    {
        return Program([this](double* last, double* first, int* count) {
            return hardware.SetFrequencySweep(last, first, count);
        });
    }

    Link link;
    K5THardWare& hardware;
    SweepPlan plan;
    unsigned portionSize;
    Exchanges exchanges;
    unsigned start = 0;
    std::vector<std::uint8_t> buffer;
};

} // namespace bench
