#include "link/EthernetInterface.h"

#include "link/ResultCodes.h"
#include "platform/winsock_errors.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Pauses the instrument expects after a connection is made and before a new one is tried.
constexpr milliseconds kPauseAfterConnect{100};
constexpr milliseconds kPauseBeforeReconnect{20};
// Replies up to this size (every reply but a sweep's) come in with one recv.
constexpr size_t kReadAheadSize = 16384;

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Whether a call's deadline is set (it has waited) and has passed.
bool Passed(const std::optional<Clock::time_point>& deadline)
{
    return deadline && Clock::now() >= *deadline;
}

} // namespace

EthernetInterface::EthernetInterface(std::string address, int port)
    : EthernetInterface(std::move(address), port, Timeouts{})
{
}

EthernetInterface::EthernetInterface(std::string address, int port, const Timeouts& timeouts)
    : Interface("Ethernet"), address_(std::move(address)), port_(port), timeouts_(timeouts),
      ahead_(kReadAheadSize), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (const int resolved = Resolve(address_, socketAddress_.sin_addr); resolved != 0) {
        lastError_ = platform::WinSockErrorFromResolver(resolved);
        return;
    }
    socketAddress_.sin_family = AF_INET;
    socketAddress_.sin_port = htons(static_cast<uint16_t>(port_));

    if ((lastError_ = OpenSocket()) != 0)
        return;
    if (const int error = StartConnect(); error != 0) {
        Close();
        lastError_ = error;
        return;
    }
    if (const int error = WaitConnected(); error != 0) {
        Close();
        lastError_ = error;
        return;
    }
    std::this_thread::sleep_for(kPauseAfterConnect);
}

int EthernetInterface::Resolve(const std::string& address, in_addr& resolved)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(address.c_str(), nullptr, &hints, &found); error != 0)
        return error;
    resolved = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

std::string EthernetInterface::InstrumentAddress(const std::string& address)
{
    in_addr resolved{};
    char text[INET_ADDRSTRLEN] = {};
    if (Resolve(address, resolved) != 0 || !inet_ntop(AF_INET, &resolved, text, sizeof text))
        return address;
    return text;
}

EthernetInterface::~EthernetInterface()
{
    Close();
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void EthernetInterface::WakeWaits()
{
    if (wakeFd_ < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

// Without TCP_NODELAY a request whose header and body leave in two segments would wait for the
// peer's delayed acknowledgement, some 40 ms per exchange.
int EthernetInterface::OpenSocket()
{
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connectPending_ = false;
    ++connections_;
    if (socket_ < 0)
        return platform::LastWinSockError();
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return 0;
}

int EthernetInterface::StartConnect()
{
    connectPending_ = true;
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&socketAddress_), sizeof socketAddress_) == 0)
        return 0;
    const int error = platform::LastWinSockError();
    return error == WSAEWOULDBLOCK ? 0 : error;
}

// A non-blocking connect has finished well when the socket is writable and holds no error; one
// that failed gives its own cause (refused, unreachable, ...), one still going when the wait ends
// WSAETIMEDOUT. A wait a signal cut short counts as run out: WSAEINTR tells a wanted stop.
int EthernetInterface::WaitConnected()
{
    pollfd p{socket_, POLLOUT, 0};
    const int ready = poll(&p, 1, Bounded(timeouts_.connect));
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return WSAETIMEDOUT;
    if (ready < 0)
        return platform::LastWinSockError();
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return platform::LastWinSockError();
    if (error != 0)
        return platform::WinSockErrorFromErrno(error);
    connectPending_ = false;
    return 0;
}

int EthernetInterface::Bounded(int timeoutMs) const
{
    if (!waitDeadline_)
        return timeoutMs;
    const auto left = std::chrono::ceil<milliseconds>(*waitDeadline_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, timeoutMs));
}

// A transfer on a socket whose connect has not finished fails at once, as on a socket that was
// never connected.
int EthernetInterface::CheckConnectFinished()
{
    const int saved = timeouts_.connect;
    timeouts_.connect = 0;
    const bool finished = WaitConnected() == 0;
    timeouts_.connect = saved;
    if (finished)
        return 0;
    Close();
    return WSAENOTCONN;
}

