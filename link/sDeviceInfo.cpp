/*
 * Looks up the display name of an instrument model by its code.
 */
#include "link/sDeviceInfo.h"

#include <array>

std::string ModelName(int modelCode)
{
    static const std::array<const char*, 5> names{"Не определен", "К5Т-04", "К5Т-18", "К5Т-40",
                                                  "K5T-40+"};
    // 255 becomes -1 here, so it takes entry 0.
    const int code = static_cast<std::int8_t>(modelCode);
    return names[code >= 0 && code < static_cast<int>(names.size()) ? code : 0];
}
