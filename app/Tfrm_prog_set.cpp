/*
 * Shows the program settings as three check boxes and keeps them in a file for the life of the
 * object. The constructor reads the file into the boxes and position_; from then on the boxes
 * themselves hold the current values, and the getters and SaveSettings read them directly.
 * showEvent takes a copy that Cancel puts back. The destructor saves unless SaveSettings has
 * already run, so the owner must still exist then if its position is to be kept.
 */
#include "app/Tfrm_prog_set.h"

#include "app/FormHelpers.h"
#include "documents/profile.h"
#include "components/core/MessageService.h"
#include "components/qt/QtHelpers.h"
#include "platform/EventLog.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

Tfrm_prog_set::Tfrm_prog_set(QWidget* owner, i_mediator* mediator, std::filesystem::path path)
    : QDialog(owner, Qt::Tool), mediator_(mediator),
      path_(path.empty() ? platform::DataPath("settings.xml") : std::move(path))
{
    // Tested before the controls exist, because the toolbar handler calls mediator_ unchecked. A
    // throw here also means the destructor does not run, so no settings file is written.
    if (!mediator_)
        throw std::runtime_error("Tfrm_prog_set::Tfrm_prog_set, критическая ошибка, не удалось "
                                 "получить указатель на mediator");
    BuildControls();
    ProgramSettingsValues values;
    std::string reason;
    // position_ is filled here alone; the GetMainForm getters return what was read, not where the
    // window is now.
    const bool read = ReadProgramSettings(path_, values, position_, &reason);
    SetValues(values); // before the box: what was read before a failure stays
    if (!read)
        components::ShowMessage("Ошибка при загрузке настроек программы" + (reason.empty() ? "" : "\n" + reason),
                                "Ошибка", components::Buttons::Ok, components::Icon::Error);
}

Tfrm_prog_set::~Tfrm_prog_set()
{
    // An earlier explicit save is not repeated. The check boxes are still alive at this point, as
    // Qt deletes child widgets later, in the base destructor.
    if (!saved_)
        SaveSettings();
}

void Tfrm_prog_set::BuildControls()
{
    setObjectName("frm_prog_set");
    setWindowTitle("Настройки программы");
    auto Check = [this](const char* name, const char* caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        return box;
    };
    chb_save_set_on_exit = Check("chb_save_set_on_exit", "Сохранять настройки  при выходе из программы");
    chb_hide_main_frm_toolbar = Check("chb_hide_main_frm_toolbar", "Скрыть панель инструментов главного окна");
    chb_save_main_frm_pos = Check("chb_save_main_frm_pos", "Запоминать позицию главного окна");
    but_ok = NamedButton(this, "but_ok", "ОК", true);
    but_cancel = NamedButton(this, "but_cancel", "Отмена");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chb_save_set_on_exit);
    layout->addWidget(chb_hide_main_frm_toolbar);
    layout->addWidget(chb_save_main_frm_pos);
    layout->addLayout(ButtonRow({but_ok, but_cancel}));

    // toggled fires only on a real change of state, so setting the box to the value it already has
    // does not reach the mediator.
    connect(chb_hide_main_frm_toolbar, &QCheckBox::toggled, this, [this] { mediator_->SettingsChanged(); });
    connect(but_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(but_cancel, &QPushButton::clicked, this, &Tfrm_prog_set::Cancel);
}

bool Tfrm_prog_set::GetSaveSettingsOnExit() const { return chb_save_set_on_exit->isChecked(); }
bool Tfrm_prog_set::GetHideMainToolBar() const { return chb_hide_main_frm_toolbar->isChecked(); }
bool Tfrm_prog_set::GetSaveMainFormPos() const { return chb_save_main_frm_pos->isChecked(); }

ProgramSettingsValues Tfrm_prog_set::Values() const
{
    // The order follows the struct, with position before toolbar, unlike the order on screen. All
    // three are bool, so a mix-up would compile unnoticed.
    return {GetSaveSettingsOnExit(), GetSaveMainFormPos(), GetHideMainToolBar()};
}

void Tfrm_prog_set::SetValues(const ProgramSettingsValues& values)
{
    chb_save_set_on_exit->setChecked(values.saveSettingsOnExit);
    chb_save_main_frm_pos->setChecked(values.saveMainFrmPos);
    // The other two boxes have no handler, so the ordinary setter does for them.
    components::SetCheckedSilently(*chb_hide_main_frm_toolbar, values.hideMainFrmToolBar);
}

void Tfrm_prog_set::showEvent(QShowEvent* event)
{
    // Taken on showing and not in the constructor, so Cancel returns to the state at the latest
    // opening and keeps changes accepted earlier. For example, if the toolbar box was clear at
    // opening and is ticked, the mediator is called once; Cancel clears it and the mediator is
    // called a second time.
    atShow_ = Values();
    QDialog::showEvent(event);
}

void Tfrm_prog_set::Cancel()
{
    // Ordinary setters: a changed toolbar box tells the mediator again.
    chb_save_set_on_exit->setChecked(atShow_.saveSettingsOnExit);
    chb_hide_main_frm_toolbar->setChecked(atShow_.hideMainFrmToolBar);
    chb_save_main_frm_pos->setChecked(atShow_.saveMainFrmPos);
    reject();
}

bool Tfrm_prog_set::SaveSettings()
{
    // Set before the attempt, so a failed save is not tried again, with a second error box, by the
    // destructor.
    saved_ = true;
    try {
        // Stays at its default values when the position is not to be kept; those are then what is
        // written.
        MainFormPosition position;
        if (GetSaveMainFormPos()) {
            const QWidget* owner = parentWidget();
            // Thrown inside the try, so a missing owner ends in the same log entry, box and false
            // result as a failed write.
            if (!owner)
                throw std::runtime_error("нет главного окна");
            position = {owner->x(), owner->y(), owner->width(), owner->height()};
        }
        WriteProgramSettings(path_, Values(), position);
        return true;
    } catch (const std::runtime_error&) {
        const std::string text = "Не удалось сохранить настройки программы\n" + FileFailureText(path_);
        LogEvent(text.c_str(), false);
        components::ShowMessage(text, "Ошибка", components::Buttons::Ok, components::Icon::Error);
        return false;
    }
}
