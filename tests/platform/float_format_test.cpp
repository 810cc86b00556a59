/*
 * Checks the conversions between doubles and decimal text in both directions, with the decimal
 * separator chosen by the caller. Writing goes through a format kind with precision and digits, or
 * through a picture of required and optional digits. Reading gives an empty optional for text it
 * does not accept, either as a double or as an integer scaled by a power of ten. The last test
 * joins the two directions and requires a written number to read back unchanged.
 */
#include "platform/float_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::FloatToStrF;
using platform::FormatFloat;
using platform::StrToFloat;
using platform::StrToScaled;
using platform::TFloatFormat;

TEST(FloatToStrF, ClassLibraryForms)
{
    // Precision limits the significant digits and digits sets the decimals of the fixed forms:
    // 1234.5678 with 6 and 3 is first rounded to 1234.57, then padded to "1234.570". When the
    // integer part needs more digits than the precision allows, the exponent form is used, so 150
    // at precision 2 gives "1.5E2". Exact ties round away from zero (2.25 gives 2.3), and a
    // negative value that rounds to zero loses its sign. For ffExponent, digits sets the least
    // width of the exponent: 2 gives "E+00".
    struct Case {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char* text;
    } cases[] = {
        {500, TFloatFormat::ffFixed, 0, 12, "5E2"},
        {150, TFloatFormat::ffGeneral, 2, 12, "1.5E2"},
        {10, TFloatFormat::ffFixed, 12, 6, "10.000000"},
        {1234.5678, TFloatFormat::ffFixed, 6, 3, "1234.570"},
        {-10.5, TFloatFormat::ffFixed, 3, 1, "-10.5"},
        {0.0001, TFloatFormat::ffGeneral, 12, 12, "0.0001"},
        {0.00001, TFloatFormat::ffGeneral, 12, 12, "1E-5"},
        {-0.004, TFloatFormat::ffFixed, 12, 2, "0.00"},
        {0.006, TFloatFormat::ffFixed, 12, 2, "0.01"},
        {0, TFloatFormat::ffGeneral, 12, 12, "0"},
        {-0.0, TFloatFormat::ffGeneral, 12, 12, "0"},
        {0.1, TFloatFormat::ffGeneral, 15, 0, "0.1"},
        {1.0 / 3, TFloatFormat::ffGeneral, 18, 0, "0.333333333333333315"},
        {2.5, TFloatFormat::ffGeneral, 2, 0, "2.5"},
        {2.25, TFloatFormat::ffGeneral, 2, 0, "2.3"},
        {-2.25, TFloatFormat::ffGeneral, 2, 0, "-2.3"},
        {2.55, TFloatFormat::ffGeneral, 2, 0, "2.5"}, // 2.54999999999999982 as a double
        {999.96, TFloatFormat::ffGeneral, 4, 0, "1000"},
        {99999.6, TFloatFormat::ffGeneral, 5, 0, "1E5"},
        {123456789, TFloatFormat::ffGeneral, 12, 0, "123456789"},
        {1e11, TFloatFormat::ffGeneral, 12, 0, "100000000000"},
        {1e12, TFloatFormat::ffGeneral, 12, 0, "1E12"},
        {-1.5e-300, TFloatFormat::ffGeneral, 15, 0, "-1.5E-300"},
        {1234567.891, TFloatFormat::ffNumber, 15, 2, "1 234 567.89"},
        {-999.5, TFloatFormat::ffNumber, 15, 0, "-1 000"},
        {1.5, TFloatFormat::ffExponent, 4, 2, "1.500E+00"},
        {-0.00012345, TFloatFormat::ffExponent, 3, 0, "-1.23E-4"},
        {0.1, TFloatFormat::ffFixed, 20, 20, "0.100000000000000006"},
    };
    for (const auto& c : cases) {
        // The group separator is passed for every format, yet it may appear only in the ffNumber
        // texts; "1234.570" stays unbroken.
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, '.', " "), c.text) << c.value;
        std::string comma = c.text;
        // A point in the expected texts is always the decimal separator, so replacing it gives the
        // expected text for a comma.
        for (char& ch : comma)
            if (ch == '.')
                ch = ',';
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, ',', " "), comma) << c.value;
    }
}

TEST(FloatToStrF, NotFiniteValues)
{
    // Values that are not finite ignore format, precision and digits, and a picture as well.
    EXPECT_EQ(FloatToStrF(std::nan(""), TFloatFormat::ffGeneral, 12, 12, '.'), "NAN");
    EXPECT_EQ(FloatToStrF(INFINITY, TFloatFormat::ffFixed, 12, 2, '.'), "INF");
    EXPECT_EQ(FloatToStrF(-INFINITY, TFloatFormat::ffGeneral, 12, 2, '.'), "-INF");
    EXPECT_EQ(FormatFloat("0.##", -INFINITY, '.'), "-INF");
}

