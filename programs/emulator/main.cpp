// The emulator program: one running instance per port, the key "-d" (synchronisation and error
// controls) or "-m" (start minimised) as the first argument ("--help" prints a line of usage),
// the tables loaded at start from the program's folder, and the instrument served on TCP port
// 8888 to any number of clients.
#include "components/qt/QtLog.h"
#include "components/qt/QtTranslation.h"
#include "emulator/EmulatorServer.h"
#include "emulator/InstanceLock.h"
#include "emulator/Tfrm_main.h"
#include "platform/EventLog.h"
#include "platform/StandardStreams.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::uint16_t kPort = 8888;

int Refuse(const QString& text)
{
    LogEvent(text.toStdString().c_str(), false);
    QMessageBox::critical(nullptr, QStringLiteral("Имитатор К5Т"), text);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    platform::PrepareStandardStreams();
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("Использование: emulator [-d | -m] — имитатор К5Т-04/-18 на TCP-порту 8888; "
                  "-d: управление синхронизацией и ошибками, -m: запуск в свёрнутом окне");
        return 0;
    }
    // The program's log (what stops its start, that it listens, Qt's warnings) goes to the
    // standard error stream and never waits for its reader, so that it keeps answering.
    platform::LogWriter log;
    components::SendQtMessagesToTheLog();
    components::UseRussianLocaleByDefault();
    QApplication application(argc, argv);
    components::InstallQtTranslation(application);
    application.setApplicationName(QStringLiteral("Имитатор К5Т"));
    application.setApplicationVersion(QStringLiteral("1.0.1.14"));

    // A second emulator on the port ends at once without a window, saying why on standard error.
    emu::InstanceLock instance(kPort);
    if (std::string why; !instance.TryLock(&why)) {
        LogEvent(why.c_str(), false);
        return 1;
    }

    const emu::EmulatorKeys keys = emu::ParseEmulatorKeys(application.arguments().mid(1));

    emu::EmulatorTables tables;
    try {
        tables = emu::LoadEmulatorTables();
    } catch (const std::exception& error) {
        return Refuse(QString::fromUtf8(error.what()));
    }
    emu::EmulatorOptions options;
    options.syncAllowed = keys.debugControls;
    emu::EmulatorServer server(tables, std::move(options));
    QString error;
    if (!server.Listen(QHostAddress::Any, kPort, &error))
        return Refuse(QStringLiteral("Не удалось открыть порт %1: %2").arg(kPort).arg(error));

    emu::Tfrm_main window(server, keys.debugControls);
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           application.primaryScreen()->availableGeometry()));
    if (keys.minimised)
        window.showMinimized();
    else
        window.show();
    LogEvent(("emulator: listening on port " + std::to_string(kPort)).c_str(), false);
    return application.exec();
}
