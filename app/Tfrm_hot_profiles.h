#pragma once
// The hot-profile editor "Настройка горячих профилей" and the builder of a window's hot-profile
// menu. One editor serves all windows; Edit changes the window's list in place, whatever way
// the dialog closes. GUI thread only.
#include "app/HotProfilesEditor.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <memory>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;

// Shortcut <-> Qt key combination; 0 / an empty combination for keys without a code.
TShortCut ShortCutFromKeyCombination(QKeyCombination combination);
QKeyCombination KeyCombinationFromShortCut(TShortCut shortcut);

// The hot-key field: takes a key with Ctrl or Alt (plain keys and Shift-only combinations are
// refused as typed); plain Backspace or Delete clears it.
class HotKeyEdit : public QLineEdit {
public:
    explicit HotKeyEdit(QWidget* parent);
    TShortCut ShortCut() const { return shortcut_; }
    void SetShortCut(TShortCut shortcut);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TShortCut shortcut_ = 0;
};

class Tfrm_hot_profiles : public QDialog {
public:
    explicit Tfrm_hot_profiles(QWidget* owner = nullptr);
    ~Tfrm_hot_profiles() override;
    // Shows the dialog modally over the list; the modal result.
    int Edit(THotProfilesList& list);

private:
    void BuildControls();
    void FillList();
    void ShowSelected();
    void AddOrReplace(bool replace);
    void Delete();
    void ChooseFile();
    SHotProfileItem Fields() const;

    std::unique_ptr<HotProfilesEditor> editor_;
    QListWidget* ListBoxProfiles;
    QPushButton* ButtonAdd;
    QPushButton* ButtonReplace;
    QPushButton* ButtonDelete;
    QLineEdit* EditName;
    QLineEdit* EditFileName;
    QPushButton* Button1;
    HotKeyEdit* HotKey;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

// Rebuilds the window's hot-profile menu: keeps the menu's first item, adds a separator and one
// item per entry, and replaces `actionList` (a container of the actions, its parent the
// window) by a new one holding one action per entry with the entry's caption, shortcut (active
// while the window or its children have the focus) and index as data. Nothing happens while
// the window has no action list. `handler` gets the chosen action.
void BuildHotProfilesMenu(const THotProfilesList& list, QMenu* menu, QObject*& actionList,
                          const std::function<void(QAction*)>& handler);
