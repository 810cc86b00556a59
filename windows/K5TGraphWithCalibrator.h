#pragma once
// The window controller of a measurement window: owns the window, the worker thread, every
// filter, the calibration data managers and the power-calibration data; starts and stops the
// thread (resetting the instrument first after an error, once a run of that kind has been
// started in this window), swaps a calibration chain (calibration filter, progress sink) in and
// the measurement chain back, files calibrations, and handles every event the chain raises on
// the GUI thread (inside the thread's synchronised call). Filters taken out of the chain inside
// such a call are deleted only once the worker has left that pass: at the next "HaveStopped" or
// at teardown. Teardown: the thread ends before anything is deleted.
#include "engine/CalibDataManager.h"
#include "engine/DataContainer.h"
#include "engine/EventingTackingThread.h"
#include "link/EventProcessor.h"
#include "windows/ChartWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Filter;
class dyn_meas_filter;

namespace nsK5TGraph {

class K5TGraph {
public:
    virtual ~K5TGraph() = default;
    virtual void ShowPowerCalibrating() = 0;
    virtual void ShowStopped() = 0;
    virtual void CloseWindow() = 0;
};

// Deletes every filter of the vector and empties it.
void DeleteFilters(std::vector<Filter*>& filters);

struct ControllerSetup {
    bool loadProfile = false;
    std::string profilePath;
    std::function<void()> releaseDevice;        // the device object's ReleaseDevice
    std::function<void()> showDetectorDialog;   // the device's detector-characteristic dialog
    std::function<std::string()> timeOfDay;     // "H:mm:ss"; empty: the local clock
};

class K5TGraphWithCalibrator : public K5TGraph, public EventProcessor {
public:
    // The thread is suspended with the measurement chain set; the attenuator manager may be null.
    K5TGraphWithCalibrator(std::unique_ptr<windows::ChartWindow> window,
                           std::unique_ptr<CalibDataManager> frequencyCalibs,
                           std::unique_ptr<CalibDataManager> attenuatorCalibs,
                           std::unique_ptr<nsETThread::EventingTackingThread> thread,
                           ControllerSetup setup);
    ~K5TGraphWithCalibrator() override;

    void ShowPowerCalibrating() override { window->SetStateCalibLocked(); }
    void ShowStopped() override { window->SetStateStopped(); }
    void CloseWindow() override { OnClose(); }
    void ProcessEvent(GraphEvent* event) override;

    void OnStart();
    void OnStop();
    void HideSyncWait();
    void OnStartCalibration() { StartCalibrationChain(false); }
    void OnStartPowerCalibration() { StartCalibrationChain(true); }
    void OnStopCalibration();
    void OnLoadCalibration();
    void OnSaveCalibration();
    void OnLoadPowerCalibration();
    void OnSavePowerCalibration();
    void OnLoadAttenuatorCalibration();
    void OnShowDetectorDialog();
    void OnClose();

    // 0 for Yes, 1 for anything else.
    int AskConfirmation(const std::string& text);
    void ShowCalibStates();
    void ShowChannelModeAndInput(int side);
    // Takes the data over, deleting the previous data.
    void SetPowerCalibContainer(calib_data_container* data);

    windows::ChartWindow& Window() { return *window; }
    nsETThread::EventingTackingThread& Thread() { return *thread; }
    const calib_data_container* PowerCalibData() const { return powerCalibData; }
    bool CalibrationChainActive() const { return calibChainActive; }

private:
    void StartCalibrationChain(bool power);
    Filter* MakeCalibrationFilter(bool power);
    void RestoreMeasurementChain();
    void LeaveCalibrationChain();
    void RetireCurrentChain();
    void DeleteRetiredFilters();
    void EndCalibration();
    void OnNamedNotification(GraphEvent* event);
    void ShowMessageEvent(GraphEvent* event);
    void OnCalibrationFinished();
    void OnDynCalibFinished();
    void OnHaveStopped();
    bool CalibrationFitsInstrument(const std::string& path) const;
    std::string Now() const;
    dyn_meas_filter* DynamicFilter() const;

    bool terminating = false;
    std::vector<Filter*> savedChain;
    std::unique_ptr<windows::ChartWindow> window;
    std::unique_ptr<CalibDataManager> frequencyCalibs;
    std::unique_ptr<CalibDataManager> attenuatorCalibs;
    std::unique_ptr<nsETThread::EventingTackingThread> thread;
    bool errorPending = false;
    bool calibrationStartedOnce = false;
    bool measurementStartedOnce = false;
    bool calibChainActive = false;
    calib_data_container* powerCalibData = nullptr; // owned; the device filters read it through its address
    windows::ISyncWaitDialog* syncWait = nullptr;    // owned by the window's form
    bool syncWaitAllowed = true;
    bool calibStopRequested = false;
    std::vector<Filter*> retired; // taken out inside a synchronised call, deleted after that pass
    ControllerSetup setup;
};

// The error prefix of a profile named on the command line.
extern const char* const CommandLineProfilePrefix;

} // namespace nsK5TGraph
