/*
 * Checks how a numbered parameter turns its list of doubles into a byte body and back. The
 * constructor takes id, value count, bytes per value and how many of those bytes are fraction. A
 * body is a two-byte id followed by the values, low byte first, each scaled by 256 for every
 * fraction byte. Reading a value back gives what the layout could hold, not the double that was
 * stored.
 */
#include "link/HardWareParametr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(HardWareParametr, BuildsTheLevelFormBody)
{
    HardWareParametr rfOut(12, 2, 2, 1);
    rfOut.SetValue(0, 1);
    rfOut.SetValue(1, -10.5);
    // -10.5 * 256 is -2688, 0xF580 in two's complement, so it goes out as 80 F5.
    EXPECT_EQ(rfOut.BuildBody(), (Bytes{0x0C, 0x00, 0x00, 0x01, 0x80, 0xF5}));
    EXPECT_EQ(rfOut.BodySize(), 6);
    EXPECT_EQ(rfOut.GetCount(), 2);
    EXPECT_EQ(rfOut.GetFormat(), 0x21);
    EXPECT_DOUBLE_EQ(rfOut.GetValue(0), 1);
    EXPECT_DOUBLE_EQ(rfOut.GetValue(1), -10.5);
}

TEST(HardWareParametr, ConvertsValuesByLayout)
{
    // Layouts without fraction bytes read back unsigned (FF FF is 65535), while those with them
    // keep the sign.
    struct Case { int size, fractional; double stored; Bytes bytes; double readBack; };
    const Case cases[] = {
        {4, 0, 4001000000.0, {0x40, 0x6A, 0x7A, 0xEE}, 4001000000.0},
        {4, 0, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {2, 0, 65535, {0xFF, 0xFF}, 65535},
        {4, 2, -1.5, {0x00, 0x80, 0xFE, 0xFF}, -1.5},
        {6, 0, 40000000000.0, {0x00, 0x90, 0x2F, 0x50, 0x09, 0x00}, 40000000000.0},
        {1, 0, 257, {0x01}, 1},                        // higher bytes dropped
        {2, 1, 0.3, {0x4D, 0x00}, 77.0 / 256},         // rounded to the nearest step
        {8, 1, -2, {0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -2},
    };
    for (const Case& c : cases) {
        HardWareParametr p(1, 1, c.size, c.fractional);
        p.SetValue(0, c.stored);
        Bytes expected{0x01, 0x00};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(p.BuildBody(), expected) << c.stored;
        EXPECT_DOUBLE_EQ(p.GetValue(0), c.readBack) << c.stored;
    }
}

TEST(HardWareParametr, PowerSweepModeIsScaledLikeTheLevels)
{
    HardWareParametr sweep(12, 4, 4, 2);
    sweep.SetValue(0, 1);
    const Bytes body = sweep.BuildBody();
    // Two fraction bytes scale by 65536, so 1 becomes 0x00010000; the slice skips the id.
    EXPECT_EQ(Bytes(body.begin() + 2, body.begin() + 6), (Bytes{0x00, 0x00, 0x01, 0x00}));
}

TEST(HardWareParametr, CountByteCarriesTheLowBitsOnly)
{
    HardWareParametr list(26, 300, 2, 1);
    // 300 is 0x12C, whose low byte is 44, yet the body still holds all 300 values: 2 + 300 * 2 =
    // 602.
    EXPECT_EQ(list.GetCount(), 44);
    EXPECT_EQ(list.BodySize(), 602);
    EXPECT_EQ(list.BuildBody().size(), 602u);
}

TEST(HardWareParametr, ParsesIdAndValues)
{
    HardWareParametr freq(0, 3, 4, 0);
    // The first value's bytes form 0xEE6B2800, or 4000000000, which would be negative if read as
    // signed.
    freq.ParseBody(Bytes{0x00, 0x00, 0x00, 0x28, 0x6B, 0xEE, 0x01, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(freq.GetValue(0), 4000000000.0);
    EXPECT_DOUBLE_EQ(freq.GetValue(1), 1);
    EXPECT_DOUBLE_EQ(freq.GetValue(2), 0);

    HardWareParametr other(5, 1, 1, 0);
    other.ParseBody(Bytes{0x22, 0x00, 0x07, 0xEE}); // a longer body: the own layout decides
    EXPECT_EQ(other.GetId(), 0x22);
    EXPECT_DOUBLE_EQ(other.GetValue(0), 7);
}

TEST(HardWareParametr, ShortBodyLeavesTheValuesThatDidNotArrive)
{
    HardWareParametr p(7, 3, 2, 0);
    p.SetValue(0, 100);
    p.SetValue(1, 200);
    p.SetValue(2, 300);
    p.ParseBody(Bytes{0x07, 0x00, 0x05, 0x00, 0xFF}); // value 0 whole, value 1 only half
    EXPECT_DOUBLE_EQ(p.GetValue(0), 5);
    EXPECT_DOUBLE_EQ(p.GetValue(1), 200);
    EXPECT_DOUBLE_EQ(p.GetValue(2), 300);

    // One byte cannot hold the id, so neither the id nor the values change.
    p.ParseBody(Bytes{0x09});
    EXPECT_EQ(p.GetId(), 7);
    EXPECT_DOUBLE_EQ(p.GetValue(0), 5);
}

TEST(HardWareParametr, RefusesIndexesOutsideTheValues)
{
    HardWareParametr p(3, 1, 2, 0);
    EXPECT_THROW(p.GetValue(1), std::out_of_range);
    EXPECT_THROW(p.GetValue(-1), std::out_of_range);
    EXPECT_THROW(p.SetValue(1, 0), std::out_of_range);
    // A count of zero is allowed: the body is the id alone, and even index 0 is refused.
    HardWareParametr empty(26, 0, 2, 1);
    EXPECT_EQ(empty.BuildBody(), (Bytes{26, 0}));
    EXPECT_THROW(empty.GetValue(0), std::out_of_range);
}
