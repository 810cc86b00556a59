#pragma once
// The profile-management dialog "Профили": a list of profile names and the buttons to load,
// save, create and delete one. Shown modally; its result and SelectedName tell the outcome.
// Saving and creating ask a hook with the name and close only when it agrees (the program's
// hook refuses). Boxes go through the message service. GUI thread only.
#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

class Tfrm_profiles_control : public QDialog {
public:
    explicit Tfrm_profiles_control(QWidget* owner = nullptr);
    void SetSaveHook(std::function<bool(const std::string&)> hook) { saveHook_ = std::move(hook); }
    // The name the dialog closed with.
    const std::string& SelectedName() const { return selected_; }

private:
    // The selected line's name; without one the box "Профиль не выбран" and nothing.
    bool TakeSelected();
    void SaveAs(const std::string& name);

    std::function<bool(const std::string&)> saveHook_ = [](const std::string&) { return false; };
    std::string selected_;
    QListWidget* lb_profile_names;
    QLineEdit* edt_new_profile_name;
    QPushButton* bt_save;
    QPushButton* bt_create;
    QPushButton* bt_load;
    QPushButton* bt_delete;
    QPushButton* bt_cancel;
};
