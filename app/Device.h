#pragma once
// The view of a connected instrument that the device manager and the mode windows use, and the
// type names of the instrument models.
#include "link/sDeviceInfo.h"

#include <string>
#include <vector>

class Interface;

class Device {
public:
    virtual ~Device() = default;
    // Resets the instrument: false when the reset failed or an instrument error was ever shown.
    virtual bool ResetDevice() = 0;
    virtual sDeviceInfo GetDeviceInfo() = 0;
    // Reserved: does nothing and returns 0.
    virtual int SetModeText(const std::string& text) = 0;
    virtual Interface* GetInterface() = 0;
    // Deletes the mode's window objects.
    virtual void CloseWindows() = 0;
    // The mode's window has ended its work for good (ModeWindow::Ended): the instrument is free.
    virtual bool ModeEnded() const = 0;
    // The mode texts offered to the user.
    virtual std::vector<std::string> GetModes() = 0;
};

// "К5Т-04", "К5Т-18", "К5Т-40" (Cyrillic), "K5T-40+" (Latin) for the model codes 1 to 4;
// "Не определен" for 0 and every other code (the code is read as a signed byte).
std::string DeviceTypeNames(int modelCode);
