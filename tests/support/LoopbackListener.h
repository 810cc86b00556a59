#pragma once
// A listening TCP socket on 127.0.0.1 at a free port, for the instruments the tests stand up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace test_support {

// The loopback address 127.0.0.1 at `port`.
inline sockaddr_in LoopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The listening socket; `port` gets its port. Throws naming `who` when there is none.
inline int ListenOnLoopback(std::uint16_t& port, const std::string& who)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        throw std::runtime_error(who + ": no loopback listener");
    }
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace test_support
