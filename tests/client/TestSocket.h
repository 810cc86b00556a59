#pragma once
// The service tool's socket for tests: a plain loopback TCP socket that connects at once and
// delivers the window's socket events (connected, read, disconnected) and its read timer when the
// test or a wait lets time pass, as the program's event loop does.
#include "client/ClientSocket.h"
#include "client/ClientUnit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <functional>

namespace client_test {

class TestSocket : public client::IClientSocket {
public:
    ~TestSocket() override { Close(); }

    // The window that hears of the socket's events.
    void Attach(client::ClientUnit& unit) { unit_ = &unit; }

    void Open(const std::string& address, const std::string&, int port) override
    {
        address_ = address;
        port_ = port;
        opened = address + ":" + std::to_string(port);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // tests talk to loopback only
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd_);
            fd_ = -1;
            pendingError_ = true;
            return;
        }
        const int on = 1; // as the program's socket: no fragment of a request waits for an ACK
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        pendingConnect_ = true;
    }
    void Close() override
    {
        if (fd_ < 0)
            return;
        ::close(fd_);
        fd_ = -1;
        if (connected_) {
            connected_ = false;
            pendingDisconnect_ = true;
        }
    }
    void Reopen(int) override
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        connected_ = false;
        ++reopened;
        Open(address_, {}, port_);
        lostOnError_ = pendingError_;
    }
    void ReadAfter(int ms) override { readAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }
    bool IsConnected() const override { return connected_; }
    std::size_t BytesAvailable() override
    {
        int count = 0;
        if (fd_ < 0 || ioctl(fd_, FIONREAD, &count) != 0)
            return 0;
        return static_cast<std::size_t>(count);
    }
    std::size_t Receive(std::span<std::uint8_t> into) override
    {
        const ssize_t n = fd_ < 0 ? -1 : recv(fd_, into.data(), into.size(), 0);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    void Send(std::span<const std::uint8_t> bytes) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        if (fd_ >= 0)
            send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    std::string LocalAddress() const override
    {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0)
            return {};
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
        return text;
    }
    void Pump(int ms) override
    {
        if (duringWait)
            duringWait();
        Serve(ms);
    }
    bool Terminating() const override { return terminating; }

    // Delivers the pending events and waits up to `ms` for the network.
    void Serve(int ms)
    {
        if (pendingError_) {
            pendingError_ = false;
            unit_->csClientError(10061);
            if (std::exchange(lostOnError_, false))
                unit_->csClientDisconnect(true);
        }
        if (pendingConnect_) {
            pendingConnect_ = false;
            connected_ = true;
            ++connects;
            unit_->csClientConnect(true);
        }
        if (pendingDisconnect_) {
            pendingDisconnect_ = false;
            unit_->csClientDisconnect(true);
        }
        if (TimerDue())
            return;
        if (fd_ < 0) {
            return;
        }
        const auto timer = std::chrono::ceil<std::chrono::milliseconds>(readAt_ - std::chrono::steady_clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::clamp<long long>(timer, 0, ms))) != 1) {
            TimerDue();
            return;
        }
        if (BytesAvailable() > 0) {
            unit_->csClientRead();
            return;
        }
        // Readable without bytes: the instrument closed the connection.
        ::close(fd_);
        fd_ = -1;
        connected_ = false;
        unit_->csClientDisconnect(true);
    }
    // Serves events until the predicate holds or `ms` have passed.
    template <class Predicate>
    bool ServeUntil(Predicate predicate, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!predicate() && std::chrono::steady_clock::now() < end)
            Serve(10);
        return predicate();
    }

    std::string opened;
    int reopened = 0; // connections opened again after an answer failed
    int connects = 0; // connect events delivered
    std::vector<std::uint8_t> sent;
    bool terminating = false;
    // Runs at each turn of a wait, as the program's timers would.
    std::function<void()> duringWait;

private:
    // Runs the read handler when its timer is due.
    bool TimerDue()
    {
        if (readAt_ > std::chrono::steady_clock::now())
            return false;
        readAt_ = std::chrono::steady_clock::time_point::max();
        unit_->csClientRead();
        return true;
    }

    client::ClientUnit* unit_ = nullptr;
    std::string address_;
    int port_ = 0;
    bool lostOnError_ = false;
    std::chrono::steady_clock::time_point readAt_ = std::chrono::steady_clock::time_point::max();
    int fd_ = -1;
    bool connected_ = false;
    bool pendingConnect_ = false;
    bool pendingDisconnect_ = false;
    bool pendingError_ = false;
};

} // namespace client_test
