/*
 * Builds and runs a modal dialog that edits a list of named profile files with hot keys. Edit
 * wraps the caller's list in a HotProfilesEditor, fills the widgets and blocks in exec; the row
 * and button handlers work through that editor, so they may run only while Edit does. Adding and
 * replacing carry the input fields to the editor, and after a change FillList rebuilds the list
 * box from it. HotKeyEdit turns key presses into the shortcut value that Fields reads back.
 */
#include "app/Tfrm_hot_profiles.h"

#include "app/FormHelpers.h"
#include "components/core/MessageService.h"
#include "platform/paths.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    // Typed characters must not reach the text: SetShortCut writes it together with shortcut_,
    // which keeps the two in step.
    setReadOnly(true);
    setPlaceholderText("Нет");
}

void HotKeyEdit::SetShortCut(TShortCut shortcut)
{
    shortcut_ = shortcut;
    setText(QString::fromStdString(ShortCutToText(shortcut)));
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    // Without the keypad flag, Ctrl+5 gives the same shortcut from the keypad as from the main
    // row.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Shift does not count here: Shift+A is still plain and falls through without effect, while
    // Shift+Delete clears the field just as Delete does.
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        SetShortCut(0);
        return;
    }
    // Tested before the conversion below, so Tab goes to the base class under any modifiers and
    // Ctrl+Tab cannot become a hot key.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event); // focus moves on
        return;
    }
    const TShortCut shortcut = ShortCutFromKeyCombination(QKeyCombination(mods, static_cast<Qt::Key>(event->key())));
    // A zero conversion result keeps the former shortcut; from the keyboard only the clearing
    // branch above sets zero.
    if (!plain && shortcut)
        SetShortCut(shortcut);
}

Tfrm_hot_profiles::Tfrm_hot_profiles(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    BuildControls();
}

Tfrm_hot_profiles::~Tfrm_hot_profiles() = default;

void Tfrm_hot_profiles::BuildControls()
{
    setObjectName("frm_hot_profiles");
    setWindowTitle("Настройка горячих профилей");
    ListBoxProfiles = new QListWidget(this);
    ListBoxProfiles->setObjectName("ListBoxProfiles");
    ButtonAdd = NamedButton(this, "ButtonAdd", "&Добавить");
    ButtonReplace = NamedButton(this, "ButtonReplace", "&Заменить");
    ButtonDelete = NamedButton(this, "ButtonDelete", "&Удалить");
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName("EditFileName");
    Button1 = NamedButton(this, "Button1", "...");
    Button1->setFixedWidth(32);
    HotKey = new HotKeyEdit(this);
    HotKey->setObjectName("HotKey");
    ButtonOK = NamedButton(this, "ButtonOK", "O&K");
    ButtonCancel = NamedButton(this, "ButtonCancel", "&Отмена");

    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {ButtonAdd, ButtonReplace, ButtonDelete})
        listButtons->addWidget(b);
    listButtons->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Горячие профили:", this), 0, 0, 1, 3);
    fields->addWidget(ListBoxProfiles, 1, 0, 1, 2);
    fields->addLayout(listButtons, 1, 2);
    fields->addWidget(new QLabel("Имя", this), 2, 0);
    fields->addWidget(EditName, 2, 1, 1, 2);
    fields->addWidget(new QLabel("Файл", this), 3, 0);
    fields->addWidget(EditFileName, 3, 1);
    fields->addWidget(Button1, 3, 2);
    fields->addWidget(new QLabel("Быстрая клавиша", this), 4, 0);
    fields->addWidget(HotKey, 4, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({ButtonOK, ButtonCancel}));
    resize(420, 320);

    // The editor has to learn the row first, since ShowSelected reads the current item from it and
    // not from the list box.
    connect(ListBoxProfiles, &QListWidget::currentRowChanged, this, [this](int row) {
        editor_->Select(row);
        ShowSelected();
    });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddOrReplace(false); });
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { AddOrReplace(true); });
    connect(ButtonDelete, &QPushButton::clicked, this, &Tfrm_hot_profiles::Delete);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_hot_profiles::ChooseFile);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int Tfrm_hot_profiles::Edit(THotProfilesList& list)
{
    editor_ = std::make_unique<HotProfilesEditor>(list);
    // Needs editor_, and must come before exec so that the dialog opens with the list and button
    // states in place.
    FillList();
    const int result = exec();
    // Dropped before returning, so no editor over the caller's list outlives the call.
    editor_.reset();
    return result;
}

void Tfrm_hot_profiles::FillList()
{
    // Clearing the box and setting its row would emit currentRowChanged; the handler would then
    // pass row -1 to the editor's Select before Selected() is read below.
    const QSignalBlocker quiet(ListBoxProfiles);
    ListBoxProfiles->clear();
    for (const SHotProfileItem& item : editor_->Items())
        ListBoxProfiles->addItem(QString::fromStdString(item.Name));
    ListBoxProfiles->setCurrentRow(editor_->Selected());
    // Called by hand because the blocked signal does not do it.
    ShowSelected();
}

void Tfrm_hot_profiles::ShowSelected()
{
    ButtonDelete->setEnabled(editor_->CanChange());
    ButtonReplace->setEnabled(editor_->CanChange());
    // With no current item the three input fields keep their contents; only the two buttons above
    // change.
    if (const std::optional<SHotProfileItem> item = editor_->Current()) {
        EditName->setText(QString::fromStdString(item->Name));
        EditFileName->setText(QString::fromStdString(item->FileName));
        HotKey->SetShortCut(item->HotKey);
    }
}

SHotProfileItem Tfrm_hot_profiles::Fields() const
{
    // Positional initialisation: the order has to follow the members of SHotProfileItem. Name and
    // file are both strings, so swapping them would still compile.
    return {EditName->text().toStdString(), EditFileName->text().toStdString(), HotKey->ShortCut()};
}

void Tfrm_hot_profiles::AddOrReplace(bool replace)
{
    // The editor answers with the reason for a refusal, or with nothing when the change was made.
    // After a refusal the list is not refilled, so the fields keep what was entered and can be
    // corrected.
    const std::optional<std::string> refused = replace ? editor_->Replace(Fields()) : editor_->Add(Fields());
    if (refused) {
        components::ShowMessage(*refused, windowTitle().toStdString());
        return;
    }
    FillList();
}

void Tfrm_hot_profiles::Delete()
{
    // No check here: ShowSelected disables the button whenever the editor's CanChange is false.
    editor_->Delete();
    FillList();
}

void Tfrm_hot_profiles::ChooseFile()
{
    components::FileDialogRequest request;
    request.title = "Открыть файл профиля";
    request.filter = "Файлы профилей (*.xml)";
    request.defaultSuffix = "xml";
    request.folder = platform::DataPath("Profiles").string();
    // Fills the input fields only; the list changes when Add or Replace is pressed. A cancelled
    // file dialog leaves both fields alone.
    if (const std::optional<std::string> file = components::MessageService().AskFileName(request)) {
        EditFileName->setText(QString::fromStdString(*file));
        EditName->setText(QString::fromStdString(std::filesystem::path(*file).filename().string()));
    }
}
