#pragma once
// A loopback peer for the link benchmarks: answers every request on every connection with a
// reply of a fixed body size that echoes the request's command and number, as an instrument
// does; and the bare blocking-socket exchange the benchmarks compare with.
#include "link/DevCommand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <span>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

inline bool ReadAll(int fd, uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

inline bool WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        p += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

class LoopbackInstrument {
public:
    explicit LoopbackInstrument(int replyBody) : replyBody_(replyBody)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 4);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] {
            for (int fd; (fd = accept(listener_, nullptr, nullptr)) >= 0;)
                servers_.emplace_back([this, fd] { Serve(fd); });
        });
    }
    ~LoopbackInstrument()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (auto& s : servers_)
            s.join();
    }
    LoopbackInstrument(const LoopbackInstrument&) = delete;
    LoopbackInstrument& operator=(const LoopbackInstrument&) = delete;

    int Port() const { return port_; }

private:
    void Serve(int fd)
    {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<uint8_t> request(70000);
        std::vector<uint8_t> reply(HEADER_SIZE + replyBody_, 0x11);
        while (ReadAll(fd, request.data(), HEADER_SIZE)) {
            CommandHeader h = DecodeHeader(std::span<const uint8_t, HEADER_SIZE>(request.data(), HEADER_SIZE));
            if (!ReadAll(fd, request.data(), h.Length))
                break;
            h.Status = 0;
            h.Length = static_cast<uint16_t>(replyBody_);
            const HeaderBytes header = EncodeHeader(h);
            std::copy(header.begin(), header.end(), reply.begin());
            if (!WriteAll(fd, reply.data(), reply.size()))
                break;
        }
        close(fd);
    }

    int replyBody_;
    int listener_;
    int port_;
    std::thread acceptor_;
    std::vector<std::thread> servers_;
};

// A blocking socket to the peer that sends without Nagle delay, as the link does.
inline int ConnectBare(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// A request's header and body as one block of bytes.
inline std::vector<uint8_t> Joined(std::span<const uint8_t> header, std::span<const uint8_t> body)
{
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// One exchange over a bare socket: the whole request (header and body) in one write, then the
// reply's header and the body it announces into `reply`.
inline bool ExchangeThroughBareSocket(int fd, std::span<const uint8_t> request, std::vector<uint8_t>& reply)
{
    if (!WriteAll(fd, request.data(), request.size()) || !ReadAll(fd, reply.data(), HEADER_SIZE))
        return false;
    const CommandHeader h = DecodeHeader(std::span<const uint8_t, HEADER_SIZE>(reply.data(), HEADER_SIZE));
    return h.Length <= reply.size() - HEADER_SIZE && ReadAll(fd, reply.data() + HEADER_SIZE, h.Length);
}

// Runs the bare exchange and ours alternately, so that both meet the same machine load; ours gives
// the iteration time. The ratio compares the fastest exchange of each side: the means also hold
// the time a side's thread took to wake, which on an idle machine is longer for the bare
// blocking socket than for the link and on a busy one depends on the other programs.
// Counters: "reference_us" the fastest bare exchange, "ratio" = our fastest / the bare fastest,
// "mean_ratio" = our mean / the bare mean.
template <class Bare, class Own>
void CompareAlternately(benchmark::State& state, Bare bare, Own own)
{
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    Seconds reference{0}, ours{0}, fastestReference = Seconds::max(), fastestOurs = Seconds::max();
    for (auto _ : state) {
        auto start = Clock::now();
        if (!bare()) {
            state.SkipWithError("bare exchange failed");
            break;
        }
        const Seconds bareTook = Clock::now() - start;
        reference += bareTook;
        fastestReference = std::min(fastestReference, bareTook);
        start = Clock::now();
        if (!own()) {
            state.SkipWithError("exchange failed");
            break;
        }
        const Seconds took = Clock::now() - start;
        ours += took;
        fastestOurs = std::min(fastestOurs, took);
        state.SetIterationTime(took.count());
    }
    if (state.iterations() > 0 && reference.count() > 0) {
        state.counters["reference_us"] = fastestReference.count() * 1e6;
        state.counters["ratio"] = fastestOurs / fastestReference;
        state.counters["mean_ratio"] = ours / reference;
    }
}

} // namespace bench
