#pragma once
// One running emulator per port: a lock file in the user's runtime folder, held while the
// program runs and released by the system when the process ends.
#include <QLockFile>

#include <cstdint>
#include <memory>

namespace emu {

class InstanceLock {
public:
    explicit InstanceLock(std::uint16_t port);
    // True when this process now holds the lock; false when another running emulator holds it.
    bool TryLock();

private:
    std::unique_ptr<QLockFile> file_;
};

} // namespace emu
