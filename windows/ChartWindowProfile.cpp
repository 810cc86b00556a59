// The measurement window as a profile client: its registered controls, its frequency decimals,
// profile files, undo snapshots and the before-exit settings.
#include "windows/ChartWindow.h"

#include "documents/profile.h"
#include "documents/profile_controls.h"
#include "components/core/XmlHelpers.h"
#include "components/core/MessageService.h"
#include "platform/EventLog.h"
#include "platform/paths.h"
#include "windows/ChartFormLayout.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace windows {

namespace {

const char* const BeforeExitPrefix =
    "Во время загрузки сохраненных при выходе настроек возникла следующая ошибка: ";
const char* const UndoItem = "mi_undo";

std::vector<std::string> RegisteredNames()
{
    const auto names = RegisteredControlNames();
    return {names.begin(), names.end()};
}

// The registered controls in the order a profile is read: centre and span before start and
// stop, so that the sweep's start and stop decide and the centre and span follow them.
std::vector<std::string> LoadingOrder()
{
    std::vector<std::string> names = RegisteredNames();
    const auto start = std::find(names.begin(), names.end(), "edtMinFreq");
    for (const char* coupled : {"edt_delta_freq", "edt_cnt_freq"}) {
        const auto at = std::find(start, names.end(), coupled);
        std::rotate(start, at, at + 1);
    }
    return names;
}

} // namespace

int FrequencyDecimals(const char* text)
{
    // A profile from elsewhere must not ask for an absurd number of decimals.
    const long decimals = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp(decimals, 0L, 15L));
}

std::filesystem::path ChartWindow::BeforeExitFile() const
{
    return platform::DataDir() /
           (kind == DynMeas ? "dyn_meas_before_exit_settins.xml" : "swr_gfc_before_exit_settins.xml");
}

NewXmlNode ChartWindow::write_profile()
{
    NewXmlNode item = create_profile_item(kindText);
    save_controls_to_profile(view->ProfileControls(), RegisteredNames(), item.get());
    add_element_with_attrib(2, item.get(), "%s%s%i", "Item", "Type", "ProgramValue", "Name", "frequency_fract",
                            "Value", frequencyPrecision);
    view->Commands().Markers().WriteToXml(item.get());
    append_text(item.get(), "\n\t");
    return item;
}

void ChartWindow::read_profile(xmlNode* item)
{
    const std::vector<ProfileFrequencies> frequencies = ReadProfileFrequencies(item);
    load_controls_from_profile(view->ProfileControls(), LoadingOrder(), item);
    // A profile of another model's window gets this instrument's range, and the user is told.
    ApplyModelRange();
    const std::string beyondModel = FitProfileFrequencies(frequencies);
    if (kind == SwrAndGfc)
        display->OnStartStopChanged();
    // A fixed grid places its axes by the reference levels: the hidden limit edits would undo it.
    const bool fixedGrid = controls.Checked("RadioButtonScaleFixed");
    for (int side : {1, 0})
        fixedGrid ? display->OnRefLevelValidated(side) : display->OnLimitsValidated(side);
    for (int side : {0, 1})
        display->OnChannelChanged(side, false);
    if (xmlNode* precision = find_named_item(item, "frequency_fract"))
        if (xmlChar* value = xmlGetProp(precision, BAD_CAST "Value")) {
            SetFrequencyPrecision(FrequencyDecimals(reinterpret_cast<const char*>(value)));
            xmlFree(value);
            commands->FollowParamsDialog(true);
        }
    if (kind == DynMeas)
        chart.SetAxisRange(Axis::Bottom, controls.Value("edt_min_power"), controls.Value("edt_max_power"));
    else
        chart.SetAxisRange(Axis::Bottom, controls.Value("edtMinFreq"), controls.Value("edtMaxFreq"));
    chart.Repaint();
    view->Commands().Markers().ReadFromXml(item);
    if (!beyondModel.empty())
        components::ShowMessage(beyondModel, "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
}

void ChartWindow::SetFrequencyPrecision(int decimals)
{
    frequencyPrecision = decimals;
    for (const char* edit : {"edtMinFreq", "edtMaxFreq", "edt_cnt_freq", "edt_delta_freq", "edt_power_freq",
                             "edt_fixed_frequency"})
        controls.SetDigits(edit, decimals);
}

bool ChartWindow::LoadProfileFromFile(const std::filesystem::path& path, const std::string& prefix)
{
    profile document;
    document.add_client(this);
    try {
        document.load_from_file(path);
        document.set_profile();
        return true;
    } catch (const ns_profile::wrong_client_type&) {
        components::ShowError(prefix + "Указанный файл не содержит профиль для окон данного типа");
    } catch (const std::exception& e) {
        components::ShowError(prefix + e.what());
    }
    return false;
}

void ChartWindow::SaveProfileToFile(const std::filesystem::path& path, const std::string& prefix)
{
    profile document;
    document.add_client(this);
    try {
        document.collect_from_clients();
        document.save_to_file(path);
    } catch (const std::exception& e) {
        components::ShowError(prefix + e.what());
    }
}

void ChartWindow::TakeUndoSnapshot()
{
    if (suppressSnapshot)
        return;
    std::string text;
    try {
        profile document;
        document.add_client(this);
        document.collect_from_clients();
        document.save_to_string(text);
    } catch (const ns_profile::failure&) {
        return; // a snapshot that cannot be taken is dropped
    }
    undoSnapshots.Take(std::move(text));
    controls.SetEnabled(UndoItem, undoSnapshots.CanUndo());
}

bool ChartWindow::Undo()
{
    bool undone = false;
    {
        const SnapshotsPaused paused(suppressSnapshot);
        undone = undoSnapshots.Undo([this](const std::string& text) {
            profile document;
            document.add_client(this);
            document.load_from_string(text);
            document.set_profile();
        });
        if (undone)
            NotifyParamsChanged();
    }
    controls.SetEnabled(UndoItem, undoSnapshots.CanUndo());
    return undone;
}

void ChartWindow::LoadBeforeExitSettings()
{
    if (settings->GetSaveSettingsOnExit()) {
        const SnapshotsPaused paused(suppressSnapshot);
        LoadProfileFromFile(BeforeExitFile(), BeforeExitPrefix);
    }
    TakeUndoSnapshot();
}

void ChartWindow::SaveBeforeExitSettings(int remaining)
{
    if (!settings->GetSaveSettingsOnExit() || remaining != 0)
        return;
    try {
        SaveProfileToFile(BeforeExitFile(), "Во время сохранения профиля возникла следующая ошибка: ");
    } catch (const std::runtime_error&) {
        platform::LogCurrentException("Не удалось сохранить настройки окна");
        components::ShowError("Не удалось сохранить настройки окна");
    }
}

} // namespace windows
