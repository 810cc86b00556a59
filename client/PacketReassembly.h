#pragma once
// Cuts a byte stream back into packets: a 16-byte header, then exactly Length body bytes.
// Pieces may hold part of a packet or several packets. The position counts in 32 bits, so a
// body of up to 65535 bytes is taken whole. A complete packet resets the position before it is
// handed on, so a handler that throws leaves the next byte to start a new packet. A header with
// a wrong signature is out of step with the stream: it is shown, and the rest of its piece, which
// cannot be cut into packets, is dropped.
#include "link/DevCommand.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace client {

class PacketReassembly {
public:
    class IHandler {
    public:
        virtual ~IHandler() = default;
        virtual void HeaderComplete(const CommandHeader& header) = 0;
        // The body has exactly header.Length bytes (none for Length 0).
        virtual void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    };

    // False when a header with a wrong signature ended the piece.
    bool Feed(std::span<const std::uint8_t> bytes, IHandler& handler);
    // Starts the next byte as a new packet (a new connection).
    void Reset() { position_ = 0; }
    // Drops a packet received in part: the bytes it had so far. The next byte starts a new packet.
    std::uint32_t DropPartial();
    // Frees the last body (a lost connection).
    void FreeBody() { body_ = {}; }
    // A packet is received in part.
    bool InPart() const { return position_ > 0; }

private:
    // Takes the header just completed: false when its signature is wrong.
    bool TakeHeader(IHandler& handler);

    std::array<std::uint8_t, HEADER_SIZE> headBytes_{};
    CommandHeader head_;
    std::vector<std::uint8_t> body_;
    std::uint32_t position_ = 0;
};

} // namespace client
