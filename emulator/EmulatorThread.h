#pragma once
// An emulator served from a thread of its own with its own event loop, listening on the loopback
// on a free port: for programs and tests that talk to it with blocking calls from their thread.
#include "emulator/EmulatorServer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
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
    void Run(std::function<void(EmulatorServer&)> action);

private:
    void Serve(const EmulatorTables& tables, EmulatorOptions options, std::uint16_t port,
               std::promise<std::uint16_t>& listening);
    void RunQueued(EmulatorServer& server);

    // The thread takes the queued actions every few milliseconds. Handing them over with the
    // standard library's locks keeps the hand-over visible to the thread checker, which does
    // not see into Qt's own event queue.
    std::mutex mutex_;
    std::deque<std::packaged_task<void(EmulatorServer&)>> actions_;
    std::atomic<bool> stopping_{false};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace emu
