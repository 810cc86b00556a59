#pragma once
// An error status the user asked to put into the next answer: delivered exactly once.
#include <cstdint>

namespace emu {

class ErrorInjection {
public:
    ErrorInjection() { Init(); }
    void Init() { pending_ = false; }
    void Set(std::int32_t code)
    {
        code_ = code;
        pending_ = true;
    }
    // The pending code, which is then no longer pending; 0 when none is pending.
    std::int32_t Take();
    bool Pending() const { return pending_; }

private:
    bool pending_ = false;
    std::int32_t code_ = 0;
};

} // namespace emu
