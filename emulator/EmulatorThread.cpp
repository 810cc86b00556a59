/*
 * Runs an emulator server on its own thread and passes work to it. The constructor blocks on a
 * promise until Serve reports the port or a failure. Run queues a task and waits for it, while a
 * timer in Serve's event loop empties the queue and watches the stop flag that the destructor
 * sets.
 */
#include "emulator/EmulatorThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

namespace emu {

namespace {

constexpr int kPollMs = 2;

void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "emulator";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

} // namespace

EmulatorThread::EmulatorThread(const EmulatorTables& tables, EmulatorOptions options,
                               std::uint16_t port)
{
    EnsureCoreApplication();
    std::promise<std::uint16_t> listening;
    thread_ = std::thread(&EmulatorThread::Serve, this, std::cref(tables), std::move(options), port,
                          std::ref(listening));
    try {
        port_ = listening.get_future().get();
    } catch (...) {
        // The destructor does not run when the constructor throws, and destroying a thread that is
        // still joinable would terminate the program.
        thread_.join();
        throw;
    }
}

EmulatorThread::~EmulatorThread()
{
    stopping_ = true;
    thread_.join();
}

void EmulatorThread::Serve(const EmulatorTables& tables, EmulatorOptions options,
                           std::uint16_t port, std::promise<std::uint16_t>& listening)
{
    QEventLoop loop;
    EmulatorServer server(tables, std::move(options));
    QString error;
    if (!server.Listen(QHostAddress::LocalHost, port, &error)) {
        listening.set_exception(std::make_exception_ptr(
            std::runtime_error("emulator: cannot listen: " + error.toStdString())));
        return;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        RunQueued(server);
        if (stopping_)
            loop.quit();
    });
    poll.start(kPollMs);
    listening.set_value(server.Port());
    loop.exec();
    server.DisconnectAll();
}

void EmulatorThread::RunQueued(EmulatorServer& server)
{
    std::deque<std::packaged_task<void(EmulatorServer&)>> actions;
    {
        const std::lock_guard lock(mutex_);
        // Taking the whole queue under the lock lets the actions run without it, so other threads
        // can queue more meanwhile.
        actions.swap(actions_);
    }
    for (auto& action : actions)
        action(server);
}

void EmulatorThread::Run(std::function<void(EmulatorServer&)> action)
{
    std::packaged_task<void(EmulatorServer&)> task(std::move(action));
    std::future<void> done = task.get_future();
    {
        const std::lock_guard lock(mutex_);
        actions_.push_back(std::move(task));
    }
    // Rethrows what the action threw. Calling Run from within an action would wait forever, as the
    // server's thread would be waiting for itself.
    done.get();
}

} // namespace emu
