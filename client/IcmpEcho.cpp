/*
 * Sends one ICMP echo request to an IPv4 address and waits, up to a time limit, for the matching
 * reply. Echo prefers a datagram ICMP socket and falls back to a raw one; that choice also decides
 * how IsOurReply reads what arrives. The result tells three cases apart: a problem text when
 * nothing went out, sent alone when no reply came in time, and sent with the replier's address.
 */
#include "client/IcmpEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace client {

namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint16_t kSequence = 1;

// Closes its descriptor at the end of the scope, on each return path of Echo; a negative one
// stands for no socket. Copies would close the same descriptor twice, so they are deleted.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (size % 2)
        sum += static_cast<std::uint32_t>(bytes[size - 1] << 8);
    // Carries are added back until none is left, as one fold can make another: 0x1FFFF gives
    // 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::array<std::uint8_t, 16> Request(std::uint16_t identifier)
{
    std::array<std::uint8_t, 16> packet{};
    packet[0] = kEchoRequest;
    packet[4] = static_cast<std::uint8_t>(identifier >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier);
    packet[6] = static_cast<std::uint8_t>(kSequence >> 8);
    packet[7] = static_cast<std::uint8_t>(kSequence);
    std::memcpy(packet.data() + 8, "K5T-ECHO", 8);
    // Summed while bytes 2 and 3, the checksum's own place, are still zero, and after the other
    // bytes are set.
    const std::uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);
    return packet;
}

// The ICMP message of a received packet: a raw socket delivers the IP header before it.
bool IsOurReply(const std::uint8_t* bytes, std::size_t size, bool raw, std::uint16_t identifier)
{
    if (raw) {
        if (size < 20)
            return false;
        // The low four bits give the header length in 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
        const std::size_t header = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
        // Without this check the subtraction below could wrap around to a huge size.
        if (header > size)
            return false;
        bytes += header;
        size -= header;
    }
    if (size < 8 || bytes[0] != kEchoReply)
        return false;
    const std::uint16_t sequence = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    // A datagram socket's identifier is the kernel's; it delivers only its own replies.
    const std::uint16_t id = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    return sequence == kSequence && (!raw || id == identifier);
}

} // namespace

EchoResult IcmpEcho::Echo(const std::string& address, int timeoutMs)
{
    EchoResult result;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        result.problem = "not an IPv4 address: " + address;
        return result;
    }
    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    // Kept now, since the next socket call may overwrite errno.
    const int datagramError = errno;
    Socket rawSocket(socket.fd() >= 0 ? -1 : ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    const int rawError = errno;
    if (socket.fd() < 0 && rawSocket.fd() < 0) {
        result.problem = "ICMP datagram socket: " + std::generic_category().message(datagramError) +
                         "; raw socket: " + std::generic_category().message(rawError);
        return result;
    }
    const bool raw = socket.fd() < 0;
    const int fd = raw ? rawSocket.fd() : socket.fd();
    result.socket = raw ? "raw" : "datagram";

    // Cut to 16 bits: process 70000 sends 4464.
    const auto identifier = static_cast<std::uint16_t>(::getpid());
    const auto packet = Request(identifier);
    if (sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        result.problem = std::generic_category().message(errno);
        return result;
    }
    result.sent = true;

    using Clock = std::chrono::steady_clock;
    // Set once, so unrelated packets do not lengthen the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::array<std::uint8_t, 1500> reply{};
    while (true) {
        // Whole milliseconds only: less than one left counts as none.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return result;
        pollfd p{fd, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the deadline check, which returns once
        // the time is up.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = recvfrom(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n <= 0 || !IsOurReply(reply.data(), static_cast<std::size_t>(n), raw, identifier))
            continue;
        std::array<char, INET_ADDRSTRLEN> text{};
        inet_ntop(AF_INET, &from.sin_addr, text.data(), text.size());
        result.from = text.data();
        return result;
    }
}

} // namespace client
