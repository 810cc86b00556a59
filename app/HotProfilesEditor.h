#pragma once
// The rules of the hot-profile editor, apart from its widgets: the list is edited in place
// (whatever way the dialog closes) and the selection follows the buttons.
#include "documents/HotProfiles.h"

#include <optional>
#include <string>

class HotProfilesEditor {
public:
    // Selects the first entry (none in an empty list).
    explicit HotProfilesEditor(THotProfilesList& list);

    const std::vector<SHotProfileItem>& Items() const { return list_.items; }
    int Selected() const { return selected_; }
    void Select(int index);
    // Delete and Replace are enabled.
    bool CanChange() const { return selected_ >= 0; }
    // The selected entry, or nothing.
    std::optional<SHotProfileItem> Current() const;

    // Each gives the message to show, or nothing when done. A name of blanks only is refused;
    // the name is stored as typed.
    std::optional<std::string> Add(const SHotProfileItem& item);
    std::optional<std::string> Replace(const SHotProfileItem& item);
    // Removes the selected entry and selects the same index, or the new last one.
    void Delete();

private:
    THotProfilesList& list_;
    int selected_ = -1;
};
