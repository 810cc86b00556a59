#include "emulator/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace emu {

InstanceLock::InstanceLock(std::uint16_t port)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(folder);
    file_ = std::make_unique<QLockFile>(
        folder + QStringLiteral("/mega_super_emulator_k5t_muteXXX_with_port_%1.lock").arg(port));
}

bool InstanceLock::TryLock()
{
    return file_->tryLock(0);
}

} // namespace emu
