#pragma once
// The program-settings dialog and the holder of the program-wide settings: whether windows save
// their settings on exit, whether the main window's position is kept, whether its toolbar is
// hidden, and the count of open windows per kind.
//
// Created once by the main window (its owner) with the main window's mediator; reads the
// settings file at creation and writes it when destroyed (the main window deletes it while it
// still has its geometry). Failures show one error box each and never stop the program.
// The toolbar box calls the mediator at once, also when Cancel puts it back; loading sets it
// without calling the mediator. GUI thread only.
#include "app/ProgramSettings.h"
#include "app/i_mediator.h"

#include <QDialog>

#include <filesystem>

class QCheckBox;
class QPushButton;

class Tfrm_prog_set : public QDialog {
    Q_OBJECT
public:
    // Throws std::runtime_error for a null mediator. `path` defaults to the data folder's
    // "settings.xml".
    Tfrm_prog_set(QWidget* owner, i_mediator* mediator, std::filesystem::path path = {});
    ~Tfrm_prog_set() override;

    bool GetSaveSettingsOnExit() const;
    bool GetHideMainToolBar() const;
    bool GetSaveMainFormPos() const;
    int GetMainFormLeft() const { return position_.left; }
    int GetMainFormTop() const { return position_.top; }
    int GetMainFormWidth() const { return position_.width; }
    int GetMainFormHeight() const { return position_.height; }

    int AddWindowOfKind(int kind) { return counts_.Add(kind); }
    int RemoveWindowOfKind(int kind) { return counts_.Remove(kind); }

    // Writes the settings file now (done by the destructor); true when written.
    bool SaveSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void Cancel();
    ProgramSettingsValues Values() const;
    void SetValues(const ProgramSettingsValues& values);

    i_mediator* mediator_;
    std::filesystem::path path_;
    MainFormPosition position_;
    WindowKindCounts counts_;
    ProgramSettingsValues atShow_;
    bool saved_ = false;
    QCheckBox* chb_save_set_on_exit;
    QCheckBox* chb_hide_main_frm_toolbar;
    QCheckBox* chb_save_main_frm_pos;
    QPushButton* but_ok;
    QPushButton* but_cancel;
};
