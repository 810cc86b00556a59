#pragma once
// The RF-offs owed at the end of devices: each goes out on a thread of its own (one connection,
// within the instrument object's short bound), so that the window whose device ended never waits
// for an instrument that does not answer; the thread takes the link and the instrument object
// over and closes the link when done. A failure goes to the log: the program may be ending.
// The program's end waits for the sends still under way (WaitForOwedRfOffs), at most their bound.
#include <memory>

class CommandExchanger;
class K5THardWare;

// Takes the device's link and instrument object over and sends the owed RF-off on its own thread.
void SendOwedRfOff(std::unique_ptr<CommandExchanger> exchanger,
                   std::unique_ptr<K5THardWare> hardware);

// Waits for every owed RF-off sent so far to have gone out or failed.
void WaitForOwedRfOffs();
