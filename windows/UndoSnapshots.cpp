#include "windows/UndoSnapshots.h"

void UndoSnapshots::Take(std::string text)
{
    if (!snapshots.empty() && snapshots.back() == text)
        return;
    if (snapshots.size() >= Capacity)
        snapshots.pop_front();
    snapshots.push_back(std::move(text));
}

std::optional<std::string> UndoSnapshots::Undo()
{
    if (!CanUndo())
        return std::nullopt;
    snapshots.pop_back();
    return snapshots.back();
}
