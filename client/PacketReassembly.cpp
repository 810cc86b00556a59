#include "client/PacketReassembly.h"

#include <algorithm>
#include <utility>

namespace client {

bool PacketReassembly::Feed(std::span<const std::uint8_t> bytes, IHandler& handler)
{
    std::size_t used = 0;
    while (used < bytes.size()) {
        const std::size_t left = bytes.size() - used;
        if (seeking_) {
            used += Seek(bytes.subspan(used), handler);
            if (!seeking_)
                TakeHeader(handler);
            continue;
        }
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
    if (head_.Length > 0)
        body_.assign(head_.Length, 0);
    else
        position_ = 0;
    handler.HeaderComplete(head_);
    if (head_.Length == 0)
        handler.PacketComplete(head_, {});
    return true;
}

std::size_t PacketReassembly::Seek(std::span<const std::uint8_t> bytes, IHandler& handler)
{
    std::size_t used = 0;
    while (seeking_ && used < bytes.size()) {
        headBytes_[position_++] = bytes[used++];
        while (position_ > 0 && !MayBegin(handler)) {
            std::copy(headBytes_.begin() + 1, headBytes_.begin() + position_, headBytes_.begin());
            --position_;
            ++skipped_;
        }
        if (position_ == HEADER_SIZE) {
            seeking_ = false;
            if (skipped_ > 0)
                handler.Skipped(std::exchange(skipped_, 0));
        }
    }
    return used;
}

bool PacketReassembly::MayBegin(IHandler& handler) const
{
    // The signature goes least significant byte first.
    if (headBytes_[0] != (PACKET_SIGNATURE & 0xFF) || (position_ > 1 && headBytes_[1] != PACKET_SIGNATURE >> 8))
        return false;
    return position_ < HEADER_SIZE || handler.Plausible(DecodeHeader(headBytes_));
}

std::uint32_t PacketReassembly::DropPartial()
{
    seeking_ = true;
    skipped_ = 0;
    return std::exchange(position_, 0);
}

std::optional<CommandHeader> PacketReassembly::PartialHead() const
{
    if (!InPart() || position_ < HEADER_SIZE)
        return std::nullopt;
    return head_;
}

std::size_t PacketReassembly::Needed() const
{
    if (seeking_)
        return SIZE_MAX;
    if (position_ < HEADER_SIZE)
        return HEADER_SIZE - position_;
    return HEADER_SIZE + std::size_t{head_.Length} - position_;
}

std::span<const std::uint8_t> PacketReassembly::PartialHeadBytes() const
{
    if (!InPart())
        return {};
    return std::span(headBytes_).first(std::min<std::size_t>(position_, HEADER_SIZE));
}

std::span<const std::uint8_t> PacketReassembly::PartialBody() const
{
    if (!InPart() || position_ < HEADER_SIZE)
        return {};
    return std::span(body_).first(position_ - HEADER_SIZE);
}

} // namespace client
