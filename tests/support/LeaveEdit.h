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

} // namespace test_support