TEST(FormatFloat, Pictures)
{
    // A 0 in the picture forces a digit and a # shows one only if needed: 7 in "000" gives "007",
    // and 0.5 in "#.##" gives ",5" with no leading zero. 2.125 is exact in binary, so it is a true
    // tie and rounds up to 2,13. At 1e19 the picture gives way to the exponent form.
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0.##########", 1.5, "1,5"},
        {"0.##########", 250.00000000000003, "250"},
        {"0.##########", 0.0015, "0,0015"},
        {"0.##########", 1e-11, "0"},
        {"0.##########", -1e-11, "0"},
        {"0.##########", 5e-11, "0,0000000001"},
        {"0.##########", -0.1, "-0,1"},
        {"0.##########", 0.99999999999, "1"},
        {"0.##########", 123456789012345678.0, "123456789012345680"},
        {"0.##########", 1e19, "1E19"},
        {"0.00", 2.125, "2,13"},
        {"0.00", 2.005, "2,00"}, // 2.00499999999999989 as a double
        {"000", 7, "007"},
        {"#.##", 0.5, ",5"},
        {"0", -0.4, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value, ','), c.text) << c.pattern << " " << c.value;
    EXPECT_EQ(FormatFloat("0.##########", 1.5, '.'), "1.5");
    // A required digit after an optional one, a comma, an exponent part and a second point are all
    // refused, even for a value as plain as 1.
    for (const char* bad : {"0.#0", "0,00", "#E+0", "0.0.0"})
        EXPECT_THROW(FormatFloat(bad, 1, '.'), std::invalid_argument) << bad;
}

TEST(StrToFloat, AcceptedAndRefusedTexts)
{
    // Outer spaces are skipped but inner ones refuse the text, and at least one digit must stand
    // before the exponent. Too small a number becomes 0, while too large a one is refused: 1e-400
    // against 1e400. A zero mantissa gives 0 whatever its exponent.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1,5", 1.5}, {"  -2,25  ", -2.25}, {"+3", 3.0}, {",5", 0.5}, {"5,", 5.0},
        {"1e3", 1000.0}, {"1,5E-3", 0.0015}, {"2e+2", 200.0}, {"1e-400", 0.0}, {"0e99999999999", 0.0},
        {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt}, {"+ 1", std::nullopt},
        {",", std::nullopt}, {"-,", std::nullopt}, {"+,", std::nullopt}, {",e5", std::nullopt}, {" , ", std::nullopt},
        {"1.5", std::nullopt}, {"1,5,", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt},
        {"1e400", std::nullopt}, {"12a", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"1 000", std::nullopt}, {"99999999999999999999e99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToFloat(c.text, ','), c.value) << c.text;
    EXPECT_EQ(StrToFloat("1.5", '.'), 1.5);
    // The separator is strict: a comma is not accepted in place of the point.
    EXPECT_EQ(StrToFloat("1,5", '.'), std::nullopt);
}

// Decimal text scaled by a power of ten with no binary rounding: MHz to Hz as typed.
TEST(StrToScaled, ScalesTheDigitsExactly)
{
    // The exponent in the text adds to the decimals: "2,5e3" with 6 is 2.5 times 10^9. Digits left
    // over are cut toward zero, not rounded, so "25e-7" gives 2 from 2.5 and "-1,0000009" gives
    // -1000000. The largest long long is still accepted; one more is refused.
    struct Case {
        const char* text;
        int decimals;
        std::optional<long long> value;
    } cases[] = {
        {"2146,624321", 6, 2146624321LL}, {"0,000001", 6, 1}, {"20001", 6, 20001000000LL},
        {"-10,5", 1, -105}, {"1,0000009", 6, 1000000}, {"-1,0000009", 6, -1000000},
        {"2,5e3", 6, 2500000000LL}, {"25e-7", 6, 2}, {"1e-400", 6, 0}, {"  007,50 ", 2, 750},
        {"281474,976710655", 9, 281474976710655LL}, {"9223372036854775807", 0, 9223372036854775807LL},
        {"9223372036854775808", 0, std::nullopt}, {"1e19", 0, std::nullopt}, {"1e99999999999", 0, std::nullopt},
        {",", 6, std::nullopt}, {"1.5", 6, std::nullopt}, {"", 6, std::nullopt}, {"0e99999999999", 6, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToScaled(c.text, ',', c.decimals), c.value) << c.text;
}

TEST(FloatFormat, WrittenNumbersReadBack)
{
    // 17 significant digits are enough to identify any double, so text written with 18 must give
    // back exactly the same value, and the comparison needs no tolerance. The largest double also
    // shows that rounding its text does not push it into overflow.
    for (double value : {0.1, -123.456, 1e-300, 6.02214076e23, std::numeric_limits<double>::max()})
        EXPECT_EQ(StrToFloat(FloatToStrF(value, TFloatFormat::ffGeneral, 18, 0, ','), ','), value) << value;
}
