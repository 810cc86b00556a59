// A user for a test of the real emulator, loaded with LD_PRELOAD: once the emulator's window is
// there, clicks its "K5T-18" model button, so that the emulator answers as a К5Т-18, and then
// makes the file K5T_TEST_CHOSEN names, for the test to start its client.
#include "PlantedUser.h"

#include <QRadioButton>

#include <cstdlib>
#include <fstream>

namespace {

void ChooseTheK5T18()
{
    planted_user::Every(0, [] {
        auto* button = planted_user::Find<QRadioButton>("RadioButton2");
        if (!button)
            return false;
        button->click();
        if (const char* chosen = std::getenv("K5T_TEST_CHOSEN"))
            std::ofstream{chosen};
        return true;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ChooseTheK5T18)
