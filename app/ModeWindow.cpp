/*
 * Keeps the table of mode window builders, one per mode, that registration fills and the mode
 * start searches.
 */
#include "app/ModeWindow.h"

#include <map>

namespace {

std::map<DeviceMode, ModeWindowBuilder>& Builders()
{
    // Built on first use, so a builder can be registered at any point of start-up.
    static std::map<DeviceMode, ModeWindowBuilder> builders;
    return builders;
}

} // namespace

void SetModeWindowBuilder(DeviceMode mode, ModeWindowBuilder builder)
{
    if (builder)
        Builders()[mode] = std::move(builder);
    else
        Builders().erase(mode);
}

const ModeWindowBuilder* FindModeWindowBuilder(DeviceMode mode)
{
    const auto found = Builders().find(mode);
    // The pointer leads into the map: it survives changes to other slots, but not the clearing of
    // its own.
    return found == Builders().end() ? nullptr : &found->second;
}
