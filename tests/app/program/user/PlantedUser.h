#pragma once
// What the users planted into the real programs share: finding a control, looking again and again
// at the window's events, and the way out. On
// SIGUSR1 the user chooses Файл → "Выход" of Meltra's main window, the menu opened and its item
// clicked; on SIGUSR2 the user closes the measurement window as by its title bar's close button,
// and Meltra goes on.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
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

inline int exitPipe[2] = {-1, -1};

extern "C" inline void OnExitSignal(int signal)
{
    const char byte = signal == SIGUSR2 ? 2 : 1;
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

// The measurement window closed as by its title bar's close button.
inline void CloseTheWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->findChild<QAction*>(QStringLiteral("tbtStart")) ||
            top->findChild<QAction*>(QStringLiteral("ActionStart")))
            top->close();
}

inline void ExitOnSignal()
{
    if (::pipe2(exitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(exitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        bool close = false;
        for (ssize_t n; (n = ::read(exitPipe[0], bytes, sizeof bytes)) > 0;)
            close = close || std::find(bytes, bytes + n, 2) != bytes + n;
        close ? CloseTheWindow() : ChooseExit();
    });
    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    ::sigaction(SIGUSR2, &action, nullptr);
}

} // namespace planted_user
