#pragma once
// The instruments whose RF output may be on, as their instrument objects know it, for the
// program's last resort: where the program is ended outside its own order (its display gone, the
// windowing library calling exit), SwitchLiveOutputsOff sends each of them an RF-off of its own
// over a new connection, within the short bound of every end. An instrument object records
// itself while it lives; one gone has had its own end. Thread-safe.
#include <string>

namespace live_outputs {

// Records, or updates, the instrument object `owner` at address:port.
void Record(const void* owner, const std::string& address, int port, bool mayBeOn);
void Forget(const void* owner);

// Called by an instrument object before it switches the RF output of address:port on: the hook
// the program set runs first (an RF-off owed there by an earlier owner is taken back: it must
// never go out after this RF-on). Without a hook, nothing.
void SwitchingOn(const std::string& address, int port);
using SwitchingOnHook = void (*)(const std::string& address, int port);
void SetSwitchingOnHook(SwitchingOnHook hook);

// Sends the RF-off to every instrument recorded with its output possibly on, one after the
// other; the number that reached their instrument.
int SwitchLiveOutputsOff();

// Has the process's end (exit, from whatever thread) run SwitchLiveOutputsOff. Once per program,
// before its instruments are made.
void SwitchOffAtProcessEnd();

} // namespace live_outputs
