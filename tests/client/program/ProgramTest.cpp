// The service tool's program itself: it starts offscreen, keeps running with its window, and
// ends when told to.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// True when the process ended within `ms`; its wait status in `status`.
bool Ended(pid_t pid, int ms, int& status)
{
    for (int waited = 0; waited <= ms; waited += 20) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(ProgramTest, StartsOffscreenAndStopsWhenTold)
{
    const std::string program = (std::filesystem::path(K5T_BINARY_DIR) / "client" / "client").string();
    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
            variables.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    const bool endedEarly = Ended(pid, 1500, status);
    if (!endedEarly)
        ::kill(pid, SIGTERM);
    ASSERT_FALSE(endedEarly) << "the program ended by itself with status " << status;
    ASSERT_TRUE(Ended(pid, 10000, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

} // namespace
