#pragma once
// The emulator's detector table: turns a channel level into the raw detector code a real
// instrument would send. Two columns of equal length: the code exponent (16 × log2 of the code)
// and the level, ascending.
#include <filesystem>
#include <string>
#include <vector>

namespace emu {

class CalculateData {
public:
    // Reads text lines of two numbers each (code exponent, then level); each number may use '.'
    // or ',' as its decimal separator. Text after the file's last line feed is not read. The
    // name gets ".prn" when it holds no '.'. Returns 0, or −1 with the user's message in
    // `message` (the table is then left empty).
    int LoadCalibrationTable(std::filesystem::path fileName, std::string& message);

    // The detector code for a level: 2^(exponent / 16), the exponent interpolated linearly over
    // the level column and held at the end rows outside it. NaN counts as below the table.
    // The table must not be empty.
    double LevelToCode(double level) const;

    const std::vector<double>& Exponents() const { return exponents_; }
    const std::vector<double>& Levels() const { return levels_; }

private:
    std::vector<double> exponents_;
    std::vector<double> levels_;
};

} // namespace emu
