/*
 * Collects a connection's bytes and cuts whole requests out of them. Append adds bytes, Next gives
 * out at most one request per call, and taken_ marks how far the requests already given out reach.
 */
#include "emulator/RequestBuffer.h"

#include <algorithm>

namespace emu {

void RequestBuffer::Append(std::span<const std::uint8_t> bytes)
{
    // Requests already given out are dropped here in one move, so Next can take one by advancing
    // taken_.
    if (taken_ > 0) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(taken_));
        taken_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::optional<DevCommand> RequestBuffer::Next()
{
    if (overlong_ || Pending() < HEADER_SIZE)
        return std::nullopt;
    const std::uint8_t* header = bytes_.data() + taken_;
    const CommandHeader decoded = DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(header, HEADER_SIZE));
    if (decoded.Length > kBodyLimit) {
        overlong_ = true;
        return std::nullopt;
    }
    if (Pending() < size_t(HEADER_SIZE) + decoded.Length)
        return std::nullopt;
    DevCommand request(kBodyLimit);
    request.header = decoded;
    std::copy_n(header + HEADER_SIZE, decoded.Length, request.Body());
    taken_ += HEADER_SIZE + decoded.Length;
    return request;
}

} // namespace emu
