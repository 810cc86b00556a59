#pragma once
// The requests among the bytes a program sent to the instrument (as a LoopbackCable records
// them), read frame by frame.
#include "link/DevCommand.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace test_support {

struct SentRequest {
    std::size_t at = 0; // where its frame starts among the bytes
    CommandHeader header;
    std::span<const std::uint8_t> body;
};

// The whole frames, in order.
inline std::vector<SentRequest> SentRequests(const std::vector<std::uint8_t>& bytes)
{
    std::vector<SentRequest> requests;
    for (std::size_t at = 0; at + HEADER_SIZE <= bytes.size();) {
        const CommandHeader header = DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(bytes.data() + at, HEADER_SIZE));
        if (at + HEADER_SIZE + header.Length > bytes.size())
            break;
        requests.push_back({at, header, {bytes.data() + at + HEADER_SIZE, header.Length}});
        at += HEADER_SIZE + header.Length;
    }
    return requests;
}

// The output mode a request writes: P_RF_OUT's first value (0 off); none for another request.
inline std::optional<double> RfOutputMode(const SentRequest& request)
{
    const std::span<const std::uint8_t> body = request.body;
    if (request.header.Command != XR_SET || request.header.FlagA != 2 || body.size() < 4 ||
        (body[0] | body[1] << 8) != P_RF_OUT)
        return std::nullopt;
    return ReadFixedPoint(body.data() + 2, FormatSize(request.header.FlagB),
                          FormatFractional(request.header.FlagB));
}

// The request switches the RF output off: P_RF_OUT written with the output mode 0.
inline bool SwitchesRfOff(const SentRequest& request)
{
    return RfOutputMode(request) == 0.0;
}

// Whether a request from byte `from` on switched the RF output on.
inline bool RfOnSentSince(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    for (const SentRequest& request : SentRequests(bytes)) {
        const std::optional<double> mode = RfOutputMode(request);
        if (request.at >= from && mode && *mode != 0)
            return true;
    }
    return false;
}

// Whether the last P_RF_OUT written switched the RF output on.
inline bool RfOutputLeftOn(const std::vector<std::uint8_t>& bytes)
{
    std::optional<double> last;
    for (const SentRequest& request : SentRequests(bytes))
        if (const std::optional<double> mode = RfOutputMode(request))
            last = mode;
    return last && *last != 0;
}

// Whether a request from byte `from` on switched the RF output off.
inline bool RfOffSentSince(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    for (const SentRequest& request : SentRequests(bytes))
        if (request.at >= from && SwitchesRfOff(request))
            return true;
    return false;
}

// Whether a request from byte `from` on wrote the power sweep's form (P_RF_OUT with its four
// values), which sets the RF output sweeping.
inline bool PowerSweepSentSince(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    for (const SentRequest& request : SentRequests(bytes))
        if (request.at >= from && request.header.Command == XR_SET &&
            request.header.FlagA == L_RF_OUT_SWEEP.FlagA() && request.body.size() >= 2 &&
            (request.body[0] | request.body[1] << 8) == P_RF_OUT)
            return true;
    return false;
}

// The runs (sweeps) asked for from byte `from` on.
inline int RunsSentSince(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    int runs = 0;
    for (const SentRequest& request : SentRequests(bytes))
        runs += request.at >= from && request.header.Command == XR_RUN;
    return runs;
}

} // namespace test_support
