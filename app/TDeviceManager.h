#pragma once
// The device manager: the open device objects and the device list "Data/IP_List.prn". It
// connects an instrument and starts a mode on it interactively (the instrument selection dialog
// of "&Новый") or from a command-line key group, removes a device when its window closes and
// closes every device when the program ends. The list is loaded by the constructor and saved
// by the destructor; a list file that could not be read is reported at once and kept as it is
// unless the user changes the list. GUI thread only.
#include "app/K5TDevice.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class command_line_keys;

// The instrument selection dialog as the dialog loop sees it.
class ISelectDeviceDialog {
public:
    virtual ~ISelectDeviceDialog() = default;
    virtual void SetAddressList(const std::vector<std::string>& addresses) = 0;
    virtual std::vector<std::string> GetAddressList() = 0;
    virtual void SetModes(const std::vector<std::string>& modes) = 0;
    // "SelectDevice" or "SelectMode", and the instrument type shown.
    virtual void SetState(const std::string& state, const std::string& typeName) = 0;
    virtual std::string GetSelectedAddress() = 0;
    virtual std::string GetSelectedMode() = 0;
    // The port, checked by the dialog before it closed with OK (1 to 65535).
    virtual int GetPort() = 0;
    // Shows the dialog modally: true when it closed with OK.
    virtual bool ShowModal() = 0;
};

class TDeviceManager {
public:
    using DialogFactory = std::function<std::unique_ptr<ISelectDeviceDialog>()>;
    // Runs a call after the current handling has returned (a queued call on the GUI thread).
    using Poster = std::function<void(std::function<void()>)>;

    static constexpr int DefaultPort = 8888;

    TDeviceManager(platform::IGuiInvoker& invoker, DialogFactory makeDialog, Poster post);
    ~TDeviceManager();
    TDeviceManager(const TDeviceManager&) = delete;
    TDeviceManager& operator=(const TDeviceManager&) = delete;

    // The "&Новый" command: the dialog loop. Errors of the mode start leave it (the device
    // object deleted); the addresses edited in the dialog are kept in every case.
    void AddDeviceInteractive();
    // Connects one key group's instrument and starts its mode; a failure is shown with the
    // group's number and nothing of the group is kept.
    void AddDeviceFromKeys(int groupNumber, const command_line_keys& keys);

    // A device object over a new link; throws runtime_error "Не удалось подключиться к
    // устройству по указанному адресу" when the link does not come up (a port outside 1 to
    // 65535 never reaches the socket), and the errors of the device object's construction.
    std::unique_ptr<K5TDevice> ConnectDevice(const std::string& address, int port, const DetectorFiles& files);
    // The device on the instrument at this address and port: two texts that resolve to one
    // address (a name and its dotted address) name one instrument.
    Device* FindDevice(const std::string& address, int port) const;
    // Takes the device out of the list, closes its windows and deletes it; a device not in
    // the list is left alone.
    void RemoveDevice(Device* device);
    // RemoveDevice after the current handling has returned (from a window's close handler).
    void ReleaseDevice(Device* device);
    void CloseAllDevices();

    const std::vector<std::string>& Addresses() const { return addresses_; }
    std::size_t DeviceCount() const { return devices_.size(); }

private:
    void SetAddresses(std::vector<std::string> addresses);
    // FindDevice, but a device whose mode has ended frees its instrument: it is removed here.
    Device* DeviceInUse(const std::string& address, int port);

    platform::IGuiInvoker& invoker_;
    DialogFactory makeDialog_;
    Poster post_;
    std::vector<std::string> addresses_;
    bool keepListFile_ = false; // the list file is missing or could not be read, and the list is unchanged
    std::vector<std::unique_ptr<Device>> devices_;
    std::shared_ptr<TDeviceManager*> self_; // queued removals check that the manager still lives
};
