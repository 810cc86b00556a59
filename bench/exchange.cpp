// One request/reply exchange over loopback through EthernetInterface against the same exchange
// over a bare blocking socket. Both send the request as a header and a body and read the reply
// the same way, from the same kind of peer; the two run alternately so that both meet the same
// machine load. Both sockets send without delay (TCP_NODELAY), as the link does. Counter "ratio" = EthernetInterface time / bare socket time.
#include "link/DevCommand.h"
#include "link/EthernetInterface.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool ReadAll(int fd, uint8_t* p, size_t n)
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

bool WriteAll(int fd, const uint8_t* p, size_t n)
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

// Answers every request on every connection with a reply of `replyBody` body bytes.
class Instrument {
public:
    explicit Instrument(int replyBody) : replyBody_(replyBody)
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
    ~Instrument()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (auto& s : servers_)
            s.join();
    }
    int Port() const { return port_; }

private:
    void Serve(int fd)
    {
        std::vector<uint8_t> request(70000);
        CommandHeader reply;
        reply.Signature = PACKET_SIGNATURE;
        reply.Length = static_cast<uint16_t>(replyBody_);
        std::vector<uint8_t> replyBytes(HEADER_SIZE + replyBody_, 0x11);
        const HeaderBytes h = EncodeHeader(reply);
        std::copy(h.begin(), h.end(), replyBytes.begin());
        while (ReadAll(fd, request.data(), HEADER_SIZE)) {
            const CommandHeader got = DecodeHeader(std::span<const uint8_t, HEADER_SIZE>(request.data(), HEADER_SIZE));
            if (!ReadAll(fd, request.data(), got.Length) || !WriteAll(fd, replyBytes.data(), replyBytes.size()))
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

// A request as the exchanger sends it: header, then body.
struct Request {
    HeaderBytes header;
    std::vector<uint8_t> body;
};

Request MakeRequest()
{
    DevCommand p;
    p.header.Command = XR_SET;
    p.header.FlagA = L_RF_OUT.FlagA();
    p.header.FlagB = L_RF_OUT.FlagB();
    p.AppendBody(std::vector<uint8_t>{0x0C, 0x00, 0x00, 0x01, 0x80, 0xF5});
    p.Seal();
    return {EncodeHeader(p.header), std::vector<uint8_t>(p.Body(), p.Body() + p.header.Length)};
}

bool ExchangeThroughInterface(EthernetInterface& link, const Request& r, std::vector<uint8_t>& reply)
{
    int len = HEADER_SIZE;
    if (link.Send(r.header.data(), len) != 0)
        return false;
    len = static_cast<int>(r.body.size());
    if (link.Send(r.body.data(), len) != 0)
        return false;
    len = HEADER_SIZE;
    if (link.Receive(reply.data(), len) != 0)
        return false;
    const CommandHeader h = DecodeHeader(std::span<const uint8_t, HEADER_SIZE>(reply.data(), HEADER_SIZE));
    len = h.Length;
    return link.ReceiveQuick(reply.data() + HEADER_SIZE, len) == 0;
}

bool ExchangeThroughBareSocket(int fd, const Request& r, std::vector<uint8_t>& reply)
{
    if (!WriteAll(fd, r.header.data(), r.header.size()) || !WriteAll(fd, r.body.data(), r.body.size()) ||
        !ReadAll(fd, reply.data(), HEADER_SIZE))
        return false;
    const CommandHeader h = DecodeHeader(std::span<const uint8_t, HEADER_SIZE>(reply.data(), HEADER_SIZE));
    return ReadAll(fd, reply.data() + HEADER_SIZE, h.Length);
}

int ConnectBare(int port)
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

// Argument: reply body bytes (6: a parameter reply; 4814: a 401-point sweep).
void BM_Exchange(benchmark::State& state)
{
    const int replyBody = static_cast<int>(state.range(0));
    Instrument instrument(replyBody);
    EthernetInterface link("127.0.0.1", instrument.Port());
    const int bare = ConnectBare(instrument.Port());
    const Request request = MakeRequest();
    std::vector<uint8_t> reply(HEADER_SIZE + replyBody);
    if (!link.IsConnected() || bare < 0) {
        state.SkipWithError("no loopback connection");
        return;
    }

    std::chrono::duration<double> reference{0}, own{0};
    for (auto _ : state) {
        auto start = Clock::now();
        if (!ExchangeThroughBareSocket(bare, request, reply)) {
            state.SkipWithError("bare exchange failed");
            break;
        }
        reference += Clock::now() - start;

        start = Clock::now();
        if (!ExchangeThroughInterface(link, request, reply)) {
            state.SkipWithError("exchange failed");
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        own += took;
        state.SetIterationTime(took.count());
    }
    close(bare);
    link.Close();
    if (state.iterations() > 0 && reference.count() > 0) {
        state.counters["reference_us"] = reference.count() / static_cast<double>(state.iterations()) * 1e6;
        state.counters["ratio"] = own / reference;
    }
}

} // namespace

BENCHMARK(BM_Exchange)->Arg(6)->Arg(4814)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
