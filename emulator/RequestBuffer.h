#pragma once
// Reassembly of one connection's requests from its byte stream: a 16-byte header, then Length
// body bytes. Every 16 bytes are taken as a header; the signature is not examined.
#include "link/DevCommand.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace emu {

class RequestBuffer {
public:
    // The longest body a request may announce.
    static constexpr int kBodyLimit = DevCommand::DefaultCapacity;

    // Adds bytes that arrived.
    void Append(std::span<const std::uint8_t> bytes);
    // The next whole request, taken out of the buffer; nothing while its header or body is
    // incomplete, or once a header announced more than kBodyLimit body bytes (then Overlong()).
    std::optional<DevCommand> Next();
    // A header announced a body longer than kBodyLimit: the connection must be dropped.
    bool Overlong() const { return overlong_; }
    // Bytes received and not yet taken as a request.
    size_t Pending() const { return bytes_.size() - taken_; }

private:
    std::vector<std::uint8_t> bytes_;
    size_t taken_ = 0;
    bool overlong_ = false;
};

} // namespace emu
