// Reads arbitrary bytes as an instrument reply: the header into a packet, then as much of the
// announced body as the bytes hold, then the body as a sweep and as a parameter body. The reply
// is read into an owned buffer and into a small borrowed one.
#include "link/DevCommand.h"
#include "link/ResultCodes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

void ReadSweep(const DevCommand& p)
{
    for (int i = 0; i < p.SweepPoints(); ++i)
        for (int detector = 0; detector < 3; ++detector)
            SweepCode(p.Body(), i, detector, p.header.FlagB);
    p.SweepStatus();
}

// The values of a parameter body, read only where the announced layout lies inside the body.
void ReadParameter(const DevCommand& p)
{
    const int size = FormatSize(p.header.FlagB);
    const int fractional = FormatFractional(p.header.FlagB);
    if (size < 1 || size > 8 || fractional > size || 2 + p.header.FlagA * size > p.header.Length)
        return;
    for (int i = 0; i < p.header.FlagA; ++i)
        ReadFixedPoint(p.Body() + 2 + i * size, size, fractional);
}

void ReadReply(DevCommand& p, std::span<const uint8_t> bytes)
{
    if (p.AcceptReplyHeader(bytes.first<HEADER_SIZE>()) != RESULT_OK)
        return;
    const auto body = bytes.subspan(HEADER_SIZE);
    std::copy_n(body.begin(), std::min<size_t>(body.size(), p.header.Length), p.Body());
    ReadSweep(p);
    ReadParameter(p);
    p.TakeBody(p.header.Length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < static_cast<size_t>(HEADER_SIZE))
        return 0;
    const std::span<const uint8_t> bytes(data, size);
    DevCommand owned;
    ReadReply(owned, bytes);
    std::vector<uint8_t> small(64);
    DevCommand borrowed(small.data(), static_cast<int>(small.size()));
    ReadReply(borrowed, bytes);
    return 0;
}
