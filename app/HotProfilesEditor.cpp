/*
 * Edits a list owned by the caller and keeps the selected index valid through each change: -1 for
 * no selection, otherwise a position in the list. The list must outlive the editor and not be
 * shortened behind its back.
 */
#include "app/HotProfilesEditor.h"

namespace {

const char NoName[] = "Не задано имя горячего профиля";

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

HotProfilesEditor::HotProfilesEditor(THotProfilesList& list) : list_(list)
{
    Select(0);
}

void HotProfilesEditor::Select(int index)
{
    // An index out of range clears the selection instead of moving to the nearest entry: with
    // three entries, 3 gives -1.
    selected_ = index >= 0 && index < static_cast<int>(list_.items.size()) ? index : -1;
}

std::optional<SHotProfileItem> HotProfilesEditor::Current() const
{
    if (selected_ < 0)
        return std::nullopt;
    return list_.items[static_cast<size_t>(selected_)];
}

std::optional<std::string> HotProfilesEditor::Add(const SHotProfileItem& item)
{
    if (IsBlank(item.Name))
        return NoName;
    list_.items.push_back(item);
    list_.edited = true;
    selected_ = static_cast<int>(list_.items.size()) - 1;
    return std::nullopt;
}

std::optional<std::string> HotProfilesEditor::Replace(const SHotProfileItem& item)
{
    if (IsBlank(item.Name))
        return NoName;
    if (selected_ >= 0) {
        list_.items[static_cast<size_t>(selected_)] = item;
        list_.edited = true;
    }
    return std::nullopt;
}

void HotProfilesEditor::Delete()
{
    if (selected_ < 0)
        return;
    list_.items.erase(list_.items.begin() + selected_);
    list_.edited = true;
    // With the last of three entries deleted, min(2, 1) selects index 1; deleting the only entry
    // gives min(0, -1), which is no selection.
    Select(std::min(selected_, static_cast<int>(list_.items.size()) - 1));
}
