#pragma once
// A calibration set: one reference trace of a frequency calibration, the value at every point of
// a sweep together with the conditions it was measured under, and its text file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CalibData {
public:
    double start = 0;            // first frequency of the sweep, MHz
    double stop = 0;             // last frequency of the sweep, MHz
    std::uint32_t points = 0;    // sweep points the set describes
    std::int32_t power = 0;      // generator level, dBm (valid -10..10)
    std::uint32_t averaging = 0; // AverageValue of the calibration sweep (valid 2..10)
    std::int8_t input = 0;       // 1 A, 2 B, 3 R, 4 A/R, 5 B/R
    std::int8_t mode = 0;        // 0 power, 1 transmission, 2 reflection, 3 VSWR
    std::string date;            // "dd.MM.yyyy"
    std::string time;            // "H:mm:ss"

    // Allocates `count` values (zero) and sets the count. Throws platform::Exception when the set still
    // has values or the memory cannot be had. Returns 0.
    int Create(std::uint32_t count);
    // Frees the values; the count stays as it was. Returns 0.
    int ReleaseValues();
    // Copies the other set's header and count and takes over its values; the other keeps its
    // count and has no values afterwards.
    void TakeFrom(CalibData& other);

    // 0; 20494 for a set that the loader would refuse (nothing is written then); 20493 when the
    // file cannot be written. The old file stays whole on failure.
    int SaveToFile(const std::filesystem::path& path) const;
    // 0; 20493 when the file cannot be read; 20494 when its content is wrong. A failed load
    // changes nothing.
    int LoadFromFile(const std::filesystem::path& path);

    // The file text, or nothing when the date or time is no valid date or time.
    std::optional<std::string> ToText() const;
    // Reads the file text (LF or CR LF line ends, the last line with or without one): 0, or
    // 20494 for wrong content with the set unchanged.
    int LoadFromText(std::string_view text);

    std::uint32_t Count() const { return count_; }
    bool HasValues() const { return values_.has_value(); }
    // The values (none after ReleaseValues or after another set took them).
    std::span<double> Values() { return values_ ? std::span<double>(*values_) : std::span<double>(); }
    std::span<const double> Values() const
    {
        return values_ ? std::span<const double>(*values_) : std::span<const double>();
    }

private:
    std::optional<std::vector<double>> values_;
    std::uint32_t count_ = 0;
};

// "Мощность", "Модуль КП", "Модуль КО", "КСВ" for modes 0..3; empty for any other.
std::string CalibModeName(int mode);

// Whether a calibration of mode A, input A and power A serves a measurement of mode B, input B
// and power B: same power and input, and the same mode, except that reflection (2) and VSWR (3)
// serve each other.
bool CalibConditionsMatch(int modeA, int inputA, double powerA, int modeB, int inputB, double powerB);
