/*
 * Decodes the little-endian body of an answer and builds requests of the same shape: a 16-bit
 * identifier, then the data. The high four bits of FlagB give the bytes per value.
 */
#include "client/PageHost.h"

#include <algorithm>
#include <vector>

namespace client {

std::optional<std::uint16_t> AnswerRecord::Id() const
{
    if (body.size() < 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(body[0] | body[1] << 8);
}

std::size_t AnswerRecord::ValueCount() const
{
    // FlagB 0x20 means two bytes per value, so a 6-byte body holds (6 - 2) / 2 = 2 values; a size
    // of zero must not reach the division.
    const std::size_t size = head.FlagB >> 4;
    return size == 0 || body.size() < 2 ? 0 : (body.size() - 2) / size;
}

std::uint64_t AnswerRecord::Value(std::size_t index) const
{
    const std::size_t size = std::min<std::size_t>(head.FlagB >> 4, 8);
    const std::size_t at = 2 + index * size;
    std::uint64_t value = 0;
    // Bytes past the end of a short body read as zero, so check ValueCount or Whole before relying
    // on the number.
    for (std::size_t i = 0; i < size && at + i < body.size(); ++i)
        value |= std::uint64_t{body[at + i]} << (8 * i);
    return value;
}

bool AnswerRecord::Whole(const ParameterFormat& format) const
{
    return head.FlagB == (format.bytesPerValue << 4 | format.fractionBytes) && ValueCount() >= format.valueCount;
}

const KeyRule* FindKeyRule(std::span<const KeyRule> rules, std::string_view edit)
{
    for (const KeyRule& rule : rules)
        if (rule.edit == edit)
            return &rule;
    return nullptr;
}

void WriteRequest(PacketExchange& exchange, std::uint16_t command, std::uint8_t flagA, std::uint8_t flagB,
                  std::uint16_t id, std::span<const std::uint8_t> data)
{
    CommandHeader& head = exchange.State().RequestHead;
    head.Command = command;
    head.FlagA = flagA;
    head.FlagB = flagB;
    // The identifier's two bytes count too, and Length has 16 bits: data may have at most 65533
    // bytes.
    head.Length = static_cast<std::uint16_t>(2 + data.size());
    exchange.WriteData(EncodeHeader(head));
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    body.insert(body.end(), data.begin(), data.end());
    exchange.WriteData(body);
}

void WriteLvdsCommand(PacketExchange& exchange, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    const std::uint8_t data[] = {b0, b1, b2, b3};
    WriteRequest(exchange, XR_SET, 4, 0x10, P_LVDS_COMMAND, data);
}

} // namespace client
