#pragma once
// The byte transport under the command exchanger. Results are ints: 0 success, otherwise a
// WinSock error number or ERR_RECEIVE_TIMEOUT / ERR_SEND_TIMEOUT (link/ResultCodes.h).
// `len` is in-out: on entry the number of bytes to transfer; when a time-out is returned it holds
// the number of bytes not transferred.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class Interface {
public:
    explicit Interface(std::string name) : name_(std::move(name)) {}
    virtual ~Interface() = default;
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    virtual int Send(const uint8_t* data, int& len) = 0;
    // Sends the buffers one after the other (requests' headers and bodies), in one call where
    // the transport can; 0 or the first failure.
    virtual int SendParts(std::span<const std::span<const uint8_t>> parts)
    {
        for (const std::span<const uint8_t> part : parts) {
            int len = static_cast<int>(part.size());
            if (len == 0)
                continue;
            if (const int result = Send(part.data(), len))
                return result;
        }
        return 0;
    }
    virtual int Receive(uint8_t* buffer, int& len) = 0;
    // Receive with a short time-out, for reading the rest of a reply that is on its way.
    virtual int ReceiveQuick(uint8_t* buffer, int& len) = 0;
    // A wait for the peer's bytes gives up with WSAEINTR, leaving the bytes not read, while the
    // stop says so (called on the transferring thread); null for none. The stop is borrowed.
    virtual void SetWaitStop(const std::function<bool()>* /*stop*/) {}
    // Has a waiting transfer look at its stop at once; safe from any thread.
    virtual void WakeWaits() {}
    // While set, no wait of a transfer or a connect goes on past `deadline`, whatever its own
    // time-out (a wait cut by it fails as its own time-out would); nullopt lifts it.
    virtual void SetWaitDeadline(std::optional<std::chrono::steady_clock::time_point> /*deadline*/)
    {
    }
    virtual int Close() { return 0; }
    virtual int Reconnect() { return 0; }
    virtual bool IsConnected() { return false; }
    // Whether a connection is held (alive or not); false once closed, when the next transfer
    // connects anew. Looks at nothing on the wire.
    virtual bool IsOpen() const { return true; }
    // A number that changes with every new connection, so that a new peer can be told from the
    // old one's; 0 for a transport that never reconnects.
    virtual unsigned ConnectionNumber() const { return 0; }
    virtual std::string GetAddress() const { return {}; }
    virtual int GetPort() const { return 0; }

    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};
