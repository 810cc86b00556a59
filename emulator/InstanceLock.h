#pragma once
// One running emulator per port: a lock file in the user's runtime folder, held while the
// program runs and released by the system when the process ends.
#include <QLockFile>

#include <cstdint>
#include <memory>
#include <string>

namespace emu {

class InstanceLock {
public:
    explicit InstanceLock(std::uint16_t port);
    // True when this process now holds the lock. Otherwise false, with the reason in `why` when
    // given: the port is served by another running emulator (its process named when the lock
    // file tells it), or the lock file cannot be made (the instance rule cannot be kept, so this
    // one does not start either).
    bool TryLock(std::string* why = nullptr);

private:
    std::uint16_t port_;
    std::unique_ptr<QLockFile> file_;
};

} // namespace emu
