#pragma once
// Wall-clock seconds of one call, for benchmarks that time our code and a reference in the
// same iteration.
#include <chrono>

template <class F>
double Seconds(F&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
