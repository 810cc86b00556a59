// Touchstone export and import: rows, header, file names, formats of the option line, failures,
// the commands through the real trace selector, and a reading by scikit-rf.
#include "S2PTestTrace.h"
#include "app/Tfrm_to_s2p_save_lines_selector.h"
#include "components/core/SParamMatrix.h"
#include "documents/S2PFile.h"
#include "platform/paths.h"
#include "support/Files.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

using app_test::S2P;
using app_test::TestTrace;
using test_support::TempFolder;

namespace {

// Checks Touchstone two-port files in both directions, first by calling WriteS2P and ReadS2P on
// in-memory traces, then through the save and load commands with scripted file dialogs and a trace
// selector. Traces hold megahertz and decibels, whereas a written file is in hertz and a read one
// follows its option line, so the expected numbers are converted. The readers and writers return 0
// or an error code, with a reason text for a refused file, and a refusal must leave the target
// trace as it was. Two tests compare with scikit-rf run as a separate Python process and are
// skipped where it is not installed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // On a last line without a newline, end is npos and the length becomes huge; substr cuts
        // it to what is left of the text.
        lines.push_back(text.substr(start, end - start));
        // A final newline ends the loop without adding an empty line, so "a\nb\n" gives two lines.
        // The line counts in the tests rely on this.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(S2P, TheFileHasTheHeaderAndOneRowPerPointOfTheShorterTrace)
{
    ASSERT_EQ(WriteS2P(s11, s21, folder / "t.s2p"), 0);
    const std::vector<std::string> lines = Lines(test_support::ReadFile(folder / "t.s2p"));
    // Five header lines and two rows: s11 has three points but s21 only two, and the third point
    // of s11 is dropped.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "! Network Analyzer K5T ");
    EXPECT_EQ(lines[1], "! Zelvar ");
    // The date, then the time, a space between them.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(! \d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d)"))) << lines[2];
    EXPECT_EQ(lines[3], "! Frequency       S11                S21                S12                S22 ");
    EXPECT_EQ(lines[4], "# HZ  S  DB R 50 ");
    EXPECT_EQ(lines[5], "1000000000 -10.5 0 -1 0 0 0 0 0");
    // The trace's 1000 MHz are written as whole hertz. Of each pair the first number is the
    // decibels and the second is a 0 for the phase, which a trace does not have; S12 and S22 are
    // zeros too.
    EXPECT_EQ(lines[6], "12345678000 -0.25 0 -40.1235 0 0 0 0 0");
}

TEST_F(S2P, ExtensionIsAddedOnlyToAFileNameWithoutAPoint)
{
    // The folder's name holds a point and the file's does not. The trace inside must still get the
    // extension, so only the last part of the path may decide.
    std::filesystem::create_directory(folder / ".local");
    struct Case {
        std::string given, written;
    } cases[] = {
        {folder / "trace", folder / "trace.s2p"},
        {folder / "trace.txt", folder / "trace.txt"},
        {folder / ".local/trace", folder / ".local/trace.s2p"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteS2P(s11, s21, c.given), 0);
        EXPECT_TRUE(std::filesystem::exists(c.written)) << c.given;
    }
    // The writer does not create missing folders; it reports that the file could not be opened.
    EXPECT_EQ(WriteS2P(s11, s21, folder / "no-folder/t.s2p"), ERR_FILE_OPEN);
}

TEST_F(S2P, OptionLinesAndRows)
{
    // About -6.0206 dB, the level of magnitude 0.5. The RI rows use it as well, since 0.3 and 0.4
    // give sqrt(0.09 + 0.16) = 0.5.
    const double ma = 20 * std::log10(0.5);
    // A data row is the frequency followed by pairs for S11, S21, S12 and S22, of which the first
    // two pairs end up in the traces as decibels without phase. Frequencies are expected in
    // megahertz: 1.5 GHz gives 1500, 2000 kHz gives 2 and 1e-3 THz gives 1000. A magnitude of zero
    // has no logarithm and is read as -200 dB.
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::pair<double, double>> s11, s21;
        // Line numbers in the reasons count comment and blank lines too, and a CR LF pair counts
        // as one line end. A quoted word is cut after 24 letters, between letters and not inside a
        // two-byte one, and bytes that are not text are described instead of quoted.
        std::string reason = {}; // why a refused file was refused
    } cases[] = {
        {"GHz dB", "! c\n# GHZ S DB R 50\n1.5 -3 0 -6 0 0 0 0 0\n", 0, {{1500, -3}}, {{1500, -6}}},
        {"MHz MA", "# MHZ S MA R 50\r\n  100 0.5 10 1 0 0 0 0 0\r\n", 0, {{100, ma}}, {{100, 0}}},
        {"default MA", "# khz s\n! note\n\n2000 0.5 0 0.5 0 0 0 0 0", 0, {{2, ma}}, {{2, ma}}},
        {"RI", "# Hz S RI R 50\n1e6 0.3 0.4 0 0.5 0 0 0 0\n", 0, {{1, ma}}, {{1, ma}}},
        {"THz", "# THZ S DB\n+1e-3 -1 0 -2 0 0 0 0 0 ! end\n", 0, {{1e3, -1}}, {{1e3, -2}}},
        {"parameter first", "# S GHZ DB R 50\n1 -3 0 -6 0 0 0 0 0\n", 0, {{1000, -3}}, {{1000, -6}}},
        {"MHz RI, no parameter", "# MHz RI\n10 0.3 0.4 0.5 0 0 0 0 0\n", 0, {{10, ma}}, {{10, ma}}},
        {"GHz dB, no parameter", "# GHz DB\n2 -3 0 -6 0 0 0 0 0\n", 0, {{2000, -3}}, {{2000, -6}}},
        {"lone CR line ends", "! c\r# HZ S DB R 50\r5e6 -1 0 -2 0 0 0 0 0\r6e6 -3 0 -4 0 0 0 0 0",
         0, {{5, -1}, {6, -3}}, {{5, -2}, {6, -4}}},
        {"zero magnitude", "# GHZ S MA\n1 0 0 1 0 0 0 0 0\n", 0, {{1000, -200}}, {{1000, 0}}},
        // The first option line counts; a later one is ignored.
        {"two option lines", "# GHz S DB R 50\n1 -20 0 -20 0 0 0 0 0\n# MHz S RI R 50\n1.5 -20 0 -20 0 0 0 0 0\n", 0,
         {{1000, -20}, {1500, -20}}, {{1000, -20}, {1500, -20}}},
        // Words left out take the format's defaults: GHz, S, MA, R 50.
        {"bare option line", "#\n1 0.5 90 0.5 0 0 0 0 0\n", 0, {{1000, ma}}, {{1000, ma}}},
        {"bare option line, comment", "# ! defaults\n1 0.5 90 0.5 0 0 0 0 0\n", 0, {{1000, ma}}, {{1000, ma}}},
        {"parameter only", "# S\n1 0.5 90 0.5 0 0 0 0 0\n", 0, {{1000, ma}}, {{1000, ma}}},
        {"0 Hz", "# Hz S DB R 50\n0 -1 0 -2 0 0 0 0 0\n0 -1 0 -2 0 0 0 0 0\n1e6 -3 0 -4 0 0 0 0 0\n", 0,
         {{0, -1}, {0, -1}, {1, -3}}, {{0, -2}, {0, -2}, {1, -4}}},
        {"decreasing", "# GHz S DB R 50\n1.6 -1 0 -2 0 0 0 0 0\n! c\r\n1.5 -1 0 -2 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "частота в строке 4 меньше, чем в строке 2: частоты должны идти по возрастанию"},
        {"CR LF lines counted once", "# GHz S DB\r\n1 -3 0 -6 0 0 0 0 0\r\n2 -3 0 x 0 0 0 0 0\r\n", ERR_TOUCHSTONE_FILE,
         {}, {}, "нечисловое значение «x» в строке 3"},
        {"row of ten", "# GHz S DB\n1 -3 0 -6 0 0 0 0 0\n2 -3 0 -6 0 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строке 3 больше 9 значений, а в строке двухполюсника их 9"},
        {"binary bytes", "# GHz S DB\n7\xff\xfe\x01w -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение (двоичные данные, не текст) в строке 2"},
        {"control character", "# GHz S DB\n1 -3\x1b[31m 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение (двоичные данные, не текст) в строке 2"},
        {"long word", "# GHz S DB\n1 -3 0 -6 0 0 0 0 абвгдеёжзийклмнопрстуфхцчшщ\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение «абвгдеёжзийклмнопрстуфхц…» в строке 2"},
        {"not S", "# GHZ Y DB R 50\n1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {}, "в файле параметры Y, а не S"},
        {"unknown option word", "! c\n# GHZ S DB R 50 XX\n1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "неизвестное слово «XX» строки параметров в строке 2"},
        {"Touchstone 2", "[Version] 2.0\n# GHZ S DB R 50\n1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "версия 2.0 не поддерживается"},
        {"no option line", "1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нет строки параметров (строки, начинающейся с «#»)"},
        {"no rows", "# GHZ S DB\n! c\n", ERR_TOUCHSTONE_FILE, {}, {}, "в файле нет строк с данными"},
        {"NaN row", "# GHZ S DB\n1 -3 0 -6 0 0 0 0 0\n2 nan 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение «nan» в строке 3"},
        {"beyond a double", "# GHZ S DB\n1 -3 0 -6 0 0 0 0 0\n2 1e308 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "значение вне допустимого диапазона в строке 3"},
        {"bad number", "# GHZ S DB\n1 -3 0 -6 0 0 0 0 0\n2 -3x5 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение «-3x5» в строке 3"},
        {"rows of two lengths", "# GHZ S DB\n1 -3 0 -6 0 0 0 0 0\n! c\n2 -3 0 -6\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строке 4 значений 4, а в строке двухполюсника их 9"},
        {"short row", "# GHZ S DB\n1 -3 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строке 2 значений 3, а в строке двухполюсника их 9"},
        {"short RI row", "# GHZ S RI\n1 0.1 0.1 0.1 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строке 2 значений 5, а в строке двухполюсника их 9"},
    };
    for (const Case& c : cases) {
        test_support::WriteFile(folder / "in.s2p", c.text);
        // The traces start with a point that occurs in none of the files, which shows whether the
        // reader replaced it or left it alone.
        TestTrace a("a", {{7, 7}}), b("b", {{8, 8}});
        std::string reason;
        EXPECT_EQ(ReadS2P(a, b, folder / "in.s2p", &reason), c.result) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        if (c.result != 0) {
            // A refusal must not leave half a trace. In "rows of two lengths" the first row is
            // good, yet the old point is still there and nothing was added.
            EXPECT_EQ(a.points, (std::vector<std::pair<double, double>>{{7, 7}})) << c.name;
            continue;
        }
        // Guards the indexing below; the expected s11 and s21 lists of a case have the same
        // length.
        ASSERT_EQ(a.points.size(), c.s11.size()) << c.name;
        for (size_t i = 0; i < c.s11.size(); ++i) {
            EXPECT_DOUBLE_EQ(a.points[i].first, c.s11[i].first) << c.name;
            // Levels get a small tolerance because they are calculated through a logarithm, unlike
            // the frequencies, which are only scaled.
            EXPECT_NEAR(a.points[i].second, c.s11[i].second, 1e-9) << c.name;
            EXPECT_NEAR(b.points[i].second, c.s21[i].second, 1e-9) << c.name;
        }
    }
    TestTrace a("a"), b("b");
    EXPECT_EQ(ReadS2P(a, b, folder / "missing.s2p"), ERR_FILE_OPEN);
}

TEST_F(S2P, AWrittenFileReadsBack)
{
    TestTrace fine("fine"), other("other");
    for (int i = 0; i < 5; ++i) {
        fine.Add(9999.999999 + i * 1e-6, -20.123456 + i); // 1 Hz steps at 10 GHz stay apart
        // The second trace has 0 for its frequencies, yet the file reads back with those of the
        // first: WriteS2P takes the frequency column from its first argument.
        other.Add(0, -i * 0.5);
    }
    ASSERT_EQ(WriteS2P(fine, other, folder / "f.s2p"), 0);
    TestTrace a("a"), b("b");
    ASSERT_EQ(ReadS2P(a, b, folder / "f.s2p"), 0);
    ASSERT_EQ(a.points.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // 1e-7 MHz is 0.1 Hz, a tenth of the step between points, so a point shifted onto its
        // neighbour would fail.
        EXPECT_NEAR(a.points[i].first, fine.points[i].first, 1e-7);
        // Six significant digits turn -20.123456 into -20.1235, an error of 0.000044, which this
        // tolerance allows. The levels of the other trace are multiples of 0.5 and survive
        // exactly, hence the tighter bound below.
        EXPECT_NEAR(a.points[i].second, fine.points[i].second, 1e-4);
        EXPECT_NEAR(b.points[i].second, other.points[i].second, 1e-9);
    }
}

// What scikit-rf, the format's reference reader, reads from a file (read_s2p.py); nothing when
// it is not installed.
std::optional<std::string> ScikitRfReading(const std::filesystem::path& file)
{
    const char* python = "/usr/bin/python3";
    // A nonzero status covers both a missing interpreter and a missing skrf module; in either case
    // the callers skip their comparison.
    if (std::system((std::string(python) + " -c 'import skrf' 2>/dev/null").c_str()) != 0)
        return std::nullopt;
    const std::string command = std::string(python) + " " K5T_SOURCE_DIR "/tests/app/read_s2p.py " + file.string() +
                                " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    // Reads up to the end of the output before pclose, so the script can finish writing and its
    // exit status is its own.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // A script that fails, or a pipe that did not open, fails the test here; whatever text was
    // read is still returned.
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << file;
    return out;
}

TEST_F(S2P, ScikitRfReadsTheFileUnchanged)
{
    // Replaces the fixture's two-point s21 so that all three points of s11 are written. These
    // levels fit in six digits, so the output can be compared as exact text.
    TestTrace t21("S21", {{1000, -1}, {12345.678, -40.5}, {20000, -60}});
    ASSERT_EQ(WriteS2P(s11, t21, folder / "sk.s2p"), 0);
    const std::optional<std::string> out = ScikitRfReading(folder / "sk.s2p");
    if (!out)
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    EXPECT_EQ(*out, "1000000000 -10.5 -1\n12345678000 -0.25 -40.5\n20000000000 -3 -60\n");
}

// A bare option line takes the format's defaults (GHz, S, MA, R 50) and a 0 Hz point is a point:
// the reader reads such a file as scikit-rf does.
TEST_F(S2P, DefaultsAndZeroHertzReadAsScikitRfReadsThem)
{
    test_support::WriteFile(folder / "in.s2p", "!defaults\n#\n0 0.1 90 0.5 0 0 0 0 0\n2.5 0.2 -45 1 30 0 0 0 0\n");
    const std::optional<std::string> expected = ScikitRfReading(folder / "in.s2p");
    if (!expected)
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    TestTrace a("a"), b("b");
    ASSERT_EQ(ReadS2P(a, b, folder / "in.s2p"), 0);
    std::string read;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        char line[128];
        // Megahertz go back to hertz, and 12 digits are asked for because the six of the levels
        // would print 2500000000 as 2.5e+09.
        std::snprintf(line, sizeof line, "%.12g %.6g %.6g\n", a.points[i].first * 1e6, a.points[i].second,
                      b.points[i].second);
        read += line;
    }
    EXPECT_EQ(read, *expected);
    // Fixes the numbers as well, so that agreeing with scikit-rf is not the only proof: magnitudes
    // 0.1, 0.5, 0.2 and 1 are -20, -6.0206, -13.9794 and 0 dB.
    EXPECT_EQ(read, "0 -20 -6.0206\n2500000000 -13.9794 0\n");
}

// A file beyond the size limit is refused unread, whatever it holds: here rows the reader would
// take, one byte more than the limit allows.
TEST_F(S2P, AFileLargerThanTheLimitIsRefusedUnread)
{
    const std::string row = "1 -3 0 -6 0 0 0 0 0\n";
    std::string text = "# GHz S DB\n";
    text.reserve(kLargestTouchstoneFile + 1);
    // Stops when one more row would pass the limit; the resize below then fills up with newlines
    // to exactly one byte over it. The content stays readable, so size is the only ground for
    // refusal.
    while (text.size() + row.size() <= kLargestTouchstoneFile)
        text += row;
    text.resize(kLargestTouchstoneFile + 1, '\n');
    test_support::WriteFile(folder / "large.s2p", text);
    TestTrace a("a", {{7, 7}}), b("b");
    std::string reason;
    // An oversized file gives the error of a file that cannot be opened, not the one for bad
    // Touchstone content.
    EXPECT_EQ(ReadS2P(a, b, folder / "large.s2p", &reason), ERR_FILE_OPEN);
    EXPECT_EQ(reason, "файл больше допустимых 16 МБ");
    EXPECT_EQ(a.points, (std::vector<std::pair<double, double>>{{7, 7}}));
}

// Adds to the two traces a third one and the scripted message boxes, for testing the commands as a
// user would run them. The order of the traces vector gives the indices used in the tests: 0 for
// S11, 1 for S21 and 2 for the memory trace.
class S2PCommands : public S2P {
protected:
    // The selector is created inside the command under test, so a test has no pointer to it and
    // searches the top-level windows by object name. Hidden windows are passed over, so that a
    // closed selector is not taken for the open one; null means that none matched.
    template <class W>
    static W* Find(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = top->findChild<W*>(name); found && top->isVisible())
                return found;
        }
        return nullptr;
    }
    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService boxes;
    TestTrace memory{"Память 1", {{1000, -7}, {12345.678, -8}, {20000, -9}}};
    std::vector<const IS2PTrace*> traces{&s11, &s21, &memory};
};

TEST_F(S2PCommands, TwoOfThreeTracesGoOutThroughTheSelectorAndComeBack)
{
    boxes.fileNames.push_back(folder / "export");
    // SaveTracesToS2P does not return before the selector is closed, so the clicks are queued
    // beforehand and run from the selector's own event loop.
    QTimer::singleShot(0, [&] {
        auto* s11List = Find<QListWidget>("lb_s11_line");
        auto* s21List = Find<QListWidget>("lb_s21_line");
        ASSERT_TRUE(s11List && s21List);
        // The selector starts with different rows chosen, 1 for S11 and 0 for S21, so Save would
        // be accepted without a click.
        EXPECT_EQ(s11List->currentRow(), 1);
        EXPECT_EQ(s21List->currentRow(), 0);
        // The click goes to the viewport, which draws the items and whose coordinates
        // visualItemRect returns. It puts S11 on row 0, where S21 already is.
        QTest::mouseClick(s11List->viewport(), Qt::LeftButton, {},
                          s11List->visualItemRect(s11List->item(0)).center());
        QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton); // both on the first
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{" Графики для S11 и S22 совпадают "});
        // After the refusal the selector is still open. Moving S21 to row 2 makes the pair 0 and
        // 2, so the file gets the S11 trace and the memory trace.
        QTest::mouseClick(s21List->viewport(), Qt::LeftButton, {},
                          s21List->visualItemRect(s21List->item(2)).center());
        test_support::SaveScreenshot(*s11List->window(), "s2p_selector");
        QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton);
    });
    EXPECT_TRUE(SaveTracesToS2P(traces, ChooseS2PTraces));
    // The first dialog opens in the data folder's "Touchstone", the Touchstone files offered first.
    EXPECT_TRUE(boxes.dialogs.at(0).save);
    EXPECT_EQ(std::filesystem::path(boxes.dialogs[0].folder), platform::DataPath("Touchstone"));
    EXPECT_TRUE(std::filesystem::is_directory(platform::DataPath("Touchstone")));
    EXPECT_EQ(boxes.dialogs[0].filter, "Файлы Touchstone (*.s2p);;Все файлы (*)");
    EXPECT_EQ(boxes.dialogs[0].defaultSuffix, "s2p");

    TestTrace a("a"), b("b");
    int i11 = -1, i21 = -1;
    boxes.fileNames.push_back(folder / "export.s2p");
    // This time the starting rows are accepted as they are, which is where the indices 1 and 0
    // below come from. They name the chosen traces; the points themselves go into a and b.
    QTimer::singleShot(0, [&] { QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton); });
    EXPECT_TRUE(LoadTracesFromS2P(traces, a, b, i11, i21, ChooseS2PTraces));
    // The next one opens in the folder of the file chosen last.
    EXPECT_FALSE(boxes.dialogs.at(1).save);
    EXPECT_EQ(std::filesystem::path(boxes.dialogs[1].folder), folder.path());
    EXPECT_EQ(boxes.dialogs[1].filter, boxes.dialogs[0].filter);
    EXPECT_EQ(i11, 1);
    EXPECT_EQ(i21, 0);
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_DOUBLE_EQ(a.points[1].first, 12345.678);
    // The trace "S11" went out as S11; decibels come back through the linear magnitude.
    EXPECT_NEAR(a.points[1].second, -0.25, 1e-12);
    // The last level of the memory trace, which the first selector sent out as S21.
    EXPECT_NEAR(b.points[2].second, -9, 1e-12);
}

