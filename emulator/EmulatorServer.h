#pragma once
// The emulator's TCP server: accepts any number of clients, reassembles each connection's
// requests on its own, hands them to the emulated instrument in order and carries the user's
// commands (model, synchronisation trigger, error injection, breaking the connections).
#include "emulator/ErrorInjection.h"
#include "emulator/MeasuringClock.h"
#include "emulator/device_emulator.h"

#include <QObject>
#include <QTcpServer>

#include <cstdint>
#include <memory>
#include <vector>

namespace emu {

struct EmulatorOptions {
    bool syncAllowed = false;       // key "-d"
    MeasuringClock* clock = nullptr; // null: the program's clock, which lets the time pass
    RandomSource random = DefaultRandomSource();
};

class EmulatorServer : public QObject {
    Q_OBJECT
public:
    // Answers waiting for a client beyond which its requests wait too, and the portion of its
    // requests read at a time.
    static constexpr qint64 kUnsentLimit = 1 << 20;
    static constexpr qint64 kReadLimit = 64 << 10;

    EmulatorServer(const EmulatorTables& tables, EmulatorOptions options, QObject* parent = nullptr);
    ~EmulatorServer() override;

    // Listens on the loopback or every address; port 0 takes a free port. False with the
    // reason in `error` when the port cannot be opened.
    bool Listen(const QHostAddress& address, std::uint16_t port, QString* error = nullptr);
    std::uint16_t Port() const { return static_cast<std::uint16_t>(server_.serverPort()); }

    // Model -18 (20 GHz) or -04 (4 GHz); settings already made are not re-clamped.
    void SetModel18(bool model18);
    // The "Синхра!" button and the interval timer.
    void ReleaseSyncAnswer();
    // The next answer of any kind and to any client carries `code` as its status.
    void InjectError(std::int32_t code) { errorInjection_.Set(code); }
    // Closes every client connection.
    void DisconnectAll();

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    // Bytes of answers that wait to go out to the clients.
    qint64 UnsentBytes() const;
    device_emulator& Device() { return *device_; }

signals:
    // A client connected (true) or disconnected (false).
    void ClientConnected(bool connected);
    // After each request and each disconnect: the synchronisation mode to show.
    void SyncModeShown(bool syncMode);

private:
    class Connection;

    void Accept();
    void Serve(const std::shared_ptr<Connection>& connection);
    void Drop(Connection* connection);

    std::unique_ptr<MeasuringClock> ownClock_;
    std::unique_ptr<device_emulator> device_;
    ErrorInjection errorInjection_;
    QTcpServer server_;
    std::vector<std::shared_ptr<Connection>> clients_;
};

} // namespace emu
