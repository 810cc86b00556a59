#pragma once
// The undo list of a window: the profile texts of its last states, the newest last, at most six.
// The measurement window and the power meter window keep theirs here.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class UndoSnapshots {
public:
    static constexpr std::size_t Capacity = 6;
    // Puts a state back into the window; the profile's failure (ns_profile::failure) says it
    // could not. Any other exception is a fault of the program and goes on to Undo's caller.
    using Restore = std::function<void(const std::string& text)>;

    // A full list drops its oldest first; then the text is appended unless it equals the newest.
    void Take(std::string text);
    // Drops the newest state and restores the one before it; false (and no change) with fewer
    // than two. A state that does not restore is dropped as well and the window gets the newest
    // back, so the list always ends with the window's state.
    bool Undo(const Restore& restore);
    bool CanUndo() const { return snapshots.size() >= 2; }
    const std::vector<std::string>& Texts() const { return snapshots; }

private:
    std::vector<std::string> snapshots;
};

// Sets a window's "putting a state back" flag (no snapshot is taken meanwhile) while it lives,
// and clears it at its end, also when a fault of the program leaves the scope.
class SnapshotsPaused {
public:
    explicit SnapshotsPaused(bool& flag) : flag_(flag) { flag_ = true; }
    ~SnapshotsPaused() { flag_ = false; }
    SnapshotsPaused(const SnapshotsPaused&) = delete;
    SnapshotsPaused& operator=(const SnapshotsPaused&) = delete;

private:
    bool& flag_;
};