TEST_F(S2PCommands, CancelsAndFailures)
{
    // These functions stand in for the selector: one gives no choice, the other picks traces 0 and
    // 2 without opening a window.
    auto cancel = [](const std::vector<std::string>&) { return std::optional<std::pair<int, int>>(); };
    auto first = [](const std::vector<std::string>&) { return std::optional(std::pair(0, 2)); };
    // With no file name queued the file dialog counts as cancelled, and that is a success.
    // Cancelling the choice of traces after a file was named returns false instead, and must not
    // leave a file behind.
    EXPECT_TRUE(SaveTracesToS2P(traces, cancel)); // no file chosen
    boxes.fileNames.push_back(folder / "x.s2p");
    EXPECT_FALSE(SaveTracesToS2P(traces, cancel));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.s2p"));
    boxes.fileNames.push_back(folder / "no-folder/x.s2p");
    EXPECT_FALSE(SaveTracesToS2P(traces, first));
    // Exactly one box: the failed write is reported, the two cancels before it are not.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не удалось записать данные в файл"});

    TestTrace a("a", {{1, 1}}), b("b");
    int i11 = -1, i21 = -1;
    // No file name is left in the queue, so this is a cancelled load: it returns true and changes
    // nothing.
    EXPECT_TRUE(LoadTracesFromS2P(traces, a, b, i11, i21, first));
    // A refused file says why and where, before any trace is asked for.
    int asked = 0;
    // Counts its calls. The zero below shows that the file is read and refused before the user has
    // to choose traces.
    auto counted = [&](const std::vector<std::string>&) { ++asked; return std::optional(std::pair(0, 2)); };
    test_support::WriteFile(folder / "v2.s2p", "[Version] 2.0\n# GHZ S DB R 50\n1 -3 0 -6 0 0 0 0 0\n");
    test_support::WriteFile(folder / "text.s2p", "# GHZ S DB\n1 -3 0 -6 0 0 0 0 0\n! c\n2 -3 0 минус 0 0 0 0 0\n");
    const std::pair<std::string, std::string> refused[] = {
        {folder / "missing.s2p", "не удалось открыть файл"},
        {folder / "v2.s2p", "версия 2.0 не поддерживается"},
        {folder / "text.s2p", "нечисловое значение «минус» в строке 4"},
    };
    for (const auto& [file, reason] : refused) {
        boxes.fileNames.push_back(file);
        EXPECT_FALSE(LoadTracesFromS2P(traces, a, b, i11, i21, counted));
        EXPECT_EQ(boxes.Texts().back(), "Не удалось прочитать данные из файла «" + file + "»: " + reason + ".");
    }
    EXPECT_EQ(asked, 0);
    // The point that a had at the start is still there after the cancel and the three refusals.
    EXPECT_EQ(a.points.size(), 1u);

    Tfrm_to_s2p_save_lines_selector selector;
    try {
        // S11 and S21 have to come from different traces, so the selector throws when it is given
        // fewer than two titles.
        selector.SetLines({"один"});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), " Strings Number < 2 ");
    }
}

} // namespace
