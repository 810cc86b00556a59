// Memories and tables cut into requests from series files, and the checks that refuse a write
// before anything is sent.
#include "ClientFixtures.h"
#include "client/TableWrites.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace client_test;
using client::PlanTableWrite;
using client::Series;

namespace {

// Checks how PlanTableWrite() turns a parameter, a series and an address text into request chunks,
// or throws before there is a plan to send. Values() makes series of equal y values, and Lengths()
// adds the two identifier bytes to each chunk's data, so sizes can be compared with the request's
// Length. The tests cover memories cut into several chunks, tables that fit one request, and the
// refusals with their exact messages.
Series Values(std::size_t count, double y)
{
    Series series;
    for (std::size_t i = 0; i < count; ++i)
        series.Add(static_cast<double>(i), y);
    return series;
}

// The Length of each request: identifier and data.
std::vector<std::size_t> Lengths(const client::TablePlan& plan)
{
    std::vector<std::size_t> lengths;
    for (const auto& chunk : plan.chunks)
        lengths.push_back(2 + chunk.data.size());
    return lengths;
}

TEST(TableWritesTest, EpromOfAThousandPointsGoesOutInThreeChunks)
{
    // A thousand 16-bit words are 2000 bytes. Each chunk carries up to 996 of them behind a 4-byte
    // address and a 4-byte count, so the lengths are 2 + 8 + 996 = 1006 twice, then 2 + 8 + 8 =
    // 18.
    Series series = Values(1000, 0.5);
    series.y[0] = 0.0017;
    const auto plan = PlanTableWrite(P_EPROM, series, "0x100");
    EXPECT_TRUE(plan.memory);
    EXPECT_EQ(plan.valueCount, 1);
    EXPECT_EQ(plan.bytesPerValue, 4);
    EXPECT_EQ(Lengths(plan), (std::vector<std::size_t>{1006, 1006, 18}));
    EXPECT_EQ(plan.chunks[1].address, 0x100u + 996);
    EXPECT_EQ(plan.chunks[2].address, 0x100u + 2 * 996);
    const Bytes head = Le(0x100 + 2 * 996, 4) + Le(8, 4);
    EXPECT_EQ(Bytes(plan.chunks[2].data.begin(), plan.chunks[2].data.begin() + 8), head);
    EXPECT_EQ(plan.chunks[0].data[8], 2); // 0.0017 × 1000 rounds to 2
    // The second word is 0.5 × 1000 = 500 = 0x01F4, low byte first.
    EXPECT_EQ(plan.chunks[0].data[10], 0xF4);

    // 996 words fill two chunks exactly; no empty third one may follow.
    EXPECT_EQ(Lengths(PlanTableWrite(P_EPROM, Values(996, 1), "0")), (std::vector<std::size_t>{1006, 1006}));
}

TEST(TableWritesTest, TablesAreOneRequestEach)
{
    // Boot ROM values are rounded without a scale, 7.6 to 8, behind a 2-byte address and a 2-byte
    // count.
    const auto boot = PlanTableWrite(P_BOOTROM, Values(503, 7.6), "16");
    ASSERT_EQ(boot.chunks.size(), 1u);
    EXPECT_EQ(boot.chunks[0].data.size(), 4u + 2 * 503);
    EXPECT_EQ(Bytes(boot.chunks[0].data.begin(), boot.chunks[0].data.begin() + 6), Le(16, 2) + Le(1006, 2) + Le(8, 2));

    // Calibration values are scaled by 256: -1.5 becomes -384, which is 0xFE80 as a 16-bit word.
    // The leading 6 is the byte count of the three words; the list and the curve below carry no
    // such count.
    const auto calibr = PlanTableWrite(P_CALIBR, Values(3, -1.5), "");
    EXPECT_EQ(calibr.chunks[0].data, Le(6, 2) + Le(0xFE80, 2) + Le(0xFE80, 2) + Le(0xFE80, 2));
    const auto list = PlanTableWrite(P_RF_OUT_LIST, Values(503, 1), "");
    EXPECT_EQ(Lengths(list), (std::vector<std::size_t>{2 + 1006}));
    EXPECT_EQ(list.fractionBytes, 1);
    EXPECT_EQ(PlanTableWrite(P_REGUL_CURVE, Values(2, 2), "").chunks[0].data, Le(512, 2) + Le(512, 2));
}

TEST(TableWritesTest, WritesThatCannotBeSentWhole)
{
    struct Case {
        std::uint16_t id;
        Series series;
        const char* address;
        const char* message;
    };
    Series badLast = Values(10, 1);
    badLast.y.back() = -0.002;
    // Rows are numbered from 1 in the messages. The values fail after scaling: 70 × 1000 = 70000
    // and 256 × 256 = 65536 exceed 16 bits, and -128.01 × 256 lies below -32768. The addresses
    // fail at the end of the write: 65520 + 18 passes 65536, and 4294967294 + 4 passes 2^32.
    const Case cases[] = {
        {P_RF_OUT_LIST, Values(600, 1), "", "В таблице больше 503 значений"},
        {P_CALIBR, Values(504, 1), "", "В таблице больше 503 значений"},
        {P_EPROM, Values(3, 70.0), "0", "Значение 70 в строке 1 не помещается в 16-битное слово"},
        {P_RAM, badLast, "0", "Значение -0.002 в строке 10 не помещается в 16-битное слово"},
        {P_REGUL_CURVE, Values(1, 256), "", "Значение 256 в строке 1 не помещается в 16-битное слово"},
        {P_REGUL_CURVE, Values(1, -128.01), "", "Значение -128.01 в строке 1 не помещается в 16-битное слово"},
        {P_EPROM, Series{}, "0", "В файле нет точек"},
        {P_BOOTROM, Values(9, 1), "65520", "Адрес и число байт выходят за пределы памяти"},
        {P_EPROM, Values(2, 1), "4294967294", "Адрес и число байт выходят за пределы памяти"},
        {P_EPROM, Values(2, 1), "-2", "Адрес и число байт выходят за пределы памяти"},
        {P_EPROM, Values(2, 1), "12a", "«Адрес»: «12a» не целое число; в прибор ничего не отправлено"},
    };
    for (const Case& c : cases) {
        // A plan that comes back without throwing is the failure here; it is reported under the
        // message that was expected.
        try {
            PlanTableWrite(c.id, c.series, c.address);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The last word of the boot ROM is still inside it.
    const auto last = PlanTableWrite(P_BOOTROM, Values(8, 1), "65520");
    // Eight words from 65520 end exactly at 65536, one word short of the refused case above.
    ASSERT_EQ(last.chunks.size(), 1u);
    EXPECT_EQ(Bytes(last.chunks[0].data.begin(), last.chunks[0].data.begin() + 6),
              Le(65520, 2) + Le(16, 2) + Le(1, 2));
}

} // namespace
