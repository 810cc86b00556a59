#pragma once
// Reaching the service tool's controls in widget tests: by name, and typing into an edit as a
// user does; an echo that keeps the address checks on the loopback.
#include "client/IcmpEcho.h"
#include "client/ToolClock.h"
#include "client/ToolHost.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace client_test {

// No address answers the echo: an address checked is free, and nothing leaves the loopback.
class SilentEcho : public client::IIcmpEcho {
public:
    client::EchoResult Echo(const std::string&, int) override { return {true, "", "", "datagram"}; }
};

template <class T>
T* Control(QWidget& form, const char* name)
{
    T* control = form.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Moves the tool's clock on at the window's events (a click's wait runs them too): by each step's
// `ms`, in turn, at the first events after its `when` holds.
class ClockSteps {
public:
    struct Step {
        std::function<bool()> when;
        int ms;
    };
    ClockSteps(ToolClock& clock, std::vector<Step> steps) : clock_(clock), steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(0);
    }
    // Every step has been taken.
    bool Done() const { return next_ == steps_.size(); }

private:
    void Look()
    {
        if (!Done() && steps_[next_].when())
            clock_.Advance(steps_[next_++].ms);
        if (Done())
            timer_.stop();
    }

    ToolClock& clock_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
};

// Shows a page the window hides and turns to it.
inline QWidget* ShowPage(QWidget& form, const char* name)
{
    auto* pages = Control<QTabWidget>(form, "PageControl1");
    auto* page = Control<QWidget>(form, name);
    pages->setTabVisible(pages->indexOf(page), true);
    pages->setCurrentWidget(page);
    QApplication::processEvents();
    return page;
}

inline void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Types the loopback address and `port` into the window and clicks "Открыть соединение", as a
// user connects.
inline void OpenConnection(QWidget& form, int port)
{
    TypeInto(Control<QLineEdit>(form, "edClientAddress"), "127.0.0.1");
    TypeInto(Control<QLineEdit>(form, "edClientPort"), QString::number(port));
    QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
}

// The texts of the boxes shown that ask nothing.
inline std::vector<std::string> Told(const test_support::ScriptedMessageService& messages)
{
    std::vector<std::string> told;
    for (const auto& shown : messages.shown)
        if (shown.buttons == components::Buttons::Ok)
            told.push_back(shown.text);
    return told;
}

// The box of a stream's end: `text`, then the connection open again (the tool recovered it), or
// closed (the tool stopped).
inline std::string Recovered(const std::string& text)
{
    return text + "\n" + std::string(client::kConnectionRecovered);
}
inline std::string Closed(const std::string& text)
{
    return text + "\n" + std::string(client::kConnectionClosed);
}

// Types a value into a cell of a header grid as a user does: select it, F2, type, Enter.
inline void TypeCell(QTableWidget* grid, int row, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->indexFromItem(item)));
    ASSERT_NE(editor, nullptr) << row;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace client_test
