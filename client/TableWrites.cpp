/*
 * Turns the y column of a series into the request data for one memory or table parameter. KindOf
 * gives the layout and limits for the parameter, ScaledValues makes the 16-bit words, StartAddress
 * checks the target range of a memory, and PlanTableWrite cuts the words into chunks. Nothing is
 * sent here; the caller gets a finished plan or an exception.
 */
#include "client/TableWrites.h"

#include "client/DeveloperRequests.h"
#include "client/EditNumbers.h"
#include "client/PacketExchange.h"
#include "link/DevCommand.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace client {

namespace {

struct TableKind {
    bool memory;
    int addressBytes;  // 0: no address and count fields
    bool countField;   // a u16 byte count before the values (calibration table)
    double scale;
    bool rounded;      // truncated after adding 0.5, else truncated
    // Limits of the scaled value, inclusive, before it is cut to two bytes.
    std::int64_t low, high;
    std::size_t perRequest;
    std::uint8_t valueCount, bytesPerValue, fractionBytes;
};

// An unknown parameter is a programming error, hence logic_error rather than the runtime_error
// used for bad files.
TableKind KindOf(std::uint16_t id)
{
    switch (id) {
    case P_BOOTROM: return {true, 2, false, 1, true, 0, 65535, kTableValues, 1, 4, 0};
    case P_EPROM:
    case P_RAM: return {true, 4, false, 1000, true, 0, 65535, kWideMemoryValues, 1, 4, 0};
    case P_RF_OUT_LIST: return {false, 0, false, 256, false, -32768, 32767, kTableValues, 0, 2, 1};
    case P_CALIBR: return {false, 0, true, 256, false, -32768, 32767, kTableValues, 1, 2, 0};
    // A curve file starts with the six unsigned words of its answer (frequency, table,
    // temperature, length) before the signed curve: a word either way goes back as it came.
    case P_REGUL_CURVE: return {false, 0, false, 256, false, -32768, 65535, kTableValues, 1, 2, 0};
    default: throw std::logic_error("not a table parameter");
    }
}

// Scaling comes before the range check: with scale 256, 1.5 becomes 384 and 128 becomes 32768,
// which is refused for the power list. The message counts rows from 1.
std::vector<std::int64_t> ScaledValues(const TableKind& kind, const Series& series)
{
    std::vector<std::int64_t> values;
    for (std::size_t i = 0; i < series.Count(); ++i) {
        const double scaled = series.y[i] * kind.scale + (kind.rounded ? 0.5 : 0);
        const std::int64_t value = TruncToInt64(scaled);
        // The test for a finite number is separate because a truncated infinity or NaN says
        // nothing reliable about the range.
        if (!std::isfinite(scaled) || value < kind.low || value > kind.high)
            throw std::runtime_error("Значение " + NumberText(series.y[i], '.') + " в строке " +
                                     std::to_string(i + 1) + " не помещается в 16-битное слово");
        values.push_back(value);
    }
    return values;
}

std::uint32_t StartAddress(const TableKind& kind, std::string_view text, std::size_t valueCount)
{
    const std::int64_t address = EditInteger(text, "edROM_RAM_address");
    // The range covers the whole table at two bytes a value, not just the first chunk.
    CheckMemoryRange(address, 2 * static_cast<std::int64_t>(valueCount), kind.addressBytes);
    return static_cast<std::uint32_t>(address);
}

} // namespace

TablePlan PlanTableWrite(std::uint16_t id, const Series& series, std::string_view addressText)
{
    const TableKind kind = KindOf(id);
    if (series.Count() == 0)
        throw std::runtime_error("В файле нет точек");
    // The loop below would cut a long table into several requests, which is allowed for memories
    // alone.
    if (!kind.memory && series.Count() > kind.perRequest)
        throw std::runtime_error("В таблице больше " + std::to_string(kind.perRequest) + " значений");
    const std::vector<std::int64_t> values = ScaledValues(kind, series);
    std::uint32_t address = kind.memory ? StartAddress(kind, addressText, values.size()) : 0;

    TablePlan plan{id, kind.valueCount, kind.bytesPerValue, kind.fractionBytes, kind.memory, {}};
    for (std::size_t first = 0; first < values.size(); first += kind.perRequest) {
        // 1000 boot ROM values make chunks of 503 and 497, or 1006 and 994 bytes; the second
        // starts 1006 above the first.
        const std::size_t count = std::min(kind.perRequest, values.size() - first);
        const std::uint32_t byteCount = static_cast<std::uint32_t>(2 * count);
        TableChunk chunk{address, byteCount, {}};
        if (kind.addressBytes > 0) {
            AppendLe(chunk.data, address, kind.addressBytes);
            AppendLe(chunk.data, byteCount, kind.addressBytes);
        }
        if (kind.countField)
            AppendLe(chunk.data, byteCount, 2);
        // Two bytes of the two's complement are kept, so −1 goes out as FF FF.
        for (std::size_t i = first; i < first + count; ++i)
            AppendLe(chunk.data, static_cast<std::uint64_t>(values[i]), 2);
        plan.chunks.push_back(std::move(chunk));
        address += byteCount;
    }
    return plan;
}

} // namespace client
