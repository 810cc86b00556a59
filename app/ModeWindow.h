#pragma once
// Where the mode windows plug into the device object. Each mode has one builder slot; the
// program fills the slots at start (see main.cpp) from the libraries that build the windows.
// A mode whose slot is empty is "not built yet" and its start fails with
// "Режим «<caption>» пока не реализован".
//
// A builder makes everything behind the mode's window (filters, worker thread, controller, the
// window itself) and returns it as one ModeWindow that the device object owns and deletes in
// CloseWindows, before the device object itself goes. A builder that throws must leave nothing
// behind: it holds what it builds in owners until it returns. GUI thread only.
#include "app/DeviceMode.h"
#include "link/sDeviceInfo.h"

#include <functional>
#include <memory>
#include <string>

class CalculateData;
class K5TDevice;
class K5THardWare;
class Tfrm_select_detect_cahr;
namespace platform {
class IGuiInvoker;
}

// The objects of a started mode; deleting it closes the mode's window.
class ModeWindow {
public:
    virtual ~ModeWindow() = default;
    // The mode's work has ended for good and no longer uses the instrument (a verification left
    // with «Выход» or finished): a new start on the instrument closes the window first.
    virtual bool Ended() const { return false; }
};

// What a builder gets of the device object (all owned by the device, alive until CloseWindows).
struct ModeContext {
    DeviceMode mode;
    K5TDevice& device;  // ReleaseDevice when the window closes, ResetDevice, GetDeviceInfo
    K5THardWare& hardware;
    CalculateData& detectorA;
    CalculateData& detectorB;
    CalculateData& detectorR;
    Tfrm_select_detect_cahr& detectorDialog;
    std::string address; // the link's address text
    sDeviceInfo info;
    bool profileGiven = false;
    std::string profilePath;
    platform::IGuiInvoker& invoker; // for the worker threads' synchronised calls
};

using ModeWindowBuilder = std::function<std::unique_ptr<ModeWindow>(const ModeContext&)>;

// Puts a builder into the mode's slot (an empty one clears it).
void SetModeWindowBuilder(DeviceMode mode, ModeWindowBuilder builder);
// The mode's builder, null when its window is not built yet.
const ModeWindowBuilder* FindModeWindowBuilder(DeviceMode mode);
