/*
 * Hands a pending status code out once, then gives zero.
 */
#include "emulator/ErrorInjection.h"

namespace emu {

std::int32_t ErrorInjection::Take()
{
    if (!pending_)
        code_ = 0;
    pending_ = false;
    return code_;
}

} // namespace emu
