#pragma once
// The RF-offs owed at the end of devices: the promise the window gave ("Выключение будет послано
// снова") outlives it. Each owed RF-off is tried on a thread of its own that takes the device's
// link and instrument object over (one connection at a time): first as an end, within the short
// bound, so that the window whose device ended never waits for a silent instrument, then again
// once a second, waiting for the instrument as a measurement does, until it reaches the
// instrument, a later RF-on at the same instrument (address and port) takes it back — it must
// never go out after that RF-on — or the program ends. What becomes of it goes to the log.
#include <memory>
#include <string>
#include <vector>

class CommandExchanger;
class K5THardWare;

// Takes the device's link and instrument object over and tries the owed RF-off on its own thread.
void SendOwedRfOff(std::unique_ptr<CommandExchanger> exchanger,
                   std::unique_ptr<K5THardWare> hardware);

// The program's end: each RF-off still owed has its last try, as an end (a try under way is
// given up for it), and the tries end. The instruments whose RF-off is still owed after it
// ("address:port").
std::vector<std::string> EndOwedRfOffs();
