/*
 * Pins the wire format and the buffer rules of a packet with byte-exact expectations. Request
 * tests append a body, seal the packet, set its Id and compare what WireBytes gathers; reply tests
 * put bytes straight into Body() and pass a header from ReplyHeader to AcceptReplyHeader before
 * the sweep readers run. Expected bytes are written out as little-endian literals, so an encoder
 * and a decoder that are wrong in the same way still fail. The tests share no state, and a local
 * buffer lent to a packet has to outlive it.
 */
#include "link/DevCommand.h"
#include "link/ResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What goes on the wire for a sealed packet: header bytes, then `Length` body bytes.
Bytes WireBytes(const DevCommand& p)
{
    const HeaderBytes h = EncodeHeader(p.header);
    Bytes out(h.begin(), h.end());
    out.insert(out.end(), p.Body(), p.Body() + p.header.Length);
    return out;
}

// Signature, status and length are the caller's choice, so a test can announce a body that is too
// long or was never written; FlagA and Id keep their defaults.
HeaderBytes ReplyHeader(uint16_t signature, int16_t status, uint16_t length, uint8_t flagB = 0)
{
    CommandHeader h;
    h.Signature = signature;
    h.Command = XR_RUN;
    h.Status = status;
    h.Length = length;
    h.FlagB = flagB;
    return EncodeHeader(h);
}

} // namespace

