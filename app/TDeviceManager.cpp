/*
 * Connects instruments, starts modes on them and owns the resulting device objects. The dialog and
 * the command-line keys take the same path: DeviceInUse, ConnectDevice, StartMode, and only then
 * does the device join the list, so one whose mode failed to start is never listed. Removal takes
 * a device off the list before closing its windows, and ReleaseDevice queues that removal for
 * later. The address list is loaded at construction, replaced after a dialog and saved at
 * destruction unless keepListFile_ holds it back.
 */
#include "app/TDeviceManager.h"

#include "app/DeviceList.h"
#include "app/command_line_keys.h"
#include "components/core/MessageService.h"
#include "link/EthernetInterface.h"

#include <arpa/inet.h>

#include <algorithm>
#include <stdexcept>

namespace {

// An instrument already has its window: a second one's traffic would interleave with the first's.
const char* const InUseText = "Этот прибор уже используется";

} // namespace

TDeviceManager::TDeviceManager(platform::IGuiInvoker& invoker, DialogFactory makeDialog, Poster post)
    : invoker_(invoker),
      makeDialog_(std::move(makeDialog)),
      post_(std::move(post)),
      self_(std::make_shared<TDeviceManager*>(this))
{
    std::string error;
    // A list the data folder lacks (its starting file could not be copied there) is not
    // written empty in its place at the end, so that the next start copies it.
    std::error_code ec;
    // exists() also returns false when the check itself fails, so that case counts as a missing
    // file too.
    keepListFile_ = !std::filesystem::exists(DeviceListPath(), ec);
    addresses_ = LoadDeviceList(DeviceListPath(), &error);
    if (!error.empty()) {
        keepListFile_ = true;
        components::ShowMessage(error, "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
    }
}

// A list file that could not be read, or is missing, stays as it is unless the user has changed
// the list.
TDeviceManager::~TDeviceManager()
{
    // The devices were handed a pointer to this manager, so they go while it is still whole.
    CloseAllDevices();
    std::string error;
    if (!keepListFile_ && !SaveDeviceList(DeviceListPath(), addresses_, &error))
        components::ShowError("Не удалось сохранить список приборов: " + error);
}

void TDeviceManager::SetAddresses(std::vector<std::string> addresses)
{
    // Only a changed list lifts the flag, and nothing sets it again afterwards: editing the list
    // back to its old contents still leads to a save.
    if (addresses != addresses_)
        keepListFile_ = false;
    addresses_ = std::move(addresses);
}

void TDeviceManager::AddDeviceInteractive()
{
    const std::unique_ptr<ISelectDeviceDialog> dialog = makeDialog_();
    dialog->SetAddressList(addresses_);
    // The list edited in the dialog is kept however the command ends.
    struct KeepAddresses {
        // Runs on a return and on an exception alike. The guard is declared after the dialog and
        // so destroyed before it, which lets it still read the dialog's list.
        ~KeepAddresses() { manager.SetAddresses(dialog.GetAddressList()); }
        TDeviceManager& manager;
        ISelectDeviceDialog& dialog;
    } keep{*this, *dialog};

    std::unique_ptr<K5TDevice> device;
    for (;;) {
        // After a cancelled mode choice the device of the last pass is still held here. It goes,
        // together with its link, before the user picks again, so the same instrument can be
        // connected anew.
        device.reset();
        if (!dialog->ShowModal())
            return;
        const int port = dialog->GetPort();
        const std::string address = dialog->GetSelectedAddress();
        if (DeviceInUse(address, port)) {
            components::ShowError(InUseText);
            return;
        }
        try {
            device = ConnectDevice(address, port, {});
        } catch (const std::exception& error) {
            components::ShowError(error.what());
            // A failed connection leads back to the dialog for another try, whereas an instrument
            // in use ends the command.
            continue;
        }
        dialog->SetModes(device->GetModes());
        dialog->SetState("SelectMode", DeviceTypeNames(device->GetDeviceInfo().model));
        if (dialog->ShowModal()) {
            // If this throws, `device` is still local and is deleted as the exception leaves for
            // the caller.
            device->StartMode(dialog->GetSelectedMode(), false, {});
            devices_.push_back(std::move(device));
            return;
        }
        // Cancelling the mode choice goes back to choosing an instrument; cancelling there ends
        // the command.
        dialog->SetState("SelectDevice", "");
    }
}

void TDeviceManager::AddDeviceFromKeys(int groupNumber, const command_line_keys& keys)
{
    const int port = keys.PortGiven() ? keys.Port() : DefaultPort;
    DetectorFiles files;
    if (keys.AGiven())
        files[0] = keys.APath();
    if (keys.BGiven())
        files[1] = keys.BPath();
    if (keys.RGiven())
        files[2] = keys.RPath();
    std::string failure;
    try {
        // Thrown rather than shown here, so that the message below adds the group number as for
        // other failures.
        if (DeviceInUse(keys.Address(), port))
            throw std::runtime_error(InUseText);
        std::unique_ptr<K5TDevice> device = ConnectDevice(keys.Address(), port, files);
        device->StartMode(keys.Mode(), keys.ProfileGiven(), keys.ProfilePath());
        devices_.push_back(std::move(device));
        return;
    } catch (const std::exception& error) {
        failure = error.what(); // the device object is gone with its link before the box shows
    }
    components::ShowError("При активации окна связанного с группой параметров номер " +
                          std::to_string(groupNumber) + " произошла следующая ошибка: " + failure);
}

std::unique_ptr<K5TDevice> TDeviceManager::ConnectDevice(const std::string& address, int port,
                                                         const DetectorFiles& files)
{
    const std::runtime_error failed("Не удалось подключиться к устройству по указанному адресу");
    if (port < 1 || port > 65535)
        throw failed;
    auto link = std::make_unique<EthernetInterface>(address, port);
    if (!link->IsConnected())
        throw failed;
    return std::make_unique<K5TDevice>(std::move(link), this, files, invoker_);
}

Device* TDeviceManager::FindDevice(const std::string& address, int port) const
{
    const std::string instrument = EthernetInterface::InstrumentAddress(address);
    for (const auto& device : devices_) {
        const Interface* link = device->GetInterface();
        // The port is compared first, so addresses of devices on other ports are not resolved.
        if (link->GetPort() == port && EthernetInterface::InstrumentAddress(link->GetAddress()) == instrument)
            return device.get();
    }
    return nullptr;
}

Device* TDeviceManager::DeviceInUse(const std::string& address, int port)
{
    Device* found = FindDevice(address, port);
    if (!found || !found->ModeEnded())
        return found;
    RemoveDevice(found);
    return nullptr;
}

void TDeviceManager::RemoveDevice(Device* device)
{
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [device](const auto& d) { return d.get() == device; });
    if (found == devices_.end())
        return;
    // The device leaves the list before its windows close, so a FindDevice or RemoveDevice call
    // made during closing no longer meets it. It is deleted when this method returns.
    std::unique_ptr<Device> removed = std::move(*found);
    devices_.erase(found);
    removed->CloseWindows();
}

void TDeviceManager::ReleaseDevice(Device* device)
{
    // The queued call may run after the manager is gone. It holds only a weak pointer, which then
    // no longer locks, and the call does nothing.
    std::weak_ptr<TDeviceManager*> manager = self_;
    post_([manager, device] {
        if (const auto alive = manager.lock())
            (*alive)->RemoveDevice(device);
    });
}

void TDeviceManager::CloseAllDevices()
{
    // Closing works on a local list, so a RemoveDevice call made meanwhile finds devices_ empty
    // and cannot disturb the loop. Each device is deleted before the next one's windows close.
    std::vector<std::unique_ptr<Device>> closing = std::move(devices_);
    devices_.clear();
    for (auto& device : closing) {
        device->CloseWindows();
        device.reset();
    }
}
