#pragma once
// A relay of the test's own on a free loopback port between a program and the instrument's port:
// it takes every connection the program makes, passes the bytes both ways and reads them as they
// go by, and on the test's word (Become; DropPackets, Cut, Restore) lets the instrument fall
// silent as a real one does:
//  - NeverAnswers: the firmware hangs with TCP still up. Every connection, open or new, stays up
//    and its bytes are taken and thrown away; nothing goes on to the instrument nor back.
//    Restore: new connections pass again; what was taken meanwhile is lost, and the connections
//    made meanwhile stay unanswered until the program closes them.
//  - DropsPackets: a switch or cable drops every packet for a while, without a reset. The open
//    connections stay up but nothing of them moves either way, and a new connection never
//    completes (its handshake is dropped: the listener's queue is kept full). Restore: the link
//    is back as TCP brings it back: what either side sent meanwhile waits in the sockets (as
//    unacknowledged bytes wait to be sent again) and goes through first, in order, then the
//    rest; a connection the program closed meanwhile is closed after its bytes went on, and one
//    it reset is closed at once, its bytes lost (its sender keeps none to send again).
//  - Refuses (Cut): the connections are closed, and each new one is closed as soon as it is taken
//    (refused), as when the cable is pulled and the instrument resets the program's tries.
//  - HostGone: as DropPackets while it lasts (the instrument switched off, or gone from the
//    network); Restore brings a new instrument up: the connections open before are closed.
// Apart from these, AnswerLate lets a slow path or busy firmware answer each request late: every
// whole request goes on to the instrument at once, and each answer goes back to the program, in
// order, that long after its request reached the relay (at once if the instrument took longer).
// Only whole requests that reached the instrument are recorded (Sent), the commands the
// instrument answered without an error status (Answered), and which requests had their answers
// passed back to the program (AnswersPassedBack).
#include "link/DevCommand.h"
#include "support/LoopbackListener.h"
#include "support/Poll.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace program_test {

// A socket connected to the loopback port, or -1.
inline int ConnectTo(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = test_support::LoopbackAddress(port);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return s;
    ::close(s);
    return -1;
}

// True once something accepts connections on the loopback port.
inline bool Listening(std::uint16_t port)
{
    const int s = ConnectTo(port);
    if (s >= 0)
        ::close(s);
    return s >= 0;
}

class Relay {
public:
    enum class Silence { None, NeverAnswers, DropsPackets, Refuses, HostGone };

    explicit Relay(std::uint16_t target) : target_(target)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address = test_support::LoopbackAddress(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, OpenBacklog);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        stop_ = true;
        thread_.join();
        for (Link& link : links_)
            Close(link);
        CloseFillers();
        ::close(listener_);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::uint16_t Port() const { return port_; }
    bool Answered(std::uint16_t command) const
    {
        std::lock_guard lock(mutex_);
        return answered_.count(command) != 0;
    }
    // Every whole request that reached the instrument so far, in order.
    std::vector<std::uint8_t> Sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // Where each request whose answer went back to the program starts among Sent's bytes.
    std::vector<std::size_t> AnswersPassedBack() const
    {
        std::lock_guard lock(mutex_);
        return passedBack_;
    }
    // The connections closed unserved while the link was cut.
    int Refused() const { return refused_; }
    // The connections the relay took and kept, in any mode.
    int Taken() const { return taken_; }

    // Each returns once the relay behaves so.
    void DropPackets() { Become(Silence::DropsPackets); }
    void Cut() { Become(Silence::Refuses); }
    void Restore() { Become(Silence::None); }
    // The answers to the requests that reach the relay from now on go back `late` after them;
    // AnswerLate(0) answers at once again.
    void AnswerLate(std::chrono::milliseconds late) { late_ = late.count(); }
    void Become(Silence silence)
    {
        wanted_ = silence;
        test_support::PollUntil([&] { return applied_ == silence; }, std::chrono::seconds(10));
    }

private:
    static constexpr int OpenBacklog = 16;
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t Unasked = std::size_t(-1);

