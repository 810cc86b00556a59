#include "../EmulatorFixtures.h"
#include "emulator/InstanceLock.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <QSysInfo>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace emu;

TEST(InstanceLock, OneEmulatorPerPort)
{
    emu_test::TempFolder runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    test_support::ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().string());
    {
        InstanceLock first(8888);
        ASSERT_TRUE(first.TryLock());
        // The refusal names the port and the process that serves it.
        InstanceLock second(8888);
        std::string why;
        EXPECT_FALSE(second.TryLock(&why));
        EXPECT_NE(why.find("Порт 8888 уже обслуживает другой запущенный имитатор (процесс " +
                           std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << why;
        InstanceLock otherPort(8889);
        EXPECT_TRUE(otherPort.TryLock());
        EXPECT_TRUE(std::filesystem::exists(
            runtime.path() / "mega_super_emulator_k5t_muteXXX_with_port_8888.lock"));
    }
    // Released with its holder.
    {
        InstanceLock again(8888);
        EXPECT_TRUE(again.TryLock());
    }
    // A lock left behind by an emulator that crashed does not keep the next one from starting.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    std::ofstream(runtime.path() / "mega_super_emulator_k5t_muteXXX_with_port_8888.lock")
        << dead << "\nemulator\n" << QSysInfo::machineHostName().toStdString() << "\n";
    InstanceLock afterCrash(8888);
    EXPECT_TRUE(afterCrash.TryLock());
}
