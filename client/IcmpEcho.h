#pragma once
// One ICMP echo to an IPv4 address, as the user page sends before it stores new Ethernet
// settings: is the address already taken in the network? The window reaches it through
// IIcmpEcho, so tests answer it themselves.
//
// IcmpEcho uses an unprivileged ICMP datagram socket (allowed by net.ipv4.ping_group_range),
// else a raw socket (needs CAP_NET_RAW). It blocks the calling thread for at most the time-out.
#include <string>

namespace client {

struct EchoResult {
    bool sent = false;   // the request went out
    std::string from;    // source of the reply, dotted; empty when none came in time
    std::string problem; // why it could not be sent
    std::string socket;  // the kind of socket used: "datagram" or "raw"
};

class IIcmpEcho {
public:
    virtual ~IIcmpEcho() = default;
    virtual EchoResult Echo(const std::string& address, int timeoutMs) = 0;
};

inline constexpr int kEchoTimeoutMs = 2000;

class IcmpEcho : public IIcmpEcho {
public:
    EchoResult Echo(const std::string& address, int timeoutMs) override;
};

} // namespace client
