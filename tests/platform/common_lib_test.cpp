/*
 * Pins the exact results of a set of small helpers for result codes, text scanning, dates and
 * colours. Several of the scanners work in place: they return what they found and shorten the
 * caller's string or advance its pointer, so the tests check both the result and what is left.
 * Edge cases such as empty text, a missing delimiter or an impossible date sit in tables beside
 * the ordinary ones.
 */
#include "platform/common_lib.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace common_lib;

namespace {

// The message Check throws for `hr`, or "none" when it does not throw.
std::string Thrown(HRTest& check, long hr)
{
    // Only std::runtime_error is caught; an exception of another type leaves the helper and fails
    // the test that called it.
    try {
        check.Check(hr);
        return "none";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

} // namespace

TEST(HRTest, EveryNonZeroResultThrowsTheMessage)
{
    HRTest check;
    EXPECT_EQ(Thrown(check, 0), "none");
    // The cast through int makes the last value negative even where long has 64 bits; without it
    // the value would be a large positive number.
    for (long hr : {1L, -1L, static_cast<long>(static_cast<int>(0x80004005))}) {
        EXPECT_EQ(Thrown(check, hr), "Ошибка") << hr;
        // The result is recorded even though Check left by an exception.
        EXPECT_EQ(check.LastResult(), hr);
    }
    EXPECT_EQ(check.SetMessage("Не удалось создать документ"), "Не удалось создать документ");
    EXPECT_EQ(Thrown(check, 1), "Не удалось создать документ");
    HRTest named("Ошибка XML");
    EXPECT_EQ(Thrown(named, 1), "Ошибка XML");
}

TEST(CommonLib, ExtractNumberText)
{
    struct Case {
        const char* text;
        const char* number;
        const char* rest;
    };
    const Case cases[] = {
        {"U= -1.5e3 V", "-1.5e3", " V"},
        {"12;34", "12", ";34"},
        {"f=+5", "5", ""},   // no start among all but the last character: the last one is taken
        {"f=+5x", "5", "x"}, // '+' does not start a number
        {"abc", "", "c"},    // no number: the last character is kept
        {"7", "7", ""},
        {"x7", "7", ""},
        {"", "", ""},
        {".5E+2dB", ".5E+2", "dB"},
    };
    // Text before the number is lost: "U= -1.5e3 V" returns "-1.5e3" and leaves " V", with "U= "
    // in neither.
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ExtractNumberText(text), c.number) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(CommonLib, IntegerTexts)
{
    EXPECT_EQ(IntToHexText(0x8001), "8001");
    EXPECT_EQ(IntToHexText(255), "FF");
    // A negative value is written as its 32-bit two's complement: 2^32 - 32767 is FFFF8001 in hex.
    EXPECT_EQ(IntToHexText(-32767), "FFFF8001");
    EXPECT_EQ(IntToText(-32766), "-32766");
    EXPECT_EQ(IntToText(20486), "20486");
}

TEST(CommonLib, NextDelimitedField)
{
    std::string text = "a;b;c";
    // The field returned lies after the first delimiter, so "a" is dropped. The delimiter that
    // ends the field stays in the text, and the next call on ";c" can then find "c".
    EXPECT_EQ(NextDelimitedField(text, ';'), "b");
    EXPECT_EQ(text, ";c");
    EXPECT_EQ(NextDelimitedField(text, ';'), "c");
    EXPECT_EQ(text, "");
    EXPECT_EQ(NextDelimitedField(text, ';'), "");

    struct Case {
        const char* text;
        const char* field;
        const char* rest;
    };
    const Case cases[] = {
        {"abc", "", "abc"},     // no delimiter: unchanged
        {"abc;", "", "abc;"},   // delimiter last: unchanged
        {";;x", "", ";x"},      // empty field between two delimiters
        {"k;v", "v", ""},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(NextDelimitedField(t, ';'), c.field) << c.text;
        EXPECT_EQ(t, c.rest) << c.text;
    }
}

TEST(CommonLib, FindChar)
{
    EXPECT_EQ(FindChar("a.b.c", '.', 0), 1);
    // The start index is itself searched, so starting at 1 finds the dot at 1. A negative start
    // counts as 0, and a start at or past the end finds nothing.
    EXPECT_EQ(FindChar("a.b.c", '.', 1), 1);
    EXPECT_EQ(FindChar("a.b.c", '.', 2), 3);
    EXPECT_EQ(FindChar("a.b.c", '.', 4), -1);
    EXPECT_EQ(FindChar("a.b.c", '.', 5), -1);
    EXPECT_EQ(FindChar("a.b.c", '.', -3), 1);
    EXPECT_EQ(FindChar("", '.', 0), -1);
}

TEST(CommonLib, ParseDigits)
{
    const char* text = "2009x";
    const char* p = text;
    EXPECT_EQ(ParseDigits(p), 2009);
    EXPECT_EQ(p, text + 4);
    // At a non-digit the result is 0 and the pointer stays, so only the pointer's movement tells a
    // missing number from a written zero.
    EXPECT_EQ(ParseDigits(p), 0);
    EXPECT_EQ(p, text + 4);
    // 65537 is 65536 + 1, so the low 16 bits hold 1.
    const char* big = "65537";
    EXPECT_EQ(ParseDigits(big), 1); // 16 bits
}

TEST(CommonLib, ParseBuildDate)
{
    const double sep17 = 40073; // 2009-09-17 in days since 1899-12-30
    EXPECT_EQ(ParseBuildDate("Sep 17 2009"), sep17);
    EXPECT_EQ(ParseBuildDate("17.9.2009"), sep17);
    EXPECT_EQ(ParseBuildDate("17.09.2009 12:00"), sep17);
    EXPECT_EQ(ParseBuildDate("Sep 17 2009 10:31:05"), sep17);
    // 112 days after 17 September 2009 (13 + 31 + 30 + 31 + 7), hence 40073 + 112 = 40185.
    EXPECT_EQ(ParseBuildDate("Jan  7 2010"), 40185); // a space before the day counts as 0
    EXPECT_EQ(ParseBuildDate("30.12.1899"), 0);
    EXPECT_EQ(ParseBuildDate("1.1.1900"), 2);
    EXPECT_EQ(ParseBuildDate("29.2.2008"), 39507);
    // Too few parts after a month name, empty text and null give 0, the same number as the day
    // 30.12.1899; they do not throw.
    EXPECT_EQ(ParseBuildDate("Sep 2009"), 0);
    EXPECT_EQ(ParseBuildDate(""), 0);
    EXPECT_EQ(ParseBuildDate(nullptr), 0);

    // Incomplete numeric dates, unknown months and days the month does not have throw instead.
    // 29.2.2009 is refused while 29.2.2008 above is taken, as only 2008 is a leap year.
    for (const char* bad : {"17.9", "17", "17.9.", "0.9.2009", "31.9.2009", "29.2.2009", "1.13.2009",
                            "Xyz 17 2009", "Sep 31 2009", "Sep 17 abcd"})
        EXPECT_THROW(ParseBuildDate(bad), platform::Exception) << bad;
}

TEST(CommonLib, LightenColor)
{
    EXPECT_EQ(LightenColor(0x00C8C8C8, 100), 0x00FFFFFFu); // 200 + 100 gives 255
    // Each channel is raised separately: hex 10, 20 and 30 plus 16 give 20, 30 and 40.
    EXPECT_EQ(LightenColor(0x00102030, 16), 0x00203040u);
    EXPECT_EQ(LightenColor(0x7F0000EF, 16), 0x001010FFu); // 239 is not below 239: 255; top byte dropped
    EXPECT_EQ(LightenColor(0x00000000, 220), 0x00DCDCDCu);
}
