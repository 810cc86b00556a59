// The report's sections written from fake readers: exact texts, table shapes and maxima, and the
// report file written whole or not at all.
#include "platform/cp1251.h"
#include "support/Files.h"
#include "verification/freq_dep_load.h"
#include "verification/rep_gen_freq.h"
#include "verification/rep_gen_freq_dep_load.h"
#include "verification/rep_gen_head.h"
#include "verification/rep_gen_power.h"
#include "verification/rep_gen_swr_gfc_04.h"
#include "verification/report_table.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <sstream>
#include <utility>

using test_support::TempFolder;

namespace {

using namespace verification_automation;
using ns_report::report_class_fact;

// Stands in for a reading and gives the same number at each call. The tests hand these over with
// new and keep no pointer to them.
struct fixed_reader : i_rep_one_val_reader {
    explicit fixed_reader(double v) : v(v) {}
    double value() override { return v; }
    double v;
};

// A trace given as a list of points, each its value and then its frequency. The sections receive
// its address, so it has to outlive the section that reads it.
struct fake_trace : i_meas_points {
    std::vector<chart_point> pts;
    const std::vector<chart_point>& points() const override { return pts; }
};

struct fake_freq_values : i_meas_freq_values {
    std::vector<std::optional<double>> values;
    // An empty optional means a frequency without a reading. An index past the list throws
    // std::out_of_range through at, so a section that asks for too many columns fails loudly.
    std::optional<double> value(std::size_t i) const override { return values.at(i); }
};

// The HTML of one generator's section.
std::string Section(rep_gen& gen)
{
    report_class_fact fact;
    // new_compos returns a bare pointer, which the unique_ptr takes over. The tree is new at each
    // call, so writing the same section twice shows whether the section itself carries anything
    // over from its first report.
    std::unique_ptr<ns_report::report> tree(fact.new_compos());
    gen.gen(fact, *tree);
    std::ostringstream out;
    tree->write(out);
    return out.str();
}

std::string Cell(const std::string& text) { return "<TD>" + text + "</TD>"; }

// A load table file in the folder.
freq_dep_load* Load(const TempFolder& dir, const std::string& rows)
{
    const std::string path = dir / "load.dat";
    test_support::WriteFile(path, rows);
    // The rows are read in the constructor, so a second call for the same folder may overwrite
    // load.dat without changing the table made before. The pointer goes straight into add_table in
    // the tests, which do not delete it.
    return new freq_dep_load(path, "bad load");
}

TEST(ReportNumbers, Formats)
{
    struct Case {
        double value;
        char separator;
        // The two expected texts belong to rep_general and rep_fixed. The fixed form keeps three
        // decimals, so 1e-6 becomes 0,000, but it changes to the exponent form for a number as
        // large as 2.5e20. Exponents have at least three digits and no plus sign: 1E-006,
        // -2.5E020.
        const char* general;
        const char* fixed;
    } cases[] = {
        {0.0, ',', "0", "0,000"},
        {2000.001, ',', "2000,001", "2000,001"},
        {2000.001, '.', "2000.001", "2000.001"},
        {1e-6, ',', "1E-006", "0,000"},
        {-2.5e20, '.', "-2.5E020", "-2.5E020"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rep_general(c.value, c.separator), c.general) << c.value;
        EXPECT_EQ(rep_fixed(c.value, c.separator), c.fixed) << c.value;
    }
}

class ReportFile : public ::testing::Test {
protected:
    ReportFile()
    {
        // Written as Windows-1251 with CR LF line ends, so the expected report below also shows
        // that the table's Cyrillic is decoded on reading.
        test_support::WriteFile(dir / "devices.dat", platform::Utf8ToCp1251("|Прибор||№|\r\n|Ч3-54||7|\r\n"));
    }
    // A composite of the header, one frequency point, the extra section and the conclusion.
    std::unique_ptr<rep_gen_compos> Composite(const std::string& table, rep_gen* extra = nullptr)
    {
        auto compos = std::make_unique<rep_gen_compos>(new report_class_fact);
        // The date comes from a callable, here one with a constant answer, so the exact text of
        // the report does not depend on the day the test runs.
        head = new rep_gen_head("К5Т-04", table, [] { return std::string("14.12.2026"); });
        head->set_temperature("21");
        head->set_humidity("70");
        head->set_pressure("775");
        // Holds < and & on purpose: the expected report has them as &lt; and &amp;, in the header
        // and in the conclusion.
        head->set_number("1<2&3");
        auto* freq = new rep_gen_freq(',');
        // The set value comes first, then the measured one: (1000.5 - 1000) / 1000 = 0.0005, the
        // maximum in the expected text.
        freq->add_point(new fixed_reader(1000.0), new fixed_reader(1000.5));
        compos->add(head);
        compos->add(freq);
        if (extra)
            compos->add(extra);
        // The same object is added a second time: at its first turn in a report it writes the
        // header, at its second the conclusion. It therefore keeps state between the turns, and
        // that state has to start over with each report.
        compos->add(head);
        return compos;
    }
    TempFolder dir;
    // Points to the header of the latest composite made, so a test can change the operator's texts
    // between building the composite and saving it.
    rep_gen_head* head = nullptr;
};

TEST_F(ReportFile, HeaderFirstConclusionLastEachTimeInWindows1251)
{
    auto compos = Composite(dir / "devices.dat");
    const std::string expected =
        "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
        "</head>\n<body>\n"
        "Поверка измерителя модуля коэффициента передачи и отражения К5Т-04 №1&lt;2&amp;3<BR>\n"
        "Дата поверки: 14.12.2026<BR>\nТип поверки: первичная<BR>\n"
        "Условия проведения поверки<BR>\nтемпература 21 градусов Цельсия<BR>\n"
        "влажность 70 %<BR>\nдавление 775 мм рт. ст.<BR>\n"
        "Характеристики средств измерений при проведении поверки<BR>\n"
        "<TABLE BORDER CELLSPACING=0 CELLPADDING=1>\n<TR>\n" + Cell("Прибор") + Cell("№") +
        "\n</TR>\n<TR>\n" + Cell("Ч3-54") + Cell("7") + "\n</TR>\n</TABLE>\n"
        "1. Определение погрешности установки частоты, диапазона частот и полосы перестройки "
        "частоты<BR>\n<TABLE BORDER CELLSPACING=0 CELLPADDING=1>\n<TR>\n" +
        Cell("Установленное значение, МГц") + Cell("1000") + "\n</TR>\n<TR>\n" +
        Cell("Измеренное значение, МГц") + Cell("1000,5") + "\n</TR>\n</TABLE>\n"
        "Максимально значение погрешности 1/10Е6: 0,0005<BR>\n<BR>\n"
        "<BR>\nЗаключение о соответствии К5Т-04 №1&lt;2&amp;3 требованиям МП:<BR>\n</body>";
    // The second pass repeats the save on the same composite. Had the header not returned to its
    // first state, this report would begin with the conclusion.
    for (int pass = 0; pass < 2; ++pass) {
        compos->save_rep_to_file(dir / "report.html");
        const std::string bytes = test_support::ReadFile(dir / "report.html");
        EXPECT_NE(bytes.find('\xB9'), std::string::npos); // "№" in Windows-1251
        // Comparing after conversion back to UTF-8 lets the expected text stay readable; the
        // conversion itself is covered by the byte check above.
        EXPECT_EQ(platform::Cp1251ToUtf8(bytes), expected) << "pass " << pass;
    }
}

// The operator's texts may hold letters Windows-1251 lacks: they are written as numeric
// character references, the others as Windows-1251 bytes.
TEST_F(ReportFile, LettersWindows1251LacksAreCharacterReferences)
{
    auto compos = Composite(dir / "devices.dat");
    // Ω is U+03A9, decimal 937, hence &#937; in the bytes below. The number is changed after the
    // composite was built, so the header must take its texts when the report is written.
    head->set_number("Ω-12");
    head->set_temperature("21±1");
    compos->save_rep_to_file(dir / "report.html");
    const std::string bytes = test_support::ReadFile(dir / "report.html");
    EXPECT_NE(bytes.find("\xB9&#937;-12<BR>"), std::string::npos); // "№" in Windows-1251
    EXPECT_NE(bytes.find("\xB9&#937;-12 "), std::string::npos);    // the conclusion
    // The literal is split because a hexadecimal escape takes all the hex digits that follow:
    // "\xB11" would be read as one escape and not as the byte B1 followed by the digit 1.
    EXPECT_NE(bytes.find("21\xB1""1 "), std::string::npos);
}

// A viewer that takes the character set only from the file (libxml2's HTML parser, told no
// encoding) reads the report's Cyrillic, a letter Windows-1251 lacks included.
TEST_F(ReportFile, AViewerReadsTheCyrillicFromTheDeclaredCharacterSet)
{
    auto compos = Composite(dir / "devices.dat");
    head->set_number("Ω-12");
    compos->save_rep_to_file(dir / "report.html");
    const std::string bytes = test_support::ReadFile(dir / "report.html");
    // The null arguments are the document's address and its encoding; without an encoding the
    // parser has only the meta tag to go by. The options silence its messages and keep it off the
    // network.
    htmlDocPtr document = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(document));
    // The content is copied into a std::string, with null turned into an empty text, so the
    // parser's memory can be released before the check.
    const std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    xmlFreeDoc(document);
    // Ω is expected as the letter itself, as the parser resolves the character reference while
    // decoding the other bytes as Windows-1251.
    EXPECT_NE(text.find("Поверка измерителя модуля коэффициента передачи и отражения К5Т-04 №Ω-12"),
              std::string::npos)
        << text.substr(0, 200);
}

