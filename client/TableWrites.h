#pragma once
// Memories and tables written from series files, cut into XR_SET requests: boot ROM, EPROM
// and RAM contents in chunks at consecutive addresses, the output power list, the calibration
// table and a regulation curve in one request each. Only the y column is used. Everything is
// checked before a plan exists, so a refused write sends nothing: a file without points, a
// value that does not fit its 16-bit word, an address outside its field, a table longer than
// one request holds. A refusal throws std::runtime_error with the message to show.
#include "client/Series.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace client {

// One request's data after the parameter identifier.
struct TableChunk {
    std::uint32_t address = 0;   // memory address of the chunk's first byte (memories only)
    std::uint32_t byteCount = 0; // bytes of the values
    std::vector<std::uint8_t> data;
};

struct TablePlan {
    std::uint16_t id = 0;
    std::uint8_t valueCount = 0;
    std::uint8_t bytesPerValue = 0;
    std::uint8_t fractionBytes = 0;
    bool memory = false; // chunks of a memory, each acknowledged before the next
    std::vector<TableChunk> chunks;
};

inline constexpr std::size_t kTableValues = 503;
inline constexpr std::size_t kWideMemoryValues = 498;

// `id` one of P_BOOTROM, P_EPROM, P_RAM (starting at the address text, decimal or "0x…"),
// P_RF_OUT_LIST, P_CALIBR, P_REGUL_CURVE.
TablePlan PlanTableWrite(std::uint16_t id, const Series& series, std::string_view addressText);

} // namespace client
