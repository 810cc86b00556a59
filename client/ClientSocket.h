#pragma once
// The service tool's connection to its instrument as the packet exchange sees it: bytes in and
// out, a new connection to the same instrument, a timer for the moment the request in flight may
// fail, and a way to let the program's events go on while a request waits for its answer. The
// Qt socket implements it in the program, a plain socket in the tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace client {

class IClientSocket {
public:
    virtual ~IClientSocket() = default;

    // Opens the connection (non-blocking: the window hears of the result by its events).
    virtual void Open(const std::string& address, const std::string& host, int port) = 0;
    virtual void Close() = 0;
    // Closes the connection without the disconnect event and opens a new one to the address and
    // port last opened, failing as timed out when not open within `connectMs`: the window hears
    // of it by the connect event, or of a failure by the error event and then, unless the error
    // event closed the socket, the disconnect event.
    virtual void Reopen(int connectMs) = 0;
    // The window's read handler runs once, `ms` from now (a later call sets it anew).
    virtual void ReadAfter(int ms) = 0;
    virtual bool IsConnected() const = 0;
    // Bytes received and not read yet, those the system holds for the connection among them (a
    // busy program may not have heard of them yet); no event of the program runs meanwhile.
    virtual std::size_t BytesAvailable() = 0;
    // Reads up to into.size() bytes; the count read.
    virtual std::size_t Receive(std::span<std::uint8_t> into) = 0;
    virtual void Send(std::span<const std::uint8_t> bytes) = 0;
    // This computer's address on the connection, dotted; empty while not connected.
    virtual std::string LocalAddress() const { return {}; }
    // Lets up to `ms` pass: takes in what the network brings and serves the program's events.
    virtual void Pump(int ms) = 0;
    // The program is ending: waits stop.
    virtual bool Terminating() const = 0;
};

} // namespace client