// A send first reconnects a connection that is gone: closed after a failed transfer or by
// Close. The connection is not looked at before each send: one the peer has closed shows in the
// send's own result or in the read of the reply, which fails at once as a reset connection (the
// exchange is then repeated on a new one).
int EthernetInterface::PrepareTransfer()
{
    if (socket_ < 0)
        if (const int error = Reconnect(); error != 0)
            return error;
    if (connectPending_)
        if (const int error = CheckConnectFinished(); error != 0)
            return error;
    return 0;
}

// Alive while bytes are held or the socket is not readable; readable with bytes, it is alive and
// the bytes are read ahead; readable with none (the peer closed) or failing, it is dead.
bool EthernetInterface::IsConnected()
{
    if (socket_ < 0)
        return false;
    if (aheadStart_ < aheadEnd_)
        return true;
    bool alive;
    if (connectPending_) {
        pollfd p{socket_, POLLIN, 0};
        alive = poll(&p, 1, 0) == 0;
    } else {
        const ssize_t got = ReadSome(nullptr, 0);
        alive = got > 0 || (got < 0 && WouldBlock(errno));
    }
    if (!alive)
        Close();
    return alive;
}

void EthernetInterface::WaitReady(short events, std::optional<Clock::time_point>& deadline, int timeoutMs)
{
    const auto now = Clock::now();
    if (!deadline)
        deadline = now + milliseconds(Bounded(timeoutMs));
    const auto left = std::chrono::ceil<milliseconds>(*deadline - now).count();
    if (left <= 0)
        return;
    pollfd p[2] = {{socket_, events, 0}, {wakeFd_, POLLIN, 0}};
    ++transferCalls_;
    if (poll(p, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(left)) > 0 && (p[1].revents & POLLIN)) {
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t taken = read(wakeFd_, &wakes, sizeof wakes);
    }
}

int EthernetInterface::Send(const uint8_t* data, int& len)
{
    iovec part{const_cast<uint8_t*>(data), static_cast<size_t>(len)};
    int unsent = len;
    const int result = SendVector(&part, 1, unsent);
    if (result == ERR_SEND_TIMEOUT)
        len = unsent;
    return result;
}

int EthernetInterface::SendParts(std::span<const std::span<const uint8_t>> parts)
{
    sendParts_.clear();
    int unsent = 0;
    for (const std::span<const uint8_t> part : parts) {
        if (part.empty())
            continue;
        sendParts_.push_back({const_cast<uint8_t*>(part.data()), part.size()});
        unsent += static_cast<int>(part.size());
    }
    return sendParts_.empty() ? 0 : SendVector(sendParts_.data(), static_cast<int>(sendParts_.size()), unsent);
}

// Sends the parts in order; `unsent` is their total on entry and what was not sent on a time-out.
int EthernetInterface::SendVector(iovec* parts, int count, int& unsent)
{
    if (const int error = PrepareTransfer(); error != 0)
        return error;
    std::optional<Clock::time_point> deadline;
    while (unsent > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        ++transferCalls_;
        const ssize_t sent = sendmsg(socket_, &message, MSG_NOSIGNAL);
        if (sent < 0 && !WouldBlock(errno)) {
            const int error = platform::LastWinSockError();
            Close();
            return error;
        }
        for (size_t done = sent > 0 ? static_cast<size_t>(sent) : 0; done > 0;) {
            const size_t step = std::min(done, parts->iov_len);
            parts->iov_base = static_cast<uint8_t*>(parts->iov_base) + step;
            parts->iov_len -= step;
            done -= step;
            unsent -= static_cast<int>(step);
            if (parts->iov_len == 0 && count > 1) {
                ++parts;
                --count;
            }
        }
        if (unsent > 0) {
            if (Passed(deadline))
                return ERR_SEND_TIMEOUT;
            WaitReady(POLLOUT, deadline, timeouts_.send);
        }
    }
    return 0;
}

