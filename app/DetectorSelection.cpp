/*
 * Keeps three detector tables, the paths shown for them and the stored choice in step. A click
 * leads from the file dialog through the copy into the detectors folder to the load, and only
 * inputs whose load returned 0 have their shown path refreshed. Shown and saved paths are read
 * back from the detector objects, not taken from the pick.
 */
#include "app/DetectorSelection.h"

#include "app/K5TIniFile.h"
#include "components/core/MessageService.h"
#include "components/qt/QtHelpers.h"
#include "engine/CalculateData.h"

#include <filesystem>

// The detectors and the view are kept by address and must outlive this object. The order A, B, R
// makes them inputs 0, 1 and 2.
DetectorSelection::DetectorSelection(CalculateData& a, CalculateData& b, CalculateData& r,
                                     IDetectorSelectionView& view)
    : detectors_{&a, &b, &r}, view_(view)
{
}

void DetectorSelection::ShowDetectorPaths()
{
    for (int input = 0; input < 3; ++input)
        ShowDetectorPath(input);
}

void DetectorSelection::ShowDetectorPath(int input)
{
    view_.ShowPathText(input, DetectorPathText(detectors_[static_cast<std::size_t>(input)]->GetDetectorPath()));
}

void DetectorSelection::LoadClicked(int input, bool oneForAll)
{
    components::FileDialogRequest request;
    request.folder = DetectorsFolder().string();
    const auto picked = components::MessageService().AskFileName(request);
    if (!picked)
        return;
    // Done once before the loop, so that the copy and its message do not repeat for each input.
    const std::string path = IntoDetectorsFolder(*picked);
    bool loaded = false;
    // One failed load does not stop the others. With `input` 1 and `oneForAll` false, 0 and 2 are
    // skipped.
    for (int i = 0; i < 3; ++i) {
        if (!oneForAll && i != input)
            continue;
        if (detectors_[static_cast<std::size_t>(i)]->LoadDetectorTable(path, true) == 0) {
            ShowDetectorPath(i);
            loaded = true;
        }
    }
    if (loaded)
        SaveChoice();
}

// The choice is kept for the next start at once; one that cannot be kept holds for this run.
void DetectorSelection::SaveChoice()
{
    std::string error;
    // The paths of all three inputs are written together, including those this click left alone.
    const std::array<std::filesystem::path, 3> paths{detectors_[0]->GetDetectorPath(), detectors_[1]->GetDetectorPath(),
                                                     detectors_[2]->GetDetectorPath()};
    if (!SaveDetectorPaths(K5TIniPath(), paths, &error))
        components::ShowMessage("Выбор детекторных характеристик не сохранён: " + error +
                                    ".\nДо выхода из программы действует выбранная характеристика.",
                                "Ошибка", components::Buttons::Ok, components::Icon::Error);
}

std::string DetectorSelection::IntoDetectorsFolder(const std::string& picked)
{
    namespace fs = std::filesystem;
    // DetectorPathText changes the text of a path inside the folder, so a difference means no copy
    // is needed.
    if (DetectorPathText(picked) != picked)
        return picked; // already in the folder
    // Only the file name is kept: `/tmp/x/a.txt` becomes `a.txt` in the detectors folder.
    const fs::path target = DetectorsFolder() / fs::path(picked).filename();
    std::error_code ec;
    fs::copy_file(picked, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        components::ShowSystemError("Ошибка при копировании файла детекторной характеристики:\n",
                                    ec.value());
        // After a failed copy the characteristic is still loaded, from where the user picked it.
        return picked;
    }
    components::ShowMessage("Файл детекторной характеристики был скопирован в\n"
                            "специализированную папку, т.к. он был выбран из другой папки",
                            "Добавление файла детекторной характеристики", components::Buttons::Ok,
                            components::Icon::Information);
    return target.string();
}
