#pragma once
// The commands that act on a measurement window as a whole: saving and opening profile files,
// undo, hot profiles, marker templates and the marker report, Touchstone export and import,
// and the display-parameters dialog, which edits the window through the display face
// implemented here (titled series only, counted in series order). Part of the window logic:
// the window owns it and its form binds menus, toolbar buttons and keys to the On… handlers.
// Failures are shown in the program's boxes and leave the window as it was. GUI thread only.
#include "app/HotProfiles.h"
#include "app/IParamsControlWindow.h"
#include "app/S2PFile.h"
#include "windows/WindowInterfaces.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace windows {

class ChartWindow;

// The texts that begin the error boxes of the profile commands.
extern const char* const ProfileSavePrefix;
extern const char* const ProfileLoadPrefix;

// Asks which trace plays S11 and which S21 among the titles; nothing when cancelled.
using S2PTraceChooser =
    std::function<std::optional<std::pair<int, int>>(const std::vector<std::string>& titles)>;

// The Touchstone export: a save-file dialog (cancelled: true, nothing written), the traces
// (cancelled: false), the file (failed: the error box "Не удалось записать данные в файл",
// false).
bool SaveTracesToS2P(const std::vector<const IS2PTrace*>& traces, const S2PTraceChooser& choose);
// The import, the same way with an open-file dialog and the error box "Не удалось прочитать
// данные из файла"; the chosen indexes go to s11Index and s21Index.
bool LoadTracesFromS2P(const std::vector<const IS2PTrace*>& traces, IS2PTrace& s11Target,
                       IS2PTrace& s21Target, int& s11Index, int& s21Index, const S2PTraceChooser& choose);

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

    ChartWindow& window;
    IWindowCommandsView& commands;
    IStatusInfo* const status;
    const std::filesystem::path hotProfilesFile;
    THotProfilesList hotProfiles;
    bool paramsDialogAttached = false;
};

} // namespace windows
