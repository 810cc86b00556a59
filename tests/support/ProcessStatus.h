#pragma once
// What a running process of a test, or a thread of the test itself, is doing, read from /proc.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <initializer_list>
#include <string>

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

// True while the thread `tid` of the process `pid` is blocked in one of the system `calls`
// (numbers of <sys/syscall.h>), as its /proc/<pid>/task/<tid>/syscall says; a thread that runs
// says "running" there.
inline bool BlockedInSystemCall(pid_t pid, pid_t tid, std::initializer_list<long> calls)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return (in >> number) && std::find(calls.begin(), calls.end(), number) != calls.end();
}

// The same for a thread of this process.
inline bool BlockedInSystemCall(pid_t tid, std::initializer_list<long> calls)
{
    return BlockedInSystemCall(::getpid(), tid, calls);
}

} // namespace test_support
