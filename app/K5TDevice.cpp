#include "app/K5TDevice.h"

#include "app/K5TIniFile.h"
#include "app/OwedRfOffs.h"
#include "app/TDeviceManager.h"
#include "app/Tfrm_select_detect_cahr.h"
#include "components/core/MessageService.h"
#include "engine/CalculateData.h"
#include "link/CommandExchanger.h"
#include "link/GraphEvent.h"
#include "link/Interface.h"
#include "link/K5THardWare.h"
#include "platform/GuiInvoker.h"

#include <stdexcept>

K5TDevice::K5TDevice(std::unique_ptr<Interface> link, TDeviceManager* manager, const DetectorFiles& files,
                     platform::IGuiInvoker& invoker)
    : manager_(manager), invoker_(invoker), interface_(link.get())
{
    exchanger_ = std::make_unique<CommandExchanger>(std::move(link));
    exchanger_->SetManager(this);
    hardware_ = std::make_unique<K5THardWare>(exchanger_.get());
    hardware_->SetManager(this);
    hardware_->ConnectAndIdentify(); // an instrument not identified keeps model code 0
    std::vector<std::string> problems;
    for (int input = 0; input < 3; ++input)
        detectors_[static_cast<std::size_t>(input)] = LoadDetector(input, files, problems);
    if (!problems.empty())
        ReportIniProblems(problems);
    detectorDialog_ = std::make_unique<Tfrm_select_detect_cahr>(nullptr, *detectors_[0], *detectors_[1],
                                                               *detectors_[2]);
}

K5TDevice::~K5TDevice()
{
    modeWindow_.reset(); // normally gone already through CloseWindows
    SwitchOwedRfOff();
    hardware_.reset();
    exchanger_.reset(); // closes the link
    detectorDialog_.reset();
    for (int input = 2; input >= 0; --input)
        detectors_[static_cast<std::size_t>(input)].reset();
}

// The mode's workers are gone: an RF-off that none of them got to the instrument (the link was
// lost, the instrument slow) is tried on a thread of its own that takes the link over, so that
// the window never waits for it.
void K5TDevice::SwitchOwedRfOff()
{
    hardware_->SetManager(nullptr); // the filters that took its events went with the window
    if (hardware_->RfOffOwed())
        SendOwedRfOff(std::move(exchanger_), std::move(hardware_));
}

std::unique_ptr<CalculateData> K5TDevice::LoadDetector(int input, const DetectorFiles& files,
                                                       std::vector<std::string>& problems)
{
    const auto& given = files[static_cast<std::size_t>(input)];
    if (given)
        return std::make_unique<CalculateData>(*given);
    const std::optional<std::string> line = ReadDetectorPath(K5TIniPath(), input);
    bool missing = false;
    const std::filesystem::path path = ChooseDetectorPath(line.value_or(""), &missing);
    const std::string where = "\nвход " + std::string(1, "ABR"[input]) + " (строка " + std::to_string(input + 1) + ") — ";
    if (!line)
        problems.push_back(where + "строка не является текстом в кодировке Windows-1251.");
    else if (missing)
        problems.push_back(where + "файл «" + *line + "» не найден.");
    return std::make_unique<CalculateData>(path);
}

// The inputs whose line gave no characteristic take the default one; the file stays as it is
// until the user chooses other characteristics.
void K5TDevice::ReportIniProblems(const std::vector<std::string>& problems)
{
    std::string text = "Не для всех входов взята детекторная характеристика, указанная в файле «" +
                       K5TIniPath().string() + "»:";
    for (const std::string& problem : problems)
        text += problem;
    text += "\nДля этих входов взята детекторная характеристика по умолчанию «" +
            DetectorPathText(DefaultDetectorPath()) +
            "». Файл не будет перезаписан, пока выбор характеристик не изменён.";
    components::ShowMessage(text, "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
}

bool K5TDevice::ResetDevice()
{
    DevCommand packet;
    packet.header.Signature = PACKET_SIGNATURE;
    packet.header.Command = XR_RESET;
    packet.header.Length = 0;
    exchanger_->SetManager(this);
    int result = 0;
    try {
        result = exchanger_->Exchange(&packet);
    } catch (const std::exception& error) {
        components::ShowMessage(error.what(), "Ошибка");
        return false;
    }
    // A reset that did not reach the instrument, or that it refused, is no success either.
    return result == 0 && packet.header.Status >= 0 && !errorSeen_;
}

sDeviceInfo K5TDevice::GetDeviceInfo()
{
    sDeviceInfo info;
    hardware_->GetInfo(info);
    return info;
}

void K5TDevice::CloseWindows() { modeWindow_.reset(); }

std::vector<std::string> K5TDevice::GetModes() { return DialogModeTexts(); }

void K5TDevice::ProcessEvent(GraphEvent* event)
{
    const std::string text = event->GetEventName();
    delete event;
    errorSeen_ = true;
    invoker_.invokeBlocking([&text] { components::ShowError(text); });
}

int K5TDevice::StartMode(const std::string& modeText, bool profileGiven, const std::string& profilePath)
{
    const auto mode = FindMode(modeText);
    if (!mode)
        throw std::runtime_error("не известный режим");
    const ModeWindowBuilder* builder = FindModeWindowBuilder(*mode);
    if (!builder)
        throw std::runtime_error("Режим «" + ModeCaption(*mode) + "» пока не реализован");
    const ModeContext context{*mode,
                              *this,
                              *hardware_,
                              *detectors_[0],
                              *detectors_[1],
                              *detectors_[2],
                              *detectorDialog_,
                              exchanger_->GetAddress(),
                              GetDeviceInfo(),
                              profileGiven,
                              profilePath,
                              invoker_};
    modeWindow_ = (*builder)(context);
    return 0;
}

void K5TDevice::ReleaseDevice()
{
    if (manager_)
        manager_->ReleaseDevice(this);
}
