#pragma once
// The ways a user leaves an edit after typing into it, for the tests that check each way commits
// what was typed as Return does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <utility>

namespace test_support {

enum class Leave { Return, Tab, ClickOnAnotherEdit, ClickOnStart, F5 };

inline constexpr std::pair<Leave, const char*> LeaveWays[] = {{Leave::Return, "Return"},
                                                             {Leave::Tab, "Tab"},
                                                             {Leave::ClickOnAnotherEdit, "a click on another edit"},
                                                             {Leave::ClickOnStart, "a click on Старт"},
                                                             {Leave::F5, "F5"}};

// Clicks into `edit` (which takes the focus), types `text` over what it shows and, for Return, Tab or a click on `other`,
// leaves it so; a click on Старт and F5 are the window's own, and leave the focus in the edit.
inline void TypeAndLeave(QLineEdit& edit, const char* text, Leave leave, QWidget& other)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_TRUE(edit.hasFocus());
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    if (leave == Leave::Return)
        QTest::keyClick(&edit, Qt::Key_Return);
    else if (leave == Leave::Tab)
        QTest::keyClick(&edit, Qt::Key_Tab);
    else if (leave == Leave::ClickOnAnotherEdit)
        QTest::mouseClick(&other, Qt::LeftButton);
}

// The focus stays in the edit after leaving it that way.
inline bool FocusStays(Leave leave)
{
    return leave == Leave::Return || leave == Leave::ClickOnStart || leave == Leave::F5;
}

// Empties `edit` as a user does (a click into it, Ctrl+A, then `erase`: Delete or Backspace) and
// leaves or commits it with `leave` (Tab or Return).
inline void EmptyAndLeave(QLineEdit& edit, Qt::Key erase, Qt::Key leave)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_TRUE(edit.hasFocus());
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, erase);
    EXPECT_EQ(edit.text(), QString());
    QTest::keyClick(&edit, leave);
}

// The ways of emptying an edit and leaving it.
struct EmptyWay {
    Qt::Key erase, leave;
    const char* name;
};
inline constexpr EmptyWay EmptyWays[] = {{Qt::Key_Delete, Qt::Key_Tab, "Delete, Tab"},
                                         {Qt::Key_Backspace, Qt::Key_Tab, "Backspace, Tab"},
                                         {Qt::Key_Backspace, Qt::Key_Return, "Backspace, Return"},
                                         {Qt::Key_Delete, Qt::Key_Return, "Delete, Return"}};

} // namespace test_support
