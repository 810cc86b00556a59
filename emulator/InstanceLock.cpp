/*
 * Keeps a second emulator off a port by means of a lock file whose name contains the port number,
 * so emulators on different ports do not block each other. TryLock reports a failure as a message
 * for the user.
 */
#include "emulator/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace emu {

InstanceLock::InstanceLock(std::uint16_t port) : port_(port)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // QLockFile does not create missing folders, so the folder has to exist before locking.
    QDir().mkpath(folder);
    file_ = std::make_unique<QLockFile>(
        folder + QStringLiteral("/mega_super_emulator_k5t_muteXXX_with_port_%1.lock").arg(port));
}

bool InstanceLock::TryLock(std::string* why)
{
    // A timeout of 0 makes one attempt and returns instead of waiting for the holder.
    if (file_->tryLock(0))
        return true;
    if (!why)
        return false;
    const std::string port = std::to_string(port_);
    const std::string file = "«" + file_->fileName().toStdString() + "»";
    switch (file_->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, application;
        // The holder's details may be unreadable; the message then leaves the process number out.
        const bool told = file_->getLockInfo(&pid, &host, &application);
        *why = "Порт " + port + " уже обслуживает другой запущенный имитатор" +
               (told ? " (процесс " + std::to_string(pid) + ")" : std::string()) +
               ": второй имитатор на этом порту не запускается. Файл блокировки " + file + ".";
        break;
    }
    case QLockFile::PermissionError:
        *why = "Не удалось создать файл блокировки " + file + ": нет прав на запись в его папку; имитатор не запущен.";
        break;
    default:
        *why = "Не удалось создать файл блокировки " + file + "; имитатор не запущен.";
        break;
    }
    return false;
}

} // namespace emu