TEST(DevCommand, RequestsGoOutByteForByte)
{
    struct Case {
        const char* name;
        uint16_t command;
        uint8_t flagA, flagB;
        Bytes body;
        Bytes wire;
    };
    // Each wire row opens with 16 header bytes: signature, command, status 0x8000 set by Seal,
    // length, FlagA, FlagB, two reserved bytes and the four-byte Id. In the power row 80 F5 is
    // 0xF580, or -2688, and -2688 / 256 = -10.5.
    const Case cases[] = {
        {"reset without body", XR_RESET, 0, 0, {},
         {0xAA, 0x55, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0, 0, 0, 0, 0x07, 0, 0, 0}},
        {"five body bytes are padded to six with a zero", XR_SET, 3, 0x10, {0x17, 0x00, 1, 2, 3},
         {0xAA, 0x55, 0x03, 0x00, 0x00, 0x80, 0x06, 0x00, 3, 0x10, 0, 0, 0x07, 0, 0, 0,
          0x17, 0x00, 1, 2, 3, 0}},
        {"rf output 1 and -10.5 dBm", XR_SET, 2, 0x21, {0x0C, 0x00, 0x00, 0x01, 0x80, 0xF5},
         {0xAA, 0x55, 0x03, 0x00, 0x00, 0x80, 0x06, 0x00, 2, 0x21, 0, 0, 0x07, 0, 0, 0,
          0x0C, 0x00, 0x00, 0x01, 0x80, 0xF5}},
        {"one-byte body", XR_GET, 1, 0x10, {0x04},
         {0xAA, 0x55, 0x04, 0x00, 0x00, 0x80, 0x02, 0x00, 1, 0x10, 0, 0, 0x07, 0, 0, 0, 0x04, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevCommand p;
        p.header.Command = c.command;
        p.header.FlagA = c.flagA;
        p.header.FlagB = c.flagB;
        p.AppendBody(c.body);
        // Until Seal the length counts only the appended bytes, so the five-byte body still shows
        // 5 here and 6 on the wire.
        EXPECT_EQ(p.header.Length, c.body.size());
        p.Seal();
        // Setting the Id after Seal still reaches bytes 12 to 15, because the header is encoded
        // only in WireBytes.
        p.header.Id = 7;
        EXPECT_EQ(WireBytes(p), c.wire);
    }
}

TEST(DevCommand, HeaderRoundTripsEveryField)
{
    // The bytes within every multi-byte field differ, so a swapped byte order cannot pass
    // unnoticed.
    CommandHeader h;
    h.Signature = 0x55AA;
    h.Command = 0x0102;
    h.Status = XR_UNKNOWN_PARAMETER;
    h.Length = 0xBEEF;
    h.FlagA = 0x12;
    h.FlagB = 0x41;
    h.Reserved = {0xA1, 0xA2};
    h.Id = 0x04030201;
    const HeaderBytes bytes = EncodeHeader(h);
    EXPECT_EQ(bytes, (HeaderBytes{0xAA, 0x55, 0x02, 0x01, 0x02, 0x80, 0xEF, 0xBE, 0x12, 0x41, 0xA1, 0xA2,
                                  0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(DecodeHeader(bytes), h);
}

TEST(DevCommand, ErrorStatusReadsAsNegative)
{
    DevCommand p;
    ASSERT_EQ(p.AcceptReplyHeader(ReplyHeader(0x55AA, XR_UNKNOWN_PARAMETER, 0)), RESULT_OK);
    EXPECT_EQ(p.header.Status, -32766);
    EXPECT_FALSE(IsSuccessStatus(p.header.Status));
    for (int16_t s : {XR_NO_ERROR, XR_PARAMETER_CORRECTED, XR_PARAMETER_IGNORED, XR_TIMEOUT})
        EXPECT_TRUE(IsSuccessStatus(s)) << s;
}

TEST(DevCommand, FixedPointValues)
{
    struct Case {
        double value;
        int size, fractional;
        Bytes bytes;
        double readBack;
    };
    // A value is scaled by 256 to the power of `fractional`, and its low `size` bytes are stored:
    // -1.5 * 65536 = -98304, or 0xFFFE8000. The rows without fractional bytes read back unsigned
    // (FF FF is 65535), those with them signed.
    const Case cases[] = {
        {-1.5, 4, 2, {0x00, 0x80, 0xFE, 0xFF}, -1.5},
        {65535, 2, 0, {0xFF, 0xFF}, 65535},
        {4294967295.0, 4, 0, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {4001000000.0, 4, 0, {0x40, 0x6A, 0x7A, 0xEE}, 4001000000.0},
        {-10.5, 2, 1, {0x80, 0xF5}, -10.5},
        {18000000000.0, 6, 0, {0x00, 0x34, 0xE2, 0x30, 0x04, 0x00}, 18000000000.0},
        {300, 1, 0, {0x2C}, 44}, // higher bytes are dropped
        {0.3, 2, 1, {0x4D, 0x00}, 77 / 256.0}, // rounded to the nearest step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The 0xCC filling exposes any byte the writer leaves untouched.
        Bytes out(c.size, 0xCC);
        WriteFixedPoint(c.value, out.data(), c.size, c.fractional);
        EXPECT_EQ(out, c.bytes);
        EXPECT_DOUBLE_EQ(ReadFixedPoint(c.bytes.data(), c.size, c.fractional), c.readBack);
    }
    uint8_t b[2];
    // Sizes 0 and 9 must be refused before any byte is accessed, since b holds only two.
    EXPECT_THROW(WriteFixedPoint(1, b, 0, 0), std::invalid_argument);
    EXPECT_THROW(ReadFixedPoint(b, 9, 0), std::invalid_argument);
}

TEST(DevCommand, SweepReplies)
{
    // Two points with fractional format, then status -1.
    Bytes body;
    // Three four-byte detector values make a point, so six values take 24 bytes; with the two-byte
    // status the length is 26, and (26 - 2) / 12 gives 2 points.
    for (int32_t v : {256, 512, -768, 2560, 0, 25600}) {
        Bytes b(4);
        WriteFixedPoint(v, b.data(), 4, 0);
        body.insert(body.end(), b.begin(), b.end());
    }
    body.insert(body.end(), {0xFF, 0xFF});

    DevCommand p;
    std::copy(body.begin(), body.end(), p.Body());
    ASSERT_EQ(p.AcceptReplyHeader(ReplyHeader(0x55AA, 0, static_cast<uint16_t>(body.size()), 0x41)), 0);
    EXPECT_EQ(p.SweepPoints(), 2);
    EXPECT_EQ(p.SweepStatus(), -1);
    // Detector 2 of point 0 is the third value: -768 / 256 = -3. The integer format below returns
    // the stored 2560 undivided.
    EXPECT_EQ(SweepCode(p.Body(), 0, 2, RUN_FORMAT_FRACTIONAL), -3);
    EXPECT_EQ(SweepCode(p.Body(), 1, 2, RUN_FORMAT_FRACTIONAL), 100);
    EXPECT_EQ(SweepCode(p.Body(), 1, 0, RUN_FORMAT_INTEGER), 2560);

    // Length 2: no points, only the status; Length 14: one point, status at offset 12.
    struct Case {
        uint16_t length;
        int points;
        int16_t status;
    };
    const Bytes shortBody{0x05, 0x00, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0xFE, 0xFF};
    // Lengths 1 and 0 cannot hold a status, so it reads as 0 although the buffer starts with 05
    // 00.
    for (const Case& c : {Case{2, 0, 5}, Case{14, 1, -2}, Case{1, 0, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.length);
        DevCommand q;
        const Bytes b = c.length == 2 ? Bytes{0x05, 0x00} : shortBody;
        std::copy(b.begin(), b.end(), q.Body());
        ASSERT_EQ(q.AcceptReplyHeader(ReplyHeader(0x55AA, 0, c.length)), 0);
        EXPECT_EQ(q.SweepPoints(), c.points);
        EXPECT_EQ(q.SweepStatus(), c.status);
    }
}

TEST(DevCommand, ReplyHeaderIsCheckedBeforeItsBodyIsRead)
{
    uint8_t small[64];
    struct Case {
        int capacity;
        uint16_t signature;
        uint16_t length;
        int result;
    };
    // A body may fill the capacity exactly but not exceed it by one byte. The signature is judged
    // first: the row with length 65535 and signature 0 reports the signature, not the length.
    const Case cases[] = {
        {DevCommand::DefaultCapacity, 0x55AA, 7000, RESULT_OK},
        {DevCommand::DefaultCapacity, 0x55AA, 7001, ERR_REPLY_TOO_LONG},
        {DevCommand::DefaultCapacity, 0xAA55, 4, ERR_BAD_SIGNATURE},
        {DevCommand::DefaultCapacity, 0x0000, 65535, ERR_BAD_SIGNATURE},
        {64, 0x55AA, 64, RESULT_OK},
        {64, 0x55AA, 65, ERR_REPLY_TOO_LONG},
        {64, 0x55AA, 65535, ERR_REPLY_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        DevCommand p = c.capacity == 64 ? DevCommand(small, 64) : DevCommand();
        EXPECT_EQ(p.Capacity(), c.capacity);
        EXPECT_EQ(p.AcceptReplyHeader(ReplyHeader(c.signature, 0, c.length)), c.result);
        EXPECT_EQ(p.header.Length, c.length);
        // The header keeps even a refused length, so the point count has to be bounded by the
        // capacity: at most (64 - 2) / 12 = 5 for the small buffer, whatever was announced.
        EXPECT_LE(p.SweepPoints(), (c.capacity - 2) / 12);
    }
}

TEST(DevCommand, BufferIsZeroFilledAndKnowsItsCapacity)
{
    DevCommand owned;
    EXPECT_FALSE(owned.IsBorrowed());
    EXPECT_EQ(owned.Capacity(), 7000);
    EXPECT_TRUE(std::all_of(owned.Body(), owned.Body() + owned.Capacity(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(owned.header, CommandHeader{});
    EXPECT_EQ(owned.FillCount(), 0);

    DevCommand big(61000);
    EXPECT_EQ(big.Capacity(), 61000);

    uint8_t buffer[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DevCommand borrowed(buffer, sizeof buffer);
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_EQ(borrowed.Body(), buffer);
    EXPECT_EQ(borrowed.Capacity(), 10);

    // A null buffer makes the packet own its storage, and the requested 10 gives way to the
    // default capacity.
    DevCommand fallback(nullptr, 10);
    EXPECT_FALSE(fallback.IsBorrowed());
    EXPECT_EQ(fallback.Capacity(), DevCommand::DefaultCapacity);
}

TEST(DevCommand, AppendBodyNeverWritesPastTheBuffer)
{
    uint8_t buffer[12] = {};
    // The packet is told of 8 bytes out of 12, so buffer[8] serves as a guard. The refused append
    // (6 + 3 = 9) must change neither count, which lets the next two bytes fill the buffer
    // exactly.
    DevCommand p(buffer, 8);
    p.AppendBody(Bytes{1, 2, 3, 4, 5, 6});
    EXPECT_THROW(p.AppendBody(Bytes{7, 8, 9}), std::length_error);
    EXPECT_EQ(p.FillCount(), 6);
    EXPECT_EQ(p.header.Length, 6);
    p.AppendBody(Bytes{7, 8});
    EXPECT_EQ(p.header.Length, 8);
    EXPECT_EQ(buffer[8], 0);

    DevCommand full(DevCommand::DefaultCapacity);
    EXPECT_THROW(full.AppendBody(Bytes(7001)), std::length_error);
    EXPECT_EQ(full.FillCount(), 0);
}

TEST(DevCommand, SealPadsWithZeroEvenOverStaleBytes)
{
    DevCommand p;
    std::fill(p.Body(), p.Body() + 16, 0x77); // a previous reply left bytes behind
    p.AppendBody(Bytes{1, 2, 3});
    p.Seal();
    EXPECT_EQ(p.header.Length, 4);
    EXPECT_EQ(p.Body()[3], 0);
    EXPECT_EQ(p.header.Signature, 0x55AA);
    EXPECT_EQ(p.header.Status, XR_CRITICAL_ERROR);
    p.Seal(); // an even length stays
    EXPECT_EQ(p.header.Length, 4);

    // Three bytes fill this buffer, leaving no room for the padding byte an odd length needs, so
    // Seal throws.
    uint8_t odd[3];
    DevCommand tight(odd, 3);
    tight.AppendBody(Bytes{1, 2, 3});
    EXPECT_THROW(tight.Seal(), std::length_error);
}

TEST(DevCommand, TakeBodyReturnsTheFirstBytes)
{
    DevCommand p;
    p.AppendBody(Bytes{9, 8, 7, 6});
    EXPECT_EQ(p.TakeBody(3), (Bytes{9, 8, 7}));
    EXPECT_EQ(p.FillCount(), 1);
    // The size returned follows the request, not the fill count: three bytes come back though only
    // one was still counted. Only the capacity limits it, as the last check shows.
    EXPECT_EQ(p.TakeBody(3).size(), 3u);
    EXPECT_EQ(p.FillCount(), 0); // never below zero, so the next append starts at the body's start
    p.AppendBody(Bytes{5});
    EXPECT_EQ(p.Body()[0], 5);
    EXPECT_EQ(p.TakeBody(100000).size(), 7000u);
}

TEST(DevCommand, CopyOwnsItsOwnBytes)
{
    uint8_t buffer[8] = {};
    DevCommand p(buffer, 8);
    p.header.Command = XR_GET;
    p.AppendBody(Bytes{1, 2, 3});
    // Copying a borrowing packet gives one with its own storage of the same capacity, 8 rather
    // than the default, so the later write to buffer does not reach it.
    DevCommand copy(p);
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_EQ(copy.Capacity(), 8);
    EXPECT_EQ(copy.header, p.header);
    EXPECT_EQ(copy.FillCount(), 3);
    buffer[0] = 42;
    EXPECT_EQ(copy.Body()[0], 1);
}
