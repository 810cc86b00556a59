/*
 * Checks that a matrix survives the way into a text file and back, and what the file looks like
 * byte for byte: header lines, an empty line, tab-separated rows and, on request, a closing digest
 * line. SampleMatrix, kRows and ExpectSample describe the same six values and must change
 * together. The fixture gives each test its own folder and file name. Saving and loading return 0
 * or a negative code: -1 for a file or value that cannot be handled, -2 for a digest that does not
 * match, -3 for rows of unequal length and -4 for no data.
 */
#include "components/core/CustomMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "support/Files.h"
#include "components/core/Gosthash.h"
#include "components/core/TextHelpers.h"

using test_support::TempFolder;

namespace {

// 2 columns, 3 rows.
CSimpleMatrix SampleMatrix()
{
    CSimpleMatrix m;
    m.SetSize(2, 3);
    // Listed row by row, while SetValue takes the column first. The values need an exponent, a
    // sign and 13 significant digits, so a writer with too little precision is caught.
    const double values[3][2] = {{1, 0.5}, {1e-7, -2.25}, {123456789.0123, 10}};
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned col = 0; col < 2; ++col)
            m.SetValue(col, row, values[row][col]);
    return m;
}

// The text SampleMatrix must produce: a point as decimal separator whatever the locale, and CRLF
// after the last row too.
const std::string kRows = "1\t0.5\r\n1e-07\t-2.25\r\n123456789.0123\t10\r\n";

// Computes the expected digest independently of the saving code. The content must be the bytes of
// the file, already in its encoding, with all line ends left out.
std::string CrcOf(std::string_view content)
{
    GostHash hash;
    hash.Add(content);
    GostDigest digest = hash.Finish();
    return bytes_to_hex(digest.data(), digest.size());
}

void ExpectSample(const CSimpleMatrix& m)
{
    CSimpleMatrix expected = SampleMatrix();
    // A wrong size ends the helper here, before values outside the matrix are read.
    ASSERT_EQ(m.Cols(), 2u);
    ASSERT_EQ(m.Rows(), 3u);
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned col = 0; col < 2; ++col)
            EXPECT_DOUBLE_EQ(m.GetValue(col, row), expected.GetValue(col, row));
}

class MatrixFile : public ::testing::Test {
protected:
    // Must stand before file, whose initializer uses it: members are initialized in the order of
    // their declaration.
    TempFolder folder;
    const std::string file = folder / "m.txt";
};

TEST_F(MatrixFile, SavesHeaderEmptyLineAndRowsByteForByte)
{
    CSimpleMatrix m = SampleMatrix();
    // Blanks and line breaks around the header are trimmed, so exactly one empty line separates it
    // from the rows.
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "  #Title test \n\n", MatrixNoFlags), 0);
    EXPECT_EQ(test_support::ReadFile(file), "#Title test\r\n\r\n" + kRows);
}

TEST_F(MatrixFile, SavesTheDigestOfHeaderAndRowLines)
{
    CSimpleMatrix m = SampleMatrix();
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#Title test\n!second", MatrixCRC), 0);
    // Lines are joined without their ends but keep their tabs, so 0.5 and the following 1e-07 run
    // together as 0.51e-07.
    const std::string crc = CrcOf("#Title test!second1\t0.51e-07\t-2.25123456789.0123\t10");
    EXPECT_TRUE(std::regex_match(crc, std::regex("[0-9A-F]{64}")));
    EXPECT_EQ(test_support::ReadFile(file), "#Title test\r\n!second\r\n\r\n" + kRows + "\r\n#CRC " + crc);

    CSimpleMatrix loaded;
    std::string header;
    ASSERT_EQ(LoadCustomMatrixFromFile(&loaded, file.c_str(), &header, MatrixCRC), 0);
    ExpectSample(loaded);
    // The loaded header uses LF and includes the digest line, although that stands behind the rows
    // in the file.
    EXPECT_EQ(header, "#Title test\n!second\n#CRC " + crc);
}

TEST_F(MatrixFile, WithoutHeaderStillWritesTheEmptyLine)
{
    CSimpleMatrix m = SampleMatrix();
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), nullptr, MatrixNoFlags), 0);
    EXPECT_EQ(test_support::ReadFile(file), "\r\n" + kRows);
}

TEST_F(MatrixFile, CrcHeaderLineIsDroppedOnlyWhenTheDigestIsWritten)
{
    CSimpleMatrix m = SampleMatrix();
    // An old digest line would contradict the new one, so it goes when a digest is written.
    // Without the flag it is a header line like any other.
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#CRC old\n#A", MatrixCRC), 0);
    EXPECT_TRUE(test_support::ReadFile(file).starts_with("#A\r\n\r\n"));
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#CRC old\n#A", MatrixNoFlags), 0);
    EXPECT_TRUE(test_support::ReadFile(file).starts_with("#CRC old\r\n#A\r\n\r\n"));
}

