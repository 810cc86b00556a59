/*
 * Drives the emulator's main window through its own controls, found by object name, and checks
 * what reaches the server, the sync timer and the labels. The Window fixture builds a server and
 * then a form on top of it, so a click or a typed text runs the same path as for a user. Error
 * texts land in a list instead of on the screen. Checks that depend on sockets or on window
 * activation first wait for the event loop to get there. The argument test needs no window and
 * calls the parser alone.
 */
#include "emulator/Tfrm_main.h"

#include "../EmulatorFixtures.h"
#include "support/LeaveEdit.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTest>

using namespace emu;
using namespace emu_test;

K5T_QT_LEAK_SUPPRESSIONS

namespace {

using test_support::Application;
using test_support::WaitUntil;

// The error handler captures this object and the server's options point to its clock, so a Window
// has to stay where it was constructed.
struct Window {
    explicit Window(bool debugControls)
    {
        // Qt needs its application object before the first widget is made, so this call comes
        // ahead of the form.
        Application();
        EmulatorOptions options;
        // One flag sets both the server's option and the form's debug controls, so a test gets
        // both or neither.
        options.syncAllowed = debugControls;
        options.clock = &clock;
        server = std::make_unique<EmulatorServer>(ShippedEmulatorTables(), std::move(options));
        form = std::make_unique<Tfrm_main>(*server, debugControls);
        form->showError = [this](const QString& text) { errors << text; };
        form->show();
    }
    // Both the object name and the widget type must match, otherwise findChild gives null, and the
    // tests use the result at once. Renaming a control in the form means renaming it here.
    template <class T>
    T* Control(const char* name) { return form->findChild<T*>(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: the form goes before the server it was given, and
    // the server before the clock it points to. Keep clock, server and form in this order.
    InstantClock clock;
    std::unique_ptr<EmulatorServer> server;
    std::unique_ptr<Tfrm_main> form;
    QStringList errors;
};

} // namespace

// The first argument alone decides: "-d -m" gives debug controls without minimising, and "-m -d"
// the reverse. The match is exact, so "-D" and "/d" count for nothing, and an unknown first word
// hides a "-d" after it.
TEST(EmulatorWindow, LooksOnlyAtTheFirstArgument)
{
    struct Case {
        QStringList arguments;
        bool debugControls;
        bool minimised;
    } cases[] = {
        {{}, false, false},
        {{QStringLiteral("-d")}, true, false},
        {{QStringLiteral("-m")}, false, true},
        {{QStringLiteral("-d"), QStringLiteral("-m")}, true, false},
        {{QStringLiteral("-m"), QStringLiteral("-d")}, false, true},
        {{QStringLiteral("-D")}, false, false},
        {{QStringLiteral("/d")}, false, false},
        {{QStringLiteral("x"), QStringLiteral("-d")}, false, false},
    };
    for (const auto& c : cases) {
        const EmulatorKeys keys = ParseEmulatorKeys(c.arguments);
        EXPECT_EQ(keys.debugControls, c.debugControls) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(keys.minimised, c.minimised) << c.arguments.join(' ').toStdString();
    }
}

TEST(EmulatorWindow, ShowsTheDebugGroupsOnlyWithTheKey)
{
    // The hidden groups must also give up their space, so the window without them has to be lower.
    EXPECT_LT(Window(false).form->height(), Window(true).form->height());
    for (bool debug : {false, true}) {
        Window window(debug);
        EXPECT_EQ(window.form->windowTitle(), QStringLiteral("Имитатор К5Т"));
        EXPECT_GE(window.form->width(), 215);
        for (QWidget* control : window.form->findChildren<QWidget*>()) {
            // Hidden controls are left out because the layout gives them no room. A widget with no
            // hint of its own reports a height of -1, which passes.
            if (control->isVisible()) {
                EXPECT_GE(control->height(), control->minimumSizeHint().height())
                    << control->objectName().toStdString() << " is squeezed";
            }
        }
        // isVisible is true only if the parents are shown too, which is why the fixture shows the
        // form.
        EXPECT_EQ(window.Control<QGroupBox>("gb_synchro")->isVisible(), debug);
        EXPECT_EQ(window.Control<QGroupBox>("grb_err_cnts")->isVisible(), debug);
        EXPECT_FALSE(window.Control<QLabel>("Image1")->isVisible());
        EXPECT_TRUE(window.Control<QRadioButton>("RadioButton1")->isChecked());
    }
}

TEST(EmulatorWindow, SwitchesTheModel)
{
    Window window(false);
    // RadioButton1 is checked from the start, so the test goes to the other model first, 20 GHz,
    // and then back to 4 GHz.
    window.Control<QRadioButton>("RadioButton2")->click();
    EXPECT_EQ(window.server->Device().Instrument().HighestFrequencyHz(), 2e10);
    window.Control<QRadioButton>("RadioButton1")->click();
    EXPECT_EQ(window.server->Device().Instrument().HighestFrequencyHz(), 4e9);
}

TEST(EmulatorWindow, TakesTheSyncIntervalAndErrorCodeOnlyAsIntegers)
{
    Window window(true);
    auto* interval = window.Control<QLineEdit>("edt_synchro");
    interval->setText(QStringLiteral("250"));
    // setText does not emit editingFinished, so the test calls the handler itself. Real typing has
    // its own test below.
    window.form->ApplySyncInterval();
    EXPECT_EQ(window.form->tmr_synchro.interval(), 250);
    interval->setText(QStringLiteral("2.5"));
    window.form->ApplySyncInterval();
    EXPECT_EQ(window.form->tmr_synchro.interval(), 250);

    window.Control<QRadioButton>("rbt_sync_interval")->click();
    EXPECT_TRUE(window.form->tmr_synchro.isActive());
    window.Control<QRadioButton>("rbt_synchro_button")->click();
    EXPECT_FALSE(window.form->tmr_synchro.isActive());

    window.Control<QLineEdit>("edt_err_code")->setText(QStringLiteral("x1"));
    window.Control<QPushButton>("but_mk_err")->click();
    // A count of one also shows that the refused "2.5" above reported nothing. The assertion stops
    // the test here, as reading errors[0] from an empty list would be invalid.
    ASSERT_EQ(window.errors.size(), 1);
    EXPECT_EQ(window.errors[0].toStdString(), "«x1» не является целым числом");
    window.Control<QLineEdit>("edt_err_code")->setText(QStringLiteral("-32756"));
    window.Control<QPushButton>("but_mk_err")->click();
    EXPECT_EQ(window.errors.size(), 1);
}

// The interval the user types takes effect once he presses Enter or leaves the field, also while
// the timer releases the synchronised answers; what is not an integer leaves the interval as it was.
TEST(EmulatorWindow, TheTypedSyncIntervalIsTheTimersOnEnterOrLeavingTheField)
{
    Window window(true);
    // Keys and focus changes reach the fields reliably only in an active window, so nothing is
    // typed before activation is confirmed.
    window.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.form.get()));
    auto* interval = window.Control<QLineEdit>("edt_synchro");
    auto* errorCode = window.Control<QLineEdit>("edt_err_code");
    window.Control<QRadioButton>("rbt_sync_interval")->click();
    ASSERT_TRUE(window.form->tmr_synchro.isActive());
    // The rows build on each other: the third sets 1500, and the last two must leave that value in
    // place.
    struct Case {
        const char* typed;
        test_support::Leave leave;
        int interval;
    } const cases[] = {
        {"250", test_support::Leave::Return, 250},
        {"40", test_support::Leave::Tab, 40},
        {"1500", test_support::Leave::ClickOnAnotherEdit, 1500},
        {"2.5", test_support::Leave::Return, 1500},
        {"x", test_support::Leave::Tab, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        test_support::TypeAndLeave(*interval, c.typed, c.leave, *errorCode);
        EXPECT_EQ(window.form->tmr_synchro.interval(), c.interval);
        EXPECT_TRUE(window.form->tmr_synchro.isActive());
    }
    EXPECT_TRUE(test_support::SaveScreenshot(*window.form, "emulator_window_sync_interval"));
}

TEST(EmulatorWindow, IndicatesConnectionsAndShowsTheSyncMode)
{
    Window window(true);
    // Port 0 lets the system choose a free port, which Port() then reports, so parallel runs do
    // not collide.
    ASSERT_TRUE(window.server->Listen(QHostAddress::LocalHost, 0));
    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, window.server->Port());
    second.connectToHost(QHostAddress::LocalHost, window.server->Port());
    auto* indicator = window.Control<QLabel>("Image1");
    ASSERT_TRUE(WaitUntil([&] { return window.server->ClientCount() == 2; }));
    EXPECT_TRUE(indicator->isVisible());

    // The second client sends the request because the first is the one that disconnects below.
    const auto sync = Wire(SetRequest(P_SYNC_IN, 2, 1, 0, {1, 0}));
    second.write(reinterpret_cast<const char*>(sync.data()), qint64(sync.size()));
    auto* syncUsed = window.Control<QLabel>("lb_sync_used");
    EXPECT_TRUE(WaitUntil([&] { return syncUsed->text() == QStringLiteral("синхронизация"); }));

    // Any disconnect hides the indicator, although a client remains.
    first.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return window.server->ClientCount() == 1; }));
    EXPECT_FALSE(indicator->isVisible());
    // The sync text is cleared too, although the client that asked for the mode is still
    // connected.
    EXPECT_TRUE(syncUsed->text().isEmpty());

    // The button acts on the server's side, so the result is read from the client's socket once
    // the event loop has delivered the close.
    window.Control<QPushButton>("ButtonDisconnect")->click();
    EXPECT_TRUE(WaitUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
}
