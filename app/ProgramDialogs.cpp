/*
 * Creates the shared dialogs together and publishes the instance that owns them through one plain
 * pointer.
 */
#include "app/ProgramDialogs.h"

#include "app/TAboutBox.h"
#include "app/Tfrm_hot_profiles.h"
#include "app/Tfrm_profiles_control.h"
#include "app/Tfrm_to_s2p_save_lines_selector.h"

namespace {
ProgramDialogs* current = nullptr;
} // namespace

ProgramDialogs::ProgramDialogs()
    : about_(std::make_unique<TAboutBox>()),
      selector_(std::make_unique<Tfrm_to_s2p_save_lines_selector>()),
      profiles_(std::make_unique<Tfrm_profiles_control>()),
      hotProfiles_(std::make_unique<Tfrm_hot_profiles>())
{
    // Set once all four dialogs exist, so Current() never gives a partly built instance.
    current = this;
}

// Cleared before the members are destroyed, so code running during their destruction already sees
// null.
ProgramDialogs::~ProgramDialogs() { current = nullptr; }

ProgramDialogs* ProgramDialogs::Current() { return current; }
