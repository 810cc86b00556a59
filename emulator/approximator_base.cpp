/*
 * Supplies the random numbers and the point tables the approximators work from. The loader walks
 * the text token by token and lets `x` hold the first number of a pair until the second arrives.
 */
#include "emulator/approximator_base.h"

#include "emulator/TableText.h"
#include "platform/files.h"

#include <memory>
#include <random>

namespace emu {

RandomSource DefaultRandomSource()
{
    // Held by shared_ptr, since copying the std::function would otherwise copy the generator's
    // state.
    auto generator = std::make_shared<std::minstd_rand>();
    // Drops the low 8 bits and keeps the next 15: the first output, 48271, gives 48271 >> 8 = 188.
    return [generator] { return static_cast<int>(((*generator)() >> 8) & 0x7FFF); };
}

// GCC 12 at -O2 takes the value of an engaged std::optional for possibly uninitialised
// (-Wmaybe-uninitialized, a known false positive of its optional); `x` is read only when set.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
bool LoadApproximationPoints(const std::filesystem::path& fileName, approximation_data& points,
                             std::string& message)
{
    points.clear();
    const auto text = platform::ReadWholeFile(fileName);
    if (!text) {
        message = "Не удалось прочитать данные из файла";
        return false;
    }
    std::string_view rest = *text;
    std::optional<double> x;
    while (true) {
        while (!rest.empty() && IsTableSpace(rest.front()))
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        size_t length = 0;
        while (length < rest.size() && !IsTableSpace(rest[length]))
            ++length;
        const auto number = ParseTableNumber(rest.substr(0, length));
        if (!number) {
            // No half-read table is left behind on failure.
            points.clear();
            message = "Не удалось прочитать данные из файла";
            return false;
        }
        rest.remove_prefix(length);
        if (x) {
            points.push_back({*x, *number});
            x.reset();
        } else {
            x = number;
        }
    }
    // A file without numbers also succeeds, with `points` empty, so a caller has to check the
    // count it needs.
    return true;
}
#ifndef __clang__
#pragma GCC diagnostic pop
#endif

} // namespace emu
