#pragma once
// The hot-profile editor "Настройка горячих профилей" (a window's hot-profile menu is built by
// documents/qt/HotProfilesMenu.h). One editor serves all windows; Edit changes the window's
// list in place, whatever way the dialog closes. GUI thread only.
#include "app/HotProfilesEditor.h"
#include "documents/qt/HotProfilesMenu.h"

#include <QDialog>
#include <QLineEdit>

#include <memory>

class QListWidget;
class QPushButton;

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
