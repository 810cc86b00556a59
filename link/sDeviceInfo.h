#pragma once
// What the identification found out about an instrument.
#include <cstdint>
#include <string>

// Model codes.
inline constexpr std::uint8_t MODEL_UNKNOWN = 0; // not identified
inline constexpr std::uint8_t MODEL_K5T_04 = 1;
inline constexpr std::uint8_t MODEL_K5T_18 = 2;
inline constexpr std::uint8_t MODEL_K5T_40 = 3;
inline constexpr std::uint8_t MODEL_OTHER = 4;   // shown as "K5T-40+"

// The lowest frequency of every model (MHz).
inline constexpr double LowestFrequencyMHz = 10;

struct sDeviceInfo {
    std::uint8_t model = MODEL_UNKNOWN;
    // Days since 1899-12-30; 0 when unknown.
    double manufactureDate = 0;
    double fpgaDate = 0;
    double dspDate = 0;
    // Optional features, 0 or 1.
    std::uint8_t amplitudeModulation = 0;
    std::uint8_t rfButton = 0;
    std::uint8_t temperature = 0;
    std::uint8_t generatorSync = 0;
    std::uint32_t upperFrequency = 0; // MHz; the model's highest frequency
};

// The name of a model code: "К5Т-04", "К5Т-18", "К5Т-40" in Cyrillic letters, "K5T-40+" in Latin
// ones; the code is read as a signed byte, and one outside the table is "Не определен".
std::string ModelName(int modelCode);
