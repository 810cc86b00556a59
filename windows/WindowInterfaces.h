#pragma once
// The faces through which the window controller drives a measurement window, and the small
// interfaces through which the window logic reaches its Qt form (controls, chart, markers), the
// main window's status bar, the program settings and the program's dialogs. All calls on the
// GUI thread.
#include "documents/HotProfiles.h"
#include "windows/IParamsControlWindow.h"
#include "documents/S2PFile.h"
#include "windows/ChartView.h"
#include "windows/FormControls.h"

#include <libxml/tree.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IProfileControlOwner;

namespace windows {

class ChartWindow;

// A command bound to a control: it replaces the control's click handler.
using Handler = std::function<void()>;

class I_GUI_Control {
public:
    virtual ~I_GUI_Control() = default;
    virtual void SetStateRunning() = 0;
    virtual void SetStateStopped() = 0;
    virtual void SetStartHandler(Handler handler) = 0;
    virtual void SetStopHandler(Handler handler) = 0;
    virtual IProgressBar& GetProgressBar() = 0;
};

class ICalibParamsControl {
public:
    virtual ~ICalibParamsControl() = default;
    virtual void SetStateCalibrating() = 0;
    virtual void SetStateCalibLocked() = 0;
    virtual void SetCalibStartHandler(Handler handler) = 0;
    virtual void SetCalibStopHandler(Handler handler) = 0;
    virtual void SetCalibLoadHandler(Handler handler) = 0;
    virtual void SetCalibSaveHandler(Handler handler) = 0;
};

class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    virtual void BindUserHandler1(Handler handler) = 0;
    virtual void BindUserHandler2(Handler handler) = 0;
    // The window's close notification.
    virtual void SetCloseHandler(Handler handler) = 0;
};

// The synchronisation-wait dialog shown over a window; its Cancel runs the bound handler.
class ISyncWaitDialog {
public:
    virtual ~ISyncWaitDialog() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetCancelHandler(Handler handler) = 0;
};

// The main window's status bar.
class IStatusInfo {
public:
    virtual ~IStatusInfo() = default;
    virtual void SetStatusInfo(double temperature1, double temperature2, bool rfButton) = 0;
    virtual void ClearStatusInfo() = 0;
    // The message panel (the first one).
    virtual void ShowStatusText(const std::string& text) = 0;
};

// The program settings' count of open windows per kind and the save-on-exit choice.
class IWindowCounter {
public:
    virtual ~IWindowCounter() = default;
    virtual int AddWindowOfKind(int kind) = 0;
    // The remaining count, never below 0; -1 for a kind never added.
    virtual int RemoveWindowOfKind(int kind) = 0;
    virtual bool GetSaveSettingsOnExit() const = 0;
};

// The chart's markers as the window's commands and profiles see them.
class IWindowMarkers {
public:
    virtual ~IWindowMarkers() = default;
    // The marker set file: 0 when written.
    virtual int SaveToFile(const std::string& path) = 0;
    // 0 when read; throws std::exception for a file that holds no marker set.
    virtual int LoadFromFile(const std::string& path) = 0;
    // Markers shown (true) or hidden.
    virtual bool Activated() const = 0;
    virtual void SetActivated(bool activated) = 0;
    // The report manager of the markers, modal.
    virtual void ShowReport() = 0;
    // The markers below a profile item, and back from one.
    virtual void WriteToXml(xmlNode* item) = 0;
    virtual void ReadFromXml(xmlNode* item) = 0;
};

// The program's one display-parameters dialog.
class IParamsDialog {
public:
    virtual ~IParamsDialog() = default;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // The window the dialog edits, or null.
    virtual IParamsControlWindow* Attached() const = 0;
    // Attaches the dialog to a window (null: to none); the window attached before is told.
    virtual void Attach(IParamsControlWindow* window) = 0;
};

// What the window's commands reach outside the window logic: the form's beep, markers and
// hot-profile menu, and the program's dialogs.
class IWindowCommandsView {
public:
    virtual ~IWindowCommandsView() = default;
    virtual void Beep() = 0;
    virtual IWindowMarkers& Markers() = 0;
    // Null while the program has no such dialog.
    virtual IParamsDialog* ParamsDialog() = 0;
    // Rebuilds the hot-profile menu; choosing entry i calls load(i).
    virtual void BuildHotProfilesMenu(const THotProfilesList& list, std::function<void(int)> load) = 0;
    // The program's hot-profile editor over the list, modal; the list is changed in place.
    virtual void EditHotProfiles(THotProfilesList& list) = 0;
    // Which trace plays S11 and which S21 among the titles; nothing when cancelled.
    virtual std::optional<std::pair<int, int>> ChooseS2PTraces(const std::vector<std::string>& titles) = 0;
};

// The window's form as the logic sees it. The form binds its widgets' signals to the logic in
// Bind, once the logic exists.
class IChartFormView {
public:
    virtual ~IChartFormView() = default;
    virtual IFormControls& Controls() = 0;
    virtual IChartPanel& Chart() = 0;
    // "pbCalibration" or "prb_power_calibration".
    virtual IProgressBar& ProgressBar(const std::string& name) = 0;
    // Replaces the click handler of the named button or menu command.
    virtual void BindClick(const std::string& name, Handler handler) = 0;
    // The window's close notification (a close request the window itself does not carry out).
    virtual void BindClose(Handler handler) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // This window is the main window's active child.
    virtual bool IsActiveChild() const = 0;
    // A new dialog owned by the form, hidden.
    virtual ISyncWaitDialog& CreateSyncWaitDialog() = 0;
    virtual void Bind(ChartWindow& window) = 0;
    // The controls as profiles see them.
    virtual IProfileControlOwner& ProfileControls() = 0;
    virtual IWindowCommandsView& Commands() = 0;
};

} // namespace windows
