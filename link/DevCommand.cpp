/*
 * Converts packet headers and numeric values between memory and little-endian bytes, and
 * implements the packet object that holds one header and one body. Every multi-byte header field
 * and fixed-point value passes through the same pair of byte loops, so byte order is decided in
 * one place and does not depend on the host. A request is filled by appending and then sealed; the
 * reply header later replaces the request's, and the sweep readers work from that header's length.
 */
#include "link/DevCommand.h"

#include "link/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

uint64_t ReadUnsigned(const uint8_t* bytes, int size)
{
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | bytes[i];
    return v;
}

void WriteUnsigned(uint64_t v, uint8_t* bytes, int size)
{
    for (int i = 0; i < size; ++i, v >>= 8)
        bytes[i] = static_cast<uint8_t>(v);
}

// The limits keep the sign-extension shift in ReadFixedPoint between 0 and 56 bits; a size of 0
// would shift by 64, which is undefined.
void CheckValueSize(int size, int fractional)
{
    if (size < 1 || size > 8 || fractional < 0 || fractional > size)
        throw std::invalid_argument("Debug DevCommand::FixedPoint: неверный формат значения");
}

} // namespace

HeaderBytes EncodeHeader(const CommandHeader& h)
{
    HeaderBytes b{};
    WriteUnsigned(h.Signature, &b[0], 2);
    WriteUnsigned(h.Command, &b[2], 2);
    WriteUnsigned(static_cast<uint16_t>(h.Status), &b[4], 2);
    WriteUnsigned(h.Length, &b[6], 2);
    b[8] = h.FlagA;
    b[9] = h.FlagB;
    b[10] = h.Reserved[0];
    b[11] = h.Reserved[1];
    WriteUnsigned(h.Id, &b[12], 4);
    return b;
}

CommandHeader DecodeHeader(std::span<const uint8_t, HEADER_SIZE> b)
{
    CommandHeader h;
    h.Signature = static_cast<uint16_t>(ReadUnsigned(&b[0], 2));
    h.Command = static_cast<uint16_t>(ReadUnsigned(&b[2], 2));
    h.Status = ReadInt16(&b[4]);
    h.Length = static_cast<uint16_t>(ReadUnsigned(&b[6], 2));
    h.FlagA = b[8];
    h.FlagB = b[9];
    h.Reserved = {b[10], b[11]};
    h.Id = static_cast<uint32_t>(ReadUnsigned(&b[12], 4));
    return h;
}

double ReadFixedPoint(const uint8_t* bytes, int size, int fractional)
{
    CheckValueSize(size, fractional);
    uint64_t raw = ReadUnsigned(bytes, size);
    if (fractional == 0)
        return static_cast<double>(raw);
    const int unused = 64 - 8 * size; // sign-extend the top byte
    // Moving the value to the top of 64 bits lets the arithmetic right shift copy its sign down.
    // Size 2 with 1 fractional byte: raw 0xFF80 shifts by 48 each way to -128, and -128 / 256
    // gives -0.5.
    const int64_t value = static_cast<int64_t>(raw << unused) >> unused;
    return std::ldexp(static_cast<double>(value), -8 * fractional);
}

void WriteFixedPoint(double value, uint8_t* bytes, int size, int fractional)
{
    CheckValueSize(size, fractional);
    const double scaled = std::round(std::ldexp(value, 8 * fractional));
    // Outside the 64-bit range (or NaN) the conversion is undefined: store the nearest limit.
    int64_t integer = 0;
    // NaN fails all three comparisons and so stores 0. The test includes 2^63 itself, which a
    // double can hold but int64_t cannot.
    if (scaled >= 0x1p63)
        integer = INT64_MAX;
    else if (scaled >= -0x1p63)
        integer = static_cast<int64_t>(scaled);
    else if (scaled < 0)
        integer = INT64_MIN;
    WriteUnsigned(static_cast<uint64_t>(integer), bytes, size);
}

int16_t ReadInt16(const uint8_t* bytes)
{
    return static_cast<int16_t>(ReadUnsigned(bytes, 2));
}

int16_t SweepStatusOf(const uint8_t* body, int length)
{
    return length < SWEEP_STATUS_SIZE ? 0 : ReadInt16(body + length - SWEEP_STATUS_SIZE);
}

DevCommand::DevCommand(int capacity)
    : owned_(new uint8_t[std::max(capacity, 0)]()), body_(owned_.get()), capacity_(std::max(capacity, 0))
{
}

DevCommand::DevCommand(uint8_t* buffer, int capacity)
    : owned_(buffer == nullptr ? new uint8_t[DefaultCapacity]() : nullptr),
      body_(buffer == nullptr ? owned_.get() : buffer),
      capacity_(buffer == nullptr ? DefaultCapacity : std::max(capacity, 0))
{
}

// The whole capacity is copied, not just the filled part, because callers can write through Body()
// without moving the fill count.
DevCommand::DevCommand(const DevCommand& other)
    : DevCommand(other.capacity_)
{
    header = other.header;
    fill_ = other.fill_;
    std::memcpy(body_, other.body_, capacity_);
}

DevCommand::~DevCommand() = default;

void DevCommand::Clear()
{
    header = {};
    fill_ = 0;
}

void DevCommand::AppendBody(std::span<const uint8_t> bytes)
{
    // The fill count stays between 0 and the capacity, so this difference cannot go negative
    // before the cast to unsigned.
    if (bytes.size() > static_cast<size_t>(capacity_ - fill_))
        throw std::length_error("Debug DevCommand::DevCommand::AppendBody: тело пакета больше буфера");
    std::copy(bytes.begin(), bytes.end(), body_ + fill_);
    fill_ += static_cast<int>(bytes.size());
    header.Length = static_cast<uint16_t>(fill_);
}

std::vector<uint8_t> DevCommand::TakeBody(int n)
{
    n = std::clamp(n, 0, capacity_);
    fill_ = std::max(fill_ - n, 0);
    return std::vector<uint8_t>(body_, body_ + n);
}

// Works from the header's length, not the fill count, which the padding leaves unchanged: length 5
// becomes 6.
void DevCommand::Seal()
{
    if (header.Length % 2 != 0) {
        if (!HoldsBody(header.Length + 1))
            throw std::length_error("Debug DevCommand::DevCommand::Seal: тело пакета больше буфера");
        body_[header.Length] = 0;
        ++header.Length;
    }
    header.Signature = PACKET_SIGNATURE;
    header.Status = XR_CRITICAL_ERROR;
}

int DevCommand::AcceptReplyHeader(std::span<const uint8_t, HEADER_SIZE> bytes)
{
    // The header is replaced before the checks, so after an error it holds the rejected reply's
    // fields.
    header = DecodeHeader(bytes);
    if (header.Signature != PACKET_SIGNATURE)
        return ERR_BAD_SIGNATURE;
    if (!HoldsBody(header.Length))
        return ERR_REPLY_TOO_LONG;
    return RESULT_OK;
}

int DevCommand::SweepPoints() const
{
    // Capping at the capacity keeps the count within the buffer even after a too-long reply was
    // refused. Length 26 gives (26 - 2) / 12 = 2 points.
    return SweepPointCount(std::min<int>(header.Length, capacity_));
}

int16_t DevCommand::SweepStatus() const
{
    return SweepStatusOf(body_, std::min<int>(header.Length, capacity_));
}
