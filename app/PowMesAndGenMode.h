#pragma once
// The builder of the mode "gp" ("Синтез. частот и индикатор мощности"): the power meter and
// generator window over the device object's instrument and characteristics, opened in the main
// window's MDI frame (on its own without one). The returned mode window deletes the form, which
// first ends its thread with the RF output off.
#include "app/ModeWindow.h"

std::unique_ptr<ModeWindow> BuildPowMesAndGenWindow(const ModeContext& context);
