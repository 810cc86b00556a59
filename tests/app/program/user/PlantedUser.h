#pragma once
// What the users planted into the real programs share: finding a control, looking again and again
// at the window's events, and the way out. On
// SIGUSR1 the user chooses Файл → "Выход" of Meltra's main window, the menu opened and its item
// clicked; on SIGUSR2 the user closes the measurement window as by its title bar's close button,
// and Meltra goes on, and says so on the standard error once the window is gone ("K5T_TEST: the
// window is closed"); on SIGWINCH the user stops the work: clicks the "Стоп" button of the
// measurement window's toolbar and says so once its "Старт" can be pressed again ("K5T_TEST: the
// window shows stopped"), or does what the user planted instead gives for it; on SIGURG the user
// clicks the toolbar's "Старт" again and says so once it cannot be pressed, the window at work
// ("K5T_TEST: the window shows started").
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <algorithm>
#include <functional>
#include <span>
#include <unistd.h>

namespace planted_user {

// The first control of that name in any window.
template <class T>
T* Find(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (T* found = top->findChild<T*>(QString::fromLatin1(name)))
            return found;
    return nullptr;
}

// Calls `look` every `ms` at the window's events until it says it is done.
inline void Every(int ms, std::function<bool()> look)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, look = std::move(look)] {
        if (look())
            timer->stop();
    });
    timer->start(ms);
}

// A line of the user's on the standard error, for the test.
inline void Say(const char* text)
{
    std::fprintf(stderr, "K5T_TEST: %s\n", text);
    std::fflush(stderr);
}

inline int exitPipe[2] = {-1, -1};

// What the user does on the signals, written to the pipe.
enum Deed : char { Exit = 1, Close = 2, Stop = 3, Start = 4 };

extern "C" inline void OnExitSignal(int signal)
{
    const char byte = signal == SIGUSR2    ? Close
                      : signal == SIGWINCH ? Stop
                      : signal == SIGURG   ? Start
                                           : Exit;
    [[maybe_unused]] const ssize_t written = ::write(exitPipe[1], &byte, 1);
}

// Файл → "Выход", the menu opened and its item clicked.
inline void ChooseExit()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(top);
        if (!window)
            continue;
        QMenuBar* bar = window->menuBar();
        QAction* file = bar->actions().at(0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        QMenu* menu = file->menu();
        for (QAction* item : menu->actions())
            if (item->objectName() == QLatin1String("FileExit1"))
                return QTest::mouseClick(menu, Qt::LeftButton, {},
                                         menu->actionGeometry(item).center());
    }
}

// The measurement window's "Старт", if a measurement window is open.
inline QAction* StartAction()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (const char* name : {"tbtStart", "ActionStart"})
            if (auto* start = top->findChild<QAction*>(QString::fromLatin1(name)); start && top->isVisible())
                return start;
    return nullptr;
}

// The measurement window closed as by its title bar's close button; the user looks until it is
// gone. The window is Meltra's sub-window that holds the start action, not the main window around
// it; a box open in front of it is answered first, as a user must before reaching the window.
// Whether a box stands in front of the windows: a modal one, or a message box still there (one
// answered a moment ago ends its own loop first, as it does before the user's next click).
inline bool ABoxStands()
{
    if (QApplication::activeModalWidget())
        return true;
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(),
                       [](const QWidget* top) { return qobject_cast<const QMessageBox*>(top); });
}

inline void CloseTheWindow()
{
    Every(5, [] {
        if (ABoxStands())
            return false;
        const auto holdsStart = [](const QWidget* widget) {
            return widget->findChild<QAction*>(QStringLiteral("tbtStart")) ||
                   widget->findChild<QAction*>(QStringLiteral("ActionStart"));
        };
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QMdiSubWindow* window : top->findChildren<QMdiSubWindow*>())
                if (holdsStart(window))
                    window->close();
        Every(5, [] {
            if (StartAction())
                return false;
            Say("the window is closed");
            return true;
        });
        return true;
    });
}

// The button of a toolbar for the action of either name clicked.
inline void ClickTheToolbar(const char* name, const char* otherName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QToolBar* bar : top->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->objectName() == QLatin1String(name) ||
                    action->objectName() == QLatin1String(otherName))
                    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// The toolbar's "Стоп" clicked; the user looks until "Старт" can be pressed again.
inline void StopTheWork()
{
    ClickTheToolbar("tbtStop", "ActionStop");
    Every(5, [] {
        QAction* start = StartAction();
        if (!start || !start->isEnabled())
            return false;
        Say("the window shows stopped");
        return true;
    });
}

// The toolbar's "Старт" clicked; the user looks until it cannot be pressed, the window at work.
inline void StartTheWork()
{
    ClickTheToolbar("tbtStart", "ActionStart");
    Every(5, [] {
        QAction* start = StartAction();
        if (!start || start->isEnabled())
            return false;
        Say("the window shows started");
        return true;
    });
}

// `stop` is the user's ■ (StopTheWork unless given).
inline void ExitOnSignal(std::function<void()> stop = StopTheWork)
{
    if (::pipe2(exitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(exitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [stop = std::move(stop)] {
        char bytes[16];
        for (ssize_t n; (n = ::read(exitPipe[0], bytes, sizeof bytes)) > 0;)
            for (const char deed : std::span(bytes, std::size_t(n)))
                deed == Close  ? CloseTheWindow()
                : deed == Stop ? stop()
                : deed == Start ? StartTheWork()
                               : ChooseExit();
    });
    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    ::sigaction(SIGUSR2, &action, nullptr);
    ::sigaction(SIGWINCH, &action, nullptr);
    ::sigaction(SIGURG, &action, nullptr);
}

} // namespace planted_user
