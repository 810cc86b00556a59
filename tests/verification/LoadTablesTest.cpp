// Reference-load tables and the instruments table: the readers' cases, the error box and
// exception of a bad load table, and every sample table shipped beside the program.
#include "link/ResultCodes.h"
#include "platform/files.h"
#include "support/ScriptedMessageService.h"
#include "verification/freq_dep_load.h"
#include "verification/report_table.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace verification_automation;
namespace fs = std::filesystem;

// A table file of its own folder.
struct TempFile {
    // Members are initialised in declaration order, so the folder exists by the time path's
    // initialiser writes table.dat into it. Swapping the two declarations would use the folder
    // before it is constructed.
    explicit TempFile(const std::string& bytes) : path(folder.Write("table.dat", bytes)) {}
    test_support::TempFolder folder;
    fs::path path;
};

// A table is a row of frequencies followed by a row of values. Empty lines are skipped, a third
// row and surplus values are ignored, but a blank at the end of the frequency row, too few values
// or frequencies that do not strictly rise refuse the whole table.
TEST(LoadTable, Cases)
{
    struct Case {
        const char* name;
        const char* text;
        int code;
        // Left empty for the refused tables, because the loop goes on to the next case before
        // comparing points.
        std::vector<freq_dep_load_point> points;
    };
    const Case cases[] = {
        {"three points", "1000 2000 3000\n1.5 1.7 1.9\n", RESULT_OK,
         {{1000, 1.5}, {2000, 1.7}, {3000, 1.9}}},
        {"caption, colon, semicolon", "Частота МГц: 10;20\nКСВН: 1.1;1.2", RESULT_OK,
         {{10, 1.1}, {20, 1.2}}},
        {"no last line feed", "10 20\n1 2", RESULT_OK, {{10, 1}, {20, 2}}},
        {"CR LF lines", "10 20\r\n1 2\r\n", RESULT_OK, {{10, 1}, {20, 2}}},
        {"empty lines and a third row", "\n10 20\n\n1 2\n3 4\n", RESULT_OK, {{10, 1}, {20, 2}}},
        {"longer values row", "10 20\n1 2 3\n", RESULT_OK, {{10, 1}, {20, 2}}},
        {"trailing blank", "10 20 \n1 2\n", ERR_FILE_READ, {}},
        {"one row", "10 20\n", ERR_FILE_READ, {}},
        {"short values row", "10 20 30\n1 2\n", ERR_FILE_READ, {}},
        {"frequencies not ascending", "10 30 20\n1 2 3\n", ERR_FILE_READ, {}},
        {"repeated frequency", "10 10\n1 2\n", ERR_FILE_READ, {}},
        {"no number", "10 -\n1 2\n", ERR_FILE_READ, {}},
    };
    for (const Case& c : cases) {
        TempFile file(c.text);
        std::vector<freq_dep_load_point> points;
        EXPECT_EQ(read_load_table(file.path, points), c.code) << c.name;
        if (c.code != RESULT_OK)
            continue;
        // ASSERT rather than EXPECT: the loop below indexes both vectors by the same i, and a
        // table with too many points would run past the end of the expected ones.
        ASSERT_EQ(points.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].frequency, c.points[i].frequency) << c.name;
            EXPECT_DOUBLE_EQ(points[i].value, c.points[i].value) << c.name;
        }
    }
    std::vector<freq_dep_load_point> points;
    // A file that cannot be opened has its own code, apart from ERR_FILE_READ for one that opens
    // but holds a bad table.
    EXPECT_EQ(read_load_table("/nonexistent/KO-04.dat", points), ERR_FILE_OPEN);
}

TEST(LoadTable, ValueIsInterpolatedAndHeldAtTheEnds)
{
    TempFile file("1000 2000 3000\n1.5 1.7 1.9\n");
    freq_dep_load load(file.path, "нет");
    // 2500 lies halfway between 2000 and 3000, so the value is 1.7 + 0.5 * (1.9 - 1.7) = 1.8.
    EXPECT_DOUBLE_EQ(load.value_at(2500), 1.8);
    // Outside the table nothing is extrapolated: 500 takes the first value and 9000 the last.
    EXPECT_DOUBLE_EQ(load.value_at(500), 1.5);
    EXPECT_DOUBLE_EQ(load.value_at(9000), 1.9);
    EXPECT_DOUBLE_EQ(load.value_at(2000), 1.7);
    EXPECT_EQ(load.frequencies(), (std::vector<double>{1000, 2000, 3000}));
}

