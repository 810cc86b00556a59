#pragma once
// What the main window does with the program's arguments on its first activation: the key help
// for "/?", "-?", "-h" or "--help", in a box and on standard output (then the program ends), else the key groups parsed one after the other; a
// faulty group is shown with its number and the program ends before any instrument is
// connected; when all parse, each group's instrument is connected and its mode started in
// order (a failing group is shown and the next one follows). GUI thread only.
#include <functional>
#include <string>
#include <vector>

class TDeviceManager;

// `arguments` without the program name; `endProgram` asks the program to end.
void RunCommandLine(const std::vector<std::string>& arguments, TDeviceManager& manager,
                    const std::function<void()>& endProgram);