    struct Request {
        Clock::time_point due; // when its answer may go back to the program
        std::size_t at;        // where it starts among sent_'s bytes
    };

    struct Answer {
        Clock::time_point due; // when it goes back to the program
        std::size_t request;   // where its request starts among sent_'s bytes, or Unasked
        std::string frame;
    };

    struct Link {
        int client = -1;
        int instrument = -1;  // -1: taken while the instrument never answered
        std::string requests; // the client's bytes not yet a whole request
        std::string answers;  // the instrument's bytes not yet a whole answer
        std::deque<Request> asked; // the requests not yet answered, in order
        std::deque<Answer> held;   // the whole answers not yet passed back, in order
    };

    static bool Stalled(Silence s) { return s == Silence::DropsPackets || s == Silence::HostGone; }

    void Run()
    {
        while (!stop_) {
            if (wanted_ != applied_)
                Apply(wanted_);
            const Silence now = applied_;
            std::vector<pollfd> fds;
            if (!Stalled(now)) {
                fds.push_back({listener_, POLLIN, 0});
                for (const Link& link : links_) {
                    fds.push_back({link.client, POLLIN, 0});
                    fds.push_back({link.instrument, POLLIN, 0}); // -1 is skipped
                }
            }
            ::poll(fds.data(), fds.size(), 10);
            if (!fds.empty() && (fds[0].revents & POLLIN))
                Take(now);
            auto link = links_.begin();
            for (std::size_t i = 1; i + 1 < fds.size() && link != links_.end(); i += 2) {
                const bool open = Serve(*link, now, fds[i].revents, fds[i + 1].revents);
                link = open ? std::next(link) : (Close(*link), links_.erase(link));
            }
        }
    }

    void Take(Silence now)
    {
        for (int client; (client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            if (now == Silence::Refuses) {
                ::close(client);
                ++refused_;
            } else if (now == Silence::NeverAnswers) {
                links_.push_back({client, -1, {}, {}, {}, {}});
                ++taken_;
            } else if (const int instrument = ConnectTo(target_); instrument >= 0) {
                links_.push_back({client, instrument, {}, {}, {}, {}});
                ++taken_;
            } else {
                ::close(client);
            }
        }
    }

    // False once the link is to be closed.
    bool Serve(Link& link, Silence now, short fromClient, short fromInstrument)
    {
        char buffer[65536];
        const bool passes = now == Silence::None && link.instrument >= 0;
        if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            if (passes) {
                if (::send(link.instrument, buffer, std::size_t(n), MSG_NOSIGNAL) != n)
                    return false;
                Record(link, link.requests.append(buffer, std::size_t(n)));
            }
        }
        if (fromInstrument & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(link.instrument, buffer, sizeof buffer, 0);
            if (n <= 0 && passes)
                return false;
            if (n <= 0) { // a silent link outlives the instrument's end
                ::close(link.instrument);
                link.instrument = -1;
            } else if (passes) {
                Hold(link, link.answers.append(buffer, std::size_t(n)));
            }
        }
        return !passes || PassBack(link);
    }

    // Takes the whole frames off the front of a side's bytes.
    static std::vector<std::string> WholeFrames(std::string& bytes)
    {
        std::vector<std::string> frames;
        while (bytes.size() >= HEADER_SIZE) {
            HeaderBytes h;
            std::copy_n(bytes.begin(), HEADER_SIZE, h.begin());
            const std::size_t size = HEADER_SIZE + DecodeHeader(h).Length;
            if (bytes.size() < size)
                break;
            frames.push_back(bytes.substr(0, size));
            bytes.erase(0, size);
        }
        return frames;
    }