int EthernetInterface::Receive(uint8_t* buffer, int& len)
{
    return ReceiveWithin(buffer, len, timeouts_.receive);
}

int EthernetInterface::ReceiveQuick(uint8_t* buffer, int& len)
{
    return ReceiveWithin(buffer, len, timeouts_.receiveQuick);
}

// Reads `len` bytes: what was read ahead, then from the socket once it is readable. A reply
// can only come over the connection its request went out on, so a read never connects: on a
// connection that is gone, or that the peer closes while the read waits, it fails at once as a
// reset connection would (the exchange is then repeated on a new one). A peer that keeps the
// connection open and sends nothing has the whole time-out. A read whose stop is wanted gives up
// before each wait (the connection is kept; the caller drops it with the reply).
int EthernetInterface::ReceiveWithin(uint8_t* buffer, int& len, int timeoutMs)
{
    if (socket_ < 0)
        return WSAENOTCONN;
    if (connectPending_)
        if (const int error = CheckConnectFinished(); error != 0)
            return error;
    int done = TakeAhead(buffer, len);
    std::optional<Clock::time_point> deadline;
    // The first read shows what IsConnected would: a connection the peer closed or reset is
    // readable at once and reads nothing, or fails, and then fails the call as a reset one.
    for (bool first = done == 0; done < len; first = false) {
        if (StopWanted()) {
            len -= done;
            return WSAEINTR;
        }
        WaitReady(POLLIN, deadline, timeoutMs);
        const ssize_t got = ReadSome(buffer + done, len - done);
        if (got == 0 || (got < 0 && !WouldBlock(errno))) {
            const int error = got == 0 || first ? WSAECONNRESET : platform::LastWinSockError();
            Close();
            return error;
        }
        if (got > 0) {
            done += static_cast<int>(got);
        } else if (Passed(deadline)) {
            len -= done;
            return ERR_RECEIVE_TIMEOUT;
        }
    }
    len = 0;
    return 0;
}

int EthernetInterface::TakeAhead(uint8_t* buffer, int len)
{
    const size_t n = std::min(aheadEnd_ - aheadStart_, static_cast<size_t>(std::max(len, 0)));
    std::copy_n(ahead_.data() + aheadStart_, n, buffer);
    aheadStart_ += n;
    if (aheadStart_ == aheadEnd_)
        aheadStart_ = aheadEnd_ = 0;
    return static_cast<int>(n);
}

// Called with nothing read ahead.
ssize_t EthernetInterface::ReadSome(uint8_t* buffer, int len)
{
    ++transferCalls_;
    if (static_cast<size_t>(len) >= ahead_.size())
        return recv(socket_, buffer, static_cast<size_t>(len), 0);
    const ssize_t got = recv(socket_, ahead_.data(), ahead_.size(), 0);
    if (got <= 0)
        return got;
    aheadEnd_ = static_cast<size_t>(got);
    return len > 0 ? TakeAhead(buffer, len) : got;
}

int EthernetInterface::Close()
{
    if (socket_ < 0)
        return 0;
    const int closed = close(socket_);
    const int error = errno;
    // The descriptor is released whatever close reports, so it is never closed twice.
    socket_ = -1;
    aheadStart_ = aheadEnd_ = 0;
    connectPending_ = false;
    if (closed == 0 || error == EBADF)
        return 0;
    lastError_ = platform::WinSockErrorFromErrno(error);
    return lastError_;
}

int EthernetInterface::Reconnect()
{
    if (socket_ >= 0)
        if (const int error = Close(); error != 0)
            return error;
    if (const int error = OpenSocket(); error != 0)
        return lastError_ = error;
    std::this_thread::sleep_for(kPauseBeforeReconnect);
    if (const int error = StartConnect(); error != 0)
        return lastError_ = error;
    if (const int error = WaitConnected(); error != 0)
        return lastError_ = error;
    std::this_thread::sleep_for(kPauseAfterConnect);
    return 0;
}
