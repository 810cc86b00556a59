#include "emulator/EmulatorThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <future>
#include <stdexcept>

namespace emu {

namespace {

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
        server_ = &server;
        loop_ = &loop;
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
    QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
    thread_.join();
}

void EmulatorThread::Run(const std::function<void(EmulatorServer&)>& action)
{
    QMetaObject::invokeMethod(
        server_, [this, &action] { action(*server_); }, Qt::BlockingQueuedConnection);
}

} // namespace emu
