#pragma once
// A program of the build started by a test: its own working folder and environment variables
// on top of the test's, its standard output and error into a file when one is named, its
// standard error on a descriptor of the test's or closed when one is given (ClosedStream), ended
// with SIGTERM (then waited for) when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Poll.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, std::vector<std::string> arguments,
                 const std::filesystem::path& folder, const std::map<std::string, std::string>& variables,
                 const std::filesystem::path& output = {}, std::optional<int> standardError = {})
    {
        arguments.insert(arguments.begin(), program.string());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        for (const auto& [name, value] : variables)
            environment.push_back(name + "=" + value);
        for (char** e = environ; *e; ++e) {
            const std::string variable = *e;
            if (!variables.count(variable.substr(0, variable.find('='))))
                environment.push_back(variable);
        }
        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (!output.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        }
        if (standardError == ClosedStream)
            posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
        else if (standardError)
            posix_spawn_file_actions_adddup2(&actions, *standardError, STDERR_FILENO);
        const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            throw std::runtime_error("cannot start " + program.string());
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            Signal(SIGTERM);
            if (!Ended(10000))
                Signal(SIGKILL), ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    static constexpr int ClosedStream = -1;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const
    {
        if (pid_ > 0)
            ::kill(pid_, signal);
    }
    // True when the program ended within `ms`; its exit status (-1 when a signal ended it).
    bool Ended(int ms, int* status = nullptr)
    {
        return PollUntil([&] {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) != pid_)
                return false;
            pid_ = -1;
            if (status)
                *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return true;
        }, std::chrono::milliseconds(ms));
    }

private:
    pid_t pid_ = -1;
};

} // namespace test_support
