#pragma once
// The engine's detector characteristic of the emulator's detector table, for tests that measure
// the emulator: row k holds the level at the code exponent k - 1, interpolated in the emulator's
// table and continued along its end slopes, the same at every frequency.
#include "emulator/CalculateData.h"

#include <filesystem>
#include <fstream>

namespace test_support {

inline std::filesystem::path WriteEmulatorDetector(const emu::CalculateData& table,
                                                   const std::filesystem::path& folder)
{
    const auto& e = table.Exponents();
    const auto& l = table.Levels();
    const auto level = [&](double x) {
        std::size_t i = 0;
        while (i + 2 < e.size() && x > e[i + 1])
            ++i;
        return l[i] + (l[i + 1] - l[i]) * (x - e[i]) / (e[i + 1] - e[i]);
    };
    const auto path = folder / "emulator_detector.txt";
    std::ofstream out(path);
    out << "10 20000\n";
    for (int exponent = 0; exponent <= static_cast<int>(e.back()) + 16; ++exponent)
        out << level(exponent) << ' ' << level(exponent) << '\n';
    return path;
}

} // namespace test_support
