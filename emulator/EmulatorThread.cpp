#include "emulator/EmulatorThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <future>
#include <stdexcept>

namespace emu {

namespace {

constexpr int kCommandPollMs = 2;

void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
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
    thread_ = std::thread([&, options = std::move(options)]() mutable {
        QEventLoop loop;
        EmulatorServer server(tables, std::move(options));
        QString error;
        if (!server.Listen(QHostAddress::LocalHost, port, &error)) {
            listening.set_exception(std::make_exception_ptr(
                std::runtime_error("emulator: cannot listen: " + error.toStdString())));
            return;
        }
        QTimer commands;
        QObject::connect(&commands, &QTimer::timeout, [&] {
            if (!ServeCommands(server))
                loop.quit();
        });
        commands.start(kCommandPollMs);
        listening.set_value(server.Port());
        loop.exec();
        server.DisconnectAll();
    });
    try {
        port_ = listening.get_future().get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

EmulatorThread::~EmulatorThread()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    thread_.join();
}

void EmulatorThread::Run(const std::function<void(EmulatorServer&)>& action)
{
    std::unique_lock lock(mutex_);
    served_.wait(lock, [this] { return pending_ == nullptr; });
    pending_ = &action;
    served_.wait(lock, [this, &action] { return pending_ != &action; });
}

// Runs the command waiting for the server, if any; false once the thread is to end.
bool EmulatorThread::ServeCommands(EmulatorServer& server)
{
    std::lock_guard lock(mutex_);
    if (pending_) {
        (*pending_)(server);
        pending_ = nullptr;
        served_.notify_all();
    }
    return !quit_;
}

} // namespace emu
