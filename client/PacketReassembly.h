#pragma once
// Cuts a byte stream back into packets: a 16-byte header, then exactly Length body bytes.
// Pieces may hold part of a packet or several packets. The position counts in 32 bits, so a
// body of up to 65535 bytes is taken whole. A complete packet resets the position before it is
// handed on, so a handler that throws leaves the next byte to start a new packet. A header with
// a wrong signature is out of step with the stream: it is shown, and the rest of its piece, which
// cannot be cut into packets, is dropped. After a packet received in part is dropped, the bytes
// that follow are skipped, without being shown, up to a header the handler finds plausible.
#include "link/DevCommand.h"

#include <array>
#include <cstdint>
#include <optional>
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
        // After a dropped packet: whether a header with a right signature may begin the next one.
        virtual bool Plausible(const CommandHeader&) { return true; }
        // After a dropped packet: `count` bytes were skipped before a plausible header.
        virtual void Skipped(std::size_t) {}
    };

    // False when a header with a wrong signature ended the piece.
    bool Feed(std::span<const std::uint8_t> bytes, IHandler& handler);
    // Starts the next byte as a new packet (a new connection).
    void Reset()
    {
        position_ = 0;
        seeking_ = false;
    }
    // Drops a packet received in part: the bytes it had so far. What follows is skipped up to
    // a plausible header.
    std::uint32_t DropPartial();
    // Frees the last body (a lost connection).
    void FreeBody() { body_ = {}; }
    // A packet is received in part.
    bool InPart() const { return !seeking_ && position_ > 0; }
    // Bytes are skipped up to a plausible header.
    bool Seeking() const { return seeking_; }
    // The bytes that end the header or the packet being received (all while seeking).
    std::size_t Needed() const;
    // The header of the packet received in part, once it is whole.
    std::optional<CommandHeader> PartialHead() const;
    // The header bytes of the packet received in part, as far as they came.
    std::span<const std::uint8_t> PartialHeadBytes() const;
    // The body bytes of the packet received in part.
    std::span<const std::uint8_t> PartialBody() const;

private:
    // Takes the header just completed: false when its signature is wrong.
    bool TakeHeader(IHandler& handler);
    // Skips bytes up to a plausible header: the count of `bytes` used.
    std::size_t Seek(std::span<const std::uint8_t> bytes, IHandler& handler);
    // The header bytes held may begin a plausible header.
    bool MayBegin(IHandler& handler) const;

    std::array<std::uint8_t, HEADER_SIZE> headBytes_{};
    CommandHeader head_;
    std::vector<std::uint8_t> body_;
    std::uint32_t position_ = 0;
    bool seeking_ = false;
    std::size_t skipped_ = 0;
};

} // namespace client
