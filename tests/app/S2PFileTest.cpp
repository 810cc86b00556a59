// Touchstone export and import: rows, header, file names, formats of the option line, failures,
// the commands through the real trace selector, and a reading by scikit-rf.
#include "S2PTestTrace.h"
#include "app/Tfrm_to_s2p_save_lines_selector.h"
#include "documents/S2PFile.h"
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

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(S2P, TheFileHasTheHeaderAndOneRowPerPointOfTheShorterTrace)
{
    ASSERT_EQ(WriteS2P(s11, s21, folder / "t.s2p"), 0);
    const std::vector<std::string> lines = Lines(test_support::ReadFile(folder / "t.s2p"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "! Network Analyzer K5T ");
    EXPECT_EQ(lines[1], "! Zelvar ");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(! \d\d\.\d\d\.\d{4}\d{1,2}:\d\d:\d\d)"))) << lines[2];
    EXPECT_EQ(lines[3], "! Frequency       S11                S21                S12                S22 ");
    EXPECT_EQ(lines[4], "# HZ  S  DB R 50 ");
    EXPECT_EQ(lines[5], "1000000000 -10.5 0 -1 0 0 0 0 0");
    EXPECT_EQ(lines[6], "12345678000 -0.25 0 -40.1235 0 0 0 0 0");
}

TEST_F(S2P, ExtensionIsAddedOnlyToAFileNameWithoutAPoint)
{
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
    EXPECT_EQ(WriteS2P(s11, s21, folder / "no-folder/t.s2p"), ERR_FILE_OPEN);
}

TEST_F(S2P, OptionLinesAndRows)
{
    const double ma = 20 * std::log10(0.5);
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::pair<double, double>> s11, s21;
        std::string reason = {}; // why a refused file was refused
    } cases[] = {
        {"GHz dB", "! c\n# GHZ S DB R 50\n1.5 -3 0 -6 0 0 0 0 0\n", 0, {{1500, -3}}, {{1500, -6}}},
        {"MHz MA", "# MHZ S MA R 50\r\n  100 0.5 10 1 0 0 0 0 0\r\n", 0, {{100, ma}}, {{100, 0}}},
        {"default MA", "# khz s\n! note\n\n2000 0.5 0 0.5 0", 0, {{2, ma}}, {{2, ma}}},
        {"RI", "# Hz S RI R 50\n1e6 0.3 0.4 0 0.5 0 0 0 0\n", 0, {{1, ma}}, {{1, ma}}},
        {"THz", "# THZ S DB\n+1e-3 -1 0 -2 0 0 0 0 0 ! end\n", 0, {{1e3, -1}}, {{1e3, -2}}},
        {"parameter first", "# S GHZ DB R 50\n1 -3 0 -6 0 0 0 0 0\n", 0, {{1000, -3}}, {{1000, -6}}},
        {"MHz RI, no parameter", "# MHz RI\n10 0.3 0.4 0.5 0 0 0 0 0\n", 0, {{10, ma}}, {{10, ma}}},
        {"GHz dB, no parameter", "# GHz DB\n2 -3 0 -6 0 0 0 0 0\n", 0, {{2000, -3}}, {{2000, -6}}},
        {"lone CR line ends", "! c\r# HZ S DB R 50\r5e6 -1 0 -2 0 0 0 0 0\r6e6 -3 0 -4 0 0 0 0 0",
         0, {{5, -1}, {6, -3}}, {{5, -2}, {6, -4}}},
        {"zero magnitude", "# GHZ S MA\n1 0 0 1 0\n", 0, {{1000, -200}}, {{1000, 0}}},
        {"not S", "# GHZ Y DB R 50\n1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {}, "в файле параметры Y, а не S"},
        {"unknown option word", "! c\n# GHZ S DB R 50 XX\n1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "неизвестное слово «XX» строки параметров в строке 2"},
        {"Touchstone 2", "[Version] 2.0\n# GHZ S DB R 50\n1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "версия 2.0 не поддерживается"},
        {"no option line", "1 -3 0 -6 0 0 0 0 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нет строки параметров (строки, начинающейся с «#»)"},
        {"no rows", "# GHZ S DB\n! c\n", ERR_TOUCHSTONE_FILE, {}, {}, "в файле нет строк с данными"},
        {"NaN row", "# GHZ S DB\n1 -3 0 -6 0\n2 nan 0 -6 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение «nan» в строке 3"},
        {"beyond a double", "# GHZ S DB\n1 -3 0 -6 0\n2 1e308 0 -6 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "значение вне допустимого диапазона в строке 3"},
        {"bad number", "# GHZ S DB\n1 -3 0 -6 0\n2 -3x5 0 -6 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "нечисловое значение «-3x5» в строке 3"},
        {"rows of two lengths", "# GHZ S DB\n1 -3 0 -6 0\n! c\n2 -3 0 -6\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строке 4 значений 4, а в строке 2 — 5"},
        {"short row", "# GHZ S DB\n1 -3 0\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строках данных по 3 значения, а нужно не меньше пяти"},
        {"short RI row", "# GHZ S RI\n1 0.1 0.1 0.1\n", ERR_TOUCHSTONE_FILE, {}, {},
         "в строках данных по 4 значения, а нужно не меньше пяти"},
    };
    for (const Case& c : cases) {
        test_support::WriteFile(folder / "in.s2p", c.text);
        TestTrace a("a", {{7, 7}}), b("b", {{8, 8}});
        std::string reason;
        EXPECT_EQ(ReadS2P(a, b, folder / "in.s2p", &reason), c.result) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(a.points, (std::vector<std::pair<double, double>>{{7, 7}})) << c.name;
            continue;
        }
        ASSERT_EQ(a.points.size(), c.s11.size()) << c.name;
        for (size_t i = 0; i < c.s11.size(); ++i) {
            EXPECT_DOUBLE_EQ(a.points[i].first, c.s11[i].first) << c.name;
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
        other.Add(0, -i * 0.5);
    }
    ASSERT_EQ(WriteS2P(fine, other, folder / "f.s2p"), 0);
    TestTrace a("a"), b("b");
    ASSERT_EQ(ReadS2P(a, b, folder / "f.s2p"), 0);
    ASSERT_EQ(a.points.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(a.points[i].first, fine.points[i].first, 1e-7);
        EXPECT_NEAR(a.points[i].second, fine.points[i].second, 1e-4);
        EXPECT_NEAR(b.points[i].second, other.points[i].second, 1e-9);
    }
}

TEST_F(S2P, ScikitRfReadsTheFileUnchanged)
{
    const char* python = "/usr/bin/python3";
    if (std::system((std::string(python) + " -c 'import skrf' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    TestTrace t21("S21", {{1000, -1}, {12345.678, -40.5}, {20000, -60}});
    ASSERT_EQ(WriteS2P(s11, t21, folder / "sk.s2p"), 0);
    const std::string command = std::string(python) + " " K5T_SOURCE_DIR "/tests/app/read_s2p.py "
                                + (folder / "sk.s2p").string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, "1000000000 -10.5 -1\n12345678000 -0.25 -40.5\n20000000000 -3 -60\n");
}

class S2PCommands : public S2P {
protected:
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
    QTimer::singleShot(0, [&] {
        auto* s11List = Find<QListWidget>("lb_s11_line");
        auto* s21List = Find<QListWidget>("lb_s21_line");
        ASSERT_TRUE(s11List && s21List);
        EXPECT_EQ(s11List->currentRow(), 1);
        EXPECT_EQ(s21List->currentRow(), 0);
        QTest::mouseClick(s11List->viewport(), Qt::LeftButton, {},
                          s11List->visualItemRect(s11List->item(0)).center());
        QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton); // both on the first
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{" Графики для S11 и S22 совпадают "});
        QTest::mouseClick(s21List->viewport(), Qt::LeftButton, {},
                          s21List->visualItemRect(s21List->item(2)).center());
        test_support::SaveScreenshot(*s11List->window(), "s2p_selector");
        QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton);
    });
    EXPECT_TRUE(SaveTracesToS2P(traces, ChooseS2PTraces));
    EXPECT_TRUE(boxes.dialogs.at(0).save);

    TestTrace a("a"), b("b");
    int i11 = -1, i21 = -1;
    boxes.fileNames.push_back(folder / "export.s2p");
    QTimer::singleShot(0, [&] { QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton); });
    EXPECT_TRUE(LoadTracesFromS2P(traces, a, b, i11, i21, ChooseS2PTraces));
    EXPECT_EQ(i11, 1);
    EXPECT_EQ(i21, 0);
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_DOUBLE_EQ(a.points[1].first, 12345.678);
    // The trace "S11" went out as S11; decibels come back through the linear magnitude.
    EXPECT_NEAR(a.points[1].second, -0.25, 1e-12);
    EXPECT_NEAR(b.points[2].second, -9, 1e-12);
}

TEST_F(S2PCommands, CancelsAndFailures)
{
    auto cancel = [](const std::vector<std::string>&) { return std::optional<std::pair<int, int>>(); };
    auto first = [](const std::vector<std::string>&) { return std::optional(std::pair(0, 2)); };
    EXPECT_TRUE(SaveTracesToS2P(traces, cancel)); // no file chosen
    boxes.fileNames.push_back(folder / "x.s2p");
    EXPECT_FALSE(SaveTracesToS2P(traces, cancel));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.s2p"));
    boxes.fileNames.push_back(folder / "no-folder/x.s2p");
    EXPECT_FALSE(SaveTracesToS2P(traces, first));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не удалось записать данные в файл"});

    TestTrace a("a", {{1, 1}}), b("b");
    int i11 = -1, i21 = -1;
    EXPECT_TRUE(LoadTracesFromS2P(traces, a, b, i11, i21, first));
    // A refused file says why and where, before any trace is asked for.
    int asked = 0;
    auto counted = [&](const std::vector<std::string>&) { ++asked; return std::optional(std::pair(0, 2)); };
    test_support::WriteFile(folder / "v2.s2p", "[Version] 2.0\n# GHZ S DB R 50\n1 -3 0 -6 0 0 0 0 0\n");
    test_support::WriteFile(folder / "text.s2p", "# GHZ S DB\n1 -3 0 -6 0\n! c\n2 -3 0 минус 0\n");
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
    EXPECT_EQ(a.points.size(), 1u);

    Tfrm_to_s2p_save_lines_selector selector;
    try {
        selector.SetLines({"один"});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), " Strings Number < 2 ");
    }
}

} // namespace