TEST(LoadTable, BadTableIsShownAndThrown)
{
    // Declared outside the loop, so the boxes of both bad tables pile up in one record; that is
    // why the checks below look at the last box.
    test_support::ScriptedMessageService boxes;
    for (const char* text : {"10 20 30\n1 2\n", "10 20\n"}) {
        TempFile file(text);
        // The caller supplies the whole error text, and the constructor is expected to use it
        // unchanged both in the box and as the exception's what().
        const std::string error = "Не удалось загрузить данные о нагрузке из файла " + file.path.string();
        try {
            freq_dep_load load(file.path, error);
            FAIL() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), error);
        }
        EXPECT_EQ(boxes.Texts().back(), error);
        EXPECT_EQ(boxes.shown.back().icon, components::Icon::Error);
    }
}

// Reads an instruments table from text; the error text when it fails.
std::string ReadTable(const std::string& text, ns_report::report_table& table)
{
    std::istringstream in(text);
    try {
        table.read(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // An empty string stands for success, which lets the cases below write "no error" as "".
    return {};
}

std::string Cell(ns_report::report_table& table)
{
    std::ostringstream out;
    table.write(out);
    return out.str();
}

// A cell is what stands between a pair of bars, and a line feed outside the bars ends a row. In
// "x|a|y|b|z" the x, y and z fall between cells and are dropped, leaving one row of a and b.
TEST(InstrumentsTable, Cases)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t rows, cols;
        const char* error;
    };
    // One final line feed closes the last row, but any further empty line counts as a row without
    // cells. After a two-cell row that is a mismatch, and the error names both rows by numbers
    // starting at 1.
    const Case cases[] = {
        {"2 × 2", "|a||b|\n|c| |d|", 2, 2, ""},
        {"final LF", "|a||b|\n|c||d|\n", 2, 2, ""},
        {"final CR LF", "|a||b|\r\n|c||d|\r\n", 2, 2, ""},
        {"blank middle row", "|a||b|\n\n|c||d|", 0, 0, "Количество ячеек в строках 1 и2 не совпадает"},
        {"two final line feeds", "|a||b|\n|c||d|\n\n", 0, 0,
         "Количество ячеек в строках 2 и3 не совпадает"},
        {"unterminated cell", "|a||b", 0, 0, "Неожиданный конец потока с таблицей"},
        {"LF in a cell", "|a\nb||c|\n|d||e|", 2, 2, ""},
        {"text outside bars", "x|a|y|b|z", 1, 2, ""},
    };
    for (const Case& c : cases) {
        ns_report::report_table table;
        EXPECT_EQ(ReadTable(c.text, table), c.error) << c.name;
        // A refused table is checked by its error text alone; the zero row and column counts in
        // those cases are placeholders.
        if (*c.error)
            continue;
        EXPECT_EQ(table.row_count(), c.rows) << c.name;
        EXPECT_EQ(table.col_count(), c.cols) << c.name;
    }
    ns_report::report_table table;
    ReadTable("|a\nb|| c |", table);
    // A line feed inside a cell comes out as a <BR> with the line feed kept after it, while the
    // blanks around c are not trimmed.
    EXPECT_EQ(Cell(table), "<TABLE BORDER CELLSPACING=0 CELLPADDING=1>\n<TR>\n"
                           "<TD>a<BR>\nb</TD><TD> c </TD>\n</TR>\n</TABLE>\n");
}

TEST(InstrumentsTable, MissingFileThrows)
{
    ns_report::report_table table;
    try {
        table.load_from_file("/nonexistent/devices.dat");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Не удалось открыть файл с данными о приборах");
    }
}

// The sample tables as the build copies them beside the program.
const fs::path SampleFolder = fs::path(K5T_BINARY_DIR) / "app/Data/verif_aut";

