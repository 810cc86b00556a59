/*
 * Works in two passes: the first cuts the arguments into key groups until none are left, the
 * second hands the finished groups to the device manager. The manager stays untouched until the
 * last group has parsed, so a fault in group 3 also leaves groups 1 and 2 unconnected.
 */
#include "app/CommandLineStart.h"

#include "app/TDeviceManager.h"
#include "app/command_line_keys.h"
#include "components/core/MessageService.h"

#include <cstdio>

namespace {

// "/?" and "-?", and the spellings a terminal user tries first.
bool IsHelpKey(const std::string& argument)
{
    return argument == "/?" || argument == "-?" || argument == "-h" || argument == "--help";
}

} // namespace

void RunCommandLine(const std::vector<std::string>& arguments, TDeviceManager& manager,
                    const std::function<void()>& endProgram)
{
    if (arguments.empty())
        return;
    // Only the first argument is compared; a help key further along goes to the group parser.
    if (IsHelpKey(arguments.front())) {
        std::printf("%s\n", KeyHelpText().c_str());
        std::fflush(stdout);
        components::ShowMessage(KeyHelpText(), "K5T", components::Buttons::Ok,
                                components::Icon::Information);
        endProgram();
        return;
    }
    KeyArguments rest = KeyArguments::FromArguments(arguments);
    std::vector<command_line_keys> groups;
    // Each pass parses one group out of `rest`, so a successful parse must consume at least one
    // argument or the loop would not end.
    while (!rest.Empty()) {
        command_line_keys keys;
        if (keys.parse(rest) != 0) {
            // `groups` holds only the groups parsed so far: after two good ones the message names
            // number 3.
            components::ShowError("В группе ключей номер " + std::to_string(groups.size() + 1) +
                                  " возникла следющая ошибка: " + keys.error_text());
            endProgram();
            return;
        }
        groups.push_back(std::move(keys));
    }
    for (std::size_t i = 0; i < groups.size(); ++i)
        manager.AddDeviceFromKeys(static_cast<int>(i) + 1, groups[i]);
}
