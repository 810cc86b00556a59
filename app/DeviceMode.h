#pragma once
// The modes a device object starts, recognised by any of their texts (exact, case-sensitive):
// the dialog text, the window-kind name, the command-line key or, for the verifications, their
// own text.
#include <optional>
#include <string>
#include <vector>

enum class DeviceMode { SwrAndGfc, GenAndPm, DynMeas, Verification04, Verification18 };

// The mode a text names, nothing for a text that names none.
std::optional<DeviceMode> FindMode(const std::string& text);
// The mode's name for the user: its dialog text, or "Поверка K5T-04" / "Поверка K5T-18".
std::string ModeCaption(DeviceMode mode);
// The modes offered in the instrument selection dialog, as their dialog texts.
std::vector<std::string> DialogModeTexts();
