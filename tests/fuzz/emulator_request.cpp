// Feeds arbitrary bytes to the emulated instrument as a client's byte stream: reassembled into
// requests in chunks of a size the first byte chooses, each served, some with an injected
// status, held sweep answers released on the way. Every request is answered (or the stream is
// dropped for an overlong body), and every answer is a whole header with the body it announces.
#include "emulator/RequestBuffer.h"
#include "emulator/device_emulator.h"
#include "tests/support/EmulatorTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace {

class Sink : public emu::ClientLink {
public:
    bool IsOpen() const override { return true; }
    void Send(std::span<const std::uint8_t> bytes) override
    {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> sent;
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool syncAllowed = data[0] & 1;
    const size_t chunk = (data[0] >> 1) == 0 ? size : size_t(data[0] >> 1);
    emu::InstantClock clock;
    unsigned draw = 0;
    emu::device_emulator device(syncAllowed, test_support::ShippedEmulatorTables(), clock,
                                [&draw] { return int((draw += 7919) & 0x7FFF); });
    auto sink = std::make_shared<Sink>();
    emu::RequestBuffer buffer;
    std::span<const uint8_t> stream(data + 1, size - 1);
    int served = 0;
    while (!stream.empty() && !buffer.Overlong()) {
        const size_t n = std::min(chunk, stream.size());
        buffer.Append(stream.first(n));
        stream = stream.subspan(n);
        while (auto request = buffer.Next()) {
            sink->sent.clear();
            bool syncMode = false;
            device.ProcessRequest(*request, sink, syncMode, served % 3 == 1 ? -32756 : 0);
            Check(sink->sent.size() >= size_t(HEADER_SIZE));
            const CommandHeader answer = DecodeHeader(
                std::span<const std::uint8_t, HEADER_SIZE>(sink->sent.data(), HEADER_SIZE));
            const bool held = request->header.Command == XR_RUN && syncMode;
            Check(sink->sent.size() == size_t(HEADER_SIZE) + (held ? 0 : answer.Length));
            Check(answer.Command == request->header.Command && answer.Id == request->header.Id);
            Check(syncMode == device.SyncMode());
            if (++served % 4 == 0)
                device.ReleaseSyncAnswer();
        }
    }
    device.ResetSync();
    return 0;
}
