/*
 * Checks small text helpers with tables of inputs and expected results: trimming, splitting file
 * names, case and number conversion, and reading numbers from a line.
 */
#include "components/core/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, Trimming)
{
    EXPECT_EQ(trim(" \r\n a b \n", kBlankChars), "a b");
    EXPECT_EQ(trim_left("xxaxx", "x"), "axx");
    EXPECT_EQ(trim_right("xxaxx", "x"), "xxa");
    EXPECT_EQ(trim("  ", kBlankChars), "");
}

TEST(TextHelpers, FileNameParts)
{
    struct Case {
        const char* path;
        const char* base;
        const char* extension;
        const char* name;
    } const cases[] = {
        {"C:\\src\\lib\\Fourier.cpp", "Fourier", "cpp", "Fourier.cpp"},
        {"/home/u/dir.v2/file.tar.gz", "file.tar", "gz", "file.tar.gz"},
        {"dir.v2/README", "README", "", "README"},
        {"D:name.h", "name", "h", "name.h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_base_name(c.path), c.base) << c.path;
        EXPECT_EQ(file_extension(c.path), c.extension) << c.path;
        EXPECT_EQ(file_name_with_extension(c.path), c.name) << c.path;
    }
}

TEST(TextHelpers, Conversions)
{
    EXPECT_EQ(to_upper("GHz ma"), "GHZ MA");
    // Characters are counted, not bytes: the four Cyrillic letters take two bytes each in UTF-8.
    EXPECT_EQ(text_length("Файл a"), 6u);
    EXPECT_EQ(int_to_text(54, 10), "54");
    EXPECT_EQ(int_to_text(-255, 16), "-ff");
    const unsigned char bytes[] = {0x00, 0x9A, 0xFF};
    EXPECT_EQ(bytes_to_hex(bytes, 3), "009AFF");
}

TEST(TextHelpers, NumbersInTheCLocale)
{
    EXPECT_EQ(FormatNumber13(0.5), "0.5");
    EXPECT_EQ(FormatNumber13(1), "1");
    EXPECT_EQ(FormatNumber13(1e-7), "1e-07");
    EXPECT_EQ(FormatNumber13(-200), "-200");
    // Thirteen significant digits are kept.
    EXPECT_EQ(FormatNumber13(1.0 / 3), "0.3333333333333");
    EXPECT_EQ(FormatNumber13(1e20), "1e+20");

    struct Case {
        const char* line;
        std::vector<double> numbers;
    } const cases[] = {
        {"1 2.5\t-3e2", {1, 2.5, -300}},
        {"  1,5 2,5  ", {1.5, 2.5}},
        {"+4 .5 x 6", {4, 0.5}},
        {"1 ! comment 2", {1}},
        {"# GHz S MA R 50", {}},
        {"inf 1", {}},
        {"nan", {}},
        {"", {}},
    };
    // Reading stops at the first token that is no finite number, so "+4 .5 x 6" loses the 6 and
    // "inf 1" gives nothing.
    for (const Case& c : cases)
        EXPECT_EQ(ReadNumbers(c.line), c.numbers) << c.line;
}

} // namespace
