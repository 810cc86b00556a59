#pragma once
// An emulator served from a thread of its own with its own event loop, listening on the loopback
// on a free port: for programs and tests that talk to it with blocking calls from their thread.
#include "emulator/EmulatorServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QEventLoop;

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
    std::thread thread_;
    EmulatorServer* server_ = nullptr;
    QEventLoop* loop_ = nullptr;
    std::uint16_t port_ = 0;
};

} // namespace emu
