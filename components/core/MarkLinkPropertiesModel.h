#pragma once
// The logic of the relation marker dialog and its presets. The dialog edits a relation's
// expression and print text in one text, "expression | print"; named presets live in an XML
// file (root "relationList", `relation` elements without marker attributes, the name in
// "description/@value"). Every preset operation loads the file afresh; presets are found by
// comparing names exactly (the first of equal names), never by a path built from the name.
// The list shows the first ten presets of the file and grows by the presets added. A save goes
// through the atomic save: when it fails, the file and the list stay as they were.
//
// The dialog reports the outcomes: a parse error on OK ("Ошибка при синтаксическом разборе
// выражения", the dialog stays open) and a failed save ("Ошибка при сохранении файла").
// A file that cannot be loaded gets the check report. GUI thread only.
#include "components/core/CRelationMarker.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace components {

inline constexpr std::size_t RelationPresetsListed = 10;
inline constexpr const char* RelationParseErrorText = "Ошибка при синтаксическом разборе выражения";
inline constexpr const char* PresetSaveErrorText = "Ошибка при сохранении файла";

// The edit text of a record: the expression, then " | " and the print text when there is one.
std::string JoinRelationText(const SRelationParams& params);
// The text before the first "|" and the text after it, both trimmed of blanks and control
// characters; without a "|" the print text is empty.
std::pair<std::string, std::string> SplitRelationText(const std::string& text);

enum class PresetResult { Done, Ignored, SaveFailed };

class MarkLinkPropertiesModel {
public:
    // 0 when the file was read (the list refilled), −1 when it cannot be loaded (the list kept).
    int SetPresetFileName(const std::filesystem::path& path);
    const std::filesystem::path& PresetFileName() const { return fileName_; }
    const std::vector<std::string>& PresetList() const { return list_; }
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = index; }

    // The dialog's two edits; the name stays between openings.
    std::string name;
    std::string expressionText;

    // Opens on a relation marker: its record kept to restore, the edit text filled.
    void Open(CRelationMarker& relation);
    // OK: the edit text applied; false when the expression does not parse (the dialog stays
    // open). Cancel: the relation marker back as it was. Returns the record applied on OK.
    std::optional<SRelationParams> Accept(bool& parsed);
    void Cancel();

    // "Добавить": the edit text under `name` appended to the file and the list (selected).
    PresetResult Add();
    // "Удалить": the selected preset out of the file and the list; the one before selected.
    PresetResult Delete();
    // Double click: the selected preset into the edits (the relation marker changes on OK).
    PresetResult Load();

private:
    // Applies the split edit text to the working record.
    void TakeEditText();
    // The preset file, or nothing while none is named or when it does not load.
    std::optional<XmlDocument> OpenPresets() const;
    // The first preset named as the selected list entry (none selected: the empty name).
    xmlNode* SelectedPreset(const XmlDocument& document) const;

    std::filesystem::path fileName_;
    std::vector<std::string> list_;
    int selected_ = -1;
    CRelationMarker* relation_ = nullptr;
    SRelationParams saved_;
    SRelationParams working_;
};

} // namespace components
