#pragma once
// Small helpers of the engine tests: a scratch folder per test and a numpunct that writes
// "," as the decimal separator, to show that no locale reaches the engine's files.
#include "engine/CalibData.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <string>
#include <unistd.h>

namespace engine_test {

// An empty calibration target of the given sweep, its values allocated.
inline CalibData Target(double start, double stop, std::uint32_t points)
{
    CalibData target;
    target.start = start;
    target.stop = stop;
    target.points = points;
    target.Create(points);
    return target;
}

using test_support::TempFolder;

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return ' '; }
    std::string do_grouping() const override { return "\3"; }
};

// Sets a global locale with "," as the decimal separator for the life of the object.
class CommaLocale {
public:
    CommaLocale() : old_(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {}
    ~CommaLocale() { std::locale::global(old_); }

private:
    std::locale old_;
};

} // namespace engine_test