// A section whose reading fails the first time.
struct flaky_section : rep_gen {
    bool failed = false;
    void gen(report_class_fact&, ns_report::report&) override
    {
        // std::exchange returns the old flag while setting it: the first call sees false and
        // throws, later calls see true and leave the report without any text from this section.
        if (!std::exchange(failed, true))
            throw std::out_of_range("no reading");
    }
};

TEST_F(ReportFile, FailedReportLeavesTheOldFileAndNextOneStartsWithTheHeader)
{
    const std::string report = dir / "report.html";
    test_support::WriteFile(report, "old report");
    // The missing instruments file does not stop the composite from being built; the error appears
    // only when the report is saved.
    auto missing = Composite(dir / "missing.dat");
    EXPECT_THROW(missing->save_rep_to_file(report), std::runtime_error);
    EXPECT_EQ(test_support::ReadFile(report), "old report");

    // The failing section stands between the two turns of the header, so the save breaks off after
    // the header was written and before the conclusion. This is the state from which the next save
    // has to recover.
    auto compos = Composite(dir / "devices.dat", new flaky_section);
    // The section's own exception type comes through, not a general one for a failed save.
    EXPECT_THROW(compos->save_rep_to_file(report), std::out_of_range);
    EXPECT_EQ(test_support::ReadFile(report), "old report");
    // The same composite is saved again. Its text must start with the header, although the broken
    // run had used up the header's first turn.
    compos->save_rep_to_file(report);
    const std::string text = platform::Cp1251ToUtf8(test_support::ReadFile(report));
    EXPECT_TRUE(text.starts_with("<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                 "charset=windows-1251\">\n</head>\n<body>\nПоверка измерителя"));
    EXPECT_TRUE(text.ends_with("требованиям МП:<BR>\n</body>"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // The two files are devices.dat and report.html; a third would be left over from one of the
    // failed saves.
    EXPECT_EQ(files, 2) << "no temporary file is left";
}

TEST_F(ReportFile, UnwritableFolderReportsTheFailure)
{
    auto compos = Composite(dir / "devices.dat");
    try {
        // The folder is missing, so the file cannot be created, and the exception names the step
        // that failed.
        compos->save_rep_to_file(dir.path() / "no-such-folder" / "report.html");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "rep_gen_compos::save_rep_to_file не удалось создать файл");
    }
}

TEST(FrequencySection, MaximumIsTheLargestSignedError)
{
    rep_gen_freq freq('.');
    freq.add_point(new fixed_reader(1000.0), new fixed_reader(999.0));  // -0.001
    freq.add_point(new fixed_reader(2000.0), new fixed_reader(2001.0)); // +0.0005
    const std::string html = Section(freq);
    EXPECT_NE(html.find(Cell("1000") + Cell("2000")), std::string::npos);
    EXPECT_NE(html.find(Cell("999") + Cell("2001")), std::string::npos);
    // Taken by magnitude, the first point's 0.001 would be the maximum; with the sign kept, 0.0005
    // is larger than -0.001.
    EXPECT_NE(html.find("1/10Е6: 0.0005<BR>"), std::string::npos);
}

TEST(PowerSection, TwoGridsWithSpanningHeadersAndTheLargerError)
{
    const std::vector<double> freqs = {100, 200, 300};
    const std::vector<double> levels = {0, -10, -20};
    // The number of levels is given in advance, while the levels and readings follow row by row in
    // the loop below.
    rep_gen_power power(freqs, levels.size(), '.');
    for (double level : levels) {
        power.add_first_level(new fixed_reader(level));
        power.add_second_level(new fixed_reader(level));
        for (double f : freqs) {
            // The power meter's reading comes with the frequency it was taken at. The grid is 0.25
            // too high at 200 MHz on all levels, so its largest error is 0.25.
            power.add_to_first(new fixed_reader(level + (f == 200 ? 0.25 : 0.0)), new fixed_reader(f));
            // The instrument's grid differs in one place, by 0.5 at -20 dBm and 300 MHz. As this
            // exceeds the first grid's 0.25, the maximum shows that both grids are searched.
            power.add_to_second(new fixed_reader(level - (level == -20 && f == 300 ? 0.5 : 0.0)));
        }
    }
    // The level's heading spans two rows and the heading of the readings spans the three
    // frequencies, so the second row holds nothing but the frequencies.
    const std::string spanning =
        "<TR>\n<TD ROWSPAN = 2 COLSPAN = 1>Установленное значение<BR>\n мощности, дБм</TD>"
        "<TD ROWSPAN = 1 COLSPAN = 3>Измеренное значение мощности с помощью эталонного<BR>\n "
        "ваттметра в зависимости от частоты, дБм</TD>\n</TR>\n<TR>\n" +
        Cell("100") + Cell("200") + Cell("300") + "\n</TR>\n";
    for (int pass = 0; pass < 2; ++pass) {
        const std::string html = Section(power);
        const std::size_t first = html.find(spanning);
        ASSERT_NE(first, std::string::npos);
        // Searching from first + 1 finds the heading of the second grid, not the same one again.
        EXPECT_NE(html.find(spanning, first + 1), std::string::npos);
        // The row starts with the set level, then gives the readings: -10 + 0.25 = -9.75 under 200
        // MHz.
        EXPECT_NE(html.find("<TR>\n" + Cell("-10") + Cell("-10") + Cell("-9.75") + Cell("-10") +
                            "\n</TR>"),
                  std::string::npos);
        EXPECT_NE(html.find("<TR>\n" + Cell("-20") + Cell("-20") + Cell("-20") + Cell("-20.5") +
                            "\n</TR>"),
                  std::string::npos);
        EXPECT_TRUE(html.ends_with("</TABLE>\nМаксимально значение погрешности, дБм: 0.5<BR>\n<BR>\n"))
            << "pass " << pass;
    }
}

// The levels and frequencies the operator set are what the tables show and the errors take:
// the power meter's point (-9 dBm, 200 MHz) was set at 210 MHz, the instrument's own second
// level at -10.5 dBm.
TEST(PowerSection, SetValuesAreReportedAndTakeTheErrors)
{
    rep_gen_power power({100, 200}, 2, '.');
    // Rows are levels and columns are frequencies. Against the set levels the meter's errors are
    // 0.125, 0.25, 0.5 and 0.25 and the instrument's 0.125, 0.125, 0.25 and 0.25, which makes 0.5
    // the maximum.
    const double meter[2][2] = {{0.125, 0.25}, {-9.5, -9.25}};
    const double set[2][2] = {{100, 200}, {100, 210}};
    const double instrument[2][2] = {{0.125, -0.125}, {-10.25, -10.75}};
    const double levels[2][2] = {{0, 0}, {-9, -10.5}}; // meter, instrument
    for (int r = 0; r < 2; ++r) {
        power.add_first_level(new fixed_reader(levels[r][0]));
        power.add_second_level(new fixed_reader(levels[r][1]));
        for (int c = 0; c < 2; ++c) {
            power.add_to_first(new fixed_reader(meter[r][c]), new fixed_reader(set[r][c]));
            power.add_to_second(new fixed_reader(instrument[r][c]));
        }
    }
    const std::string html = Section(power);
    // A column whose points were set at different frequencies lists them, so the second one is
    // headed 200 / 210. The first column was set at 100 both times and shows it once.
    const std::size_t first = html.find("<TR>\n" + Cell("100") + Cell("200 / 210") + "\n</TR>");
    ASSERT_NE(first, std::string::npos);
    // The second grid has no frequencies of its own set, so its heading keeps the 200 given to the
    // constructor. The search begins at the first heading to stay in order.
    const std::size_t second = html.find("<TR>\n" + Cell("100") + Cell("200") + "\n</TR>", first);
    ASSERT_NE(second, std::string::npos);
    EXPECT_GT(html.find("<TR>\n" + Cell("-9") + Cell("-9.5") + Cell("-9.25") + "\n</TR>", first), first);
    EXPECT_GT(html.find("<TR>\n" + Cell("-10.5") + Cell("-10.25") + Cell("-10.75") + "\n</TR>", second),
              second);
    // |-9 - (-9.5)|; the presets -10 would give 0.75
    EXPECT_TRUE(html.ends_with("</TABLE>\nМаксимально значение погрешности, дБм: 0.5<BR>\n<BR>\n"));
}

TEST(PowerSection, InstrumentReadingsComeFromTheFrequencyPointSteps)
{
    fake_freq_values step;
    step.values = {-3.5, std::nullopt};
    // The reader keeps the step and an index into its frequencies, and the number is fetched when
    // value is called.
    rep_one_val_reader_power_dev_meas_freq_points measured(&step, 0);
    rep_one_val_reader_power_dev_meas_freq_points unread(&step, 1);
    EXPECT_EQ(measured.value(), -3.5);
    // A frequency without a reading throws instead of yielding a number, so a gap cannot enter the
    // report as a measured power.
    EXPECT_THROW(unread.value(), std::runtime_error);
}

TEST(LoadSections04, TiesTakeTheFirstPointAndErrorsFollowThePolicy)
{
    TempFolder dir;
    fake_trace a, b;
    a.pts = {{1.3, 100}, {1.3, 200}, {1.3, 300}};
    b.pts = {{1.1, 100}, {1.1, 200}, {1.1, 300}};
    rep_gen_swr_gfc_04_base<tp_no_transform, cep_percents> swr("T", "L: ", '.');
    // The traces are averaged point by point: 1.3 and 1.1 give 1.2. The table has no row for 200,
    // whose reference is interpolated between 100 and 300.
    swr.add_table({&a, &b}, Load(dir, "100 300\n1.25 1.25\n"));
    const std::string html = Section(swr);
    // both columns the first point: f 100, r 1.25, m 1.2, e |1.2 - 1.25| / 1.25 = 0.04, limit 0
    EXPECT_NE(html.find(Cell("Частота, ГГц") + Cell("100.000") + Cell("100.000")),
              std::string::npos);
    EXPECT_NE(html.find(Cell("Погрешность измерений %") + Cell("0.040") + Cell("0.040")),
              std::string::npos);
    EXPECT_NE(html.find(Cell("Предел погрешности измерений %") + Cell("0.000") + Cell("0.000")),
              std::string::npos);
    EXPECT_TRUE(html.ends_with("</TABLE>\n<BR>\nL: 0.040"));
}

TEST(LoadSections04, ReflectionConvertsLevelsAndTakesMaxAndMin)
{
    // The level is a ratio of amplitudes: 10 to the power -20/20 is 0.1. The same rule turns -40
    // into 0.01 and -6.0205999 into 0.5.
    EXPECT_DOUBLE_EQ(cp_from_db::apply(-20.0), 0.1);
    TempFolder dir;
    fake_trace a;
    a.pts = {{-20, 100}, {-40, 200}, {-6.0205999, 300}, {-6.0205999, 400}};
    rep_gen_swr_gfc_04_base<cp_from_db, cep_simple_diff> ko("T", "L: ", '.');
    ko.add_table({&a}, Load(dir, "100 400\n0.1 0.1\n"));
    const std::string html = Section(ko);
    // The first column is the point with the largest measured value, the second the one with the
    // smallest. 300 and 400 tie for the largest, and the earlier one is shown.
    EXPECT_NE(html.find(Cell("Частота, ГГц") + Cell("300.000") + Cell("200.000")),
              std::string::npos);
    EXPECT_NE(html.find(Cell("Измеренное значение меры") + Cell("0.500") + Cell("0.010")),
              std::string::npos);
    // The simple difference is taken against the constant reference of 0.1: 0.5 - 0.1 = 0.4 at
    // 300, against 0.09 at 200.
    EXPECT_TRUE(html.ends_with("L: 0.400"));
}

TEST(LoadSections04, ShortTraceEndsTheReport)
{
    TempFolder dir;
    fake_trace a, b;
    a.pts = {{1, 100}, {1, 200}};
    b.pts = {{1, 100}};
    rep_gen_swr_gfc_04_base<tp_no_transform, cep_simple_diff> gfc("T", "L: ", '.');
    gfc.add_table({&a, &b}, Load(dir, "100 200\n1 1\n"));
    // The second trace has no point for 200, so no mean can be formed there; the whole section is
    // abandoned with an exception rather than written with a column missing.
    EXPECT_THROW(Section(gfc), std::out_of_range);
}

// Three positions reading the same values.
struct positions {
    fake_freq_values s1, s2, s3;
    // The assignment copies the list into all three, so their mean equals the value given and a
    // missing reading is missing at all three positions.
    explicit positions(std::vector<std::optional<double>> v) { s1.values = s2.values = s3.values = v; }
    // The pointers lead into this object, which must therefore stay alive and in place while a
    // section uses them.
    std::vector<i_meas_freq_values*> steps() { return {&s1, &s2, &s3}; }
};

TEST(LoadSections18, BandsPerTableComputedAfreshEachReport)
{
    TempFolder dir;
    positions first({1.30, 1.0, 1.5});
    positions second({std::nullopt, 2.0});
    rep_gen_swr_18 swr('.');
    swr.add_table(first.steps(), Load(dir, "10000 12000 18000\n1.25 1.1 1.2\n"));
    swr.add_table(second.steps(), Load(dir, "12500 13000\n0 -2\n"));
    // Maxima left over from an earlier table or pass would show: the second table has no point
    // below 12 GHz, and its lower band must say so instead of repeating the first table's 4.000.
    for (int pass = 0; pass < 2; ++pass) {
        const std::string html = Section(swr);
        // table 1: e = 4 (10 GHz), 9.091 (12 GHz), 25 (18 GHz)
        EXPECT_NE(html.find(Cell("Погрешность измерений %") + Cell("4.000") + Cell("9.091") +
                            Cell("25.000")),
                  std::string::npos);
        // 12 GHz counts towards the upper band: its 9.091 would otherwise be the maximum of the
        // lower one, which stays at 4.000.
        EXPECT_NE(html.find("от 10 до 12 ГГц: 4.000<BR>\nМаксимальное значение погрешности "
                            "КСВНi (КО) в диапазоне часто от 12 до 18 ГГц: 25.000<BR>"),
                  std::string::npos);
        // table 2: no reading at 12.5 GHz, r = 0 there too; r < 0 at 13 GHz: |(-2) - 2| / 2
        EXPECT_NE(html.find(Cell("Измеренное значение меры") + Cell("не удалось опрделить") +
                            Cell("2.000")),
                  std::string::npos);
        // The error is relative to the size of the reference, so the negative -2 still gives a
        // positive 200 %.
        EXPECT_NE(html.find(Cell("Погрешность измерений %") + Cell("не удалось опрделить") +
                            Cell("200.000")),
                  std::string::npos);
        EXPECT_NE(html.find("от 10 до 12 ГГц: не удалось опрделить<BR>\nМаксимальное значение "
                            "погрешности КСВНi (КО) в диапазоне часто от 12 до 18 ГГц: 200.000<BR>"),
                  std::string::npos)
            << "pass " << pass;
    }
}

// The positions of a load read differently: each column shows their mean, its error and the
// maxima follow the mean, and a frequency one position could not read has no value.
TEST(LoadSections18, TableShowsTheMeanOfTheThreePositions)
{
    TempFolder dir;
    fake_freq_values s1, s2, s3;
    s1.values = {1.20, 1.30, 1.5};
    // The third frequency lacks this position's reading. The other two both read 1.5, exactly the
    // reference, but the column is still left without a value.
    s2.values = {1.30, 1.60, std::nullopt};
    s3.values = {1.40, 1.30, 1.5};
    rep_gen_swr_18 swr('.');
    swr.add_table({&s1, &s2, &s3}, Load(dir, "11000 15000 16000\n1.25 1.50 1.5\n"));
    const std::string html = Section(swr);
    // means 1.3 and 1.4: e = 4 and 6.667
    EXPECT_NE(html.find(Cell("Измеренное значение меры") + Cell("1.300") + Cell("1.400") +
                        Cell("не удалось опрделить")),
              std::string::npos);
    EXPECT_NE(html.find(Cell("Погрешность измерений %") + Cell("4.000") + Cell("6.667") +
                        Cell("не удалось опрделить")),
              std::string::npos);
    // Taken position by position, the lower band would show 12, from 1.40 against 1.25. The mean
    // gives 4.000, and the column without a value does not disturb the upper band's maximum.
    EXPECT_NE(html.find("от 10 до 12 ГГц: 4.000<BR>\nМаксимальное значение погрешности "
                        "КСВНi (КО) в диапазоне часто от 12 до 18 ГГц: 6.667<BR>"),
              std::string::npos);
}

TEST(LoadSections18, ZeroReferenceHasNoErrorAndTransmissionKeepsOneMaximum)
{
    TempFolder dir;
    // The reading exists, but its reference is 0, and a relative error would divide by it; the
    // column and the table's maximum then state that there is no value.
    positions zero({1.0});
    positions load({1.30, 1.30});
    rep_gen_gfc_18 gfc('.');
    gfc.add_table(zero.steps(), Load(dir, "5000\n0\n"));
    // The errors are 0.05 / 1.25 = 4 % and 0 %. Transmission has a single maximum for the whole
    // table, with no split into bands, so points as low as 100 MHz count too.
    gfc.add_table(load.steps(), Load(dir, "100 200\n1.25 1.30\n"));
    const std::string html = Section(gfc);
    EXPECT_NE(html.find(Cell("Погрешность измерений %") + Cell("не удалось опрделить")),
              std::string::npos);
    const std::string none = "Максимальное значение погрешности Ai: не удалось опрделить<BR>";
    const std::string four = "Максимальное значение погрешности Ai: 4.000<BR>";
    ASSERT_NE(html.find(none), std::string::npos);
    EXPECT_GT(html.find(four), html.find(none));
    // Position 0 means that the section opens with its heading, which stands ahead of both tables.
    EXPECT_EQ(html.find("4. Определение погрешности измерения модуля коэффициента передачи<BR>"), 0u);
}

} // namespace
