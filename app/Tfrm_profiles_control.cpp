/*
 * Lets the user pick or type a profile name and closes with it. Handlers that need a list line go
 * through TakeSelected, which stores the name in selected_ or shows a box; saving and creating
 * then meet in SaveAs, where the hook decides whether the dialog closes. SetSaveHook has to be
 * called before showing if saving is to succeed, as the default hook refuses.
 */
#include "app/Tfrm_profiles_control.h"

#include "app/FormHelpers.h"
#include "components/core/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_profiles_control::Tfrm_profiles_control(QWidget* owner) : QDialog(owner)
{
    setObjectName("frm_profiles_control");
    setWindowTitle("Профили");
    auto* names = new QGroupBox("Доступные профили", this);
    lb_profile_names = new QListWidget(names);
    lb_profile_names->setObjectName("lb_profile_names");
    (new QVBoxLayout(names))->addWidget(lb_profile_names);
    auto* newName = new QGroupBox("Имя нового профиля", this);
    edt_new_profile_name = new QLineEdit(newName);
    edt_new_profile_name->setObjectName("edt_new_profile_name");
    (new QVBoxLayout(newName))->addWidget(edt_new_profile_name);
    bt_save = NamedButton(this, "bt_save", "Сохранить");
    bt_create = NamedButton(this, "bt_create", "Создать");
    bt_load = NamedButton(this, "bt_load", "Загрузить");
    bt_delete = NamedButton(this, "bt_delete", "Удалить");
    bt_cancel = NamedButton(this, "bt_cancel", "Отмена");

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {bt_save, bt_create, bt_load, bt_delete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(bt_cancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(names, 0, 0);
    layout->addWidget(newName, 1, 0);
    layout->addLayout(buttons, 0, 1, 2, 1);
    // The dialog follows its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bt_load, &QPushButton::clicked, this, [this] {
        if (TakeSelected())
            accept();
    });
    connect(bt_save, &QPushButton::clicked, this, [this] {
        // TakeSelected runs first because it fills selected_, the name handed to SaveAs.
        if (TakeSelected())
            SaveAs(selected_);
    });
    connect(bt_create, &QPushButton::clicked, this, [this] {
        const std::string name = edt_new_profile_name->text().toStdString();
        // Checked here so that the hook is not asked about an empty name; the dialog stays open
        // for another try.
        if (name.empty())
            components::ShowError("Не указано имя нового профиля");
        else
            SaveAs(name);
    });
    connect(bt_delete, &QPushButton::clicked, this, [this] {
        if (TakeSelected())
            accept();
    });
    // Cancelling does not clear selected_, which may still hold a name from a refused save, so
    // SelectedName counts only after an accepted result.
    connect(bt_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrm_profiles_control::TakeSelected()
{
    const QListWidgetItem* line = lb_profile_names->currentItem();
    // In Qt the current item need not be selected: Ctrl+click can deselect a line that stays
    // current. Both are tested so that an unhighlighted line is not taken.
    if (!line || !line->isSelected()) {
        components::ShowMessage("Профиль не выбран", windowTitle().toStdString(), components::Buttons::Ok,
                                components::Icon::Information);
        return false;
    }
    selected_ = line->text().toStdString();
    return true;
}

void Tfrm_profiles_control::SaveAs(const std::string& name)
{
    // A refusal leaves the dialog open and shows nothing here; telling the user is up to the hook.
    if (saveHook_(name)) {
        // For bt_save `name` refers to selected_ itself, and the self-assignment changes nothing;
        // for bt_create it brings in the typed name.
        selected_ = name;
        accept();
    }
}
