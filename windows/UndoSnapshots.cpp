#include "windows/UndoSnapshots.h"

#include "documents/profile.h"

namespace {

bool Restored(const UndoSnapshots::Restore& restore, const std::string& text)
{
    try {
        restore(text);
        return true;
    } catch (const ns_profile::failure&) {
        return false;
    }
}

} // namespace

void UndoSnapshots::Take(std::string text)
{
    if (snapshots.size() >= Capacity)
        snapshots.erase(snapshots.begin());
    if (snapshots.empty() || snapshots.back() != text)
        snapshots.push_back(std::move(text));
}

bool UndoSnapshots::Undo(const Restore& restore)
{
    if (!CanUndo())
        return false;
    const auto previous = snapshots.end() - 2;
    if (Restored(restore, *previous)) {
        snapshots.pop_back();
    } else {
        snapshots.erase(previous);
        Restored(restore, snapshots.back());
    }
    return true;
}