    // The client's whole requests recorded, and when their answers are due.
    void Record(Link& link, std::string& bytes)
    {
        for (const std::string& frame : WholeFrames(bytes)) {
            std::lock_guard lock(mutex_);
            link.asked.push_back({Clock::now() + std::chrono::milliseconds(late_.load()), sent_.size()});
            sent_.insert(sent_.end(), frame.begin(), frame.end());
        }
    }

    // The instrument's whole answers held until they are due: each no sooner than its request's
    // due time, nor than the answer before it.
    static void Hold(Link& link, std::string& bytes)
    {
        for (std::string& frame : WholeFrames(bytes)) {
            Answer answer{Clock::now(), Unasked, std::move(frame)};
            if (!link.asked.empty()) {
                answer.due = std::max(answer.due, link.asked.front().due);
                answer.request = link.asked.front().at;
                link.asked.pop_front();
            }
            if (!link.held.empty())
                answer.due = std::max(answer.due, link.held.back().due);
            link.held.push_back(std::move(answer));
        }
    }

    // The answers due passed back to the client, their commands noted when answered without an
    // error status; false once the client cannot take them.
    bool PassBack(Link& link)
    {
        for (; !link.held.empty() && link.held.front().due <= Clock::now(); link.held.pop_front()) {
            const Answer& answer = link.held.front();
            const std::string& frame = answer.frame;
            if (::send(link.client, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size()))
                return false;
            HeaderBytes h;
            std::copy_n(frame.begin(), HEADER_SIZE, h.begin());
            const CommandHeader header = DecodeHeader(h);
            std::lock_guard lock(mutex_);
            if (header.Status >= 0)
                answered_.insert(header.Command);
            if (answer.request != Unasked)
                passedBack_.push_back(answer.request);
        }
        return true;
    }

    void Apply(Silence to)
    {
        const Silence from = applied_;
        if (Stalled(from) && !Stalled(to)) {
            ::listen(listener_, OpenBacklog);
            CloseFillers();
            if (from == Silence::HostGone)
                CloseAll();
            else
                links_.remove_if([](Link& link) {
                    const bool reset = ResetByTheClient(link);
                    if (reset)
                        Close(link);
                    return reset;
                });
        }
        if (to == Silence::Refuses)
            CloseAll();
        if (Stalled(to) && !Stalled(from))
            FillTheQueue();
        applied_ = to;
    }

    // The listener's queue made full, so that the handshake of every new connection is dropped:
    // a queue of none still holds one connection, the relay's own.
    void FillTheQueue()
    {
        ::listen(listener_, 0);
        Take(Silence::None); // those that came before the packets were dropped
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_in address = test_support::LoopbackAddress(port_);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pollfd p{filler, POLLOUT, 0};
        ::poll(&p, 1, 2000);
        fillers_.push_back(filler);
    }

    // The relay's own connections in the queue closed, with the ends of them taken.
    void CloseFillers()
    {
        for (int filler : fillers_)
            ::close(filler);
        fillers_.clear();
        for (int taken; (taken = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            ::close(taken);
    }

    static bool ResetByTheClient(const Link& link)
    {
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(link.client, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0;
    }

    void CloseAll()
    {
        for (Link& link : links_)
            Close(link);
        links_.clear();
    }

    static void Close(Link& link)
    {
        ::close(link.client);
        if (link.instrument >= 0)
            ::close(link.instrument);
    }

    std::uint16_t target_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::list<Link> links_;    // the relay thread's
    std::vector<int> fillers_; // the relay thread's
    std::atomic<bool> stop_{false};
    std::atomic<Silence> wanted_{Silence::None};
    std::atomic<Silence> applied_{Silence::None};
    std::atomic<int> refused_{0};
    std::atomic<int> taken_{0};
    std::atomic<long long> late_{0}; // ms
    mutable std::mutex mutex_;
    std::set<std::uint16_t> answered_;
    std::vector<std::uint8_t> sent_;
    std::vector<std::size_t> passedBack_;
    std::thread thread_;
};

} // namespace program_test
