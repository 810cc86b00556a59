/*
 * Answers questions about modes by scanning one table from the top. A new mode needs a row here
 * besides its enum value: without it no text finds the mode and its caption is empty.
 */
#include "app/DeviceMode.h"

#include <array>

namespace {

struct ModeTexts {
    DeviceMode mode;
    const char* caption; // the dialog text, or the verification's own text
    // Null for a mode without such a name; FindMode must test it, as a string may not be compared
    // with a null pointer.
    const char* kind;    // window-kind name
    // Compared without a null test, so each row must have one.
    const char* key;     // command-line key
    bool offered;        // in the selection dialog
};

// In the order the texts are tried.
constexpr std::array<ModeTexts, 5> kModes{{
    {DeviceMode::SwrAndGfc, "Модуль КП и КО", "swr_and_gfc", "sg", true},
    {DeviceMode::GenAndPm, "Синтез. частот и индикатор мощности", "gen_and_pm", "gp", true},
    {DeviceMode::DynMeas, "Динамические характеристики", "dyn_meas", "dm", true},
    {DeviceMode::Verification04, "Поверка K5T-04", nullptr, "va04", false},
    {DeviceMode::Verification18, "Поверка K5T-18", nullptr, "va18", false},
}};

} // namespace

std::optional<DeviceMode> FindMode(const std::string& text)
{
    for (const ModeTexts& m : kModes)
        if (text == m.caption || (m.kind && text == m.kind) || text == m.key)
            return m.mode;
    return std::nullopt;
}

std::string ModeCaption(DeviceMode mode)
{
    for (const ModeTexts& m : kModes)
        if (m.mode == mode)
            return m.caption;
    return {};
}

std::vector<std::string> DialogModeTexts()
{
    std::vector<std::string> texts;
    // The table order is also the order of the returned texts.
    for (const ModeTexts& m : kModes)
        if (m.offered)
            texts.emplace_back(m.caption);
    return texts;
}
