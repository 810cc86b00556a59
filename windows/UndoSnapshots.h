#pragma once
// The undo list of a window: the profile texts of its last states, the newest last, at most six.
#include <deque>
#include <optional>
#include <string>

class UndoSnapshots {
public:
    static constexpr std::size_t Capacity = 6;

    // Appends the text unless it equals the newest; a full list drops its oldest first.
    void Take(std::string text);
    // Drops the newest state and gives the one before it to restore; nothing (and no change)
    // with fewer than two states.
    std::optional<std::string> Undo();
    bool CanUndo() const { return snapshots.size() >= 2; }
    std::size_t Count() const { return snapshots.size(); }

private:
    std::deque<std::string> snapshots;
};
