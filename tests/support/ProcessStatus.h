#pragma once
// What a running process of a test is doing, read from its status file in /proc.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

// The line of the process's status file that starts with `key`, without the key.
inline std::string StatusLine(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    return {};
}

// True once the process has a handler of its own for SIGTERM.
inline bool CatchesSigterm(pid_t pid)
{
    const std::string mask = StatusLine(pid, "SigCgt:");
    return !mask.empty() && (std::stoull(mask, nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
}

// True once the process has waited (for a box's answer, say) through several looks in a row.
inline bool Idle(pid_t pid)
{
    for (int look = 0; look < 5; ++look) {
        if (StatusLine(pid, "State:").find('S') == std::string::npos)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace test_support
