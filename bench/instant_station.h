#pragma once
// The emulator without measuring time (an instrument that answers at once) on a free loopback
// port, and the bare client the sweep benchmarks compare with: the instrument object alone,
// reading a frequency sweep portion by portion with the packets the measurement device filter
// sends, in their order (read the portion the instrument measured; the reset and the next
// portion's plan as one batch, or the reset alone when the sweep is one portion; the start,
// whose reply header is read with the next portion), or else waiting for every reply.
#include "emulator/EmulatorThread.h"
#include "engine/SweepPortions.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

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

private:
    static emu::EmulatorOptions Options(emu::InstantClock& clock)
    {
        emu::EmulatorOptions options;
        options.clock = &clock;
        options.random = [] { return 16383; };
        return options;
    }
    emu::InstantClock clock;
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
        return Program(&K5THardWare::SetFrequencySweep) && hardware.StartRun(RUN_FORMAT_FRACTIONAL) == 0;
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
    using PlanWrite = int (K5THardWare::*)(double* stopMHz, double* startMHz, int* points);

    bool StartNext(std::uint8_t format)
    {
        if (exchanges == Exchanges::WaitingForEach)
            return hardware.SendResetCommand() == 0 && Program(&K5THardWare::SetFrequencySweep) &&
                   hardware.StartRun(format) == 0;
        const bool portioned = PortionPoints(plan.points, 0, portionSize) != plan.points;
        const bool reset = portioned ? Program(&K5THardWare::ResetAndSetFrequencySweep)
                                     : hardware.SendResetCommand() == 0;
        return reset && hardware.SendRun(format) == 0;
    }

    // The plan of the portion from `start`, written with `write`.
    bool Program(PlanWrite write)
    {
        const double step = (plan.maxFreq - plan.minFreq) / (plan.points - 1);
        int count = static_cast<int>(PortionPoints(plan.points, start, portionSize));
        double first = plan.minFreq + start * step;
        double last = first + (count - 1) * step;
        return (hardware.*write)(&last, &first, &count) == 0;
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
