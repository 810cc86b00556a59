#pragma once
// The emulated instrument as the network sees it: serves the requests of the packet protocol
// with the simulated instrument, writes the accepted settings back into the answers, builds the
// sweep answers from the detector table, holds a sweep answer until a synchronisation trigger,
// and puts an injected error status into an answer.
#include "emulator/CalculateData.h"
#include "emulator/MeasuringClock.h"
#include "emulator/approximator_base.h"
#include "emulator/emulator.h"
#include "link/DevCommand.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace emu {

// The client connection an answer goes to.
class ClientLink {
public:
    virtual ~ClientLink() = default;
    virtual bool IsOpen() const = 0;
    // Queues the bytes after those sent before; nothing happens once the connection is closed.
    virtual void Send(std::span<const std::uint8_t> bytes) = 0;
};

// The three tables the emulated instrument computes its sweeps from.
struct EmulatorTables {
    approximation_data reflection;   // "data/swr.dat"
    approximation_data transmission; // "data/gfc.dat"
    CalculateData detector;          // "Data/Calibr.prn"
};

// Loads the tables from the program's own folder (the folder of the program file), whatever the
// working folder and the main program's data folder ($K5T_DATA_DIR) are: they belong to the
// emulator. Throws std::runtime_error with the message for the user when a table cannot be loaded.
EmulatorTables LoadEmulatorTables();
EmulatorTables LoadEmulatorTables(const std::filesystem::path& reflection,
                                  const std::filesystem::path& transmission,
                                  const std::filesystem::path& detector);

class device_emulator {
public:
    // Room for the biggest sweep answer: 5001 points × 12 bytes + 2 status bytes.
    static constexpr int kAnswerCapacity = 61000;

    // `syncAllowed`: synchronised answers may be switched on by the client (key "-d").
    device_emulator(bool syncAllowed, const EmulatorTables& tables, MeasuringClock& clock,
                    RandomSource random = DefaultRandomSource());

    // Serves one reassembled request (header and Length body bytes) and sends its answer to
    // `client`; `syncMode` receives the synchronisation mode after the request. A non-zero
    // `injected` code (its low 16 bits) becomes the answer's status.
    void ProcessRequest(const DevCommand& request, const std::shared_ptr<ClientLink>& client,
                        bool& syncMode, std::int32_t injected);

    // A copy of the request with room for a sweep; for XR_RUN its body becomes the sweep answer.
    DevCommand BuildAnswer(const DevCommand& request) const;

    // Sends the body of the held sweep answer to the client of the last sweep, if one is held.
    void ReleaseSyncAnswer();
    // Synchronisation mode off and no answer held (a client disconnected).
    void ResetSync();

    emulator& Instrument() { return *emulator_; }
    bool SyncMode() const { return syncMode_; }
    bool AnswerHeld() const { return heldRequest_.has_value(); }

private:
    void ServeSet(DevCommand& answer);
    void ServeRun(const DevCommand& request, const std::shared_ptr<ClientLink>& client);
    void FillSweep(DevCommand& answer) const;

    CalculateData detector_;
    std::unique_ptr<emulator> emulator_;
    std::vector<double> channelA_;
    std::vector<double> channelB_;
    std::vector<double> channelR_;
    MeasuringClock& clock_;
    bool syncAllowed_;
    bool syncMode_ = false;
    std::optional<DevCommand> heldRequest_;
    std::weak_ptr<ClientLink> lastSweepClient_;
};

} // namespace emu