TEST_F(MatrixFile, ChecksTheDigest)
{
    CSimpleMatrix m = SampleMatrix();
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#Title test", MatrixCRC), 0);
    const std::string good = test_support::ReadFile(file);
    const std::size_t crcAt = good.find("#CRC ");
    std::string lower = good;
    // Skips the five characters of "#CRC " so that only the digest itself changes.
    for (std::size_t i = crcAt + 5; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(lower[i]));
    // A digest made of digits only would make the lower-case case below meaningless.
    ASSERT_NE(lower, good);

    struct Case {
        const char* what;
        std::string content;
        // The digest covers the text of the lines but neither their ends nor empty lines, so a
        // file passes after its line ends are converted. The flag demands a digest: a missing or
        // empty one fails like a wrong one.
        int result;
    } const cases[] = {
        {"as saved", good, 0},
        {"a changed digit", std::regex_replace(good, std::regex("-2\\.25"), "-2.26"), -2},
        {"a changed header character", std::regex_replace(good, std::regex("Title"), "Titld"), -2},
        {"extra empty lines", "\r\n\n" + std::regex_replace(good, std::regex("\r\n"), "\r\n\r\n"), 0},
        {"empty lines removed", std::regex_replace(good, std::regex("\r\n\r\n"), "\r\n"), 0},
        {"LF line ends", std::regex_replace(good, std::regex("\r\n"), "\n"), 0},
        {"no #CRC line", good.substr(0, crcAt), -2},
        {"#CRC alone", good.substr(0, crcAt) + "#CRC", -2},
        {"lower-case digest", lower, -2},
    };
    for (const Case& c : cases) {
        test_support::WriteFile(file, c.content);
        CSimpleMatrix loaded;
        EXPECT_EQ(LoadCustomMatrixFromFile(&loaded, file.c_str(), nullptr, MatrixCRC), c.result) << c.what;
    }
}

TEST_F(MatrixFile, WithoutTheFlagTheCrcLineIsAHeaderLine)
{
    CSimpleMatrix m = SampleMatrix();
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#T", MatrixCRC), 0);
    // The digest is now wrong, yet loading succeeds because nothing asks for the check.
    test_support::WriteFile(file, std::regex_replace(test_support::ReadFile(file), std::regex("#CRC [0-9A-F]+"), "#CRC 00"));
    CSimpleMatrix loaded;
    std::string header;
    ASSERT_EQ(LoadCustomMatrixFromFile(&loaded, file.c_str(), &header, MatrixNoFlags), 0);
    ExpectSample(loaded);
    EXPECT_EQ(header, "#T\n#CRC 00");
}

TEST_F(MatrixFile, ReadsRowsAndRejectsBadOnes)
{
    struct Case {
        const char* content;
        int result;
        unsigned cols, rows;
    } const cases[] = {
        {"1,5 2,5\n", 0, 2, 1},
        {"! note\n1\t2 3\n\n  4 5 6 tail 7\nnot a row\n", 0, 3, 2},
        {"1 2 3\n4 5 6 7\n", -3, 0, 0},
        {"! only\n# comments\n", -4, 0, 0},
        {"", -4, 0, 0},
    };
    for (const Case& c : cases) {
        test_support::WriteFile(file, c.content);
        CSimpleMatrix loaded;
        EXPECT_EQ(LoadCustomMatrixFromFile(&loaded, file.c_str(), nullptr, MatrixNoFlags), c.result) << c.content;
        EXPECT_EQ(loaded.Cols(), c.cols) << c.content;
        EXPECT_EQ(loaded.Rows(), c.rows) << c.content;
    }
    test_support::WriteFile(file, "1,5 2,5\n");
    CSimpleMatrix loaded;
    ASSERT_EQ(LoadCustomMatrixFromFile(&loaded, file.c_str(), nullptr, MatrixNoFlags), 0);
    EXPECT_EQ(loaded.GetValue(0, 0), 1.5);
    EXPECT_EQ(loaded.GetValue(1, 0), 2.5);
}

TEST_F(MatrixFile, FailedLoadLeavesMatrixAndHeaderAlone)
{
    CSimpleMatrix m = SampleMatrix();
    std::string header = "kept";
    test_support::WriteFile(file, "#H\n\n7 8 9\n");
    // The row is readable and only the digest is missing, so the data must be checked before the
    // target is touched.
    EXPECT_EQ(LoadCustomMatrixFromFile(&m, file.c_str(), &header, MatrixCRC), -2);
    EXPECT_EQ(LoadCustomMatrixFromFile(&m, (folder / "missing").c_str(), &header, MatrixNoFlags), -1);
    ExpectSample(m);
    EXPECT_EQ(header, "kept");
}

