#pragma once
// What every widget test needs: one QApplication for the process (offscreen under CTest),
// waiting on the event loop for a condition, and saving a window's grab for review.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <string>

namespace test_support {

inline QApplication& Application()
{
    static int argc = 1;
    static char name[] = "k5t_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Turns the event loop until the predicate holds or the time is up; the predicate's last value.
template <class Predicate>
bool WaitUntil(Predicate predicate, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return predicate();
}

// Saves a grab of the widget as <build folder>/screenshots/<name>.png; false when it failed.
inline bool SaveScreenshot(QWidget& widget, const std::string& name)
{
    const QString folder = QStringLiteral(K5T_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return widget.grab().save(folder + "/" + QString::fromStdString(name) + ".png");
}

} // namespace test_support

// The system's font configuration library keeps a cache for the life of the process; each
// widget test program defines K5T_QT_LEAK_SUPPRESSIONS once to tell LeakSanitizer. The Qt
// libraries are not built for ThreadSanitizer: the hand-overs inside them (the queued and
// blocking calls between threads, the image thread pool) are invisible to it, so reports whose
// stacks pass through them are suppressed as well. AddressSanitizer's own record of the
// plugins' thread-local blocks takes the 16 bytes before a block that starts 16 bytes into a
// page for a header, and LeakSanitizer then scans a range made of those bytes and crashes at
// exit; the blocks are found without that record, through the thread's own table of them.
#define K5T_QT_LEAK_SUPPRESSIONS                                                             \
    extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; } \
    extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }  \
    extern "C" const char* __tsan_default_suppressions()                                    \
    {                                                                                        \
        return "race:libQt6Core.so\nrace:libQt6Gui.so\n";                                    \
    }
