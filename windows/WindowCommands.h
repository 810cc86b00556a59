#pragma once
// The commands that act on a measurement window as a whole: saving and opening profile files,
// undo, hot profiles, marker templates and the marker report, Touchstone export and import,
// and the display-parameters dialog, which edits the window through the display face
// implemented here (titled series only, counted in series order). Part of the window logic:
// the window owns it and its form binds menus, toolbar buttons and keys to the On… handlers.
// Failures are shown in the program's boxes and leave the window as it was. GUI thread only.
#include "documents/HotProfiles.h"
#include "windows/IParamsControlWindow.h"
#include "windows/WindowInterfaces.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace windows {

class ChartWindow;

// The texts that begin the error boxes of the profile commands.
extern const char* const ProfileSavePrefix;
extern const char* const ProfileLoadPrefix;

class WindowCommands : public IParamsControlWindow {
public:
    // Reads the hot-profile list from `hotProfilesFile` and builds its menu; an empty path
    // keeps no list file (nothing read or written).
    WindowCommands(ChartWindow& window, IChartFormView& view, IStatusInfo* status,
                   std::filesystem::path hotProfilesFile);
    // Writes the hot-profile list.
    ~WindowCommands() override;

    // "Сохранить профиль", "Открыть профиль", "Отмена".
    void OnSaveProfile();
    void OnOpenProfile();
    void OnUndo();
    // "Настроить горячие профили...", and the menu's entry `index`.
    void OnSetUpHotProfiles();
    void OnHotProfile(int index);
    // The toolbar "Метки": templates, markers on/off, report manager.
    void OnSaveMarkers();
    void OnOpenMarkers();
    void OnToggleMarkers();
    void OnReport();
    // `but_save_2p_data`, `but_load_s2p_data`.
    void OnSaveS2P();
    void OnLoadS2P();
    // "Параметры отображения": hides a shown dialog, else shows it attached to this window.
    void OnParamsDialog();
    // A shown dialog attaches to this window (again): on activation, after a profile load.
    void FollowParamsDialog(bool refresh);
    // The window goes away: a dialog attached to it is detached.
    void FormDestroy();
    bool ParamsDialogAttached() const { return paramsDialogAttached; }
    const THotProfilesList& HotProfiles() const { return hotProfiles; }

    // The display face.
    void DetachParamsDialog() override { paramsDialogAttached = false; }
    int GetFrequencyPrecision() const override;
    void SetFrequencyPrecision(int decimals) override;
    int GetTraceCount() const override;
    int GetTracePen(int index, TracePen& pen, std::string& title) const override;
    void SetTracePen(int index, const TracePen& pen) override;
    void UpdateMemoryButtonImages() override;

private:
    // The index-th titled series' chart index, or -1.
    int TitledSeries(int index) const;
    void BuildHotProfilesMenu();
    // What of a Touchstone file's rows, by their frequencies (not decreasing), the window takes
    // (lowest, highest): of rows in MHz, what the model's range takes, none when fewer than two
    // rows lie in it (told).
    std::optional<std::pair<double, double>> TakesTouchstoneBand(const std::vector<double>& frequencies) const;

    ChartWindow& window;
    IWindowCommandsView& commands;
    IStatusInfo* const status;
    const std::filesystem::path hotProfilesFile;
    THotProfilesList hotProfiles;
    bool paramsDialogAttached = false;
};

} // namespace windows
