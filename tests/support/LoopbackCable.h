#pragma once
// A cable between the program's link and a real instrument (the emulator) on the loopback: a
// port of its own whose connections are carried byte for byte to the instrument's port. Cut()
// makes the instrument vanish the way a killed one does: the next request the program sends is
// swallowed unanswered, both ends of the connection close and nothing listens on the port any
// more, so a reconnection is refused. CutNow() does the same at once. HoldAnswers() makes it an
// instrument that answers slowly: its answers wait in the cable until they are let go;
// HoldAnswersOnceSent() makes it slow from a chosen request on.
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace test_support {

class LoopbackCable {
public:
    explicit LoopbackCable(std::uint16_t instrumentPort) : instrumentPort_(instrumentPort)
    {
        listener_ = ListenOnLoopback(port_, "LoopbackCable");
        thread_ = std::thread([this] { Carry(); });
    }
    ~LoopbackCable()
    {
        stopping_ = true;
        thread_.join();
        CloseAll();
    }
    LoopbackCable(const LoopbackCable&) = delete;
    LoopbackCable& operator=(const LoopbackCable&) = delete;

    std::uint16_t Port() const { return port_; }
    // The instrument vanishes at the program's next request.
    void Cut() { cutting_ = true; }
    // The instrument vanishes now, while the program may be reading (a reply it waits for).
    void CutNow() { cuttingNow_ = true; }
    // True once the cut is made: set as the ends begin to close.
    bool IsCut() const { return cut_; }
    // While held, the instrument's answers are kept back; let go, they reach the program.
    void HoldAnswers(bool held) { answersHeld_ = held; }
    // The answers are held from the request on whose sending `sent` (given every byte sent so
    // far) first holds: the instrument becomes slow at that request, whatever the pace.
    void HoldAnswersOnceSent(std::function<bool(const std::vector<std::uint8_t>&)> sent)
    {
        std::lock_guard<std::mutex> lock(sentMutex_);
        holdOnceSent_ = std::move(sent);
    }
    // Every byte the program has sent to the instrument so far, in order: its requests.
    std::vector<std::uint8_t> Sent() const
    {
        std::lock_guard<std::mutex> lock(sentMutex_);
        return sent_;
    }

private:
    // One connection at a time, as the program's link makes them; polls in short rounds so that
    // the destructor ends it.
    void Carry()
    {
        while (!stopping_ && !cut_) {
            if (cuttingNow_)
                return Vanish();
            const short answers = answersHeld_ ? 0 : POLLIN;
            pollfd fds[3] = {
                {listener_, POLLIN, 0}, {program_, POLLIN, 0}, {instrument_, answers, 0}};
            if (::poll(fds, 3, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                Accept();
            if (program_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (cutting_)
                    return VanishWhileMeasuring();
                if (!Forward(program_, instrument_, true))
                    CloseConnection();
            }
            if (instrument_ >= 0 && !answersHeld_ &&
                (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
                if (!Forward(instrument_, program_))
                    CloseConnection();
        }
    }

    void Accept()
    {
        const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0)
            return;
        CloseConnection();
        program_ = accepted;
        instrument_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = LoopbackAddress(instrumentPort_);
        if (::connect(instrument_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            CloseConnection();
    }

    bool Forward(int from, int to, bool toInstrument = false)
    {
        char bytes[65536];
        const ssize_t got = ::recv(from, bytes, sizeof bytes, 0);
        if (got <= 0)
            return false;
        if (toInstrument) {
            std::lock_guard<std::mutex> lock(sentMutex_);
            sent_.insert(sent_.end(), bytes, bytes + got);
            if (holdOnceSent_ && holdOnceSent_(sent_)) {
                answersHeld_ = true;
                holdOnceSent_ = nullptr;
            }
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, bytes + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // The instrument takes the request and dies while it works on it: the program is waiting
    // for the reply by then.
    void VanishWhileMeasuring()
    {
        char bytes[65536];
        for (int round = 0; round < 10; ++round) {
            pollfd p{program_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && ::recv(program_, bytes, sizeof bytes, 0) <= 0)
                break;
        }
        Vanish();
    }

    // The request is taken and dropped, and the connection closed in order: the program's end
    // sees the peer's close with its reply never coming, and the port refuses new connections.
    void Vanish()
    {
        // Set before the ends close: a program woken by the close may run before this thread
        // does again, and whoever has seen the connection end must find the cut made.
        cut_ = true;
        char bytes[65536];
        while (program_ >= 0 && ::recv(program_, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
        }
        CloseAll();
    }

    void CloseConnection()
    {
        for (int* fd : {&program_, &instrument_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    void CloseAll()
    {
        CloseConnection();
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }

    std::uint16_t instrumentPort_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    int program_ = -1;
    int instrument_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> cutting_{false};
    std::atomic<bool> cuttingNow_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> answersHeld_{false};
    mutable std::mutex sentMutex_;
    std::vector<std::uint8_t> sent_;
    std::function<bool(const std::vector<std::uint8_t>&)> holdOnceSent_;
    std::thread thread_;
};

} // namespace test_support
