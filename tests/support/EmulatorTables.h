#pragma once
// The emulator's tables as the repository ships them, loaded once per test program.
#include "emulator/device_emulator.h"

#include <filesystem>

namespace test_support {

inline const emu::EmulatorTables& ShippedEmulatorTables()
{
    static const emu::EmulatorTables tables = [] {
        const std::filesystem::path folder = std::filesystem::path(K5T_SOURCE_DIR) / "emulator";
        return emu::LoadEmulatorTables(folder / "data/swr.dat", folder / "data/gfc.dat", folder / "Data/Calibr.prn");
    }();
    return tables;
}

} // namespace test_support
