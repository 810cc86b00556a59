#pragma once
// The device object of one connected instrument. It owns the link (through the command
// exchanger), the instrument object, the detector characteristics of inputs A, B and R with
// the dialog that changes them, and the window objects of the one mode started on it.
//
// Construction identifies the instrument and loads the characteristics: from the files named
// on the command line, else from the lines of "Data/k5t.ini" (which must exist). A line that is
// no Windows-1251 text or names a file that does not exist gives the default characteristic
// and a warning naming its input. The detector dialog writes the paths back into "Data/k5t.ini"
// when the user chooses other characteristics, so that the user's file is never replaced
// unasked. Deletion closes the link; the mode's window objects go first (CloseWindows), then an
// RF-off owed to the instrument is handed, with the link, to a thread of its own that tries it
// until it reaches the instrument (SendOwedRfOff): the deletion never waits for the instrument,
// and the promise the window gave is kept after it.
//
// Instrument errors that reach the device (during identification and while no measurement
// filter receives them) are shown in an error box on the GUI thread, whichever thread raised
// them; from then on ResetDevice answers false. Everything else runs on the GUI thread.
#include "app/Device.h"
#include "app/ModeWindow.h"
#include "link/EventProcessor.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CommandExchanger;
class TDeviceManager;

// The detector characteristic files named on the command line for inputs A, B and R.
using DetectorFiles = std::array<std::optional<std::string>, 3>;

class K5TDevice : public Device, public EventProcessor {
public:
    // Takes the connected link over. `manager` may be null (then ReleaseDevice does nothing).
    // Throws the errors of "Data/k5t.ini" and of loading a characteristic.
    K5TDevice(std::unique_ptr<Interface> link, TDeviceManager* manager, const DetectorFiles& files,
              platform::IGuiInvoker& invoker);
    ~K5TDevice() override;

    bool ResetDevice() override;
    sDeviceInfo GetDeviceInfo() override;
    int SetModeText(const std::string&) override { return 0; }
    Interface* GetInterface() override { return interface_; }
    void CloseWindows() override;
    bool ModeEnded() const override { return modeWindow_ && modeWindow_->Ended(); }
    std::vector<std::string> GetModes() override;

    void ProcessEvent(GraphEvent* event) override;

    // Builds the mode's window: 0; throws runtime_error "не известный режим" for a text that
    // names no mode, "Режим «…» пока не реализован" for a mode whose window is not built, and
    // whatever the builder throws (then nothing of the mode is kept).
    int StartMode(const std::string& mode, bool profileGiven, const std::string& profilePath);
    // Asks the device manager to remove this device; the removal runs after the caller's
    // handling has returned.
    void ReleaseDevice();

    K5THardWare& Hardware() { return *hardware_; }
    Tfrm_select_detect_cahr& DetectorDialog() { return *detectorDialog_; }
    bool HasModeWindow() const { return modeWindow_ != nullptr; }

private:
    void SwitchOwedRfOff();
    std::unique_ptr<CalculateData> LoadDetector(int input, const DetectorFiles& files,
                                                std::vector<std::string>& problems);
    void ReportIniProblems(const std::vector<std::string>& problems);

    TDeviceManager* manager_;
    platform::IGuiInvoker& invoker_;
    std::unique_ptr<CommandExchanger> exchanger_;
    Interface* interface_;
    std::unique_ptr<K5THardWare> hardware_;
    std::array<std::unique_ptr<CalculateData>, 3> detectors_; // A, B, R
    std::unique_ptr<Tfrm_select_detect_cahr> detectorDialog_;
    std::unique_ptr<ModeWindow> modeWindow_;
    std::atomic<bool> errorSeen_{false};
};
