#pragma once
// Hot profiles in Qt terms: their shortcuts as Qt key combinations, and the hot-profile menu of a
// window. GUI thread only.
#include "documents/HotProfiles.h"

#include <QKeyCombination>

#include <functional>

class QAction;
class QMenu;
class QObject;

// Shortcut <-> Qt key combination; 0 / an empty combination for keys without a code.
TShortCut ShortCutFromKeyCombination(QKeyCombination combination);
QKeyCombination KeyCombinationFromShortCut(TShortCut shortcut);

// Rebuilds the window's hot-profile menu: keeps the menu's first item, adds a separator and one
// item per entry, and replaces `actionList` (a container of the actions, its parent the
// window) by a new one holding one action per entry with the entry's caption, shortcut (active
// while the window or its children have the focus) and index as data. Nothing happens while
// the window has no action list. `handler` gets the chosen action.
void BuildHotProfilesMenu(const THotProfilesList& list, QMenu* menu, QObject*& actionList,
                          const std::function<void(QAction*)>& handler);
