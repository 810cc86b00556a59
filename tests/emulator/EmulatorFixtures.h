#pragma once
// Small fixtures shared by the emulator's tests: temporary table files, the shipped tables,
// request packets, a recording client, a scripted clock and random source.
#include "emulator/device_emulator.h"
#include "link/DevCommand.h"
#include "link/HardWareParametr.h"
#include "support/EmulatorTables.h"
#include "support/Files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace emu_test {

namespace fs = std::filesystem;

using test_support::TempFolder;

using test_support::ShippedEmulatorTables;

// The same random number every time: noise-free enough for exact expectations.
inline emu::RandomSource ConstantRandom(int value = 16384)
{
    return [value] { return value; };
}

// A clock whose time moves only when the test says; records the waits asked for.
class ScriptedClock : public emu::MeasuringClock {
public:
    std::uint32_t Ticks() override { return now; }
    void Wait(std::uint32_t ms) override
    {
        waits.push_back(ms);
        now += ms;
    }
    std::uint32_t now = 1000;
    std::vector<std::uint32_t> waits;
};

// A client connection that keeps what it was sent.
class RecordingLink : public emu::ClientLink {
public:
    bool IsOpen() const override { return open; }
    void Send(std::span<const std::uint8_t> bytes) override
    {
        if (open)
            sent.insert(sent.end(), bytes.begin(), bytes.end());
    }
    bool open = true;
    std::vector<std::uint8_t> sent;
};

inline DevCommand Request(std::uint16_t command, std::uint8_t flagA = 0, std::uint8_t flagB = 0,
                          const std::vector<std::uint8_t>& body = {})
{
    DevCommand request;
    request.header.Signature = PACKET_SIGNATURE;
    request.header.Command = command;
    request.header.Status = XR_CRITICAL_ERROR;
    request.header.FlagA = flagA;
    request.header.FlagB = flagB;
    request.header.Id = 77;
    request.header.Reserved = {0x12, 0x34};
    if (!body.empty())
        request.AppendBody(body);
    return request;
}

// An XR_SET request carrying a parameter image with the given values.
inline DevCommand SetRequest(std::uint16_t id, int count, int size, int fractional,
                             const std::vector<double>& values)
{
    HardWareParametr image(static_cast<std::int16_t>(id), count, size, fractional);
    for (size_t i = 0; i < values.size(); ++i)
        image.SetValue(static_cast<int>(i), values[i]);
    return Request(XR_SET, image.GetCount(), image.GetFormat(), image.BuildBody());
}

// The request as it travels: header then body.
inline std::vector<std::uint8_t> Wire(const DevCommand& packet)
{
    const HeaderBytes header = EncodeHeader(packet.header);
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (std::uint16_t i = 0; i < packet.header.Length; ++i)
        bytes.push_back(packet.Body()[i]);
    return bytes;
}

inline CommandHeader HeaderAt(const std::vector<std::uint8_t>& bytes, size_t offset = 0)
{
    return DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(bytes.data() + offset, HEADER_SIZE));
}

// The values of a parameter image read back from an answer body.
inline std::vector<double> ImageValues(const std::uint8_t* body, int length, std::uint16_t id,
                                       int count, int size, int fractional)
{
    HardWareParametr image(static_cast<std::int16_t>(id), count, size, fractional);
    image.ParseBody({body, static_cast<size_t>(length)});
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(image.GetValue(i));
    return values;
}

} // namespace emu_test
