// A user for a test of the real Meltra, loaded with LD_PRELOAD: once the measurement window is
// there, types "Усреднение" 12 and 5001 points and presses "Старт" of the sweep, or, with
// K5T_TEST_START=calibration, of the calibration page, keys and clicks on the real controls; with
// K5T_TEST_START="as it stands", presses "Старт" of whichever measurement window is open, its
// settings untouched.
// On SIGUSR1 the user chooses Файл → "Выход"; on SIGUSR2 the user closes the measurement window.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

template <class T>
T* Find(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (T* found = top->findChild<T*>(QString::fromLatin1(name)))
            return found;
    return nullptr;
}

void Type(QLineEdit& edit, const char* text)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QString::fromLatin1(text));
    QTest::keyClick(&edit, Qt::Key_Return);
}

// True once the window's "Старт" was pressed as the window stands.
bool PressStart()
{
    for (const char* name : {"tbtStart", "ActionStart"})
        if (auto* start = Find<QAction>(name); start && start->isEnabled()) {
            start->trigger();
            return true;
        }
    return false;
}

// True once the measurement was started.
bool Start(bool calibration)
{
    auto* average = Find<QLineEdit>("edtAverage");
    auto* start = Find<QAction>("tbtStart");
    if (!average || !start || !start->isEnabled())
        return false;
    Type(*average, "12");
    if (!calibration) {
        Type(*Find<QLineEdit>("edtPointsNumber"), "5001");
        start->trigger();
        return true;
    }
    auto* pages = Find<QTabWidget>("tcParams");
    pages->setCurrentWidget(Find<QWidget>("tsCalibrate"));
    Type(*Find<QLineEdit>("edt_calib_points_num"), "5001");
    Find<QPushButton>("btSatrtCalib")->click();
    return true;
}

int exitPipe[2] = {-1, -1};

extern "C" void OnExitSignal(int signal)
{
    const char byte = signal == SIGUSR2 ? 2 : 1;
    [[maybe_unused]] const ssize_t written = ::write(exitPipe[1], &byte, 1);
}

// Файл → "Выход", the menu opened and its item clicked.
void ChooseExit()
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
                return QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
}

// The measurement window closed as by its title bar's close button; Meltra goes on.
void CloseTheWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->findChild<QAction*>(QStringLiteral("tbtStart")) || top->findChild<QAction*>(QStringLiteral("ActionStart")))
            top->close();
}

void ExitOnSignal()
{
    if (::pipe2(exitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(exitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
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

void StartALongMeasurement()
{
    ExitOnSignal();
    const std::string what = std::getenv("K5T_TEST_START") ? std::getenv("K5T_TEST_START") : "";
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, what] {
        if (what == "as it stands" ? PressStart() : Start(what == "calibration"))
            timer->stop();
    });
    timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartALongMeasurement)