TEST_F(MatrixFile, EmptyMatrixIsNotSaved)
{
    CSimpleMatrix empty;
    EXPECT_EQ(SaveCustomMatrixToFile(&empty, file.c_str(), "#T", MatrixNoFlags), -4);
    // Columns without rows count as empty too, and no file is created for either.
    empty.SetSize(3, 0);
    EXPECT_EQ(SaveCustomMatrixToFile(&empty, file.c_str(), "#T", MatrixNoFlags), -4);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MatrixFile, FailedSaveIsReportedAndKeepsTheOldFile)
{
    CSimpleMatrix m = SampleMatrix();
    EXPECT_EQ(SaveCustomMatrixToFile(&m, (folder / "no/such/folder/m.txt").c_str(), nullptr, MatrixNoFlags), -1);
    test_support::WriteFile(file, "old");
    // The header cannot be converted. That has to show before the old file is replaced, or its
    // content would be lost.
    EXPECT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#\xF0\x9F\x98\x80 has no Windows-1251 form", MatrixNoFlags), -1);
    EXPECT_EQ(test_support::ReadFile(file), "old");
}

// A value the loader would refuse is not saved: the old file stays.
TEST_F(MatrixFile, ValuesThatAreNoNumbersAreNotSaved)
{
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        CSimpleMatrix m = SampleMatrix();
        // The bad value is the last of the six, so it is met only after all others have been
        // written out.
        m.SetValue(1, 2, bad);
        test_support::WriteFile(file, "old");
        EXPECT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#Title", MatrixCRC), -1) << bad;
        EXPECT_EQ(test_support::ReadFile(file), "old") << bad;
    }
}

TEST_F(MatrixFile, CyrillicHeaderIsWindows1251InTheFileAndInTheDigest)
{
    CSimpleMatrix m = SampleMatrix();
    ASSERT_EQ(SaveCustomMatrixToFile(&m, file.c_str(), "#Калибровка", MatrixCRC), 0);
    const std::string bytes = test_support::ReadFile(file);
    // One byte per letter, as in the file; CrcOf gets these bytes because the digest is taken
    // after the conversion.
    const std::string cp1251 = "#\xCA\xE0\xEB\xE8\xE1\xF0\xEE\xE2\xEA\xE0";
    EXPECT_TRUE(bytes.starts_with(cp1251 + "\r\n\r\n"));
    EXPECT_TRUE(bytes.ends_with(CrcOf(cp1251 + "1\t0.51e-07\t-2.25123456789.0123\t10")));
    std::string header;
    ASSERT_EQ(LoadCustomMatrixFromFile(&m, file.c_str(), &header, MatrixCRC), 0);
    // Loading turns the header back into UTF-8, the encoding of this literal.
    EXPECT_TRUE(header.starts_with("#Калибровка\n#CRC "));
}

TEST(CustomMatrix, SetSizeKeepsValuesOnlyForTheSameSize)
{
    CSimpleMatrix m = SampleMatrix();
    m.SetSize(2, 3);
    ExpectSample(m);
    // Still six values, but in another shape: keeping them would put them in the wrong cells, so
    // all become 0.
    m.SetSize(3, 2);
    ASSERT_EQ(m.Cols(), 3u);
    ASSERT_EQ(m.Rows(), 2u);
    for (unsigned col = 0; col < 3; ++col)
        for (unsigned row = 0; row < 2; ++row)
            EXPECT_EQ(m.GetValue(col, row), 0.0);
    // Without columns there can be no rows either, so the 5 is dropped.
    m.SetSize(0, 5);
    EXPECT_EQ(m.Rows(), 0u);
}

TEST(CustomMatrix, CopyGivesTheTargetTheSourceSizeAndValues)
{
    CSimpleMatrix source = SampleMatrix(), target;
    // The target starts with another size to show that copying resizes it.
    target.SetSize(5, 1);
    EXPECT_EQ(CopyCustomMatrix(&source, &target), 0);
    ExpectSample(target);
}

TEST(CustomMatrix, GetParameterMatchesNamePrefixes)
{
    const char* header = "!x\n#Gain  12 \r\n#Frequency 5\n#Empty\n#Gain 99";
    // The first match wins, so 12 and not 99, and the blanks and the CR around it are cut off.
    EXPECT_EQ(GetParameter(header, "Gain", "d"), "12");
    // Only the start of the name is compared, and the value is whatever follows: "uency 5".
    EXPECT_EQ(GetParameter(header, "Freq", "d"), "uency 5");
    // A name that is present without a value gives an empty text; the default is only for names
    // not found.
    EXPECT_EQ(GetParameter(header, "Empty", "d"), "");
    EXPECT_EQ(GetParameter(header, "Loss", "d"), "d");
    EXPECT_EQ(GetParameter(nullptr, "Loss", "d"), "d");
    // Blanks are trimmed here, but tabs belong to the value.
    EXPECT_EQ(GetParameter("#Tab \t1\t ", "Tab", "d"), "\t1\t");
}

} // namespace