TEST(SampleTables, EveryLoadTableLoads)
{
    for (const char* model : {"-04", "-18"}) {
        for (const char* load : {"KSW1", "KSW2", "KO", "KP1", "KP2"}) {
            const fs::path path = SampleFolder / (std::string(load) + model + ".dat");
            // A table that does not load throws from this constructor and so fails the test;
            // passing the path as the error text makes the failure name the file.
            freq_dep_load table(path, path.string());
            const std::vector<double>& f = table.frequencies();
            ASSERT_FALSE(f.empty()) << path;
            EXPECT_EQ(f.front(), 10.0) << path;
            const bool model04 = std::string(model) == "-04";
            if (model04) {
                EXPECT_EQ(f.back(), 4000.0) << path;
            } else {
                EXPECT_LE(f.size(), 10u) << path;
                EXPECT_LE(f.back(), 18000.0) << path;
                // An -18 table needs a point from 10000 to 12000 and another above 12000 up to
                // 18000. The two ranges share no frequency, so one point cannot satisfy both
                // checks.
                EXPECT_TRUE(std::any_of(f.begin(), f.end(), [](double x) { return x >= 10000 && x <= 12000; }));
                EXPECT_TRUE(std::any_of(f.begin(), f.end(), [](double x) { return x > 12000 && x <= 18000; }));
            }
            // Copied into a std::string because == between two const char pointers would compare
            // addresses, not letters.
            const std::string kind = load;
            // VSWR, the -04 reflection coefficient as a ratio, else dB (never 0)
            const auto [low, high] = kind.starts_with("KSW")      ? std::pair{12.5, 13.0}
                                     : kind == "KO" && model04 ? std::pair{0.95, 1.0}
                                                               : std::pair{-0.4, -0.1};
            // Asking at the table's own frequencies gives back the tabulated values, so the limits
            // apply to what the file holds and not to interpolated numbers.
            for (double x : f)
                EXPECT_TRUE(table.value_at(x) >= low && table.value_at(x) <= high) << path << " " << x;
        }
    }
}

TEST(SampleTables, InstrumentsTableLoads)
{
    ns_report::report_table table;
    ASSERT_TRUE(table.load_from_file(SampleFolder / "devices.dat"));
    EXPECT_GE(table.row_count(), 4u);
    EXPECT_EQ(table.col_count(), 4u);
    const std::string html = Cell(table);
    EXPECT_NE(html.find("<TD>Наименование</TD>"), std::string::npos);
    EXPECT_NE(html.find("<BR>\n"), std::string::npos);
}

// The sample tables beside the program as an operator left them: the operator's own are kept
// atomically in place and put back afterwards, so the other tests reading them meanwhile always
// find a whole table.
struct OperatorsTable {
    // The sample is read in the initialiser list, before the body writes the edited text over it;
    // read any later, the bytes to restore would already be gone.
    OperatorsTable(const fs::path& path, std::string edited)
        : path(path), sample(ReadAll(path)), edited(std::move(edited))
    {
        // The member is named through this because the parameter of the same name has been moved
        // from.
        Put(this->edited);
        // the sample changes afterwards, as a checkout of a newer one does
        fs::last_write_time(Source(), fs::file_time_type::clock::now());
    }
    // Runs also when a failed ASSERT leaves the test early, so the sample comes back on that path
    // too.
    ~OperatorsTable() { Put(sample); }
    fs::path Source() const
    {
        return fs::path(K5T_SOURCE_DIR) / "verification/Data/verif_aut" / path.filename();
    }
    static std::string ReadAll(const fs::path& file)
    {
        // Binary mode keeps CR LF pairs and Windows-1251 bytes as they are, so what is put back
        // equals what was read.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // ASSERT_TRUE returns only from Put, so after a failed write the constructor still carries on.
    void Put(const std::string& bytes) const { ASSERT_TRUE(platform::SaveFileAtomically(path, bytes)); }
    // Replaces the first occurrence only. If the text is not found, the failure is recorded and
    // the text comes back unchanged, which the comparison of edited with sample then catches as
    // well.
    static std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    fs::path path;
    std::string sample;
    std::string edited;
};

// The operator's own instruments and reference values survive a build.
TEST(SampleTables, TheBuildKeepsTheOperatorsTables)
{
    OperatorsTable devices(SampleFolder / "devices.dat",
                           OperatorsTable::Replaced(OperatorsTable::ReadAll(SampleFolder / "devices.dat"),
                                                    "||1204||", "||1205||"));
    // The blanks on both sides match 0.99 as a whole number, not as part of a longer one. The new
    // 0.991 stays within the 0.95 to 1.0 that EveryLoadTableLoads accepts, so that test may read
    // the edited file meanwhile.
    OperatorsTable load(SampleFolder / "KO-04.dat",
                        OperatorsTable::Replaced(OperatorsTable::ReadAll(SampleFolder / "KO-04.dat"),
                                                 " 0.99 ", " 0.991 "));
    const std::string build = std::string(K5T_CMAKE_COMMAND) + " --build " K5T_BINARY_DIR
                              " --target meltra_data > /dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);
    // Addresses, not copies: destroying a copy would run its destructor and put the sample back
    // before the check.
    for (const OperatorsTable* table : {&devices, &load}) {
        EXPECT_NE(table->edited, table->sample);
        EXPECT_EQ(OperatorsTable::ReadAll(table->path), table->edited) << table->path;
    }
}

} // namespace
