/*
 * Copies the bytes of each piece first into the header buffer and then into the body, with
 * position_ remembering across calls how far the current packet has come. Feed loops until the
 * piece is used up, and TakeHeader decides between a body to collect, an empty packet and a bad
 * signature.
 */
#include "client/PacketReassembly.h"

#include <algorithm>
#include <utility>

namespace client {

bool PacketReassembly::Feed(std::span<const std::uint8_t> bytes, IHandler& handler)
{
    std::size_t used = 0;
    while (used < bytes.size()) {
        const std::size_t left = bytes.size() - used;
        if (position_ < HEADER_SIZE) {
            const std::size_t take = std::min<std::size_t>(HEADER_SIZE - position_, left);
            std::copy_n(bytes.data() + used, take, headBytes_.data() + position_);
            position_ += static_cast<std::uint32_t>(take);
            used += take;
            if (position_ < HEADER_SIZE)
                return true;
            if (!TakeHeader(handler))
                return false;
            continue;
        }
        // position_ counts header and body together: with Length 4 the total is 20, so a piece
        // ending at 18 leaves the next byte to go to body_[2].
        const std::uint32_t total = HEADER_SIZE + std::uint32_t{head_.Length};
        const std::size_t take = std::min<std::size_t>(total - position_, left);
        std::copy_n(bytes.data() + used, take, body_.data() + (position_ - HEADER_SIZE));
        position_ += static_cast<std::uint32_t>(take);
        used += take;
        if (position_ == total) {
            position_ = 0;
            handler.PacketComplete(head_, body_);
        }
    }
    return true;
}

bool PacketReassembly::TakeHeader(IHandler& handler)
{
    head_ = DecodeHeader(headBytes_);
    if (head_.Signature != PACKET_SIGNATURE) {
        position_ = 0;
        handler.HeaderComplete(head_);
        return false;
    }
    // Sizing the body here keeps the copy in Feed within bounds.
    if (head_.Length > 0)
        body_.assign(head_.Length, 0);
    else
        position_ = 0;
    handler.HeaderComplete(head_);
    if (head_.Length == 0)
        handler.PacketComplete(head_, {});
    return true;
}

std::uint32_t PacketReassembly::DropPartial()
{
    return std::exchange(position_, 0);
}

} // namespace client
