/*
 * Joins the window's buttons, the worker's events and the calibration files around one worker that
 * runs one filter chain at a time. A calibration replaces the measurement chain in the worker with
 * two filters, the calibrating one and a progress sink, and the kept chain returns when it
 * finishes, fails or is stopped. Filters taken out of the worker wait in a retired list until it
 * reports that it has stopped, because it may still be inside them. Results are taken from the
 * calibration filter while it is still first in the worker's chain, so every finishing handler
 * reads them before it restores the measurement chain.
 */
#include "windows/K5TGraphWithCalibrator.h"

#include "components/core/MessageService.h"
#include "engine/DateTimeText.h"
#include "engine/K5T4000Calibrator.h"
#include "engine/K5T4000_power_calibration_filer.h"
#include "engine/NewK5T4000Base.h"
#include "engine/dyn_meas_calib_filter.h"
#include "engine/dyn_meas_filter.h"
#include "link/GraphEvent.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "windows/FilterProgressBar.h"

#include <ctime>
#include <new>
#include <sstream>
#include <stdexcept>

namespace nsK5TGraph {

const char* const CommandLineProfilePrefix =
    "Во время загрузки профиля,                                  из файла, указаного в командной "
    "сроке,                                   возникла следующая ошибка: ";

namespace {

const char* const ReadFailed = "Не удалось прочитать данные из файла";
const char* const WriteFailed = "Не удалось записать данные в файл";

// Returns nothing when no file name was chosen; the load and save handlers then leave everything
// as it is.
std::optional<std::string> AskFile(bool save, const std::string& title, const std::string& proposed = {})
{
    components::FileDialogRequest request;
    request.save = save;
    request.title = title;
    request.filter = "Все файлы (*)";
    request.folder = platform::DataDir().string();
    request.fileName = proposed;
    return components::MessageService().AskFileName(request);
}

// Reads a container file; false when it cannot be read or is no such container.
template <class Container>
std::unique_ptr<Container> ReadContainer(const std::string& path)
{
    // The whole file is taken into memory first, so the container's constructor parses a string
    // stream and the file is not held open meanwhile.
    const auto text = platform::ReadWholeFile(path);
    if (!text)
        return nullptr;
    // The constructor reports bad content by throwing. The two exception types caught here become
    // a null result; any other passes on to the caller.
    try {
        std::istringstream in(*text);
        return std::make_unique<Container>(in);
    } catch (const std::runtime_error&) { // not such a container
        return nullptr;
    } catch (const std::bad_alloc&) { // sizes no container of the instrument has
        return nullptr;
    }
}

bool WriteContainer(const container_base& container, const std::string& path)
{
    try {
        std::ostringstream out;
        container.write(out);
        // The bytes are complete in memory and the stream's state is checked before the file is
        // replaced, so a failed serialization leaves the file alone.
        return out && platform::SaveFileAtomically(path, out.str());
    } catch (const std::runtime_error&) { // the file system refused the path
        return false;
    } catch (const std::bad_alloc&) { // no room for the file's bytes
        return false;
    }
}

} // namespace

// The list must own its filters, and no other list used later may hold the same pointers. It is
// left empty, so a second call on it deletes nothing.
void DeleteFilters(std::vector<Filter*>& filters)
{
    for (Filter* filter : filters)
        delete filter;
    filters.clear();
}

K5TGraphWithCalibrator::K5TGraphWithCalibrator(std::unique_ptr<windows::ChartWindow> chartWindow,
                                               std::unique_ptr<CalibDataManager> frequency,
                                               std::unique_ptr<CalibDataManager> attenuator,
                                               std::unique_ptr<nsETThread::EventingTackingThread> worker,
                                               ControllerSetup controllerSetup)
    : window(std::move(chartWindow)), frequencyCalibs(std::move(frequency)),
      attenuatorCalibs(std::move(attenuator)), thread(std::move(worker)), setup(std::move(controllerSetup))
{
    // The handlers keep a bare this, so the window must not run them once this object is gone; the
    // destructor destroys the window itself.
    window->SetStartHandler([this] { OnStart(); });
    window->SetStopHandler([this] { OnStop(); });
    window->SetCalibStartHandler([this] { OnStartCalibration(); });
    window->SetCalibStopHandler([this] { OnStopCalibration(); });
    window->SetCalibLoadHandler([this] { OnLoadCalibration(); });
    window->SetCalibSaveHandler([this] { OnSaveCalibration(); });
    window->SetCloseHandler([this] { OnClose(); });
    window->BindClick("bt_start_power_calibration", [this] { OnStartPowerCalibration(); });
    window->BindClick("but_load_power_calib_data", [this] { OnLoadPowerCalibration(); });
    window->BindClick("but_save_power_calib_data", [this] { OnSavePowerCalibration(); });
    window->BindClick("mi_load_detector_calib_data", [this] { OnShowDetectorDialog(); });
    window->BindClick("but_load_att_clb", [this] { OnLoadAttenuatorCalibration(); });
    // The power calibration's own Stop ends it as the frequency calibration's does.
    window->BindClick("bt_stop_power_calibration", [this] { OnStopCalibration(); });
    // Kept from the start, not just during a calibration: DynamicFilter and the calls that build a
    // calibration filter look for the measuring filter at index 0 of this list.
    savedChain = thread->GetFilters();
    window->SetStateStopped();
    thread->SetManager(GetProcessor());
    ShowCalibStates();
    // The filter receives the address of the member, not the container, so a container loaded or
    // measured later reaches it without another call.
    if (auto* device = dynamic_cast<DeviceFilterWithCalib*>(savedChain.empty() ? nullptr : savedChain[0]))
        device->SetPowerCalibData(&powerCalibData);
    syncWait = &window->CreateSyncWaitDialog();
    // The wait window starts hidden and appears only on the worker's request; its Cancel does the
    // same as the Stop button.
    syncWait->Hide();
    syncWait->SetCancelHandler([this] { OnStop(); });
    syncWaitAllowed = true;
    // Done last, so that handlers set off by the profile's values find the saved chain and the
    // wait window ready.
    if (setup.loadProfile)
        window->LoadProfileFromFile(setup.profilePath, CommandLineProfilePrefix);
}

K5TGraphWithCalibrator::~K5TGraphWithCalibrator()
{
    // Set before the worker is asked to stop: OnHaveStopped would otherwise suspend the thread
    // that is waited for below.
    terminating = true;
    thread->StopProcessing();
    thread->Terminate();
    // A suspended thread cannot run to its end, and WaitFor would then not return.
    if (thread->Suspended())
        thread->Resume();
    thread->WaitFor();
    std::vector<Filter*> current = thread->GetFilters();
    // The worker has ended, so its filters can go. The window must still exist here, because a
    // progress sink puts its bar's maximum and position back when it is destroyed.
    DeleteFilters(current);
    // During a calibration the measurement filters are only in savedChain. At other times that
    // list holds the same pointers as the worker's chain, and deleting both would free each filter
    // twice.
    if (calibChainActive)
        DeleteFilters(savedChain);
    DeleteRetiredFilters();
    // Freed after the filters, which were given the address of this pointer.
    delete powerCalibData;
    // The explicit resets fix the order of destruction whatever the order of the members: the
    // worker goes before the managers and the window.
    thread.reset();
    frequencyCalibs.reset();
    window.reset();
    attenuatorCalibs.reset();
}

// --- Start and stop -------------------------------------------------------------------------------

void K5TGraphWithCalibrator::OnStart()
{
    // A ticked power calibration that calibrates none of the sweep is told and unticked; the
    // instrument gets nothing, and the toolbar and menu take Start again. One that calibrates part
    // of it is told with the sweep it narrows to.
    if (!window->PowerCalibrationStartsSweep()) {
        window->SetStateStopped();
        return;
    }
    // OnHaveStopped suspends the worker after a run, so a new start has to wake it.
    if (thread->Suspended())
        thread->Resume();
    // The reset is requested once for a pending error, and only if a measurement has been started
    // before; clearing the flag keeps later starts from repeating it.
    if (errorPending && measurementStartedOnce) {
        thread->ResetHardwareAtStart();
        errorPending = false;
    }
    if (!measurementStartedOnce) {
        measurementStartedOnce = true;
        calibrationStartedOnce = false;
    }
    thread->StartProcessing();
    window->SetStateRunning();
}

void K5TGraphWithCalibrator::OnStop()
{
    HideSyncWait();
    // This only asks the worker to stop. The window shows the stopped state when "HaveStopped"
    // arrives and OnHaveStopped runs.
    thread->StopProcessing();
}

// The wait window goes with the run, and a late request of the stopping run does not bring it
// back.
void K5TGraphWithCalibrator::HideSyncWait()
{
    if (syncWait->IsVisible()) {
        // The window lets go of the form before it is hidden, in the same order as for a hide
        // event from the worker.
        window->SetSyncWaitForm(nullptr);
        syncWait->Hide();
    }
    // Requests to show the wait window are refused from here until OnHaveStopped allows them
    // again.
    syncWaitAllowed = false;
}

void K5TGraphWithCalibrator::OnStopCalibration()
{
    // The calibration's Stop has no effect on a plain measurement, which keeps running.
    if (!calibChainActive)
        return;
    thread->StopProcessing();
    // Tells OnHaveStopped to bring the measurement chain back; until then the calibration filters
    // stay in the worker.
    calibStopRequested = true;
}

void K5TGraphWithCalibrator::OnClose()
{
    if (setup.releaseDevice)
        setup.releaseDevice();
}

void K5TGraphWithCalibrator::OnShowDetectorDialog()
{
    if (setup.showDetectorDialog)
        setup.showDetectorDialog();
}

// --- Calibration chains ---------------------------------------------------------------------------

Filter* K5TGraphWithCalibrator::MakeCalibrationFilter(bool power)
{
    // The measuring filter lends its hardware and detectors, so the calibration works with the
    // same instrument. savedChain must not be empty: at() throws if it is.
    Filter* device = savedChain.at(0);
    auto* measuring = dynamic_cast<NewK5T4000Base*>(device);
    // A first filter that is not a NewK5T4000Base must be the dynamic one, since DynamicFilter()
    // is used here without a null check.
    K5THardWare* hardware = measuring ? measuring->GetHardware() : DynamicFilter()->GetHardware();
    // Casting to a reference throws std::bad_cast when the device filter has no detectors, where a
    // pointer cast would give null.
    const detectors_base& detectors = dynamic_cast<const detectors_base&>(*device);
    // Tested before the window kind, so a power calibration uses this filter in a dynamic
    // measurement window too.
    if (power)
        return new K5T4000_power_calibration_filer("K5T4000_power_calibration", hardware, detectors);
    if (window->GetWindowKind() == windows::DynMeas)
        return new dyn_meas_calib_filter("DynMeasCalibFilter", hardware, detectors.GetDetector(1),
                                         detectors.GetDetector(2), detectors.GetDetector(3));
    auto* calibrator = new K5T4000Calibrator("K5T4000CalibFilter", hardware, detectors);
    // The same address the measuring filter got, so both see one power calibration, including one
    // loaded later.
    calibrator->SetPowerCalibData(&powerCalibData);
    return calibrator;
}

void K5TGraphWithCalibrator::StartCalibrationChain(bool power)
{
    // One calibration at a time: a second start would lose the measurement chain. A frequency
    // calibration takes a ticked power calibration only where it calibrates some of its band.
    if (calibChainActive ||
        (power ? !window->PowerCalibrationReachable() : !window->PowerCalibrationMeetsCalibration()))
        return;
    if (power)
        window->SetStatePowerCalibrating();
    else
        window->SetStateCalibrating();
    thread->BlockParamsChange();
    // Must come before MakeCalibrationFilter, which reads this list, and before SetFilters, after
    // which the worker no longer gives the measurement chain.
    savedChain = thread->GetFilters();
    Filter* calibration = MakeCalibrationFilter(power);
    // The cast is unchecked: whatever MakeCalibrationFilter returns has to derive from
    // DeviceFilter.
    static_cast<DeviceFilter*>(calibration)->AttachHardware();
    auto* progress = new windows::FilterProgressBar(
        "ProgressBarCalibFilter", power ? window->GetPowerCalibProgressBar() : window->GetProgressBar());
    // The calibration filter has to stand first, because the finishing handlers take index 0 and
    // cast it to the calibrator's type.
    thread->SetFilters({calibration, progress});
    // The counterpart of the check in OnStart, with the calibration's own flag: the first
    // calibration asks for no reset and leaves a pending error for the next start.
    if (errorPending && calibrationStartedOnce) {
        thread->ResetHardwareAtStart();
        errorPending = false;
    }
    // Marks the measurement as started too, so that the next OnStart does not clear the
    // calibration flag and can reset the hardware after an error.
    if (!calibrationStartedOnce)
        calibrationStartedOnce = measurementStartedOnce = true;
    // Set before processing starts, because LeaveCalibrationChain restores nothing while this is
    // false.
    calibChainActive = true;
    thread->StartProcessing();
    if (thread->Suspended())
        thread->Resume();
}

// Only collects the pointers. The worker may still be in a pass through these filters, so they are
// deleted at "HaveStopped" or in the destructor.
void K5TGraphWithCalibrator::RetireCurrentChain()
{
    for (Filter* filter : thread->GetFilters())
        retired.push_back(filter);
}

void K5TGraphWithCalibrator::RestoreMeasurementChain()
{
    // Has to precede SetFilters: afterwards GetFilters would return the measurement chain, and
    // that would be retired instead.
    RetireCurrentChain();
    thread->SetFilters(savedChain);
}

// To be called only when the worker is out of its pass, as in OnHaveStopped, or has ended, as in
// the destructor.
void K5TGraphWithCalibrator::DeleteRetiredFilters() { DeleteFilters(retired); }

// The measurement chain comes back once, whichever of the calibration's ends comes first: its
// own, an error, or the worker stopped at its Стоп; a later one finds it back already. Twice, the
// measurement filters the worker runs would be retired and deleted at the next stop.
void K5TGraphWithCalibrator::LeaveCalibrationChain()
{
    // Cleared even when the chain is back already, so a Stop pressed just as the calibration
    // finished does not carry over into the next one.
    calibStopRequested = false;
    if (!calibChainActive)
        return;
    RestoreMeasurementChain();
    calibChainActive = false;
}

void K5TGraphWithCalibrator::EndCalibration()
{
    // The calibration filters are in the retired list before the stop is requested, so the
    // "HaveStopped" that follows finds and deletes them.
    LeaveCalibrationChain();
    thread->StopProcessing();
}

dyn_meas_filter* K5TGraphWithCalibrator::DynamicFilter() const
{
    // Null unless the measurement chain begins with a dynamic filter. It looks in savedChain, not
    // in the worker, so it also finds the filter while a calibration runs.
    return dynamic_cast<dyn_meas_filter*>(savedChain.empty() ? nullptr : savedChain[0]);
}

// --- Events ---------------------------------------------------------------------------------------

void K5TGraphWithCalibrator::ProcessEvent(GraphEvent* event)
{
    // Takes ownership of the event and deletes it at the end, except for a question. The order of
    // the branches matters: the RF-off notice and the question are caught before the general
    // message branch, which stops the worker and ends a calibration.
    const std::uint8_t type = event->GetEventType();
    const std::uint8_t kind = event->GetEventKind();
    if (type == graph_event::TypeControl && kind == graph_event::KindShowSyncWait) {
        if (!syncWait->IsVisible() && syncWaitAllowed) {
            syncWait->Show();
            window->SetSyncWaitForm(syncWait);
        }
        // The text is set even if the window was already visible or may not be shown, so repeated
        // requests update the message.
        syncWait->SetText(event->GetEventName());
    } else if (type == graph_event::TypeControl && kind == graph_event::KindHideSyncWait) {
        window->SetSyncWaitForm(nullptr);
        syncWait->Hide();
    } else if (type == graph_event::TypeControl) {
        OnNamedNotification(event);
    } else if (type == graph_event::TypeInformation && kind == graph_event::KindRfOffReached) {
        // Told while the window stands stopped or runs again: it changes nothing of the run.
        components::ShowMessage(event->GetEventName() + "\n\r" + Now(), "Сообщение",
                                components::Buttons::Ok, components::Icon::Information);
    } else if ((type == graph_event::TypeInformation || type == graph_event::TypeError) &&
               kind == graph_event::KindQuestion) {
        // The answer travels back as a heap int inside the event, which must therefore outlive
        // this call.
        event->SetEventData(new int(AskConfirmation(event->GetEventName())));
        return; // the sender reads the answer and deletes both
    } else if (type == graph_event::TypeInformation || type == graph_event::TypeError) {
        ShowMessageEvent(event);
    }
    delete event;
}

void K5TGraphWithCalibrator::OnNamedNotification(GraphEvent* event)
{
    // The name alone decides the type the first filter or the event's data is cast to, without a
    // check; an unknown name does nothing.
    const std::string name = event->GetEventName();
    if (name == "CalibrationFinished") {
        OnCalibrationFinished();
    } else if (name == "calibration_passed") {
        // Ends the calibration without taking any result from its filter.
        EndCalibration();
    } else if (name == "power_calibration_finished") {
        auto* filter = static_cast<K5T4000_power_calibration_filer*>(thread->GetFilters().at(0));
        // Ownership passes from the filter to the window logic, which frees the previous
        // container. EndCalibration follows, because index 0 is the measuring filter again after
        // it.
        SetPowerCalibContainer(filter->TakeCalibContainer().release());
        window->ShowPowerCalibConditions(powerCalibData);
        EndCalibration();
    } else if (name == "dyn_meas_calib_finished") {
        OnDynCalibFinished();
    } else if (name == "HaveStopped") {
        OnHaveStopped();
    } else if (name == "UpdateExtInfo" && event->GetEventData()) {
        const auto* info = static_cast<const DynMeasExtInfo*>(event->GetEventData());
        window->ShowExtInfo(info->temperature1, info->temperature2, info->rfButtonOn != 0);
    }
}

void K5TGraphWithCalibrator::OnCalibrationFinished()
{
    auto* calibrator = static_cast<DeviceFilterWithCalib*>(thread->GetFilters().at(0));
    const std::vector<CalibData*> sets = calibrator->GetCalibData();
    // Without a first set the side keeps its earlier calibration, but the run is still ended
    // below.
    if (!sets.empty() && sets[0]) {
        if (window->GetCalibChannel() == 1)
            frequencyCalibs->SetRightCalib(*sets[0]);
        else
            frequencyCalibs->SetLeftCalib(*sets[0]);
    }
    ShowCalibStates();
    EndCalibration();
}

void K5TGraphWithCalibrator::OnDynCalibFinished()
{
    auto* filter = static_cast<dyn_meas_calib_filter*>(thread->GetFilters().at(0));
    std::unique_ptr<dyn_meas_calib_data_cont> data = filter->get_calib_data();
    // The conditions are read while data still owns the container; release() below hands it to the
    // measuring filter and leaves data null.
    window->ShowCalibLoaded(*data->get_conditions(), "");
    if (window->IsRightCalibChannel())
        DynamicFilter()->SetRightCalibData(data.release());
    else
        DynamicFilter()->SetLeftCalibData(data.release());
    EndCalibration();
}

void K5TGraphWithCalibrator::OnHaveStopped()
{
    // After a Stop, the two calibration filters are retired here and deleted by the next
    // statement; the worker already holds the measurement chain again.
    if (calibStopRequested)
        LeaveCalibrationChain();
    DeleteRetiredFilters(); // the worker has left the pass that used them
    window->SetStateStopped();
    // Suspending the worker while the destructor waits for it would block that wait.
    if (!terminating)
        thread->Suspend();
    syncWaitAllowed = true;
}

void K5TGraphWithCalibrator::ShowMessageEvent(GraphEvent* event)
{
    const bool error = event->GetEventType() == graph_event::TypeError;
    // The wait window is taken away before the message box opens, and it cannot return until the
    // worker has stopped.
    HideSyncWait();
    components::ShowMessage(event->GetEventName() + "\n\r" + Now(), error ? "Ошибка" : "Сообщение",
                            components::Buttons::Ok,
                            error ? components::Icon::Error : components::Icon::Information);
    thread->StopProcessing();
    // Set for information messages as well as errors, so either can lead to a hardware reset at a
    // later start.
    errorPending = true;
    // Needs no Stop from the user: a calibration ended by a message gives the measurement chain
    // back here, and "HaveStopped" then deletes its filters.
    LeaveCalibrationChain();
}

std::string K5TGraphWithCalibrator::Now() const
{
    // A time source given in the setup replaces the system clock.
    if (setup.timeOfDay)
        return setup.timeOfDay();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return engine::TimeText({local.tm_hour, local.tm_min, local.tm_sec});
}

int K5TGraphWithCalibrator::AskConfirmation(const std::string& text)
{
    // Anything but Yes counts as No, so the worker receives one of two values.
    return components::ShowMessage(text, "Подтверждение", components::Buttons::YesNo,
                                   components::Icon::Question) == components::Answer::Yes
               ? graph_event::AnswerYes
               : graph_event::AnswerNo;
}

// --- Calibration state and files ------------------------------------------------------------------

void K5TGraphWithCalibrator::ShowCalibStates()
{
    // Side 0 is the left and side 1 the right, as in the other handlers.
    for (int side = 0; side < 2; ++side) {
        const CalibSideState s = frequencyCalibs->GetSideState(side == 1);
        const bool valid = s.hasValues; // a side is shown once it holds a set
        window->SetCalibStateInfo(side, valid, s.mode, s.input, s.name, s.power, s.start, s.stop,
                                  static_cast<int>(s.points));
    }
}

void K5TGraphWithCalibrator::ShowChannelModeAndInput(int side)
{
    const bool right = side == 1;
    window->SetChannelModeAndInput(side, frequencyCalibs->GetMeasMode(right),
                                   frequencyCalibs->GetInputChannel(right), frequencyCalibs->GetPowerLevel(right));
}

void K5TGraphWithCalibrator::SetPowerCalibContainer(calib_data_container* data)
{
    // Takes ownership of data, which may be null but must not be the container already held.
    // Filters that know this member's address see the new pointer at once.
    delete powerCalibData;
    powerCalibData = data;
}

void K5TGraphWithCalibrator::OnLoadCalibration()
{
    const auto path = AskFile(false, "Открыть калибровку");
    if (!path)
        return;
    const int side = window->GetCalibChannel();
    if (window->GetWindowKind() == windows::DynMeas) {
        auto data = ReadContainer<dyn_meas_calib_data_cont>(*path);
        if (!data) {
            components::ShowError(ReadFailed);
            return;
        }
        // A power sweep calibration holds one frequency: beyond the instrument's range it
        // calibrates nothing, and the side keeps what it holds.
        const double frequency = data->get_conditions()->frequency;
        // The one frequency is passed as both start and stop, a band of no width.
        if (!window->TakesCalibration(frequency, frequency))
            return;
        // The conditions have to be shown first, as release() below empties data.
        window->ShowCalibLoaded(*data->get_conditions(), "");
        if (side == 1)
            DynamicFilter()->SetRightCalibData(data.release());
        else
            DynamicFilter()->SetLeftCalibData(data.release());
        return;
    }
    if (!CalibrationFitsInstrument(*path))
        return;
    if (!(side == 1 ? frequencyCalibs->LoadRight(*path) : frequencyCalibs->LoadLeft(*path))) {
        components::ShowError(ReadFailed);
        return;
    }
    ShowCalibStates();
    ShowChannelModeAndInput(side);
}

// A calibration of another model's band is told before it is loaded, and one that calibrates
// nothing of this instrument's range is not loaded: the side keeps what it holds. A file that
// cannot be read is left to the manager's load, which tells it.
bool K5TGraphWithCalibrator::CalibrationFitsInstrument(const std::string& path) const
{
    // A fresh object reads the file, so the side's own calibration is untouched. A non-zero result
    // means the read failed, and the range is then not looked at.
    CalibData read;
    return read.LoadFromFile(path) != 0 || window->TakesCalibration(read.start, read.stop);
}

void K5TGraphWithCalibrator::OnSaveCalibration()
{
    const int side = window->GetCalibChannel();
    const auto path = AskFile(true, "Сохранить калибровку", side == 1 ? "Calib_R_1" : "Calib_L_1");
    if (!path)
        return;
    if (window->GetWindowKind() == windows::DynMeas) {
        ShowCalibStates();
        const dyn_meas_calib_data_cont* data =
            side == 1 ? DynamicFilter()->GetRightCalibData() : DynamicFilter()->GetLeftCalibData();
        // A side without a calibration is reported in the same way as a failed write.
        if (!data || !WriteContainer(*data, *path))
            components::ShowError(WriteFailed);
        return;
    }
    if (!(side == 1 ? frequencyCalibs->SaveRight(*path) : frequencyCalibs->SaveLeft(*path)))
        components::ShowError(WriteFailed);
    ShowCalibStates();
}

void K5TGraphWithCalibrator::OnLoadPowerCalibration()
{
    const auto path = AskFile(false, "Открыть калибровку по мощности");
    if (!path)
        return;
    auto data = ReadContainer<calib_data_container>(*path);
    if (!data) {
        components::ShowError("Не удалось загрузить данные из файла");
        return;
    }
    // One of another model's band is told, and one that calibrates nothing of this
    // instrument's range is not loaded: the window keeps what it holds.
    const power_calibration_conditions* conditions = data->get_conditions();
    // A container without conditions skips the range check and is accepted.
    if (conditions && !window->TakesPowerCalibration(conditions->start, conditions->stop))
        return;
    SetPowerCalibContainer(data.release());
    window->ShowPowerCalibConditions(powerCalibData);
}

void K5TGraphWithCalibrator::OnSavePowerCalibration()
{
    if (!powerCalibData) {
        components::ShowMessage("Калибровка по мощности не выполнена и не загружена: сохранять нечего.",
                                "Сообщение", components::Buttons::Ok, components::Icon::Information);
        return;
    }
    const auto path = AskFile(true, "Сохранить калибровку по мощности");
    // The path is tested first, so a cancelled dialog writes nothing and shows no error.
    if (path && !WriteContainer(*powerCalibData, *path))
        components::ShowError("Не удалось сохранить данные в файл");
}

void K5TGraphWithCalibrator::OnLoadAttenuatorCalibration()
{
    // The manager is optional; without one the button does nothing.
    if (!attenuatorCalibs)
        return;
    const auto path = AskFile(false, "Открыть калибровку аттенюатора");
    if (!path)
        return;
    const int side = window->GetCalibChannel();
    // The side's attenuator calibration is enabled only after its file has loaded.
    if (side == 1 ? attenuatorCalibs->LoadRight(*path) : attenuatorCalibs->LoadLeft(*path))
        side == 1 ? window->EnableRightAttCalib() : window->EnableLeftAttCalib();
}

} // namespace nsK5TGraph
