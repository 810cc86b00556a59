#pragma once
// The TCP client link to an instrument: a non-blocking socket whose waits are limited by the
// receive, send and connect time-outs. Not thread-safe: one thread at a time uses a transport,
// but for WakeWaits, which any thread may call.
#include "link/Interface.h"

#include <netinet/in.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <optional>
#include <vector>

class EthernetInterface : public Interface {
public:
    // Time limits in milliseconds, measured from the first wait of each call: a transfer that
    // needs none (bytes read ahead, a send the socket takes at once) reads no clock.
    struct Timeouts {
        int receive = 100000;
        int receiveQuick = 500;
        int send = 100000;
        int connect = 500;
    };

    // Resolves the address (a name or a dotted address) and connects; never throws. Whether it
    // worked is read with IsConnected, the reason with LastError.
    EthernetInterface(std::string address, int port);
    // The same with other time limits; tests use it to run fast.
    EthernetInterface(std::string address, int port, const Timeouts& timeouts);
    ~EthernetInterface() override;

    int Send(const uint8_t* data, int& len) override;
    // All the buffers in one sendmsg call (as far as the socket takes them at once).
    int SendParts(std::span<const std::span<const uint8_t>> parts) override;
    int Receive(uint8_t* buffer, int& len) override;
    int ReceiveQuick(uint8_t* buffer, int& len) override;
    void SetWaitStop(const std::function<bool()>* stop) override { waitStop_ = stop; }
    void WakeWaits() override;
    void SetWaitDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) override
    {
        waitDeadline_ = deadline;
    }
    int Close() override;
    int Reconnect() override;
    bool IsConnected() override;
    bool IsOpen() const override { return socket_ >= 0; }
    unsigned ConnectionNumber() const override { return connections_; }
    std::string GetAddress() const override { return address_; }
    int GetPort() const override { return port_; }

    // The IPv4 address a name or a dotted address stands for, as the link connects to it (the
    // resolver's first answer): 0 with `resolved` set, or the resolver's error (getaddrinfo's).
    static int Resolve(const std::string& address, in_addr& resolved);
    // The instrument an address text names: the dotted IPv4 address it resolves to, so that
    // "localhost" and "127.0.0.1" are one; a text that resolves to none stands for itself.
    static std::string InstrumentAddress(const std::string& address);

    // The last error met by the constructor, Close or Reconnect; 0 after a good construction.
    int LastError() const { return lastError_; }
    // The socket calls the transfers have made so far: sends, reads and the waits for the
    // socket between them. The benchmarks and tests count the cost of an exchange with it.
    long TransferCalls() const { return transferCalls_; }

private:
    int OpenSocket();
    int StartConnect();
    // 0 once connected, or why the connect failed.
    int WaitConnected();
    // A wait's time-out cut to what is left before the wait deadline (never below 0).
    int Bounded(int timeoutMs) const;
    int CheckConnectFinished();
    int PrepareTransfer();
    int ReceiveWithin(uint8_t* buffer, int& len, int timeoutMs);
    // Waits until the socket is ready for `events`, the deadline passes or the waits are woken.
    // The first wait of a call sets the call's deadline, `timeoutMs` ahead.
    void WaitReady(short events, std::optional<std::chrono::steady_clock::time_point>& deadline,
                   int timeoutMs);
    // Moves up to `len` bytes read ahead into the buffer; the count moved.
    int TakeAhead(uint8_t* buffer, int len);
    // One recv without waiting: a request shorter than the read-ahead buffer reads as much as
    // the socket holds into it (the rest stays read ahead), a longer one straight into `buffer`.
    ssize_t ReadSome(uint8_t* buffer, int len);
    int SendVector(iovec* parts, int count, int& unsent);
    bool StopWanted() const { return waitStop_ && *waitStop_ && (*waitStop_)(); }

    std::string address_;
    int port_;
    Timeouts timeouts_;
    sockaddr_in socketAddress_{};
    int socket_ = -1;
    bool connectPending_ = false; // connect started but not seen to finish
    int lastError_ = 0;
    // Bytes of the connection read but not yet asked for, [aheadStart_, aheadEnd_); dropped
    // with the connection. Replies arrive header and body together: one recv takes both.
    std::vector<uint8_t> ahead_;
    size_t aheadStart_ = 0;
    size_t aheadEnd_ = 0;
    long transferCalls_ = 0;
    unsigned connections_ = 0; // sockets opened so far
    // The buffers of the last SendParts, kept so that a send allocates nothing once it has
    // sent as many parts before.
    std::vector<iovec> sendParts_;
    // An event counter WakeWaits adds to: every wait for the socket waits on it too.
    int wakeFd_ = -1;
    const std::function<bool()>* waitStop_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> waitDeadline_;
};
