#pragma once
// The program's dialogs as the mode windows' menus open them: the program settings and the
// about box while the program has them, and the device information of the mode's instrument.
#include "app/ModeWindow.h"
#include "windows/WindowServices.h"

ProgramDialogServices ModeDialogServices(const ModeContext& context);
