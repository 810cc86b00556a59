#pragma once
// An emulator served from a thread of its own with its own event loop, listening on the loopback
// on a free port: for programs and tests that talk to it with blocking calls from their thread.
#include "emulator/EmulatorServer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace emu {

class EmulatorThread {
public:
    // Starts the server (tables and options as for EmulatorServer) and returns once it listens.
    // Creates the process's QCoreApplication when there is none. Throws std::runtime_error when
    // the port cannot be opened.
    EmulatorThread(const EmulatorTables& tables, EmulatorOptions options, std::uint16_t port = 0);
    // Closes every connection and ends the thread.
    ~EmulatorThread();

    std::uint16_t Port() const { return port_; }
    // Runs `action` on the server's thread and returns when it is done (the user's commands:
    // model, synchronisation trigger, error injection, breaking the connections).
    void Run(const std::function<void(EmulatorServer&)>& action);

private:
    // Commands reach the server's thread through this mutex, which the server's thread looks at
    // every few milliseconds, rather than through Qt's cross-thread calls: the hand-over is then
    // visible to the thread checker as well.
    bool ServeCommands(EmulatorServer& server);

    std::thread thread_;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable served_;
    const std::function<void(EmulatorServer&)>* pending_ = nullptr;
    bool quit_ = false;
};

} // namespace emu
