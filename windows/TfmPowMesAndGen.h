#pragma once
// The power meter and generator window: an MDI child with its own menu bar whose controls carry
// the names the logic and the profiles use. It builds and binds the controls; PowMesAndGenLogic
// does the work. Closing it ends the window's thread (the RF output goes off), counts the window
// out and asks the device to release itself; the window never deletes itself: its device object
// does, after the close.
#include "documents/profile.h"
#include "windows/PowMesAndGenLogic.h"
#include "windows/WindowServices.h"

#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenuBar;

// What the window needs of its device object and of the program, besides the program's dialogs.
struct PowMesAndGenServices : ProgramDialogServices {
    std::function<void()> releaseDevice;              // after the close (queued by the shell)
    std::function<void(QWidget*)> showDetectorDialog; // "Выбрать калибровочные данные детектора"
    // The program settings: save on exit, and the count of open windows of a kind.
    std::function<bool()> saveSettingsOnExit;
    std::function<int(int kind)> addWindowOfKind;
    std::function<int(int kind)> removeWindowOfKind;
};

class TfmPowMesAndGen : public QMdiSubWindow,
                        public i_profile_client,
                        private IPowMesAndGenView,
                        private IPowMesAndGenHost {
    Q_OBJECT
public:
    // The thread's synchronised calls go through the program's GUI invoker.
    TfmPowMesAndGen(const PowMesAndGenInstrument& instrument, const std::string& address,
                    PowMesAndGenServices services, platform::IGuiInvoker& invoker,
                    QWidget* parent = nullptr);
    ~TfmPowMesAndGen() override;

    PowMesAndGenLogic& Logic() { return *logic; }

    // The window's item of a profile: the state of the controls named in ProfileControlNames.
    std::string get_client_type() const override { return PowMesAndGenLogic::ClientType; }
    NewXmlNode write_profile() override;
    void read_profile(xmlNode* item) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildBody();
    QWidget* BuildModeAndSync();
    QWidget* BuildFrequencyAndPower();
    QWidget* BuildIndicatorAndPresets();
    QMenuBar* BuildMenus();
    void BindControls();

    template <class T>
    T* Control(std::string_view name) const;

    // IPowMesAndGenView
    double Value(std::string_view edit) override;
    void SetValue(std::string_view edit, double value) override;
    void SetRange(std::string_view edit, double min, double max) override;
    std::string Caption(std::string_view edit) override;
    std::string GroupCaption(std::string_view edit) override;
    void SetText(std::string_view control, const std::string& text) override;
    bool Checked(std::string_view control) override;
    void SetChecked(std::string_view control, bool checked) override;
    int ItemIndex(std::string_view list) override;
    void SetItemIndex(std::string_view list, int index) override;
    void SetEnabled(std::string_view control, bool enabled) override;
    void SetVisible(std::string_view control, bool visible) override;
    int SelectedMode() override;
    void RemoveMode(int stateIndex) override;
    std::vector<std::pair<std::string, std::string>> Presets() override;
    void ClearPresets() override;
    void AddPreset(const std::string& frequency, const std::string& power) override;
    int SelectedPreset() override;
    void RemovePreset(int row) override;
    void SelectPreset(int row) override;
    void Beep() override;

    // IPowMesAndGenHost
    bool GetSaveSettingsOnExit() override;
    int AddWindowOfKind(int kind) override;
    int RemoveWindowOfKind(int kind) override;
    std::string SaveProfileToString() override;
    void LoadProfileFromString(const std::string& text) override;
    void SaveProfileToFile(const std::filesystem::path& path) override;
    void LoadProfileFromFile(const std::filesystem::path& path) override;

    // A profile with this window as its one client, applied.
    void ApplyProfile(profile& document);

    PowMesAndGenServices services;
    std::unique_ptr<PowMesAndGenLogic> logic;
};
