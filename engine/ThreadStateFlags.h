#pragma once
// A worker thread's run state: the state its owner requests and the state the worker is in
// (1 running, 0 stopped). The owner writes the request, the worker compares the two between
// passes and follows the request on each edge.
#include <atomic>
#include <cstdint>

namespace nsETThread {

class ThreadStateFlags {
public:
    void Request(std::uint8_t v) { requested.store(v); }
    std::uint8_t Requested() const { return requested.load(); }
    std::uint8_t Current() const { return current.load(); }
    // Requested running while stopped: now running, true.
    bool StartEdge() { return Edge(1); }
    // Requested stopped while running: now stopped, true.
    bool StopEdge() { return Edge(0); }

private:
    bool Edge(std::uint8_t to)
    {
        if (requested.load() != to || current.load() == to)
            return false;
        current.store(to);
        return true;
    }

    std::atomic<std::uint8_t> requested{1};
    std::atomic<std::uint8_t> current{0}; // written by the worker only
};

} // namespace nsETThread
