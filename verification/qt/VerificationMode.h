#pragma once
// The builders of the modes "va04" and "va18": the verification form over the device object's
// instrument and detector characteristics (model 1 for "va04", 2 for "va18"), opened in the
// main window's MDI frame (on its own without one). An instrument identified as another model
// than the mode's, or a reference-load table that cannot be read, makes the start fail with
// nothing left. The returned mode window deletes the form; it has ended once the form's
// procedure has, and closing the form then releases the device.
#include "app/ModeWindow.h"

namespace verification_automation {

std::unique_ptr<ModeWindow> BuildVerificationWindow(const ModeContext& context);
// Puts the builder into the slots of both verification modes.
void RegisterVerificationWindows();

} // namespace verification_automation
