#pragma once
// The main window of Meltra: the MDI frame every instrument window opens in. It owns the
// device manager (and with it the device list and every device object), the program-settings
// form and the display-parameters dialog; it opens where the settings say, reads the command
// line on its first activation (a queued call after the first show), offers "&Новый", the
// window arrangement, the program settings and the about box, and shows the active
// instrument's temperatures and RF button in its status bar. When it is destroyed every device
// object is closed and deleted, then the device list saved, the display dialog deleted and the
// settings saved (with the window's position). GUI thread only.
#include "app/i_mediator.h"
#include "components/qt/QtGuiInvoker.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class TDeviceManager;
class TfrmParamsControl;
class Tfrm_prog_set;

class TMainForm : public QMainWindow, public i_mediator {
    Q_OBJECT
public:
    // `arguments`: the program's arguments without its name (after Qt took its own).
    explicit TMainForm(std::vector<std::string> arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Writes the instrument's extended information into status panels 1 to 3.
    void SetStatusInfo(double t1, double t2, bool rfButtonOn);
    void ClearStatusInfo();
    // Shows a text in the status bar's message area (panel 0).
    void ShowStatusText(const std::string& text);

    void SettingsChanged() override;

    QMdiArea& MdiArea() { return *mdiArea_; }
    TDeviceManager& DeviceManager() { return *deviceManager_; }
    // The program-wide settings form and display-parameters dialog.
    Tfrm_prog_set& ProgramSettings() { return *programSettings_; }
    TfrmParamsControl& ParamsControl() { return *paramsControl_; }
    platform::IGuiInvoker& GuiInvoker() { return invoker_; }
    // How the program is asked to end (the running event loop's exit by default; tests
    // replace it).
    void SetEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildStatusBar();
    void FormShow();
    void FormActivate();
    void FileNew1Execute();
    void HelpAbout1Execute();
    void mi_global_setClick();
    void ArrangeAll1Click();
    void FillWindowList();

    std::vector<std::string> arguments_;
    bool firstActivation_ = true;
    bool shown_ = false;
    std::function<void()> endProgram_;
    components::QtGuiInvoker invoker_;
    std::unique_ptr<TDeviceManager> deviceManager_;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QAction* FileNew1 = nullptr;
    TfrmParamsControl* paramsControl_ = nullptr;
    Tfrm_prog_set* programSettings_ = nullptr;
    QAction* HelpAbout1 = nullptr;
    QAction* mi_global_set = nullptr;
    QMenu* windowMenu_ = nullptr;
    std::array<QLabel*, 3> statusPanels_{}; // panels 1 to 3
};

// The program's main window while it exists, else null.
TMainForm* MainForm();
