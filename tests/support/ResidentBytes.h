#pragma once
// The bytes of the process's memory resident in RAM.
#include <fstream>
#include <unistd.h>

inline long long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
