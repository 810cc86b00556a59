// The Touchstone commands of the measurement window through the real trace selector: two of
// three traces go out and come back, cancels and failures.
#include "app/S2PTestTrace.h"
#include "app/Tfrm_to_s2p_save_lines_selector.h"
#include "support/Files.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "windows/WindowCommands.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using app_test::S2P;
using app_test::TestTrace;
using windows::LoadTracesFromS2P;
using windows::SaveTracesToS2P;

namespace {

// Runs the Touchstone save and load commands from file name through trace choice to file and back.
// Queued file names answer the file dialog; the choice comes from the real selector, clicked by a
// timer, or from a lambda that returns the rows. Rows are positions in the shared trace list: 0 is
// s11, 1 is s21, 2 is the memory trace.
class S2PCommands : public S2P {
protected:
    // The selector is made inside the command, so a test holds no pointer to it and looks its
    // controls up by object name among the visible windows.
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
    // Queued before the call, because SaveTracesToS2P returns only once the selector is closed;
    // the timer fires in the selector's own event loop.
    QTimer::singleShot(0, [&] {
        auto* s11List = Find<QListWidget>("lb_s11_line");
        auto* s21List = Find<QListWidget>("lb_s21_line");
        ASSERT_TRUE(s11List && s21List);
        EXPECT_EQ(s11List->currentRow(), 1);
        EXPECT_EQ(s21List->currentRow(), 0);
        QTest::mouseClick(s11List->viewport(), Qt::LeftButton, {},
                          s11List->visualItemRect(s11List->item(0)).center());
        QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton); // both on the first
        // The same row in both lists is refused with a box and the selector stays open, so the
        // next click can move S21 to row 2.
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
    // The save was given "export"; the file is read back with .s2p added.
    boxes.fileNames.push_back(folder / "export.s2p");
    QTimer::singleShot(0, [&] { QTest::mouseClick(Find<QPushButton>("bt_save"), Qt::LeftButton); });
    EXPECT_TRUE(LoadTracesFromS2P(traces, a, b, i11, i21, ChooseS2PTraces));
    // These are the selector's opening rows, accepted unchanged; they do not pick the data: a
    // still gets the file's S11 and b its S21.
    EXPECT_EQ(i11, 1);
    EXPECT_EQ(i21, 0);
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_DOUBLE_EQ(a.points[1].first, 12345.678);
    EXPECT_DOUBLE_EQ(a.points[1].second, -0.25); // the trace "S11" went out as S11
    EXPECT_DOUBLE_EQ(b.points[2].second, -9);
}

TEST_F(S2PCommands, CancelsAndFailures)
{
    auto cancel = [](const std::vector<std::string>&) { return std::optional<std::pair<int, int>>(); };
    auto first = [](const std::vector<std::string>&) { return std::optional(std::pair(0, 2)); };
    // Backing out of the file dialog counts as success, while cancelling the trace choice below
    // returns false.
    EXPECT_TRUE(SaveTracesToS2P(traces, cancel)); // no file chosen
    boxes.fileNames.push_back(folder / "x.s2p");
    EXPECT_FALSE(SaveTracesToS2P(traces, cancel));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.s2p"));
    boxes.fileNames.push_back(folder / "no-folder/x.s2p");
    EXPECT_FALSE(SaveTracesToS2P(traces, first));
    // Only the unwritable path raised a box; both cancels were silent.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не удалось записать данные в файл"});

    TestTrace a("a", {{1, 1}}), b("b");
    int i11 = -1, i21 = -1;
    EXPECT_TRUE(LoadTracesFromS2P(traces, a, b, i11, i21, first));
    boxes.fileNames.push_back(folder / "missing.s2p");
    EXPECT_FALSE(LoadTracesFromS2P(traces, a, b, i11, i21, first));
    EXPECT_EQ(boxes.Texts().back(), "Не удалось прочитать данные из файла");
    // The failed read leaves a with the point it had.
    EXPECT_EQ(a.points.size(), 1u);

    Tfrm_to_s2p_save_lines_selector selector;
    try {
        // S11 and S21 need different rows, so one line cannot serve both.
        selector.SetLines({"один"});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), " Strings Number < 2 ");
    }
}

} // namespace
